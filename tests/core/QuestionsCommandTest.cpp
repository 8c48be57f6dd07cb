// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz-questions command as a teacher runs it: exit codes, what it writes and what it says.

#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// Drives the questions tool as a separate process and judges it from outside: exit code, both
// output streams and the bytes left in the test's folder. Each test puts its input files there,
// calls runQuestions one or more times, and reads the record files back. Steps within a test build
// on each other, since a later import, check or restore works on the tovi.rec an earlier step
// left. The codes expected are 0 for success, warnings included, 1 for input or files the tool
// refuses, and 2 for a command line it does not understand.
struct Outcome
{
    int code;
    QString out;
    QString err;
};

// Blocks until the tool ends, so a test can look at the files straight afterwards. No working
// folder is set and the child inherits the test's own, so bare names such as tovi.rec are looked
// up there.
Outcome runQuestions(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(QUIZ_QUESTIONS_TOOL), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    // Gives the tool an end of file on standard input; without it an import from "-" would wait
    // for more text.
    p.closeWriteChannel();
    // Waiting also moves the pending input and output through the pipes, so a tool that prints a
    // lot does not stall. A minute leaves room for the import of 65536 questions.
    p.waitForFinished(60000);
    // A tool ended by a signal becomes -1, a code no test expects, so a crash cannot pass for an
    // ordinary failure.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QByteArray kSample =
    QByteArray("Столица России?\n"
               "A) Санкт-Петербург\n"
               "B) Москва\n"
               "ANSWER: B\n"
               "\n"
               "Сколько будет\n"
               "7 ⊗ 8?\n" // "⊗" is not in windows-1251 and stands for no sign it has: refused
               "А) 54\n"
               "Б) 56\n"
               "ОТВЕТ: 2\n");

} // namespace

TEST(QuestionsCommand, ImportsExportsAndChecksWithItsExitCodes)
{
    TempFolder folder;
    // The copy is needed because replace changes the array it is called on, and kSample is
    // constant.
    folder.write(QStringLiteral("good.txt"), QByteArray(kSample).replace("7 ⊗ 8?", "7 * 8?"));
    folder.write(QStringLiteral("bad.txt"), kSample);
    // A test already in place lets the refused import show that it leaves the old bytes alone.
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    Outcome r = runQuestions({QStringLiteral("import"), folder.file(QStringLiteral("bad.txt"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bad.txt:7: знак «⊗» (U+2297) нельзя сохранить")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Ошибок: 1. Файл tovi.rec не изменён"))) << r.err.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(1)) << "nothing written on an error";

    r = runQuestions({QStringLiteral("import"), QStringLiteral("good.txt")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("good.txt: текст, кодировка UTF-8 (определена по тексту)")))
        << r.out.toStdString();
    // Two records, not three: an import replaces the one question that was there and does not add
    // to it.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), 2 * kRecordSize);
    r = runQuestions({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0);
    // "ANSWER: B" is stored as the number 2, the place of the letter among the answers.
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("tovi.rec: вопрос 1: «Столица России?» — правильный ответ 2: «Москва»")))
        << r.out.toStdString();
    // Only the first line of the question's text is quoted here; "7 * 8?" is its second line.
    EXPECT_TRUE(r.out.contains(QStringLiteral("вопрос 2: «Сколько будет» — правильный ответ 2: «56»")))
        << r.out.toStdString();
    EXPECT_EQ(runQuestions({QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("back.txt")}).code,
              0);
    // The round trip: what export wrote is imported into another file, and the two record files
    // must match byte for byte. A detail lost in the text form would show up here.
    EXPECT_EQ(runQuestions({QStringLiteral("import"), QStringLiteral("back.txt"), QStringLiteral("-o"),
                            QStringLiteral("again.rec")})
                  .code,
              0);
    EXPECT_EQ(folder.read(QStringLiteral("again.rec")), folder.read(QStringLiteral("tovi.rec")));

    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1, 0));
    // This file opens but its contents do not pass, while the next one cannot be opened at all;
    // both count as failures with code 1.
    EXPECT_EQ(runQuestions({QStringLiteral("check")}).code, 1);
    r = runQuestions({QStringLiteral("check"), QStringLiteral("missing.rec")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("не открыть missing.rec: File not found")))
        << r.err.toStdString();
    EXPECT_EQ(runQuestions({QStringLiteral("frobnicate")}).code, 2);
    EXPECT_EQ(runQuestions({QStringLiteral("import")}).code, 2);
    // The text itself is fine and was imported above, so the 2 comes from the encoding's name
    // alone.
    EXPECT_EQ(runQuestions({QStringLiteral("import"), QStringLiteral("good.txt"),
                            QStringLiteral("--encoding"), QStringLiteral("ebcdic")})
                  .code,
              2);
    // Help wins over missing arguments: "import" with nothing after it gave 2 above, but with
    // --help it gives 0.
    for (const char* sub : {"import", "export", "check"})
        EXPECT_EQ(runQuestions({QString::fromLatin1(sub), QStringLiteral("--help")}).code, 0) << sub;
}

TEST(QuestionsCommand, SkipBadKeepsTheGoodQuestionsAndCountsTheRest)
{
    TempFolder folder;
    // Three blocks in all: the good first question, the one with the refused sign, and the essay
    // line.
    folder.write(QStringLiteral("mixed.txt"), kSample + "\nЭссе {}\n");
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    // GIFT's "{}" in a text of the other form is only a sign, not its form: the essay line is a
    // question without answers there.
    Outcome r = runQuestions({QStringLiteral("import"), QStringLiteral("mixed.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(3));
    r = runQuestions({QStringLiteral("import"), QStringLiteral("mixed.txt"), QStringLiteral("--skip-bad")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Of three blocks one is written. The essay line counts among the errors, not among the other
    // kinds, which is why the figures are 2 and 0.
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("Записано вопросов: 1 в tovi.rec; пропущено: 2 (с ошибками: 2, других "
                                      "видов: 0)")))
        << r.out.toStdString();
    // The three old questions are gone and a single record remains.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), kRecordSize);

    // The only question names an answer Z that it does not have, so skipping it leaves nothing.
    folder.write(QStringLiteral("allbad.txt"), "Q\nA) 1\nANSWER: Z\n");
    r = runQuestions({QStringLiteral("import"), QStringLiteral("allbad.txt"), QStringLiteral("--skip-bad")});
    EXPECT_EQ(r.code, 1) << "nothing to write is a failure";
    // Still the one question kept by the previous import: an import with nothing to write must not
    // empty the file.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), kRecordSize);
}

TEST(QuestionsCommand, AnImportKeepsTheTestItReplacesSoThatRestoreUndoesIt)
{
    TempFolder folder;
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    folder.write(QStringLiteral("new.txt"), "Новый?\nA) да\nB) нет\nANSWER: A\n");
    Outcome r = runQuestions({QStringLiteral("import"), QStringLiteral("new.txt")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Прежний тест сохранён копией 1"))) << r.out.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), kRecordSize);
    // The copy is the old file byte for byte, named by adding the number to the full name.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.1")), numberedQuestions(3));
    r = runQuestions({QStringLiteral("backups")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("tovi.rec.1"))) << r.out.toStdString();
    // Restore takes the copy's number, the same 1 that the import announced.
    EXPECT_EQ(runQuestions({QStringLiteral("restore"), QStringLiteral("1")}).code, 0);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(3)) << "the wrong import undone";

    // Into a new file there is nothing to keep.
    r = runQuestions({QStringLiteral("import"), QStringLiteral("new.txt"), QStringLiteral("-o"),
                      QStringLiteral("fresh.rec")});
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.out.contains(QStringLiteral("копией")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("fresh.rec.1"))));
}

TEST(QuestionsCommand, WarnsWhatTheQuizWindowCutsOff)
{
    TempFolder folder;
    // Broad capitals far wider than the window at its font; the short answer fits.
    folder.write(QStringLiteral("wide.txt"),
                 "Широкий вопрос?\nA) " + QString(60, u'Ш').toUtf8() + "\nB) узкий\nANSWER: B\n");
    Outcome r = runQuestions({QStringLiteral("import"), QStringLiteral("wide.txt")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("wide.txt:2: предупреждение: ответ 1: окно опроса обрежет на экране "
                                      "последние знаки: ")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("ответ 2:"))) << r.err.toStdString();
    r = runQuestions({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << "a warning is not a failure";
    // Check reads records, which have no line numbers, so it names the question instead, and it
    // warns on standard output where import used standard error.
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("tovi.rec: предупреждение: вопрос 1: ответ 1: окно опроса обрежет")))
        << r.out.toStdString();
}

TEST(QuestionsCommand, RefusesInputsThatAreNoQuestionsText)
{
    TempFolder folder;
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    folder.write(QStringLiteral("q.txt"), "Q\nA) a\nANSWER: A\n");
    // Devices and folders are refused by kind, since /dev/zero would never end. Then come
    // contents: zero bytes, which a record file has too, and 70000 signs without a line end, over
    // the limit of 65536. Last are outputs that are also the input; export reads tovi.rec when no
    // other file is named.
    const struct
    {
        QStringList args;
        // Bytes for standard input, used only by the cases that import from "-".
        QByteArray input;
        const char* says;
    } cases[] = {
        {{QStringLiteral("import"), QStringLiteral("/dev/zero")}, {}, "/dev/zero — устройство или терминал"},
        {{QStringLiteral("import"), folder.path()}, {}, "— папка"},
        {{QStringLiteral("import"), QStringLiteral("-")}, QByteArray(200000, '\0'), "в тексте нулевые байты"},
        {{QStringLiteral("import"), QStringLiteral("-")},
         QByteArray(70000, 'x'),
         ":1: строка длиннее 65536 байт"},
        {{QStringLiteral("import"), QStringLiteral("tovi.rec"), QStringLiteral("-o"),
          QStringLiteral("new.rec")},
         {},
         "в тексте нулевые байты"},
        {{QStringLiteral("import"), QStringLiteral("q.txt"), QStringLiteral("-o"), QStringLiteral("q.txt")},
         {},
         "один и тот же файл"},
        {{QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("tovi.rec")},
         {},
         "один и тот же файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = runQuestions(c.args, c.input);
        // The command lines are well formed, so the answer is 1 and not 2.
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Both files are compared after each case, so a refusal that came only after the output
        // had been emptied would be caught.
        EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2));
        EXPECT_EQ(folder.read(QStringLiteral("q.txt")), QByteArray("Q\nA) a\nANSWER: A\n"));
    }
}

TEST(QuestionsCommand, ImportRefusesMoreQuestionsThanTheQuizCounts)
{
    TempFolder folder;
    QByteArray text;
    // Three lines for each question and no blank line between them, as the answer line already
    // ends a question.
    for (int i = 0; i < 65536; ++i)
        text += "Q\nA) a\nANSWER: A\n";
    folder.write(QStringLiteral("many.txt"), text);
    Outcome r = runQuestions({QStringLiteral("import"), QStringLiteral("many.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("many.txt:196606: в тексте больше 65535 вопросов")))
        << r.err.toStdString();
    // There was no tovi.rec before, and a refused import must not leave one behind.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tovi.rec"))));
    r = runQuestions({QStringLiteral("import"), QStringLiteral("many.txt"), QStringLiteral("--allow-many")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), 65536 * kRecordSize);
    r = runQuestions({QStringLiteral("check")});
    // The option lets such a file be written, but check goes on reporting it as a failure.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("вопросов 65536, а опрос считает только до 65535")))
        << r.out.right(300).toStdString();
}

TEST(QuestionsCommand, ExportsAikenForLearningPlatforms)
{
    TempFolder folder;
    // The first question has an empty second answer and its right answer is the third; the second
    // question has 0, which points to no answer.
    folder.write(QStringLiteral("tovi.rec"),
                 bytesOf(question({QStringLiteral("Сколько будет"), QStringLiteral("два и два?")},
                                  {QStringLiteral("три"), QString(), QStringLiteral("четыре")}, 3)) +
                     bytesOf(question({QStringLiteral("Без ответа")}, {QStringLiteral("a")}, 0)));
    folder.write(QStringLiteral("old.txt"), "old");
    Outcome r = runQuestions({QStringLiteral("export"), QStringLiteral("--aiken"), QStringLiteral("-o"),
                              QStringLiteral("old.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("tovi.rec: вопрос 2 не записан: правильный ответ 0 — не вариант с "
                                      "текстом")))
        << r.err.toStdString();
    // The export fails on question 2 although question 1 could be written, and the existing output
    // stays as it was.
    EXPECT_EQ(folder.read(QStringLiteral("old.txt")), QByteArray("old"));
    r = runQuestions({QStringLiteral("export"), QStringLiteral("--aiken"), QStringLiteral("--skip-bad"),
                      QStringLiteral("-o"), QStringLiteral("old.txt")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The two lines of text are joined by a space and the empty answer is dropped. The letters are
    // given anew to what remains, so the right answer moves from third place to B.
    EXPECT_EQ(folder.read(QStringLiteral("old.txt")),
              QByteArray("Сколько будет два и два?\nA) три\nB) четыре\n"
                         "ANSWER: B\n"));
}

TEST(QuestionsCommand, ReadsEachEncodingAndSaysWhichItFound)
{
    TempFolder folder;
    const QString text = QStringLiteral("Какой город столица России?\nA) Москва\nB) Тверь\nANSWER: A\n");
    const struct
    {
        const char* codec;
        // Written separately because QStringEncoder adds no byte order mark unless told to. Where
        // it is empty the tool has to tell the encoding from the text.
        QByteArray mark;
        const char* says;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF", "Aiken, кодировка UTF-8 (по метке BOM)"},
        {"UTF-16LE", "\xFF\xFE", "Aiken, кодировка UTF-16LE (по метке BOM)"},
        {"UTF-16BE", "\xFE\xFF", "Aiken, кодировка UTF-16BE (по метке BOM)"},
        {"windows-1251", "", "Aiken, кодировка windows-1251 (определена по тексту)"},
        {"KOI8-R", "", "Aiken, кодировка KOI8-R (определена по тексту)"},
        {"IBM866", "", "Aiken, кодировка CP866 (определена по тексту)"},
    };
    // One expected record serves all the rounds: the encoding of the text must leave no trace in
    // what is stored.
    const QByteArray expected = bytesOf(question({QStringLiteral("Какой город столица России?")},
                                                 {QStringLiteral("Москва"), QStringLiteral("Тверь")}, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        folder.write(QStringLiteral("q.txt"), c.mark + QStringEncoder(c.codec).encode(text));
        const Outcome r = runQuestions({QStringLiteral("import"), QStringLiteral("q.txt")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.says))) << r.out.toStdString();
        EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), expected);
    }
}
