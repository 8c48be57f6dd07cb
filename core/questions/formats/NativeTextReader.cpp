// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/NativeTextReader.h"

#include <QCoreApplication>

namespace questions::formats {
namespace {

// The labels a text may use, in the order of kLabelSetKeys: not translated.
const QString kSetLabels[kLabelSetCount] = {QStringLiteral("ABCDEF"), QStringLiteral("АБВГДЕ"),
                                            QStringLiteral("123456")};

QString startsWithAnswer()
{
    return QCoreApplication::translate("Formats", "вопрос начинается с варианта ответа — нет текста вопроса "
                                                  "(строку вопроса, похожую на вариант, начните с «\\»)");
}

} // namespace

NativeTextReader::NativeTextReader(const ParseOptions& options, RecordSink& sink, bool aikenOnly)
    : m_options(options), m_sink(sink), m_aikenOnly(aikenOnly)
{
}

// Works as a state machine on two facts: whether a question is open and whether it has answers
// yet. With answers, a label continues them, an answer line ends the question and a text line
// starts the next one; before that, text lines gather until a first label or an answer line comes.
void NativeTextReader::line(QStringView raw, qint64 number, bool broken)
{
    const QStringView t = trimmed(raw);
    if (t.isEmpty())
        return;
    m_lineBroken = broken;
    // The answer line is tested first, so a line that could also pass for a label ends the
    // question. Only a label that can stand first opens the answers: "B) ..." straight after the
    // question text is one more question line.
    const auto value = answerLineOf(t);
    const auto label = value ? std::nullopt : labelOf(t);
    const bool firstLabel = label && labelSetsWith(label->key, 0);
    if (m_open && !m_answers.empty()) {
        // A broken line was reported before it came here, so it spoils the question without a
        // second problem.
        if (broken)
            m_bad = true;
        if (value) {
            answerLine(value->value, number, value->aiken);
            return;
        }
        // The count of answers so far is also the place, from 0, that the next label has to fit.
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
            // Keeps the sets that fit both this label and the earlier ones. "A)" fits the Latin
            // and the Cyrillic set, bits 0 and 1, so m_sets is 3; "Б)" at index 1 then leaves 2,
            // and a later Latin "D)" is refused.
            const int sets = labelSetsWith(label->key, index) & m_sets;
            // Each label set has a sixth label just for this test: "F)" after "E)" is told as one
            // answer too many, not as a wrong label.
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
        // The old question must be dropped before start(), which overwrites the m_first that
        // drop() reports. start() also clears m_bad, so this line's broken state is added after
        // it.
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
            m_bad = false;
            return;
        }
        // Closed without drop(), so the sink is not told of a second lost question.
        if (m_recovered) {
            // The lines since the last problem belong to the question it was reported for.
            m_open = false;
            return;
        }
        // When the question's first line itself looked like an answer, the problem is placed
        // there, since that is the line to edit; otherwise it goes to the answer line.
        if (!m_bad)
            error(m_firstLooksLikeAnswer ? m_first : number,
                  m_firstLooksLikeAnswer
                      ? startsWithAnswer()
                      : QCoreApplication::translate("Formats", "у вопроса нет ни одного варианта ответа"));
        drop();
        return;
    }
    if (!m_open) {
        start(number, false);
    } else if (firstLabel && !m_lines.empty()) {
        m_bad |= broken;
        addAnswer(*label, number, labelSetsWith(label->key, 0));
        return;
    }
    questionLine(t, number, firstLabel);
    m_bad |= broken;
}

// To be called after the last line. A question still open here has no answer line and is lost; its
// problem is reported only if it had none before, but the drop is told either way.
void NativeTextReader::finish()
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

// Resets what belongs to one question. m_plainAiken is left alone because it speaks for the whole
// text. m_lines and m_answers are references into m_draft, so clearing them empties the draft as
// well.
void NativeTextReader::start(qint64 number, bool recovered)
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

// Returns a used buffer, or an empty one when none is left. It may still hold an earlier text's
// bytes, so it must go through store() before use.
QByteArray NativeTextReader::spare()
{
    if (m_spare.empty())
        return {};
    QByteArray b = std::move(m_spare.back());
    m_spare.pop_back();
    return b;
}

// A fifth line is reported once and not stored; the question stays open, so that its remaining
// lines are taken as its own rather than as a new question.
void NativeTextReader::questionLine(QStringView text, qint64 number, bool looksLikeAnswer)
{
    if (m_lines.size() == static_cast<size_t>(kQuestionLineCount)) {
        if (!m_bad)
            error(number, QCoreApplication::translate("Formats", "в вопросе больше четырёх строк"));
        return;
    }
    if (m_lines.empty())
        m_firstLooksLikeAnswer = looksLikeAnswer;
    else {
        // Plain Aiken has one question line, so a second one, like a leading mark below, makes the
        // question more than Aiken.
        m_questionAiken = false;
    }
    // Drops the mark but not the start of an escape: "\A) x" becomes "A) x" and "\" becomes an
    // empty line, while "\x{20}" goes on whole for store() to decode.
    if (text.startsWith(u'\\') && !escapeAtStart(text)) {
        text = text.sliced(1);
        m_questionAiken = false;
    }
    SourceLine l{spare(), number};
    store(text, number, l.bytes);
    m_lines.push_back(std::move(l));
}

// `sets` must already be narrowed to what fits this label and those before it. The answer is added
// even when its text can't be stored, since the list's size decides which label is due next.
void NativeTextReader::addAnswer(const Label& label, qint64 number, int sets)
{
    m_sets = sets;
    m_questionAiken &= label.aiken;
    SourceLine a{spare(), number};
    store(label.text, number, a.bytes);
    m_answers.push_back(std::move(a));
}

// Ends the question on every path, with a record or a drop. The value is turned into an index from
// 0, checked against the answers read, and kept in the draft counted from 1.
void NativeTextReader::answerLine(QStringView value, qint64 number, bool aiken)
{
    if (m_bad) {
        drop();
        return;
    }
    const QStringView shown = value;
    QStringView v = value;
    // Allows "B)" and "B." for "B". A lone ")" is left as it is, so it is reported as no label
    // rather than as a missing answer.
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
        // A digit counts places whatever labels the question uses: "2" under A) to C) gives index
        // 1. With those three answers "4" names an answer that isn't there, while "0" and "7" are
        // no labels at all.
        const int n = c.unicode() - u'0';
        if (n < 1 || n > kAnswerCount)
            error(number, notLabel());
        else if (n > count)
            error(number, noSuch());
        else
            index = n - 1;
    } else {
        const char16_t key = foldLabel(c);
        int found = -1;
        bool ambiguous = false;
        bool beyond = false;
        // Looks only in the sets the question's labels still fit. The same place found in two sets
        // is no conflict: after a single "A)", the answer "A" is index 0 in both the Latin and the
        // Cyrillic set.
        for (int s = 0; s < kLabelSetCount; ++s) {
            if (!(m_sets & (1 << s)))
                continue;
            for (int i = 0; i < kAnswerCount; ++i) {
                if (kLabelSetKeys[s][i] != key)
                    continue;
                if (i >= count)
                    beyond = true;
                else if (found >= 0 && found != i)
                    ambiguous = true;
                else
                    found = i;
            }
        }
        // Tells a real label of another set from a stray sign: "D" under А), Б), В) gets the
        // message naming the range А–В, while "?" is called no label.
        bool anyLabel = false;
        for (int i = 0; i < kAnswerCount; ++i)
            anyLabel |= labelSetsWith(key, i) != 0;
        const QString& labels = kSetLabels[firstLabelSet(m_sets)];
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
    if (index < 0) {
        drop();
        return;
    }
    // Empty answers are accepted as such, but not as the right one.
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
    m_draft.right = index + 1;
    TQuestionRec rec;
    if (buildRecord(m_draft, m_options, m_sink, rec)) {
        // Judged only for questions that became records, and once false it stays false. The answer
        // must be a Latin capital: "b", "2" or a Cyrillic "В" is read correctly but is not plain
        // Aiken.
        m_plainAiken &= m_questionAiken && aiken && v.at(0) >= u'A' && v.at(0) <= u'Z';
        m_sink.record(rec, m_first);
        m_open = false;
    } else {
        drop();
    }
}

// Leaves the question open: m_bad keeps most later problems of the same question quiet until it
// ends.
void NativeTextReader::error(qint64 number, const QString& what)
{
    m_bad = true;
    m_sink.problem({number, what});
}

// Does nothing when no question is open, so a loss is told once.
void NativeTextReader::drop()
{
    if (m_open)
        m_sink.dropped(m_first, false);
    m_open = false;
}

QString NativeTextReader::expectedLabel() const
{
    return kSetLabels[firstLabelSet(m_sets)].at(static_cast<qsizetype>(m_answers.size()));
}

bool NativeTextReader::store(QStringView text, qint64 number, QByteArray& out)
{
    QString why;
    if (toStored(text, true, out, &why))
        return true;
    // Folding is tried only after the text failed as it stands, so signs that can be stored are
    // never rewritten. The fold is counted only once the folded text has been stored.
    if (QString folded; SignFolds::fold(text, folded) && toStored(folded, true, out, &why)) {
        m_folds.add(text, number);
        return true;
    }
    // resize(0) empties the text but keeps its memory for reuse, which clear() would release.
    out.resize(0);
    if (m_lineBroken)
        m_bad = true;
    else
        error(number, why);
    return false;
}

} // namespace questions::formats
