/*
 * Turns the plain text of questions into records and back, and looks through stored records for
 * what the quiz could not use. Raw bytes become a string in decodeText(), parse() cuts that string
 * at blank lines, and Parser turns a block into a record or into problems, both gathered in one
 * ParseResult. format() goes the other way and escapes the question lines that the parser would
 * take for something else, so the two must change together. NativeText passes its calls on to
 * parse() and format().
 */
#include "questions/formats/NativeText.h"

#include "runtime/CodePage.h"

#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace questions::formats {
namespace {

// Starts a question line that would otherwise read as a blank line, an answer or the answer line.
const QString kEscape = QStringLiteral("\\");
// The three sets of answer labels; a block keeps to one. Each has a sixth label, only so that a
// sixth answer is told as one.
const QString kLabelSets[] = {QStringLiteral("ABCDEF"), QStringLiteral("АБВГДЕ"), QStringLiteral("123456")};

// set is the place in kLabelSets and index the 0-based place within that set, so "B)" gives 0 and
// 1.
struct Label
{
    int set;
    int index;
    QString text; // what follows the label and its one blank
};

// Leading blanks and letter case do not matter: "  b) 4" gives set 0, index 1 and text "4". Latin
// and Cyrillic letters that look alike stay apart, as Latin "B" is index 1 of its set and Cyrillic
// "В" index 2 of the other.
std::optional<Label> answerLabel(const QString& text)
{
    qsizetype indent = 0;
    while (indent < text.size() && (text.at(indent) == u' ' || text.at(indent) == u'\t'))
        ++indent;
    const QString line = text.mid(indent);
    if (line.size() < 2 || (line.at(1) != u')' && line.at(1) != u'.'))
        return std::nullopt;
    const QChar c = line.at(0).toUpper();
    for (int set = 0; set < 3; ++set) {
        const qsizetype index = kLabelSets[set].indexOf(c);
        if (index >= 0) {
            QString rest = line.mid(2);
            // Exactly one blank goes, the one format() puts there, so an answer that itself begins
            // with blanks survives a round trip.
            if (rest.startsWith(u' '))
                rest.remove(0, 1);
            return Label{set, static_cast<int>(index), rest};
        }
    }
    return std::nullopt;
}

// The value of an answer line ("ANSWER: B", "Ответ: 2"), or nullopt when the line is none.
std::optional<QString> answerLine(const QString& line)
{
    const QStringView view = QStringView(line).trimmed();
    for (const QString& word : {QStringLiteral("ANSWER"), QStringLiteral("ОТВЕТ")}) {
        if (!view.startsWith(word, Qt::CaseInsensitive))
            continue;
        // The colon must follow the word, with nothing but blanks between: "ANSWERS: B" leaves "S:
        // B" and is ordinary text.
        const QStringView rest = view.sliced(word.size()).trimmed();
        if (rest.startsWith(u':'))
            return rest.sliced(1).trimmed().toString();
    }
    return std::nullopt;
}

// 1-based answer number named by a letter of any set or a number; 0 when it names none.
int rightAnswerNumber(const QString& value)
{
    // The set need not be the one the block's labels use, so "2" may name the answer labelled
    // "B)". The sixth label is found at index 5 and turned down by the range test, and "10" fails
    // for having two characters.
    if (value.size() == 1) {
        const QChar c = value.at(0).toUpper();
        for (const QString& set : kLabelSets) {
            const qsizetype i = set.indexOf(c);
            if (i >= 0 && i < kAnswerCount)
                return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool isBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

class Parser
{
public:
    Parser(ParseOptions options, ParseResult& out) : m_options(options), m_out(out) {}

    // Walks one block through question lines, then answers, then the answer line; the lines must
    // not be empty, since lines[0] is read. An error in the structure ends the block at once,
    // because later lines could not be placed. A text that cannot be stored just clears ok, so
    // further problems in the same block are still reported.
    void block(const QStringList& lines, int firstLine)
    {
        TQuestionRec rec = zeroRecord();
        int questionLines = 0;
        int answers = 0;
        int set = -1;
        std::optional<int> right;
        bool ok = true;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const int no = firstLine + i;
            if (right) {
                problem(no, QStringLiteral("после строки с правильным ответом не должно быть текста; "
                                           "вопросы разделяются пустой строкой"));
                return;
            }
            // Tested before labels and question text, even on the first line, so a question line
            // of this shape needs the escape.
            if (const auto value = answerLine(line)) {
                if (answers == 0) {
                    // The first line is never taken as a label. A block "A) 3", "B) 4", "ANSWER:
                    // B" therefore arrives here with two question lines and no answers, and the
                    // message names the missing question text instead of missing answers.
                    const auto first = answerLabel(lines[0]);
                    if (first && first->index == 0)
                        problem(firstLine, QStringLiteral("вопрос начинается с варианта ответа — нет текста "
                                                          "вопроса (строку вопроса, похожую на вариант, "
                                                          "начните с «\\»)"));
                    else
                        problem(no, QStringLiteral("у вопроса нет ни одного варианта ответа"));
                    return;
                }
                const int n = rightAnswerNumber(*value);
                if (n == 0) {
                    problem(
                        no,
                        QStringLiteral("правильный ответ «%1» — не буква и не номер от 1 до 5").arg(*value));
                    return;
                }
                if (n > answers) {
                    problem(no,
                            QStringLiteral("правильный ответ «%1» называет вариант, которого у вопроса нет "
                                           "(вариантов: %2)")
                                .arg(*value)
                                .arg(answers));
                    return;
                }
                right = n;
                continue;
            }
            // Answers begin at the first label of a set and go on in order within that set: after
            // "A)" and "B)", answers is 2 and just "C)" fits. Before the first answer, a line such
            // as "C) ..." is question text.
            const auto label = i == 0 ? std::nullopt : answerLabel(line);
            const bool startsAnswers = label && answers == 0 && label->index == 0;
            const bool nextAnswer = label && answers > 0 && label->set == set && label->index == answers;
            if (startsAnswers || nextAnswer) {
                // A sixth label in order, such as "F)", also counts as the next answer and must
                // stop here, before rec.answer() is asked for a field the record does not have.
                if (answers == kAnswerCount) {
                    problem(no, QStringLiteral("больше пяти вариантов ответа"));
                    return;
                }
                set = label->set;
                ok &= store(rec.answer(answers), label->text, no);
                ++answers;
                continue;
            }
            if (answers == kAnswerCount) {
                problem(no, QStringLiteral("после пятого варианта ожидалась строка «ANSWER:»"));
                return;
            }
            if (answers > 0) {
                problem(no, QStringLiteral("ожидался вариант ответа %1) или строка «ANSWER:»")
                                .arg(kLabelSets[set].at(answers)));
                return;
            }
            if (questionLines == kQuestionLineCount) {
                problem(no, QStringLiteral("в вопросе больше четырёх строк"));
                return;
            }
            // One backslash is dropped, so a line that really starts with one is written with two.
            ok &= store(rec.questionLine(questionLines), line.startsWith(kEscape) ? line.mid(1) : line, no);
            ++questionLines;
        }
        if (!right) {
            problem(firstLine, answers == 0
                                   ? QStringLiteral("у вопроса нет вариантов ответа и строки «ANSWER:»")
                                   : QStringLiteral("у вопроса нет строки с правильным ответом «ANSWER:»"));
            return;
        }
        // The value lies between 1 and the number of answers read, so the cast loses nothing.
        rec.RightAnswer = static_cast<std::uint8_t>(*right);
        if (ok)
            m_out.records.push_back(rec);
    }

private:
    // Puts the text into the field in windows-1251, or reports a problem, leaves the field
    // untouched and returns false.
    bool store(Text70& field, const QString& text, int line)
    {
        const QByteArray bytes = runtime::toCp1251(text);
        // The converter writes "?" for what windows-1251 lacks: only more "?" than the text has
        // calls for finding which character it was.
        if (bytes.count('?') != text.count(u'?')) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                // A surrogate pair is tried as one character, so that the message shows the whole
                // character and its full code point instead of half of it.
                const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                const QString one = text.mid(i, len);
                if (one != QStringLiteral("?") && runtime::toCp1251(one) == QByteArrayLiteral("?")) {
                    const QString hex =
                        QStringLiteral("%1").arg(one.toUcs4().value(0), 4, 16, QChar(u'0')).toUpper();
                    problem(
                        line,
                        QStringLiteral("знак «%1» (U+%2) нельзя сохранить в файле вопросов").arg(one, hex));
                    return false;
                }
                i += len - 1;
            }
        }
        // The length is that of the converted bytes. A text of 73 is refused with 3 named as too
        // many, unless allowCut lets it through to storeBytes().
        if (bytes.size() > kTextCapacity && !m_options.allowCut) {
            problem(line, QStringLiteral("текст длиннее 70 знаков (%1); лишние %2 были бы отрезаны")
                              .arg(bytes.size())
                              .arg(bytes.size() - kTextCapacity));
            return false;
        }
        storeBytes(field, bytes);
        return true;
    }

    void problem(int line, const QString& what) { m_out.problems.push_back({line, what}); }

    ParseOptions m_options;
    // Belongs to the caller and must outlive the parser.
    ParseResult& m_out;
};

} // namespace

QString decodeText(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of something
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The result must be a QString, not auto: decode() returns a lazy object, and hasError() knows
    // the outcome after the conversion has run.
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    // Cyrillic text in windows-1251 is rarely valid UTF-8: "Да" is the bytes C4 E0, and E0 cannot
    // follow C4.
    return runtime::fromCp1251(view);
}

ParseResult parse(const QString& text, ParseOptions options)
{
    ParseResult out;
    Parser parser(options, out);
    QString normalised = text;
    // CR LF must be replaced before the lone CR. The other way round, it would become two line
    // ends, and the empty line between them would split a question.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = normalised.split(u'\n');
    QStringList current;
    int first = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlank(lines[i])) {
            if (!current.isEmpty())
                parser.block(current, first);
            current.clear();
            continue;
        }
        if (current.isEmpty())
            first = i + 1;
        current << lines[i];
    }
    // A text that does not end in a line break or blank line still holds its last block here.
    if (!current.isEmpty())
        parser.block(current, first);
    return out;
}

QByteArray format(const std::vector<TQuestionRec>& records)
{
    QString out;
    for (const TQuestionRec& rec : records) {
        if (!out.isEmpty())
            out += u'\n';
        int lastLine = -1;
        for (int i = 0; i < kQuestionLineCount; ++i)
            if (storedLength(rec.questionLine(i)) > 0)
                lastLine = i;
        for (int i = 0; i <= std::max(lastLine, 0); ++i) {
            const QString line = storedText(rec.questionLine(i));
            // Covers what the parser would misread here. Labels other than a set's first need no
            // escape, as they cannot start the answers, and neither does a label on the first
            // line.
            const bool escape = isBlank(line) || line.startsWith(kEscape) || answerLine(line) ||
                                (i > 0 && answerLabel(line) && answerLabel(line)->index == 0);
            out += (escape ? kEscape + line : line) + u'\n';
        }
        // Empty answers before the last filled one are written as a bare label, since dropping
        // them would renumber the rest and make RightAnswer point elsewhere.
        int lastAnswer = 0;
        for (int i = 0; i < kAnswerCount; ++i)
            if (storedLength(rec.answer(i)) > 0)
                lastAnswer = i + 1;
        for (int i = 0; i < lastAnswer; ++i) {
            const QString answer = storedText(rec.answer(i));
            out += kLabelSets[0].at(i) + QStringLiteral(")") +
                   (answer.isEmpty() ? QString() : u' ' + answer) + u'\n';
        }
        // A value outside the range is written as its number, so a stored 0 shows as "ANSWER: 0",
        // which parse() refuses rather than changing it to some valid answer.
        const int right = rec.RightAnswer;
        out += QStringLiteral("ANSWER: ") +
               (right >= 1 && right <= kAnswerCount ? QString(kLabelSets[0].at(right - 1))
                                                    : QString::number(right)) +
               u'\n';
    }
    return out.toUtf8();
}

QString NativeText::name() const
{
    return QStringLiteral("text");
}

ParseResult NativeText::read(const QString& text, ParseOptions options) const
{
    return parse(text, options);
}

QByteArray NativeText::write(const std::vector<TQuestionRec>& records) const
{
    return format(records);
}

std::vector<Problem> check(const std::vector<TQuestionRec>& records, qint64 trailingBytes)
{
    std::vector<Problem> problems;
    // In the order of the loop below: question lines first, then answers.
    const char* const fieldNames[] = {"строка 1", "строка 2", "строка 3", "строка 4", "ответ 1",
                                      "ответ 2",  "ответ 3",  "ответ 4",  "ответ 5"};
    for (size_t r = 0; r < records.size(); ++r) {
        const TQuestionRec& rec = records[r];
        const QString where = QStringLiteral("вопрос %1: ").arg(r + 1);
        for (int f = 0; f < kQuestionLineCount + kAnswerCount; ++f) {
            const Text70& field =
                f < kQuestionLineCount ? rec.questionLine(f) : rec.answer(f - kQuestionLineCount);
            if (field.length > kTextCapacity)
                problems.push_back(
                    {0, where + QStringLiteral("%1: длина %2 больше 70, читается только 70 знаков")
                                    .arg(QString::fromUtf8(fieldNames[f]))
                                    .arg(field.length)});
        }
        bool anyAnswer = false;
        for (int a = 0; a < kAnswerCount; ++a)
            anyAnswer |= rec.answer(a).length != 0;
        // At most one of these is reported for a record. The order matters, because the range test
        // keeps RightAnswer - 1 a valid index for the last one.
        if (!anyAnswer)
            problems.push_back({0, where + QStringLiteral("все варианты ответа пусты: ответить нельзя")});
        else if (rec.RightAnswer < 1 || rec.RightAnswer > kAnswerCount)
            problems.push_back({0, where + QStringLiteral("правильный ответ %1 — не от 1 до 5: "
                                                          "правильно ответить нельзя")
                                               .arg(rec.RightAnswer)});
        else if (rec.answer(rec.RightAnswer - 1).length == 0)
            problems.push_back({0, where + QStringLiteral("правильный ответ %1 — пустой вариант: "
                                                          "правильно ответить нельзя")
                                               .arg(rec.RightAnswer)});
    }
    if (trailingBytes > 0)
        problems.push_back(
            {0, QStringLiteral("в конце файла %1 байт — часть записи; опрос сочтёт её вопросом "
                               "и покажет «Read beyond end of file»")
                    .arg(trailingBytes)});
    return problems;
}

} // namespace questions::formats
