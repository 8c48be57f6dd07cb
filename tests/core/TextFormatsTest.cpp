// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as teachers bring them, from their own editors and from learning platforms: what each
// imports and what it reports.

#include "core/exam/QuizScreen.h"
#include "core/questions/InputFile.h"
#include "core/questions/RecordBlocks.h"
#include "core/questions/formats/Aiken.h"
#include "core/questions/formats/Check.h"
#include "core/questions/formats/Conversion.h"
#include "core/questions/formats/Fields.h"
#include "core/questions/formats/Gift.h"
#include "core/questions/formats/NativeText.h"
#include "core/questions/formats/SignFolds.h"
#include "support/QtPrint.h"
#include "support/Records.h"

#include <QFile>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace questions::formats;

// One question a row of kCases expects back, in the terms of a stored record: its text already
// wrapped into lines, its answers in order and the number of the right one. The first test
// rebuilds a record from these three fields with question() and compares it byte for byte with
// what the importer produced, so a difference in wrapping, blanks or folded signs is a failure,
// not just a wrong answer number.
struct Expected
{
    // The question text after wrapping, one entry for each stored line; the error text in the
    // table puts the limit at four lines of 70 characters.
    QStringList lines;
    QStringList answers;
    // Counts from 1, so "ANSWER: B" under the labels A, B, C gives 2. The test narrows it to the
    // one-byte field of the record.
    int right;
};

// One problem a row expects. Line and severity must match exactly and the message by its start, so
// a row can leave out the tail of a long explanation.
struct Report
{
    qint64 line;
    Severity severity;
    const char* starts; // the start of the message
};

// One input with everything its import must yield. Imported and reported are both complete lists:
// a row with entries in each shows that a bad question costs only itself while its neighbours
// still come in.
struct Case
{
    // Goes into the failure trace, since all rows run inside a single test and would otherwise be
    // hard to tell apart.
    const char* name;
    // Raw bytes, not a QString, because finding the encoding is part of what is tested. Rows with
    // stray bytes, UTF-16 or a DOS code page could not be expressed as decoded text.
    QByteArray text;
    std::vector<Expected> imported;
    std::vector<Report> reported;
    // Left empty, the importer has to find the encoding itself; a value is passed on as the user's
    // own choice.
    std::optional<Encoding> encoding = std::nullopt;
    // With Guess a question of one answer is accepted, as several rows rely on. Naming Aiken makes
    // the same kind of question an error, so this field changes results and not only the
    // detection.
    TextForm form = TextForm::Guess;
};

// Marks a literal as UTF-8 input. Deliberately broken bytes such as \xE9 pass through unchanged,
// as nothing is decoded here.
QByteArray utf8(const char* text)
{
    // This constructor stops at the first zero byte, so it serves only texts without one. UTF-16
    // rows are built with QStringEncoder instead; the row about \x{00} is fine here because it
    // holds the escape as written characters.
    return QByteArray(text);
}

// Has to stay above kCases: globals of one file are initialised in the order they are defined, and
// the first row appends to this string. Its first eight words make 69 characters; the next word, a
// blank and one letter, would make 71, so the wrap at 70 falls just before it.
const QString kLong =
    QStringLiteral("Какой из перечисленных городов является столицей Российской Федерации и "
                   "одновременно крупнейшим городом страны по численности населения?");

// Builds a question of equal words to test the limit on lines. Each word has 6 characters, so 50
// words with 49 blanks make 349. Ten words with their blanks take 69 characters and an eleventh
// would need 76, so each line holds ten and the text needs five lines, one more than a record has.
QByteArray longWords(int count)
{
    QByteArray text;
    // The blank comes before each word but the first, so the text has none at its ends that would
    // alter the reported length. The digit is taken modulo 10 to keep words equally long at any
    // count; with plain numbers the words from 10 on would grow and the 349 in the expected
    // message would be wrong.
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + QByteArray("слово") + QByteArray::number(i % 10);
    return text;
}

// Each row is imported on its own. Since its problem list is complete, a new note in the importer
// breaks every row that triggers it. Byte positions in the messages count bytes from 1, not
// characters: before the stray 0xE9 stand six Cyrillic letters of two bytes each and a blank, 13
// bytes, so it is byte 14. The numbers at the right of the long GIFT row are the line numbers its
// reports refer to; inserting a line there shifts the later ones.
const Case kCases[] = {
    {"a long question line is wrapped at word boundaries",
     (kLong + QStringLiteral("\nA) Москва\nB) Казань\nANSWER: A\n")).toUtf8(),
     {{{QStringLiteral("Какой из перечисленных городов является столицей Российской Федерации"),
        QStringLiteral("и одновременно крупнейшим городом страны по численности населения?")},
       {QStringLiteral("Москва"), QStringLiteral("Казань")},
       1}},
     {}},
    {"a word longer than a line is cut at 70, the next word stays whole",
     QByteArray(100, 'x') + " end\nA) a\nANSWER: A\n",
     {{{QString(70, u'x'), QString(30, u'x') + QStringLiteral(" end")}, {QStringLiteral("a")}, 1}},
     {}},
    {"a question that fits in no four lines is refused with its length",
     longWords(50) + "\nA) a\nANSWER: A\n",
     {},
     {{1, Severity::Error,
       "строка вопроса длиной 349 знаков не помещается в четыре строки по 70 знаков (280): по границам слов "
       "нужно строк: 5"}}},
    {"Latin labels with a Cyrillic answer letter",
     utf8("Q\nA) один\nB) два\nC) три\nANSWER: В\n"),
     {{{QStringLiteral("Q")}, {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")}, 2}},
     {}},
    {"Cyrillic labels with a Latin answer letter",
     utf8("Q\nА) один\nБ) два\nВ) три\nОТВЕТ: B\n"),
     {{{QStringLiteral("Q")}, {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")}, 3}},
     {}},
    {"Cyrillic labels typed partly on a Latin keyboard",
     utf8("Q\nA) один\nБ) два\nB) три\nОТВЕТ: В\n"),
     {{{QStringLiteral("Q")}, {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")}, 3}},
     {}},
    {"every look-alike pair a label can be: Cyrillic А, В, С, Е among Latin labels and as answer letters",
     utf8("Q\nА) один\nВ) два\nС) три\nD) четыре\nЕ) пять\nANSWER: С\n"
          "R\nA) один\nB) два\nC) три\nD) четыре\nE) пять\nОТВЕТ: Е\n"
          "S\nA) один\nB) два\nОТВЕТ: А\n"),
     {{{QStringLiteral("Q")},
       {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"), QStringLiteral("четыре"),
        QStringLiteral("пять")},
       3},
      {{QStringLiteral("R")},
       {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"), QStringLiteral("четыре"),
        QStringLiteral("пять")},
       5},
      {{QStringLiteral("S")}, {QStringLiteral("один"), QStringLiteral("два")}, 1}},
     {}},
    {"a letter that no label of the question has is an error, not a guess",
     utf8("Q\nА) один\nБ) два\nОТВЕТ: E\n"),
     {},
     {{4, Severity::Error,
       "правильный ответ «E» не совпадает ни с одной меткой вариантов этого вопроса (А–Б)"}}},
    {"no blank lines between questions, a blank line before the answer line",
     utf8("Первый?\nA) да\nB) нет\n\nANSWER: B\nВторой?\nA) да\nANSWER: A\n"),
     {{{QStringLiteral("Первый?")}, {QStringLiteral("да"), QStringLiteral("нет")}, 2},
      {{QStringLiteral("Второй?")}, {QStringLiteral("да")}, 1}},
     {}},
    {"tabs and blanks around labels and texts",
     utf8("\t Вопрос \t\nA)\tодин\t \nB)два\nC.\tтри\tи\tчетыре\nANSWER:\tC\n"),
     {{{QStringLiteral("Вопрос")},
       {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три и четыре")},
       3}},
     {}},
    {"a question without its answer line does not take the next one with it",
     utf8("Первый?\nA) да\nВторой?\nA) да\nANSWER: A\n"),
     {{{QStringLiteral("Второй?")}, {QStringLiteral("да")}, 1}},
     {{3, Severity::Error, "ожидался вариант ответа B) или строка «ANSWER:»"}}},
    {"a stray windows-1251 byte in UTF-8 is named with its line and byte",
     utf8("Вопрос один?\nA) да\nANSWER: A\nВопрос \xE9 два?\nA) нет\nANSWER: A\n"),
     {{{QStringLiteral("Вопрос один?")}, {QStringLiteral("да")}, 1}},
     {{4, Severity::Error, "байт 14 строки (0xE9) не бывает в UTF-8"}}},
    {"a UTF-8 surrogate half (ED A0..BF) is no character",
     utf8("Вопрос один?\nA) да\nANSWER: A\nВопрос \xED\xA0\x80 два?\nA) нет\nANSWER: A\n"
          "Вопрос три?\nA) \xED\xBF\xBF\nANSWER: A\n"),
     {{{QStringLiteral("Вопрос один?")}, {QStringLiteral("да")}, 1}},
     {{4, Severity::Error, "байт 14 строки (0xED) не бывает в UTF-8"},
      {8, Severity::Error, "байт 4 строки (0xED) не бывает в UTF-8"}}},
    {"UTF-16 without its byte-order mark is named, not read as garbage",
     QStringEncoder("UTF-16LE").encode(QStringLiteral("Вопрос?\nA) да\nANSWER: A\n")),
     {},
     {{0, Severity::Error, "похоже на UTF-16 без метки порядка байтов"}}},
    {"an odd last byte of UTF-16 is a wrong byte, not dropped",
     QByteArray("\xFF\xFE") +
         QStringEncoder("UTF-16LE").encode(QStringLiteral("Вопрос?\nA) да\nANSWER: A\n")) + QByteArray("\n"),
     {{{QStringLiteral("Вопрос?")}, {QStringLiteral("да")}, 1}},
     {{4, Severity::Error, "неверная последовательность UTF-16 (UTF-16LE)"}}},
    {"an odd byte at the end of UTF-16's last line spoils that line",
     QByteArray("\xFE\xFF") + QStringEncoder("UTF-16BE").encode(QStringLiteral("Вопрос?\nA) да\nANSWER: A")) +
         QByteArray("\x04"),
     {},
     {{3, Severity::Error, "неверная последовательность UTF-16 (UTF-16BE)"}}},
    {"a zero byte is refused: the text would end there",
     utf8("Вопрос\\x{00}хвост\nA) да\nANSWER: A\n"),
     {},
     {{1, Severity::Error, "нулевой байт \\x{00} в тексте"}}},
    {"an encoding named explicitly is taken as it is",
     QStringEncoder("IBM866").encode(QStringLiteral("Да?\nA) да\nANSWER: A\n")),
     {{{QStringLiteral("Да?")}, {QStringLiteral("да")}, 1}},
     {},
     Encoding::Cp866},
    {"escaped control characters are stored as bytes",
     utf8("Q\nA) две\\x{0A}строки\nANSWER: A\n"),
     {{{QStringLiteral("Q")}, {QStringLiteral("две\nстроки")}, 1}},
     {}},
    {"GIFT questions of every kind",
     utf8("// вопросы по географии\n"                                                 // 1
          "::Столица:: Столица России? {\n"                                           // 2
          "=Москва #Верно!\n"                                                         // 3
          "~Казань\n"                                                                 // 4
          "~%50%Санкт-Петербург\n"                                                    // 5
          "}\n"                                                                       // 6
          "\n"                                                                        // 7
          "::ВН:: Земля круглая {T}\n"                                                // 8
          "\n"                                                                        // 9
          "Сколько будет 2+2? {=4 =четыре}\n"                                         // 10
          "\n"                                                                        // 11
          "Кто написал «Войну и мир»? {=Толстой ~Пушкин ~Гоголь}\n"                   // 12
          "Столица Франции — {~Лион =Париж ~Марсель}.\n"                              // 13
          "\n"                                                                        // 14
          "Сопоставьте. {=кошка -> мяу =собака -> гав}\n"                             // 15
          "\n"                                                                        // 16
          "Сколько планет? {#8}\n"                                                    // 17
          "\n"                                                                        // 18
          "Опишите лето. {}\n"                                                        // 19
          "\n"                                                                        // 20
          "Выберите простые числа. {~%50%2 ~%50%3 ~%-100%4}\n"                        // 21
          "\n"                                                                        // 22
          "[html]<p>Что значит <b>HTML &amp; CSS</b>?</p>{=язык разметки ~напиток}\n" // 23
          "\n"                                                                        // 24
          "Просто текст без ответов.\n"                                               // 25
          "\n"                                                                        // 26
          "Escapes \\{ \\} \\= \\~ \\# \\: 1\\:2 {=a\\=b ~c\\~d}\n"),                 // 27
     {{{QStringLiteral("Столица России?")},
       {QStringLiteral("Москва"), QStringLiteral("Казань"), QStringLiteral("Санкт-Петербург")},
       1},
      {{QStringLiteral("Земля круглая")}, {QStringLiteral("Верно"), QStringLiteral("Неверно")}, 1},
      {{QStringLiteral("Кто написал «Войну и мир»?")},
       {QStringLiteral("Толстой"), QStringLiteral("Пушкин"), QStringLiteral("Гоголь")},
       1},
      {{QStringLiteral("Столица Франции — _____.")},
       {QStringLiteral("Лион"), QStringLiteral("Париж"), QStringLiteral("Марсель")},
       2},
      {{QStringLiteral("Что значит HTML & CSS?")},
       {QStringLiteral("язык разметки"), QStringLiteral("напиток")},
       1},
      {{QStringLiteral("Escapes { } = ~ # : 1:2")}, {QStringLiteral("a=b"), QStringLiteral("c~d")}, 1}},
     {{10, Severity::Unsupported, "вопрос GIFT вида «короткий ответ» пропущен"},
      {15, Severity::Unsupported, "вопрос GIFT вида «на соответствие» пропущен"},
      {17, Severity::Unsupported, "вопрос GIFT вида «числовой ответ» пропущен"},
      {19, Severity::Unsupported, "вопрос GIFT вида «эссе» пропущен"},
      {21, Severity::Unsupported,
       "вопрос GIFT вида «несколько правильных ответов (нет ответа «=»)» пропущен"},
      {25, Severity::Unsupported, "вопрос GIFT вида «описание (текст без ответов в «{…}»)» пропущен"},
      {2, Severity::Note, "названия вопросов «::…::» отброшены: 2"},
      {1, Severity::Note, "комментарии «//» отброшены: 1"},
      {23, Severity::Note, "пометки формата"},
      {3, Severity::Note, "отзывы «#…» к ответам отброшены: 1"},
      {5, Severity::Note, "частичные баллы «%…%» отброшены: 1"}}},
    {"GIFT: several right answers among wrong ones are skipped, never the last one taken; \\n breaks the "
     "line",
     utf8("Q1 {=a =b ~c}\n"
          "\n"
          "First line\\nsecond line {~a =b}\n"),
     {{{QStringLiteral("First line"), QStringLiteral("second line")},
       {QStringLiteral("a"), QStringLiteral("b")},
       2}},
     {{1, Severity::Unsupported, "вопрос GIFT вида «несколько правильных ответов» пропущен"}}},
    // Banks as platforms write them.
    {"GIFT entities and HTML without its mark",
     utf8("Кавычки &laquo;ёлочки&raquo; &mdash; и&nbsp;&hellip; {=<b>да</b> ~нет &amp; нет}\n"
          "\n"
          "Верно ли, что 2 < 3 и <i>5</i> > 4? {=да ~нет}\n"),
     {{{QStringLiteral("Кавычки «ёлочки» — и …")}, {QStringLiteral("да"), QStringLiteral("нет & нет")}, 1},
      {{QStringLiteral("Верно ли, что 2 < 3 и 5 > 4?")}, {QStringLiteral("да"), QStringLiteral("нет")}, 1}},
     {}},
    {"GIFT pictures are named as they are dropped",
     utf8("<p>Что на картинке?</p><img src=\"@@PLUGINFILE@@/red%20circle.png\"> {=круг ~квадрат}\n"
          "\n"
          "[markdown]Это **жирный** и *курсив*? ![схема](pics/plan.png) {=да ~нет}\n"),
     {{{QStringLiteral("Что на картинке?")}, {QStringLiteral("круг"), QStringLiteral("квадрат")}, 1},
      {{QStringLiteral("Это жирный и курсив?")}, {QStringLiteral("да"), QStringLiteral("нет")}, 1}},
     {{1, Severity::Note, "картинка отброшена: red circle.png"},
      {3, Severity::Note, "картинка отброшена: plan.png"},
      {3, Severity::Note, "пометки формата"}}},
    {"GIFT true and false with feedback",
     utf8("Луна — звезда. {FALSE#Нет, спутник.}\n"),
     {{{QStringLiteral("Луна — звезда.")}, {QStringLiteral("Верно"), QStringLiteral("Неверно")}, 2}},
     {{1, Severity::Note, "отзывы «#…» к ответам отброшены: 1"}}},
    {"signs windows-1251 lacks are written with what it has, letters are not",
     utf8("Чему равно 2² × 3, если оно ≤ 12?\nA) √144\nB) π\nANSWER: A\n\n"
          "Что значит λ?\nA) лямбда\nB) ламбда\nANSWER: A\n"),
     {{{QStringLiteral("Чему равно 2^2 x 3, если оно <= 12?")},
       {QStringLiteral("sqrt144"), QStringLiteral("пи")},
       1}},
     {{6, Severity::Error, "знак «λ» (U+03BB) нельзя сохранить в файле вопросов"},
      {1, Severity::Note,
       "знаков, которых нет в windows-1251, заменено: ² → ^2 (1), × → x (1), π → пи (1), √ → sqrt (1), "
       "≤ → <= (1); первый здесь"}}},
    {"a text named Aiken refuses a question of one answer, as platforms do",
     utf8("Один?\nA) да\nANSWER: A\n\nДва?\nA) да\nB) нет\nANSWER: B\n"),
     {{{QStringLiteral("Два?")}, {QStringLiteral("да"), QStringLiteral("нет")}, 2}},
     {{1, Severity::Error, "у вопроса один вариант ответа"}},
     std::nullopt,
     TextForm::Aiken},
    {"a foreign file is named as such, not read line by line",
     utf8("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"multichoice\"/>\n</quiz>\n"),
     {},
     {{0, Severity::Error,
       "это не Aiken, не GIFT и не свой текст вопросов: в нём нет ни строки «ANSWER:» («ОТВЕТ:»), ни "
       "ответов GIFT в «{…}» (это XML"}}},
    {"a GIFT question with more answers than a record holds",
     utf8("Q {=1 ~2 ~3 ~4 ~5 ~6}\n"),
     {},
     {{1, Severity::Error, "больше пяти вариантов ответа (6)"}}},
};

// Runs the whole table through importBytes and checks records first, then problems, both by
// position.
TEST(TextFormats, EachInputImportsAndReportsAsExpected)
{
    for (const Case& c : kCases) {
        // Puts the row's name into each failure message of this pass of the loop.
        SCOPED_TRACE(c.name);
        ImportOptions options;
        options.encoding = c.encoding;
        options.form = c.form;
        const ImportResult result = importBytes(c.text, options);
        // Fatal on purpose: the loop below indexes both lists by the same i. A wrong count returns
        // from the test function, so the rows after it are not run until this one is mended.
        ASSERT_EQ(result.records.size(), c.imported.size());
        for (size_t i = 0; i < c.imported.size(); ++i) {
            const Expected& e = c.imported[i];
            // Compares the records as bytes rather than field by field, so leftovers behind a text
            // or a wrong length byte show up too.
            EXPECT_EQ(bytesOf(result.records[i]),
                      bytesOf(question(e.lines, e.answers, static_cast<std::uint8_t>(e.right))))
                << "question " << i + 1;
        }
        // Also fatal for the sake of the indexing below. It is what catches an extra problem
        // nobody expected, which the comparison one by one would miss.
        ASSERT_EQ(result.problems.size(), c.reported.size());
        for (size_t i = 0; i < c.reported.size(); ++i) {
            const Problem& p = result.problems[i];
            // The full message is printed with a wrong line or severity, because the numbers alone
            // do not tell which problem came in this place.
            EXPECT_EQ(p.line, c.reported[i].line) << p.what.toStdString();
            EXPECT_EQ(p.severity, c.reported[i].severity) << p.what.toStdString();
            // The expected start is a plain UTF-8 literal and has to be decoded before it can be
            // compared with the QString.
            EXPECT_TRUE(p.what.startsWith(QString::fromUtf8(c.reported[i].starts))) << p.what.toStdString();
        }
    }
}

// Checks the table of sign replacements from both sides. A sign that could be stored as it is has
// no place there, as folding would change text needlessly; a replacement that cannot be stored
// would only swap one refusal for another. For ≤ this means the sign itself must fail and "<="
// must pass.
TEST(TextFormats, EachFoldedSignIsOneTheCodePageLacksWrittenWithWhatItHas)
{
    // The signs are single UTF-16 units, so QString(QChar(sign)) is the whole character; one
    // outside the basic plane would not fit this loop.
    for (const char16_t sign : foldedSigns()) {
        SCOPED_TRACE(QString(QChar(sign)).toStdString());
        QByteArray out;
        QString why;
        EXPECT_FALSE(toStored(QString(QChar(sign)), false, out, &why));
        // Goes through the same toStored call as the bare sign, so the two results differ only
        // because of the text given.
        EXPECT_TRUE(toStored(QString::fromUtf16(signFold(sign)), false, out, &why)) << why.toStdString();
    }
}

// Imports without any options and checks what the summary says was recognised. The last three
// inputs hold the same question in KOI8-R, code page 866 and windows-1251, so only their bytes can
// tell them apart.
TEST(TextFormats, TheFormAndEncodingAreNamed)
{
    const struct
    {
        QByteArray text;
        // The name as the summary shows it to the user. The first input, with its question on one
        // line and Latin labels, counts as Aiken; the second, with a question over two lines,
        // Cyrillic labels and ОТВЕТ, counts as the program's own text form.
        const char* form;
        Encoding encoding;
    } cases[] = {
        {utf8("Столица?\nA) Москва\nB) Тверь\nANSWER: A\n"), "Aiken", Encoding::Utf8},
        {utf8("Столица\nРоссии?\nА) Москва\nОТВЕТ: А\n"), "текст", Encoding::Utf8},
        {utf8("// тест\n::1:: Столица? {=Москва ~Тверь}\n"), "GIFT", Encoding::Utf8},
        {QStringEncoder("KOI8-R").encode(
             QStringLiteral("Какой город столица России?\nA) Москва\nANSWER: A\n")),
         "Aiken", Encoding::Koi8R},
        {QStringEncoder("IBM866").encode(
             QStringLiteral("Какой город столица России?\nA) Москва\nANSWER: A\n")),
         "Aiken", Encoding::Cp866},
        {QStringEncoder("windows-1251")
             .encode(QStringLiteral("Какой город столица России?\nA) Москва\nANSWER: A\n")),
         "Aiken", Encoding::Windows1251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ImportResult result = importBytes(c.text);
        // Notes would be allowed here; only errors count, since this test is about recognition.
        EXPECT_FALSE(result.hasErrors());
        EXPECT_EQ(result.summary.form, QString::fromUtf8(c.form));
        EXPECT_EQ(result.summary.encoding, c.encoding);
    }
}

// Sends records through the Aiken writer and back. The form has one line for the question and no
// empty answers, so the stored layout cannot survive and the test compares texts instead of record
// bytes.
TEST(TextFormats, AikenExportReadsBackAsTheSameQuestions)
{
    // The first record has an empty answer in the middle, the third an empty first line. The
    // second fills its lines with words of 69, 70 and 70 letters after a short one: joined for the
    // export, it must wrap back into exactly four lines, since no two of these pieces fit on one
    // line.
    const std::vector<TQuestionRec> records = {
        question({QStringLiteral("Сколько будет"), QStringLiteral("семь на восемь?")},
                 {QStringLiteral("54"), QString(), QStringLiteral("56")}, 3),
        question({QStringLiteral("Четыре полные строки:"), QString(69, u'а'), QString(70, u'б'),
                  QString(70, u'в')},
                 {QStringLiteral("да"), QStringLiteral("нет"), QStringLiteral("не знаю"),
                  QStringLiteral("может быть"), QStringLiteral("никогда")},
                 5),
        question({QString(), QStringLiteral("Вторая строка")}, {QStringLiteral("x"), QStringLiteral("y")}, 1),
    };
    std::vector<QString> refused;
    // Writes all the records into one text; a record the form cannot express would leave its
    // reason in refused.
    const QByteArray text = writeText(Aiken(), records, &refused);
    EXPECT_TRUE(refused.empty());
    // Shows how gaps close: the answers 54, empty, 56 become A) and B), and the right answer moves
    // from 3 to B. The two question lines are joined by a single blank.
    EXPECT_TRUE(text.startsWith("Сколько будет семь на восемь?\nA) 54\nB) 56\nANSWER: B\n\n"))
        << text.toStdString();
    const ImportResult back = importBytes(text);
    // The first problem is read only when the assertion fails, and then there is at least one, so
    // the index is valid.
    ASSERT_FALSE(back.hasErrors()) << back.problems[0].what.toStdString();
    ASSERT_EQ(back.records.size(), records.size());
    EXPECT_EQ(back.summary.form, QStringLiteral("Aiken"));
    // Gives the texts of a record in a form that does not depend on layout: all question lines or
    // all answers, without the empty ones, joined by blanks. Inside it the parameter question
    // hides the helper function of that name.
    const auto joined = [](const TQuestionRec& r, bool question) {
        QStringList parts;
        // Walks all the slots rather than stopping at the first empty one, because gaps between
        // filled slots are part of what the records test.
        for (int i = 0; i < (question ? kQuestionLineCount : kAnswerCount); ++i)
            if (const QString t = storedText(question ? r.questionLine(i) : r.answer(i)); !t.isEmpty())
                parts << t;
        return parts.join(u' ');
    };
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(joined(back.records[i], true), joined(records[i], true));
        EXPECT_EQ(joined(back.records[i], false), joined(records[i], false));
        // Compares the text of the right answer, not its number, as the number may change: 3 in
        // the first record comes back as 2, and both mean 56. RightAnswer counts from 1, answer()
        // from 0.
        EXPECT_EQ(storedText(back.records[i].answer(back.records[i].RightAnswer - 1)),
                  storedText(records[i].answer(records[i].RightAnswer - 1)));
    }
}

// Round trip through GIFT, with texts full of the signs this form uses for itself, then the
// records its writer must refuse.
TEST(TextFormats, GiftExportReadsBackAsTheSameQuestions)
{
    // The first record has braces, #, ~, :, = and a backslash, each of which would change the
    // meaning if written bare. The second holds a tag and an entity which the reader would strip
    // or decode in a foreign bank, as rows of kCases show, so the export must write them in a way
    // that keeps them.
    const std::vector<TQuestionRec> records = {
        question(
            {QStringLiteral("Сколько будет"), QStringLiteral("2 + 2 = ?")},
            {QStringLiteral("{3}"), QString(), QStringLiteral("4 # ровно"), QStringLiteral("~5: или \\ 6")},
            3),
        question({QStringLiteral("Что делает тег <b> в HTML?")},
                 {QStringLiteral("выделяет &amp;"), QStringLiteral("ничего")}, 1),
    };
    std::vector<QString> refused;
    const QByteArray text = writeText(Gift(), records, &refused);
    EXPECT_TRUE(refused.empty());
    const ImportResult back = importBytes(text);
    ASSERT_FALSE(back.hasErrors()) << text.toStdString();
    EXPECT_EQ(back.summary.form, QStringLiteral("GIFT"));
    ASSERT_EQ(back.records.size(), records.size()) << text.toStdString();
    // Compared with a rebuilt record, not the original: the two question lines come back as one,
    // the empty second answer is gone and the right answer is therefore 2 instead of 3.
    EXPECT_EQ(bytesOf(back.records[0]),
              bytesOf(question(
                  {QStringLiteral("Сколько будет 2 + 2 = ?")},
                  {QStringLiteral("{3}"), QStringLiteral("4 # ровно"), QStringLiteral("~5: или \\ 6")}, 2)))
        << text.toStdString();
    // This record has one question line and no gaps, so it can be compared with the original
    // directly.
    EXPECT_EQ(bytesOf(back.records[1]), bytesOf(records[1])) << "HTML-looking text stays as written";

    // Records that GIFT would turn into something else. The second has only one answer with text
    // as well, yet its expected reason is the right answer pointing at an empty slot, so that
    // check must come before the count of answers.
    const struct
    {
        TQuestionRec record;
        const char* why;
    } cases[] = {
        {question({QStringLiteral("Q")}, {QStringLiteral("a")}, 1), "у вопроса один вариант ответа"},
        {question({QStringLiteral("Q")}, {QStringLiteral("a"), QString()}, 2),
         "правильный ответ 2 — не вариант"},
        {question({QStringLiteral("// не комментарий")}, {QStringLiteral("a"), QStringLiteral("b")}, 1),
         "текст вопроса начинается как служебная строка GIFT"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        QString why;
        // Calls write for a single record, where the refusal and its reason are returned directly.
        EXPECT_FALSE(Gift().write(c.record, out, &why));
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
    }
}

// Aiken has no escapes, so a text that would read as another kind of line, or that breaks a line,
// has to be refused rather than written.
TEST(TextFormats, AikenRefusesWhatItCannotSay)
{
    TQuestionRec pasted = question({QStringLiteral("Q")}, {QStringLiteral("a"), QStringLiteral("b")}, 1);
    // storeBytes puts a real line feed into the answer. Such records do occur: the import stores
    // one when a text has the escape \x{0A}. Written into Aiken it would split the answer in two.
    storeBytes(pasted.Answer1, QByteArray("two\nlines"));
    TQuestionRec pastedQuestion =
        question({QStringLiteral("Q"), QStringLiteral("x")}, {QStringLiteral("a")}, 1);
    // The second line is used so that the reason has to name the right one; it counts from 1.
    storeBytes(pastedQuestion.QuestionLine2, QByteArray("tab\there"));
    // Nearly all of these records have just one answer, which alone is a reason to refuse. They
    // still expect a more specific reason, so the check for a single answer has to come last in
    // the writer; the final row, with nothing else wrong, is the one that reaches it.
    const struct
    {
        TQuestionRec record;
        const char* why;
    } cases[] = {
        {question({QStringLiteral("Q")}, {QStringLiteral("a"), QString()}, 2),
         "правильный ответ 2 — не вариант с текстом"},
        {question({QStringLiteral("Q")}, {QStringLiteral("a")}, 0),
         "правильный ответ 0 — не вариант с текстом"},
        {question({}, {QStringLiteral("a")}, 1), "у вопроса нет текста"},
        {question({QStringLiteral("A) как вариант")}, {QStringLiteral("a")}, 1),
         "текст вопроса начинается как вариант"},
        // Answer lines in other spellings and cases, the Cyrillic ones too.
        {question({QStringLiteral("Ответ: 2")}, {QStringLiteral("a")}, 1),
         "текст вопроса начинается как вариант"},
        {question({QStringLiteral("  ответ :"), QStringLiteral("да")}, {QStringLiteral("a")}, 1),
         "текст вопроса начинается как вариант"},
        {question({QStringLiteral("answer: B")}, {QStringLiteral("a")}, 1),
         "текст вопроса начинается как вариант"},
        {pastedQuestion, "в строке вопроса 2 управляющий знак"},
        {pasted, "в ответе 1 управляющий знак"},
        {question({QStringLiteral("Q")}, {QStringLiteral("a")}, 1), "у вопроса один вариант ответа"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        QString why;
        EXPECT_FALSE(Aiken().write(c.record, out, &why));
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
        // A refused record must leave nothing behind, or half a question would end up in front of
        // the next one in the exported text.
        EXPECT_TRUE(out.isEmpty());
    }
}

// Records as a questions file may hold them, among them those the text fuzzer found its round trip
// failing on: what the native form writes reads back as the same record exactly when readsBack
// says so; else the import refuses it instead of storing another text, and the export says so.
TEST(TextFormats, TheNativeFormReadsBackWhatItSaysItDoes)
{
    // Makes a sound record and replaces one text with raw bytes. The field number runs through the
    // question lines first and then the answers: with four lines, 0 to 3 are lines, 4 is answer 1
    // and 5 is answer 2.
    const auto with = [](int field, QByteArray bytes) {
        TQuestionRec rec = question({QStringLiteral("Q")}, {QStringLiteral("a"), QStringLiteral("b")}, 1);
        storeBytes(field < kQuestionLineCount ? rec.questionLine(field)
                                              : rec.answer(field - kQuestionLineCount),
                   bytes);
        return rec;
    };
    TQuestionRec filler = with(1, "x");
    // Only the length is changed: the field holds one "x", and a length of 4 makes the three bytes
    // behind it part of the text.
    filler.QuestionLine2.length = 4; // over the zero filler after it
    // Texts with a zero byte are given with their size, since without it QByteArray would end at
    // the zero. The first one is split into two literals because a hex escape takes every hex
    // digit after it, and the "0" would otherwise join \x04. The order of the rows matters: the
    // warnings at the end name records by their position.
    const struct
    {
        const char* name;
        TQuestionRec record;
        const char* refused; // the start of readsBack's reason, or none
    } cases[] = {
        {"text pasted as UTF-16: a zero byte after each letter",
         with(0, QByteArray("\x1a\x04"
                            "0\x04:\x04 \0",
                            8)),
         "строка 1: нулевой байт"},
        {"a zero byte starting an answer", with(5, QByteArray("\0b", 2)), "ответ 2: нулевой байт"},
        {"a zero byte ending the right answer", with(4, QByteArray("a\0", 2)), "ответ 1: нулевой байт"},
        {"a length over the filler", filler, "строка 2: нулевой байт"},
        {"other control bytes, the unassigned one and blanks at the ends", with(1, " \x01\x1b[2J\x98 "),
         nullptr},
        {"a stored text that reads as an escape", with(0, "\\x{00}"), nullptr},
    };
    // Collects the records one after another, which is the layout of a questions file, for the
    // export at the end of the test.
    QByteArray file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file += bytesOf(c.record);
        QString why;
        // What readsBack promises is held against what really happens on the next line, so a wrong
        // promise in either direction fails the test.
        const bool says = RecordCheck::readsBack(c.record, &why);
        const ImportResult back = importBytes(writeText(NativeText(), {c.record}));
        if (!c.refused) {
            EXPECT_TRUE(says) << why.toStdString();
            // Stricter than having no errors: a native text that reads back must not even cause a
            // note.
            EXPECT_TRUE(back.problems.empty());
            // Fatal, because the next line takes the first record.
            ASSERT_EQ(back.records.size(), 1u);
            EXPECT_EQ(bytesOf(back.records[0]), bytesOf(c.record));
        } else {
            EXPECT_FALSE(says);
            EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.refused))) << why.toStdString();
            EXPECT_TRUE(back.hasErrors());
            // The refused record must not come in altered either; an error together with a
            // shortened text would still be a loss.
            EXPECT_TRUE(back.records.empty());
        }
    }

    // The export writes every record and warns of each that will not come back.
    qint64 written = 0;
    // Counts the bytes handed over and drops them; the text itself was checked above, one record
    // at a time.
    questions::BlockWriter out([&written](const char*, qint64 size) { written += size; });
    questions::MemorySource source(file);
    ParseResult reported;
    // Gathers what the export reports into reported, which is read after the export is done.
    Collector sink(reported);
    const ExportSummary s = exportRecords(source, NativeText(), out, sink);
    // Needed before written is checked: text still held by the writer reaches the counting
    // function only here.
    out.flush();
    // All six records count as written, the four that will not come back included. The export
    // warns but leaves nothing out.
    EXPECT_EQ(s.written, static_cast<qint64>(std::size(cases)));
    EXPECT_GT(written, 0);
    std::vector<QString> warnings;
    for (const Problem& p : reported.problems)
        warnings.push_back(p.what);
    // The whole list is compared, so the last two records, which do read back, must not be warned
    // about. The reasons are those of readsBack, with the record's number in front and the
    // consequence behind.
    EXPECT_EQ(warnings,
              (std::vector<QString>{
                  QStringLiteral("вопрос 1: строка 1: нулевой байт, записан как \\x{00}; import его "
                                 "обратно не примет"),
                  QStringLiteral("вопрос 2: ответ 2: нулевой байт, записан как \\x{00}; import его "
                                 "обратно не примет"),
                  QStringLiteral("вопрос 3: ответ 1: нулевой байт, записан как \\x{00}; import его "
                                 "обратно не примет"),
                  QStringLiteral("вопрос 4: строка 2: нулевой байт, записан как \\x{00}; import его "
                                 "обратно не примет"),
              }));
}

} // namespace

// Reads the window's form file and compares its positions with the constants in exam. The fit of
// texts to the screen is computed from those constants, so moving a label in the form without
// changing them would make the measurement wrong without any other sign.
TEST(QuizScreen, TheScreenFitMeasuresWhereTheQuizWindowDraws)
{
    // QUIZ_SOURCE_DIR has to be a string literal given by the build, as it is joined with the path
    // at compile time.
    QFile ui(QStringLiteral(QUIZ_SOURCE_DIR "/resources/Ans.ui"));
    ASSERT_TRUE(ui.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ui);
    // The x position of each widget by its name.
    std::map<QString, int> left;
    int width = 0;
    QString widget;
    // atEnd is also true after a parse error, so a broken file ends the loop instead of hanging
    // it; values not read by then stay 0 and fail the comparisons below.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The reader goes through the form in one pass and remembers only the widget opened last.
        // An x or width therefore belongs to that widget, which works because a widget's geometry
        // stands before its child widgets. The check for AnsForm keeps the widths of the labels
        // out.
        if (xml.name() == u"widget")
            widget = xml.attributes().value(QStringLiteral("name")).toString();
        else if (xml.name() == u"x")
            left[widget] = xml.readElementText().toInt();
        else if (xml.name() == u"width" && widget == u"AnsForm")
            width = xml.readElementText().toInt();
    }
    EXPECT_EQ(width, exam::kQuizWindowWidth);
    // A label missing from the form gets 0 from the map, so renaming one shows up here under its
    // old name. The four question lines share one left edge.
    for (const char* label : {"Label1", "Label2", "Label3", "Label4"})
        EXPECT_EQ(left[QString::fromLatin1(label)], exam::kQuestionLineLeft) << label;
    // The five answers share another left edge, which is measured separately because it leaves
    // them a different width.
    for (const char* label : {"Label5", "Label6", "Label7", "Label8", "Label9"})
        EXPECT_EQ(left[QString::fromLatin1(label)], exam::kAnswerLeft) << label;
}
