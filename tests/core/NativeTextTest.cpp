#include "questions/formats/NativeText.h"
#include "questions/QuestionFiles.h"
#include "runtime/Failures.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray fileOf(const std::vector<TQuestionRec>& records)
{
    QByteArray b;
    for (const auto& r : records)
        b += bytesOf(r);
    return b;
}

const QString kSample = QStringLiteral("Столица России?\n"
                                       "A) Санкт-Петербург\n"
                                       "B) Москва\n"
                                       "ANSWER: B\n"
                                       "\n"
                                       "Сколько будет\n"
                                       "7 × 8?\n" // "×" is not in windows-1251: refused below
                                       "А) 54\n"
                                       "Б) 56\n"
                                       "ОТВЕТ: 2\n");

} // namespace

TEST(QuestionText, ReadsTheThreeLabelSetsIntoExactRecords)
{
    const QString text = QStringLiteral("Столица России?\n"
                                        "Выберите один ответ.\n"
                                        "A) Санкт-Петербург\n"
                                        "B.  Москва\n"
                                        "ANSWER: b\n"
                                        "\n\n"
                                        "7 · 8 = ?\n"
                                        "\t а) 54\n"
                                        "Б) 56\n"
                                        "  Ответ :  Б  \n"
                                        "\n"
                                        "\\\n"
                                        "\\A) не вариант\n"
                                        "1) да\n"
                                        "2)\n"
                                        "3) нет\n"
                                        "ОТВЕТ: 3");
    const auto result = questions::formats::parse(text);
    ASSERT_TRUE(result.problems.empty()) << result.problems[0].line << result.problems[0].what.toStdString();
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(bytesOf(result.records[0]),
              bytesOf(question({QStringLiteral("Столица России?"), QStringLiteral("Выберите один ответ.")},
                               {QStringLiteral("Санкт-Петербург"), QStringLiteral(" Москва")}, 2)));
    EXPECT_EQ(bytesOf(result.records[1]), bytesOf(question({QStringLiteral("7 · 8 = ?")},
                                                           {QStringLiteral("54"), QStringLiteral("56")}, 2)));
    EXPECT_EQ(bytesOf(result.records[2]),
              bytesOf(question({QString(), QStringLiteral("A) не вариант")},
                               {QStringLiteral("да"), QString(), QStringLiteral("нет")}, 3)));
}

TEST(QuestionText, MalformedInputsNameTheirLine)
{
    const struct
    {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"Q\nA) 1\nB) 2\nC) 3\nD) 4\nE) 5\nF) 6\nANSWER: A\n", 7, "больше пяти вариантов ответа"},
        {"Q\nA) 1\nB) 2\nANSWER: C\n", 4,
         "правильный ответ «C» называет вариант, которого у вопроса нет (вариантов: 2)"},
        {"Q\nA) 1\nANSWER: Z\n", 3, "правильный ответ «Z» — не буква и не номер от 1 до 5"},
        {"Q\nA) 1\nANSWER: 6\n", 3, "правильный ответ «6» — не буква и не номер от 1 до 5"},
        {"Q\n\nA) 1\nANSWER: A\n", 1, "у вопроса нет вариантов ответа и строки «ANSWER:»"},
        {"Q\nA) 1\nANSWER: A\n\nA) 1\nANSWER: A\n", 5,
         "вопрос начинается с варианта ответа — нет текста вопроса (строку вопроса, похожую на вариант, "
         "начните с «\\»)"},
        {"Q\nA) 1\nB) 2\n", 1, "у вопроса нет строки с правильным ответом «ANSWER:»"},
        {"First\nA) 1\nANSWER: A\n\nLast, unfinished\nA) 1", 5,
         "у вопроса нет строки с правильным ответом «ANSWER:»"},
        {"Q\nANSWER: A\n", 2, "у вопроса нет ни одного варианта ответа"},
        {"1\n2\n3\n4\n5\nA) 1\nANSWER: A\n", 5, "в вопросе больше четырёх строк"},
        {"Q\nA) 1\nC) 3\nANSWER: A\n", 3, "ожидался вариант ответа B) или строка «ANSWER:»"},
        {"Q\nA) 1\nB) 2\nC) 3\nD) 4\nE) 5\nещё\nANSWER: A\n", 7,
         "после пятого варианта ожидалась строка «ANSWER:»"},
        {"Q\nA) 1\nБ) 2\nANSWER: A\n", 3, "ожидался вариант ответа B) или строка «ANSWER:»"},
        {"Q\nA) 1\nANSWER: A\nлишнее\n", 4,
         "после строки с правильным ответом не должно быть текста; вопросы разделяются пустой строкой"},
        {"Q\nA) xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nANSWER: A\n", 2,
         "текст длиннее 70 знаков (75); лишние 5 были бы отрезаны"},
        {"Сколько будет 7 × 8?\nA) 56\nANSWER: A\n", 1,
         "знак «×» (U+00D7) нельзя сохранить в файле вопросов"},
        {"Q\nA) 😀\nANSWER: A\n", 2, "знак «😀» (U+1F600) нельзя сохранить в файле вопросов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = questions::formats::parse(QString::fromUtf8(c.text));
        ASSERT_FALSE(result.problems.empty());
        EXPECT_TRUE(result.records.empty() || result.problems.size() == 1u);
        EXPECT_EQ(result.problems[0].line, c.line);
        EXPECT_EQ(result.problems[0].what, QString::fromUtf8(c.message));
    }
}

TEST(QuestionText, LongTextIsCutOnlyWhenAllowed)
{
    const QString text = QStringLiteral("Q\nA) ") + QString(75, u'ж') + QStringLiteral("\nANSWER: A\n");
    const auto result = questions::formats::parse(text, {true});
    ASSERT_TRUE(result.problems.empty());
    EXPECT_EQ(storedBytes(result.records[0].Answer1), QByteArray(70, '\xE6'));
}

TEST(QuestionText, DetectsTheEncodingAndLineEnds)
{
    const QString text = QStringLiteral("Ёлка?\nA) да\nB) нет\nANSWER: A\n");
    QStringEncoder cp1251("windows-1251");
    const QByteArray forms[] = {
        text.toUtf8(),
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
        cp1251.encode(text),
        QString(text).replace(u'\n', QStringLiteral("\r\n")).toUtf8(),
        QString(text).replace(u'\n', u'\r').toUtf8(),
    };
    const QByteArray expected =
        bytesOf(question({QStringLiteral("Ёлка?")}, {QStringLiteral("да"), QStringLiteral("нет")}, 1));
    for (const QByteArray& bytes : forms) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const auto result = questions::formats::parse(questions::formats::decodeText(bytes));
        ASSERT_TRUE(result.problems.empty());
        ASSERT_EQ(result.records.size(), 1u);
        EXPECT_EQ(bytesOf(result.records[0]), expected);
    }
}

TEST(QuestionText, RoundTripKeepsEveryQuestion)
{
    const std::vector<TQuestionRec> records = {
        question(
            {QStringLiteral("  Пробелы по краям  "), QStringLiteral("A) похоже на вариант"),
             QStringLiteral("ANSWER: тоже"), QStringLiteral("\\ в начале")},
            {QStringLiteral("один"), QString(), QStringLiteral("три &"), QString(), QStringLiteral("  пять")},
            5),
        question({QString(), QString(), QStringLiteral("только третья строка")}, {QStringLiteral("x")}, 1),
        question({QStringLiteral("   ")}, {QStringLiteral("Ёё")}, 1),
    };
    const QByteArray text = questions::formats::format(records);
    const auto back = questions::formats::parse(questions::formats::decodeText(text));
    ASSERT_TRUE(back.problems.empty()) << back.problems[0].line << back.problems[0].what.toStdString() << "\n"
                                       << text.toStdString();
    EXPECT_EQ(fileOf(back.records), fileOf(records));
    EXPECT_EQ(questions::formats::format(back.records), text);
    // The same through windows-1251.
    QStringEncoder cp1251("windows-1251");
    const auto viaCp1251 =
        questions::formats::parse(questions::formats::decodeText(cp1251.encode(QString::fromUtf8(text))));
    EXPECT_EQ(fileOf(viaCp1251.records), fileOf(records));
}

TEST(QuestionText, CheckReportsWhatTheQuizWouldMeet)
{
    TQuestionRec longText = question({QStringLiteral("q")}, {QStringLiteral("a")}, 1);
    longText.QuestionLine2.length = 200;
    const std::vector<TQuestionRec> records = {
        question({QStringLiteral("хороший")}, {QStringLiteral("a")}, 1),
        longText,
        question({QStringLiteral("q")}, {QStringLiteral("a")}, 0),
        question({QStringLiteral("q")}, {QStringLiteral("a"), QString(), QStringLiteral("c")}, 2),
        question({QStringLiteral("q")}, {}, 1),
    };
    const auto problems = questions::formats::check(records, 100);
    std::vector<QString> texts;
    for (const auto& p : problems)
        texts.push_back(p.what);
    EXPECT_EQ(texts,
              (std::vector<QString>{
                  QStringLiteral("вопрос 2: строка 2: длина 200 больше 70, читается только 70 знаков"),
                  QStringLiteral("вопрос 3: правильный ответ 0 — не от 1 до 5: правильно ответить нельзя"),
                  QStringLiteral("вопрос 4: правильный ответ 2 — пустой вариант: правильно ответить нельзя"),
                  QStringLiteral("вопрос 5: все варианты ответа пусты: ответить нельзя"),
                  QStringLiteral("в конце файла 100 байт — часть записи; опрос сочтёт её вопросом и "
                                 "покажет «Read beyond end of file»"),
              }));
    EXPECT_TRUE(questions::formats::check({records[0]}, 0).empty());
}

TEST(QuestionFiles, ReplacingWritesWholeFilesOnly)
{
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("tovi.rec"));
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2) + QByteArray(5, 'p'));
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const std::vector<TQuestionRec> records = {question({QStringLiteral("новый")}, {QStringLiteral("a")}, 1)};
    questions::writeReplacing(target, records);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), fileOf(records));
    struct stat st;
    ::stat(QFile::encodeName(target).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "keeps the permissions of the file it replaces";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left";

    qint64 trailing = -1;
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3) + QByteArray(5, 'p'));
    EXPECT_EQ(questions::readAll(target, &trailing).size(), 3u);
    EXPECT_EQ(trailing, 5);
}

TEST(QuestionFiles, RefusedWriteLeavesTheOldFile)
{
    TempFolder folder;
    const QByteArray old = numberedQuestions(2);
    folder.write(QStringLiteral("tovi.rec"), old);
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    const QString target = folder.file(QStringLiteral("tovi.rec"));
    const int code = runInChild([&] {
        if (!dropToNobody())
            return 90;
        try {
            questions::writeReplacing(target, {zeroRecord()});
        } catch (const Exception&) {
            return 0;
        }
        return 91;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), old);
}

namespace {
int runQuestions(const QStringList& args, QByteArray* err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(QUIZ_QUESTIONS_TOOL), args);
    p.waitForFinished(30000);
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}
} // namespace

TEST(QuestionsCommand, ImportsExportsAndChecksWithItsExitCodes)
{
    TempFolder folder;
    folder.write(QStringLiteral("good.txt"), kSample.toUtf8().replace("7 × 8?", "7 * 8?"));
    folder.write(QStringLiteral("bad.txt"), kSample.toUtf8());
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    QByteArray err;
    EXPECT_EQ(runQuestions({QStringLiteral("import"), folder.file(QStringLiteral("bad.txt"))}, &err), 1);
    EXPECT_TRUE(err.contains("bad.txt:7: ")) << err.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(1)) << "nothing written on an error";

    EXPECT_EQ(runQuestions({QStringLiteral("import"), QStringLiteral("good.txt")}), 0);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), 2 * kRecordSize);
    EXPECT_EQ(runQuestions({QStringLiteral("check")}), 0);
    EXPECT_EQ(runQuestions({QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("back.txt")}), 0);
    EXPECT_EQ(runQuestions({QStringLiteral("import"), QStringLiteral("back.txt"), QStringLiteral("-o"),
                            QStringLiteral("again.rec")}),
              0);
    EXPECT_EQ(folder.read(QStringLiteral("again.rec")), folder.read(QStringLiteral("tovi.rec")));

    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1, 0));
    EXPECT_EQ(runQuestions({QStringLiteral("check")}), 1);
    EXPECT_EQ(runQuestions({QStringLiteral("check"), QStringLiteral("missing.rec")}, &err), 1);
    EXPECT_TRUE(err.contains("File not found"));
    EXPECT_EQ(runQuestions({QStringLiteral("frobnicate")}), 2);
    EXPECT_EQ(runQuestions({QStringLiteral("import")}), 2);
    for (const char* sub : {"import", "export", "check"})
        EXPECT_EQ(runQuestions({QString::fromLatin1(sub), QStringLiteral("--help")}), 0) << sub;
}
