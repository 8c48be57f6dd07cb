// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/NativeText.h"

#include <QCoreApplication>
#include <cstring>

namespace questions::formats {
namespace {

// The three sets of answer labels, as keys with look-alike letters folded to Latin; a question
// keeps to one. Each has a sixth label, only so that a sixth answer is told as one.
constexpr int kSetCount = 3;
// The column is the answer's index. One key can sit in two rows: "A" opens both the Latin and the
// Cyrillic set, and "B" is the second Latin label but the third Cyrillic one, so a key means
// something only together with a set.
constexpr char16_t kSetKeys[kSetCount][6] = {
    {u'A', u'B', u'C', u'D', u'E', u'F'},
    {u'A', u'Б', u'B', u'Г', u'Д', u'E'},
    {u'1', u'2', u'3', u'4', u'5', u'6'},
};
// The labels a text may use: not translated.
const QString kSetLabels[kSetCount] = {QStringLiteral("ABCDEF"), QStringLiteral("АБВГДЕ"),
                                       QStringLiteral("123456")};

// Capital letters that look the same in Latin and Cyrillic, taken as the Latin one.
char16_t fold(QChar c)
{
    // Raised before folding, so small letters give the same keys as capitals.
    const char16_t u = c.toUpper().unicode();
    switch (u) {
    case u'А':
        return u'A';
    case u'В':
        return u'B';
    case u'С':
        return u'C';
    case u'Е':
        return u'E';
    case u'Н':
        return u'H';
    case u'К':
        return u'K';
    case u'М':
        return u'M';
    case u'О':
        return u'O';
    case u'Р':
        return u'P';
    case u'Т':
        return u'T';
    case u'Х':
        return u'X';
    default:
        return u;
    }
}

// The sets whose label at `index` is `key`, one bit each.
int setsWith(char16_t key, int index)
{
    // For example "A" at 0 gives 3 (Latin and Cyrillic), "B" at 1 gives 1, "B" at 2 gives 2, and
    // "1" at 0 gives 4.
    int sets = 0;
    for (int s = 0; s < kSetCount; ++s)
        if (index < 6 && kSetKeys[s][index] == key)
            sets |= 1 << s;
    return sets;
}

// While the Latin and Cyrillic sets are both still possible, this picks the Latin one, which is
// then shown in messages.
int firstSet(int sets)
{
    for (int s = 0; s < kSetCount; ++s)
        if (sets & (1 << s))
            return s;
    return 0;
}

struct AnswerLine
{
    QStringView value;
    bool aiken; // "ANSWER: " exactly as Aiken importers want it
};

// Whether `line` starts with `word` (given in capitals) in either case.
bool startsWithWord(QStringView line, QStringView word)
{
    if (line.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (line.at(i) != word.at(i) && line.at(i).toUpper() != word.at(i))
            return false;
    return true;
}

// The value of an answer line ("ANSWER: B", "Ответ: 2"), or nullopt when the line is none.
std::optional<AnswerLine> answerLineOf(QStringView line)
{
    // Six characters is the shortest answer line there is: "ОТВЕТ:" with no value.
    if (line.size() < 6)
        return std::nullopt;
    // The first letter chooses the one word to compare with, so most lines are let go after a
    // single look.
    const char16_t c = line.at(0).unicode();
    // The answer line's word in either language: not translated.
    const QStringView word = c == u'A' || c == u'a'   ? QStringView(u"ANSWER")
                             : c == u'О' || c == u'о' ? QStringView(u"ОТВЕТ")
                                                      : QStringView();
    if (word.isEmpty() || !startsWithWord(line, word))
        return std::nullopt;
    // Blanks before the colon are allowed. Any other character there, as in "ANSWERS: B", makes it
    // an ordinary line.
    const QStringView rest = trimmed(line.sliced(word.size()));
    if (!rest.startsWith(u':'))
        return std::nullopt;
    return AnswerLine{trimmed(rest.sliced(1)), line.startsWith(u"ANSWER: ")};
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "\x{HH}" at the start of a text: an escaped byte, not the mark of a question line.
bool escapeAtStart(QStringView t)
{
    // Needs exactly two hex digits: "\x{41}" is an escape, while "\x{4}" has its backslash taken
    // as the mark.
    return t.size() >= 6 && t.at(0) == u'\\' && t.at(1) == u'x' && t.at(2) == u'{' &&
           isHex(t.at(3).unicode()) && isHex(t.at(4).unicode()) && t.at(5) == u'}';
}

QString startsWithAnswer()
{
    return QCoreApplication::translate("Formats", "вопрос начинается с варианта ответа — нет текста вопроса "
                                                  "(строку вопроса, похожую на вариант, начните с «\\»)");
}

} // namespace

QString NativeText::name() const
{
    return QCoreApplication::translate("Formats", "текст");
}

std::unique_ptr<QuestionReader> NativeText::reader(const ParseOptions& options, RecordSink& sink) const
{
    return std::make_unique<BlockReader>(options, sink);
}

// Writes a record so that BlockReader reads the same lines and answers back: the question lines,
// the labelled answers and the answer line. A question line that would be read as something else
// gets a "\" in front, which questionLine() takes off again.
bool NativeText::write(const TQuestionRec& rec, QByteArray& out, QString*) const
{
    // The record's text is made in one buffer and appended at once: appending a character at a
    // time would cost more than all the rest of the export.
    constexpr qsizetype kLine = 1 + kTextCapacity * 6 + 1;
    // Sized for the worst case: six characters for a stored byte, the length of "\x{HH}", plus the
    // mark, the "A) " label and the line end.
    char text[kQuestionLineCount * kLine + kAnswerCount * (3 + kLine) + 16];
    char* d = text;
    thread_local QString shown;
    // Empty lines after the last filled one are left out, but those before it are written, so the
    // later lines keep their places. A record without question text still writes one line.
    int lastLine = 0;
    for (int i = 0; i < kQuestionLineCount; ++i)
        if (storedLength(rec.questionLine(i)) > 0)
            lastLine = i;
    for (int i = 0; i <= lastLine; ++i) {
        const QByteArrayView stored = storedView(rec.questionLine(i));
        char* line = d + 1; // room for the mark
        const qsizetype n = escapeInto(line, stored);
        // An empty line needs the mark because line() skips blank ones. A line that starts with a
        // backslash of its own needs it because the reader would strip that backslash.
        bool marker = n == 0 || (line[0] == '\\' &&
                                 !escapeAtStart(QString::fromLatin1(line, std::min<qsizetype>(n, 6))));
        if (!marker && static_cast<unsigned char>(stored.front()) > ' ') {
            fromStored(stored, shown);
            const auto label = BlockReader::labelOf(shown);
            // An answer line has to be marked anywhere. A label matters only if it can open the
            // answers, as "A)" or "1)" can, and only after the first line, because line() takes
            // the first line of a question as text whatever it looks like.
            marker = answerLineOf(shown) || (i > 0 && label && setsWith(label->key, 0));
        }
        if (marker) {
            *d = '\\';
            d += n + 1;
        } else {
            // The text was escaped one place ahead to leave room for the mark. Without a mark it
            // moves back by one, and the two ranges overlap.
            std::memmove(d, line, static_cast<size_t>(n));
            d += n;
        }
        *d++ = '\n';
    }
    // One past the last filled answer, so 0 writes none. An empty answer before it is written as a
    // bare "B)", since leaving it out would shift the later labels and the right answer.
    int lastAnswer = 0;
    for (int i = 0; i < kAnswerCount; ++i)
        if (storedLength(rec.answer(i)) > 0)
            lastAnswer = i + 1;
    for (int i = 0; i < lastAnswer; ++i) {
        *d++ = static_cast<char>('A' + i);
        *d++ = ')';
        const QByteArrayView stored = storedView(rec.answer(i));
        if (!stored.isEmpty()) {
            *d++ = ' ';
            d += escapeInto(d, stored);
        }
        *d++ = '\n';
    }
    std::memcpy(d, "ANSWER: ", 8);
    d += 8;
    // A number outside the answers is written as it is, not as a letter; answerLine() refuses it
    // when the text is read back.
    const int right = rec.RightAnswer;
    if (right >= 1 && right <= kAnswerCount) {
        *d++ = static_cast<char>('A' + right - 1);
    } else {
        const QByteArray number = QByteArray::number(right);
        std::memcpy(d, number.constData(), static_cast<size_t>(number.size()));
        d += number.size();
    }
    *d++ = '\n';
    out.append(text, d - text);
    return true;
}

BlockReader::BlockReader(const ParseOptions& options, RecordSink& sink, bool aikenOnly)
    : m_options(options), m_sink(sink), m_aikenOnly(aikenOnly)
{
}

// Splits "B) text" or "2. text" into the folded key and the trimmed text. The key need only be a
// label of some set at some place; whether it fits here is for line() to decide.
std::optional<BlockReader::Label> BlockReader::labelOf(QStringView line)
{
    if (line.size() < 2 || (line.at(1) != u')' && line.at(1) != u'.'))
        return std::nullopt;
    // "1.5 литра" and "А.С. Пушкин" are not labels: after a dot comes a blank or nothing.
    if (line.at(1) == u'.' && line.size() > 2 && !isBlank(line.at(2)))
        return std::nullopt;
    const char16_t key = fold(line.at(0));
    bool known = false;
    for (int i = 0; i < 6; ++i)
        known |= setsWith(key, i) != 0;
    if (!known)
        return std::nullopt;
    // Looks at the letter before folding: a Cyrillic "А)" has the same key as the Latin one but
    // does not count as Aiken form, nor does a label without a space after it.
    const char16_t c = line.at(0).unicode();
    return Label{key, trimmed(line.sliced(2)),
                 c >= u'A' && c <= u'Z' && line.size() > 2 && line.at(2) == u' '};
}

// Sorts each line by the state of the open question. With none open, a line starts one; with text
// only, "A)", "А)" or "1)" begins the answers; once there are answers, only the next label or the
// answer line fits. After a first problem m_bad keeps the rest of the question silent until it is
// dropped. Blank lines are skipped and do not end a question.
void BlockReader::line(QStringView raw, qint64 number, bool broken)
{
    const QStringView t = trimmed(raw);
    if (t.isEmpty())
        return;
    // Kept for store(), so that a line already reported by the line reader does not get a second
    // problem.
    m_lineBroken = broken;
    const auto value = answerLineOf(t);
    const auto label = value ? std::nullopt : labelOf(t);
    const bool firstLabel = label && setsWith(label->key, 0);
    if (m_open && !m_answers.empty()) {
        if (broken)
            m_bad = true;
        if (value) {
            answerLine(value->value, number, value->aiken);
            return;
        }
        // The number of answers so far is also the index of the label now due.
        const int index = static_cast<int>(m_answers.size());
        const auto expected = [&] {
            return index == kAnswerCount
                       ? QCoreApplication::translate("Formats",
                                                     "после пятого варианта ожидалась строка «ANSWER:»")
                       : QCoreApplication::translate("Formats",
                                                     "ожидался вариант ответа %1) или строка «ANSWER:»")
                             .arg(expectedLabel());
        };
        if (label) {
            if (m_bad)
                return;
            // Each label narrows the sets still possible: after "A)" both Latin and Cyrillic
            // remain (3), then "B)" leaves 1 and "Б)" leaves 2. Nothing left means the label is
            // out of order or from another set.
            const int sets = setsWith(label->key, index) & m_sets;
            if (sets && index == kAnswerCount)
                error(number, QCoreApplication::translate("Formats", "больше пяти вариантов ответа"));
            else if (sets)
                addAnswer(*label, number, sets);
            else
                error(number, expected());
            return;
        }
        // A text line where an answer was due: the question lacks its answer line, and this
        // line most likely starts the next one.
        if (!m_bad)
            error(number, expected());
        // The old question has to be closed first, since start() clears its lines. `broken` is
        // added last because start() also resets m_bad.
        drop();
        start(number, true);
        questionLine(t, number, firstLabel);
        m_bad |= broken;
        return;
    }
    if (value) {
        if (!m_open) {
            error(number, QCoreApplication::translate(
                              "Formats", "строка «ANSWER:» без вопроса: перед ней нет ни текста вопроса, ни "
                                         "вариантов ответа"));
            // error() has just set the flag, but there is no question open for it to belong to.
            m_bad = false;
            return;
        }
        if (m_recovered) {
            // The lines since the last problem belong to the question it was reported for.
            m_open = false;
            return;
        }
        // When the question's first line looked like an answer, the likelier cause is a lost
        // question text, so that line is named instead of this one.
        if (!m_bad)
            error(m_firstLooksLikeAnswer ? m_first : number,
                  m_firstLooksLikeAnswer
                      ? startsWithAnswer()
                      : QCoreApplication::translate("Formats", "у вопроса нет ни одного варианта ответа"));
        drop();
        return;
    }
    if (!m_open) {
        // Only a first label begins the answers. "B) ..." at this point is still question text,
        // and write() counts on that.
        start(number, false);
    } else if (firstLabel && !m_lines.empty()) {
        m_bad |= broken;
        addAnswer(*label, number, setsWith(label->key, 0));
        return;
    }
    questionLine(t, number, firstLabel);
    m_bad |= broken;
}

// Must be called after the last line: it passes on the notes on folded signs and reports a
// question still waiting for its answer line, which no later line would close.
void BlockReader::finish()
{
    m_folds.note(m_sink);
    if (!m_open)
        return;
    if (!m_bad)
        error(m_first, m_answers.empty()
                           ? QCoreApplication::translate("Formats",
                                                         "у вопроса нет вариантов ответа и строки «ANSWER:»")
                           : QCoreApplication::translate(
                                 "Formats", "у вопроса нет строки с правильным ответом «ANSWER:»"));
    drop();
}

// Opens a question at this line and clears what the last one left. `recovered` tells that the line
// came where an answer was due, so an answer line that follows with no answers in between closes
// the question quietly.
void BlockReader::start(qint64 number, bool recovered)
{
    m_open = true;
    m_bad = false;
    m_recovered = recovered;
    m_firstLooksLikeAnswer = false;
    m_sets = 0;
    m_first = number;
    // The texts' room is kept for the next question's.
    for (SourceLine& l : m_lines)
        m_spare.push_back(std::move(l.bytes));
    for (SourceLine& a : m_answers)
        m_spare.push_back(std::move(a.bytes));
    m_lines.clear();
    m_answers.clear();
    m_questionAiken = true;
}

// The array still holds an earlier question's text, so whoever takes one has to replace its
// content.
QByteArray BlockReader::spare()
{
    if (m_spare.empty())
        return {};
    QByteArray b = std::move(m_spare.back());
    m_spare.pop_back();
    return b;
}

void BlockReader::questionLine(QStringView text, qint64 number, bool looksLikeAnswer)
{
    // Further lines are not kept, and only the first one too many is reported.
    if (m_lines.size() == static_cast<size_t>(kQuestionLineCount)) {
        if (!m_bad)
            error(number, QCoreApplication::translate("Formats", "в вопросе больше четырёх строк"));
        return;
    }
    if (m_lines.empty())
        m_firstLooksLikeAnswer = looksLikeAnswer;
    else {
        // A second question line ends the plain Aiken form, which has its question on one line.
        m_questionAiken = false;
    }
    // Takes off one mark: "\A) x" becomes the text "A) x", and "\" alone becomes an empty line. An
    // escape such as "\x{41}" is left for toStored().
    if (text.startsWith(u'\\') && !escapeAtStart(text)) {
        text = text.sliced(1);
        m_questionAiken = false;
    }
    SourceLine l{spare(), number};
    store(text, number, l.bytes);
    // Added even when store() failed, so that the count of lines stays true to the text.
    m_lines.push_back(std::move(l));
}

// `sets` must not be 0: it replaces m_sets, from which later labels and the answer line are read.
// An answer that could not be stored still takes its place, so the next label is judged correctly.
void BlockReader::addAnswer(const Label& label, qint64 number, int sets)
{
    m_sets = sets;
    m_questionAiken &= label.aiken;
    SourceLine a{spare(), number};
    store(label.text, number, a.bytes);
    m_answers.push_back(std::move(a));
}

// Closes the question: finds which answer the value names, then either hands the finished record
// to the sink or drops the question. A question already marked bad is dropped with no further
// message.
void BlockReader::answerLine(QStringView value, qint64 number, bool aiken)
{
    if (m_bad) {
        drop();
        return;
    }
    const QStringView shown = value;
    QStringView v = value;
    // "B)" and "B." are read as "B"; messages still show the value as it was written.
    if (v.size() > 1 && (v.endsWith(u')') || v.endsWith(u'.')))
        v = trimmed(v.chopped(1));
    const int count = static_cast<int>(m_answers.size());
    const auto notLabel = [&] {
        return QCoreApplication::translate("Formats", "правильный ответ «%1» — не буква и не номер от 1 до 5")
            .arg(shown);
    };
    const auto noSuch = [&] {
        return QCoreApplication::translate(
                   "Formats",
                   "правильный ответ «%1» называет вариант, которого у вопроса нет (вариантов: %2)")
            .arg(shown)
            .arg(count);
    };
    int index = -1;
    if (v.size() != 1) {
        error(number, v.isEmpty() ? QCoreApplication::translate(
                                        "Formats", "в строке «ANSWER:» не назван правильный ответ")
                                  : notLabel());
    } else if (const QChar c = v.at(0); c >= u'0' && c <= u'9') {
        // A digit is the answer's number whatever labels the question uses, so "2" names the
        // second answer under "A) B) C)" too.
        const int n = c.unicode() - u'0';
        if (n < 1 || n > kAnswerCount)
            error(number, notLabel());
        else if (n > count)
            error(number, noSuch());
        else
            index = n - 1;
    } else {
        // A letter is looked up only in the sets the labels left possible. In a question labelled
        // "А) Б) В)" the value "В" folds to "B" and is found at index 2; under "A) B) C)" the same
        // key is found at index 1.
        const char16_t key = fold(c);
        int found = -1;
        bool ambiguous = false;
        bool beyond = false;
        for (int s = 0; s < kSetCount; ++s) {
            if (!(m_sets & (1 << s)))
                continue;
            for (int i = 0; i < kAnswerCount; ++i) {
                if (kSetKeys[s][i] != key)
                    continue;
                // The label belongs to the set, but the question has fewer answers: "D" with three
                // answers is told as a missing one, not as a wrong label.
                if (i >= count)
                    beyond = true;
                else if (found >= 0 && found != i)
                    ambiguous = true;
                else
                    found = i;
            }
        }
        // Tells a label of another set, such as "Б" under Latin labels, from something that is no
        // label. The sixth labels are not counted here, so "F" falls under the latter.
        bool anyLabel = false;
        for (int i = 0; i < kAnswerCount; ++i)
            anyLabel |= setsWith(key, i) != 0;
        const QString& labels = kSetLabels[firstSet(m_sets)];
        if (ambiguous)
            error(number, QCoreApplication::translate(
                              "Formats", "правильный ответ «%1» можно прочесть как разные варианты")
                              .arg(shown));
        else if (found >= 0)
            index = found;
        else if (beyond)
            error(number, noSuch());
        else if (anyLabel)
            error(number,
                  QCoreApplication::translate(
                      "Formats", "правильный ответ «%1» не совпадает ни с одной меткой вариантов этого "
                                 "вопроса (%2–%3)")
                      .arg(shown, labels.at(0), labels.at(count - 1)));
        else
            error(number, notLabel());
    }
    // Wherever the index stayed at -1 a problem was reported above, so dropping is all that is
    // left.
    if (index < 0) {
        drop();
        return;
    }
    // This also has to come before the record is built, as an empty answer is otherwise allowed.
    if (m_answers[static_cast<size_t>(index)].bytes.isEmpty()) {
        error(number,
              QCoreApplication::translate(
                  "Formats", "правильный ответ «%1» называет пустой вариант: правильно ответить будет "
                             "нельзя")
                  .arg(shown));
        drop();
        return;
    }
    if (m_aikenOnly && count == 1) {
        error(m_first, QCoreApplication::translate(
                           "Formats", "у вопроса один вариант ответа: выбирать не из чего, и платформы "
                                      "обучения такой вопрос не принимают"));
        drop();
        return;
    }
    m_draft.firstLine = m_first;
    // The record counts answers from 1.
    m_draft.right = index + 1;
    TQuestionRec rec;
    if (buildRecord(m_draft, m_options, m_sink, rec)) {
        // Stays true only while each question accepted so far kept to the Aiken form; dropped
        // questions do not change it.
        m_plainAiken &= m_questionAiken && aiken && v.at(0) >= u'A' && v.at(0) <= u'Z';
        m_sink.record(rec, m_first);
        // Closed without drop(), which would tell the sink that the question was lost.
        m_open = false;
    } else {
        drop();
    }
}

// Besides reporting, this marks the question bad, so callers that check m_bad first give one
// problem for a question rather than one for each line.
void BlockReader::error(qint64 number, const QString& what)
{
    m_bad = true;
    m_sink.problem({number, what});
}

// Tells the sink about an open question once; with none open it does nothing.
void BlockReader::drop()
{
    if (m_open)
        m_sink.dropped(m_first, false);
    m_open = false;
}

// After "A)" and "B)" this gives "C". It stays in range with five answers too, because the label
// strings hold six.
QString BlockReader::expectedLabel() const
{
    return kSetLabels[firstSet(m_sets)].at(static_cast<qsizetype>(m_answers.size()));
}

// Converts a text to its stored form, first as it is and then with its signs folded. A text that
// needed folding is noted in m_folds, which finish() passes on. On failure `out` is left empty and
// the question is marked bad.
bool BlockReader::store(QStringView text, qint64 number, QByteArray& out)
{
    QString why;
    if (toStored(text, true, out, &why))
        return true;
    if (QString folded; SignFolds::fold(text, folded) && toStored(folded, true, out, &why)) {
        m_folds.add(text, number);
        return true;
    }
    // Clears what a failed attempt or an earlier question left in the array.
    out.resize(0);
    // The line reader has reported this line already, so the question only turns bad, without a
    // second message.
    if (m_lineBroken)
        m_bad = true;
    else
        error(number, why);
    return false;
}

bool looksLikeAnswerLine(QStringView line)
{
    // Trims first, as line() does, because the check expects the word at the very start.
    return answerLineOf(trimmed(line)).has_value();
}

ParseResult parse(const QString& text, ParseOptions options)
{
    return readText(NativeText(), text, options);
}

QByteArray format(const std::vector<TQuestionRec>& records)
{
    return writeText(NativeText(), records);
}

} // namespace questions::formats
