// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/NativeText.h"
#include "core/questions/formats/Conversion.h"
#include "core/runtime/Failures.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Joins the byte images of the records in list order with nothing between them, so that two lists
// of questions can be compared in one step, down to bytes that the text of a question would not
// show.
QByteArray fileOf(const std::vector<TQuestionRec>& records)
{
    QByteArray b;
    for (const auto& r : records)
        b += bytesOf(r);
    return b;
}

} // namespace

// The three questions go through Latin, Cyrillic and digit labels, with mixed case, indents and
// ")" or "." after the letter. In the third, a line holding a lone backslash stands for an empty
// first question line, and "\A)" keeps a line of question text from being taken for an answer. The
// bare "2)" must stay as an empty answer, or "ОТВЕТ: 3" would no longer point at «нет». The last
// line has no line end on purpose: the final question must still be closed.
TEST(QuestionText, ReadsTheThreeLabelSetsIntoExactRecords)
{
    // Blanks after a label are no longer part of the answer: " Москва" is read as "Москва".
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
    // The streamed text is evaluated only when the assertion fails, that is, when there is a
    // problem to index. With an empty list problems[0] is never touched.
    ASSERT_TRUE(result.problems.empty()) << result.problems[0].line << result.problems[0].what.toStdString();
    ASSERT_EQ(result.records.size(), 3u);
    // Whole records are compared, so the right answer's number counts as well as the texts:
    // "ANSWER: b" must become 2, counted from one.
    EXPECT_EQ(bytesOf(result.records[0]),
              bytesOf(question({QStringLiteral("Столица России?"), QStringLiteral("Выберите один ответ.")},
                               {QStringLiteral("Санкт-Петербург"), QStringLiteral("Москва")}, 2)));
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
        // Counted from one, over the whole text and not within the question, blank lines included.
        int line;
        const char* message;
    } cases[] = {
        {"Q\nA) 1\nB) 2\nC) 3\nD) 4\nE) 5\nF) 6\nANSWER: A\n", 7, "больше пяти вариантов ответа"},
        {"Q\nA) 1\nB) 2\nANSWER: C\n", 4,
         "правильный ответ «C» называет вариант, которого у вопроса нет (вариантов: 2)"},
        {"Q\nA) 1\nANSWER: Z\n", 3, "правильный ответ «Z» — не буква и не номер от 1 до 5"},
        {"Q\nA) 1\nANSWER: 6\n", 3, "правильный ответ «6» — не буква и не номер от 1 до 5"},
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
        {"Q\nA) 1\nANSWER: A\nлишнее\n", 4, "у вопроса нет вариантов ответа и строки «ANSWER:»"},
        {"Q\nA) 1\nANSWER: A\nANSWER: A\n", 4,
         "строка «ANSWER:» без вопроса: перед ней нет ни текста вопроса, ни вариантов ответа"},
        {"Q\nA)\nB) 2\nANSWER: A\n", 4,
         "правильный ответ «A» называет пустой вариант: правильно ответить будет нельзя"},
        {"Q\nА) 1\nБ) 2\nОТВЕТ: C\n", 4,
         "правильный ответ «C» не совпадает ни с одной меткой вариантов этого "
         "вопроса (А–Б)"},
        {"Q\nA) 1\nB) 2\nANSWER: B, A\n", 4, "правильный ответ «B, A» — не буква и не номер от 1 до 5"},
        {"Q\x01\nA) 1\nANSWER: A\n", 1,
         "управляющий знак U+0001 в тексте (перевод строки, вставленный в поле?); "
         "если он нужен, запишите его как \\x{01}"},
        {"Q\nA) xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nANSWER: A\n", 2,
         "текст длиннее 70 знаков (75); лишние 5 были бы отрезаны"},
        {"Что значит λ?\nA) лямбда\nANSWER: A\n", 1, "знак «λ» (U+03BB) нельзя сохранить в файле вопросов"},
        {"Q\nA) 😀\nANSWER: A\n", 2, "знак «😀» (U+1F600) нельзя сохранить в файле вопросов"},
    };
    for (const auto& c : cases) {
        // Names the input in a failure message, since the checks below are the same for all rows.
        SCOPED_TRACE(c.text);
        const auto result = questions::formats::parse(QString::fromUtf8(c.text));
        // An ASSERT, because problems[0] is read below. A failure here leaves the whole test, so
        // the later rows are not tried.
        ASSERT_FALSE(result.problems.empty());
        // Records may come back beside a problem, but then it must be the only one. Several
        // problems are accepted only when no record is returned.
        EXPECT_TRUE(result.records.empty() || result.problems.size() == 1u);
        EXPECT_EQ(result.problems[0].line, c.line);
        EXPECT_EQ(result.problems[0].what, QString::fromUtf8(c.message));
    }
}

// The counterpart of the 75-character row above: the same excess is an error by default, and with
// cutting allowed it becomes a warning while the record is still produced.
TEST(QuestionText, LongTextIsCutOnlyWhenAllowedAndTheCutIsNamed)
{
    // 75 letters against the limit of 70, so 5 must go. The letter takes two bytes in UTF-8, which
    // shows that the limit counts characters and not bytes of the input.
    const QString text = QStringLiteral("Q\nA) ") + QString(75, u'ж') + QStringLiteral("\nANSWER: A\n");
    const auto result = questions::formats::parse(text, {true});
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].severity, questions::formats::Severity::Warning);
    EXPECT_EQ(result.problems[0].line, 2);
    EXPECT_EQ(result.problems[0].what, QStringLiteral("ответ обрезан до 70 знаков: отрезано 5 — «жжжжж»"));
    // The stored text has one byte a character: 0xE6 is «ж» in windows-1251, and 70 of them
    // remain.
    EXPECT_EQ(storedBytes(result.records[0].Answer1), QByteArray(70, '\xE6'));
}

// One text is given in several encodings, with and without a byte order mark, and with LF, CRLF
// and lone CR line ends. Each form must yield the same record and name the encoding it was
// recognised as. The one-byte encodings carry no mark, so they can be told apart only by their
// content.
TEST(QuestionText, ReadsEveryEncodingAndLineEndTheSame)
{
    using questions::formats::Encoding;
    const QString text = QStringLiteral("Ёлка?\nA) да, это она\nB) нет\nANSWER: A\n");
    // encode() returns a deferred result that still refers to the encoder. It is turned into a
    // QByteArray in the same expression, before the temporary encoder is gone. The UTF-16 codecs
    // named with their byte order write no mark, so the table puts it in front by hand.
    const auto as = [&](const char* codec) { return QByteArray(QStringEncoder(codec).encode(text)); };
    const struct
    {
        QByteArray bytes;
        Encoding encoding;
    } forms[] = {
        {text.toUtf8(), Encoding::Utf8},
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), Encoding::Utf8},
        {QByteArray("\xFF\xFE") + as("UTF-16LE"), Encoding::Utf16LE},
        {QByteArray("\xFE\xFF") + as("UTF-16BE"), Encoding::Utf16BE},
        {as("windows-1251"), Encoding::Windows1251},
        {as("KOI8-R"), Encoding::Koi8R},
        {as("IBM866"), Encoding::Cp866},
        {QString(text).replace(u'\n', QStringLiteral("\r\n")).toUtf8(), Encoding::Utf8},
        {QString(text).replace(u'\n', u'\r').toUtf8(), Encoding::Utf8},
    };
    const QByteArray expected = bytesOf(
        question({QStringLiteral("Ёлка?")}, {QStringLiteral("да, это она"), QStringLiteral("нет")}, 1));
    for (const auto& f : forms) {
        // Shown in hex, as most of these forms are not valid UTF-8 and would print as noise.
        SCOPED_TRACE(f.bytes.toHex().toStdString());
        const auto result = questions::formats::importBytes(f.bytes);
        EXPECT_TRUE(result.problems.empty());
        ASSERT_EQ(result.records.size(), 1u);
        EXPECT_EQ(bytesOf(result.records[0]), expected);
        EXPECT_EQ(result.summary.encoding, f.encoding);
    }
}

// Records go to text and back and must return byte for byte. They are chosen to collide with the
// text's own syntax: blanks at the edges, lines that look like an answer or «ANSWER:», leading
// backslashes, gaps between answers, and empty lines before the first filled one.
TEST(QuestionText, RoundTripKeepsEveryQuestion)
{
    TQuestionRec pasted = question({QStringLiteral("Вставлено из редактора")}, {QStringLiteral("a")}, 1);
    // Bytes are stored directly to get a line feed, a tab and control bytes into an answer. The
    // closing "\x{41}" is six plain characters: it must come back as those and not as the letter
    // A, so the backslash itself has to survive the escaping.
    storeBytes(pasted.Answer1, QByteArray("first\nsecond\tthird\x98\x01 \\x{41}"));
    // Likewise plain text, which must not turn into a single blank.
    storeBytes(pasted.QuestionLine2, QByteArray("\\x{20}"));
    const std::vector<TQuestionRec> records = {
        question(
            {QStringLiteral("  Пробелы по краям  "), QStringLiteral("A) похоже на вариант"),
             QStringLiteral("ANSWER: тоже"), QStringLiteral("\\ в начале")},
            {QStringLiteral("один"), QString(), QStringLiteral("три &"), QString(), QStringLiteral("  пять")},
            5),
        question({QString(), QString(), QStringLiteral("только третья строка")}, {QStringLiteral("x")}, 1),
        question({QStringLiteral("   ")}, {QStringLiteral("Ёё")}, 1),
        question({QStringLiteral("\\x{41} и \\")}, {QStringLiteral("а. б")}, 1),
        pasted,
    };
    const QByteArray text = questions::formats::format(records);
    const auto back = questions::formats::importBytes(text);
    ASSERT_TRUE(back.problems.empty()) << back.problems[0].line << back.problems[0].what.toStdString() << "\n"
                                       << text.toStdString();
    EXPECT_EQ(fileOf(back.records), fileOf(records));
    // Writing the re-read records must give the same text again, so repeated export and import
    // does not drift.
    EXPECT_EQ(questions::formats::format(back.records), text);
    // The line feed is not looked for here, because the text has line feeds of its own between
    // lines. The comparison of records above covers it.
    EXPECT_FALSE(text.contains('\t') || text.contains('\x01')) << "control characters are written escaped";
    // The same through windows-1251.
    QStringEncoder cp1251("windows-1251");
    // The exported text is UTF-8, so it is decoded first and then encoded anew, as an editor
    // saving it in the other encoding would do.
    const auto viaCp1251 =
        questions::formats::importBytes(QByteArray(cp1251.encode(QString::fromUtf8(text))));
    EXPECT_EQ(fileOf(viaCp1251.records), fileOf(records));
}

// Here the records are already in stored form, so the check names question numbers, from one,
// instead of text lines. The first record is sound and must add nothing to the list.
TEST(QuestionText, CheckReportsWhatTheQuizWouldMeet)
{
    TQuestionRec longText = question({QStringLiteral("q")}, {QStringLiteral("a")}, 1);
    // Claims 200 characters where the field holds 70, as a damaged file might. This one change
    // brings two messages: the length itself, and the zero bytes it now takes in as text.
    longText.QuestionLine2.length = 200;
    const std::vector<TQuestionRec> records = {
        question({QStringLiteral("хороший")}, {QStringLiteral("a")}, 1),
        longText,
        question({QStringLiteral("q")}, {QStringLiteral("a")}, 0),
        question({QStringLiteral("q")}, {QStringLiteral("a"), QString(), QStringLiteral("c")}, 2),
        question({QStringLiteral("q")}, {}, 1),
        question({QStringLiteral("q")}, {QStringLiteral("a\nb\r")}, 1),
    };
    // The 100 stands for bytes left over after the last whole record, and gives the last message.
    const auto problems = questions::formats::check(records, 100);
    std::vector<QString> texts;
    for (const auto& p : problems)
        texts.push_back(p.what);
    // Comparing the full list fixes the order and rules out extra messages. Question 5, for one,
    // has an empty right answer too, but only «все варианты ответа пусты» is expected for it.
    EXPECT_EQ(
        texts,
        (std::vector<QString>{
            QStringLiteral("вопрос 2: строка 2: длина 200 больше 70, читается только 70 знаков"),
            QStringLiteral(
                "вопрос 2: строка 2: управляющие знаки U+0000 (перевод строки, вставленный в поле?); "
                "окно опроса их не покажет, export запишет их как \\x{…}"),
            QStringLiteral("вопрос 3: правильный ответ 0 — не от 1 до 5: правильно ответить нельзя"),
            QStringLiteral("вопрос 4: правильный ответ 2 — пустой вариант: правильно ответить нельзя"),
            QStringLiteral("вопрос 5: все варианты ответа пусты: ответить нельзя"),
            QStringLiteral("вопрос 6: ответ 1: управляющие знаки U+000A, U+000D (перевод строки, вставленный "
                           "в поле?); окно опроса их не покажет, export запишет их как \\x{…}"),
            QStringLiteral("в конце файла 100 байт — часть записи; опрос сочтёт её вопросом и "
                           "покажет «Read beyond end of file»"),
        }));
    EXPECT_TRUE(questions::formats::check({records[0]}, 0).empty());

    questions::formats::ParseResult counted;
    questions::formats::Collector sink(counted);
    // The count is passed in directly, so the limit is tried without building 65535 records. That
    // is the largest 16-bit number and must pass; one more would wrap to zero.
    questions::formats::RecordCheck().finish(65535, 0, sink);
    EXPECT_TRUE(counted.problems.empty());
    // The same sink keeps collecting, which is why the list was checked for being empty before
    // this call.
    questions::formats::RecordCheck().finish(65536, 0, sink);
    ASSERT_EQ(counted.problems.size(), 1u);
    EXPECT_EQ(counted.problems[0].what,
              QStringLiteral("вопросов 65536, а опрос считает только до 65535: "
                             "дальше счёт начнётся с нуля, и оценка будет неверной"));
}
