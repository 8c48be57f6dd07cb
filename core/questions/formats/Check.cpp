// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Check.h"
#include "core/runtime/CodePage.h"

#include "core/questions/formats/Fields.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace questions::formats {
namespace {

// Looks for faults in question records and words each one as a translated message. check() runs a
// RecordCheck over a list: record() for each question, then finish() with the total, while a
// Collector gathers the problems in the order they are found. answerable() holds the rule for a
// question that can be answered correctly; record() reports its refusal, and readsBack() starts
// from it before looking for zero bytes. The table below, field() and kFields must keep one order,
// question lines first and then answers, because the same index is used for all of them.
const char* const kFieldNames[] = {
    QT_TRANSLATE_NOOP("Formats", "строка 1"), QT_TRANSLATE_NOOP("Formats", "строка 2"),
    QT_TRANSLATE_NOOP("Formats", "строка 3"), QT_TRANSLATE_NOOP("Formats", "строка 4"),
    QT_TRANSLATE_NOOP("Formats", "ответ 1"),  QT_TRANSLATE_NOOP("Formats", "ответ 2"),
    QT_TRANSLATE_NOOP("Formats", "ответ 3"),  QT_TRANSLATE_NOOP("Formats", "ответ 4"),
    QT_TRANSLATE_NOOP("Formats", "ответ 5")};

// Maps one running index onto both groups of fields: with four question lines, 3 is the last
// question line and 4 becomes answer(0).
const Text70& field(const TQuestionRec& rec, int f)
{
    return f < kQuestionLineCount ? rec.questionLine(f) : rec.answer(f - kQuestionLineCount);
}

// Goes by the stored length alone, so an answer made only of blanks still counts as present.
bool anyAnswer(const TQuestionRec& rec)
{
    for (int a = 0; a < kAnswerCount; ++a)
        if (rec.answer(a).length != 0)
            return true;
    return false;
}

} // namespace

// Reports everything it finds and does not stop at the first problem, so one record may give
// several messages. The number is used only in the prefix of each message.
void RecordCheck::record(const TQuestionRec& rec, qint64 number, ProblemSink& sink) const
{
    const QString where = QCoreApplication::translate("Formats", "вопрос %1: ").arg(number);
    const std::array<bool, 256>& escaped = escapedBytes();
    for (int f = 0; f < kQuestionLineCount + kAnswerCount; ++f) {
        const Text70& text = field(rec, f);
        const auto name = [f] { return QCoreApplication::translate("Formats", kFieldNames[f]); };
        if (text.length > kTextCapacity)
            sink.problem({0, where + QCoreApplication::translate(
                                         "Formats", "%1: длина %2 больше 70, читается только 70 знаков")
                                         .arg(name())
                                         .arg(text.length)});
        QStringList controls;
        const int length = storedLength(text);
        for (int i = 0; i < length; ++i)
            if (escaped[text.chars[static_cast<size_t>(i)]])
                controls << QStringLiteral("U+%1")
                                .arg(static_cast<uint>(
                                         runtime::cp1251Char(text.chars[static_cast<size_t>(i)])),
                                     4, 16, QChar(u'0'))
                                .toUpper();
        if (!controls.isEmpty()) {
            // A field with three line feeds names U+000A once.
            controls.removeDuplicates();
            sink.problem(
                {0, where + QCoreApplication::translate(
                                "Formats", "%1: управляющие знаки %2 (перевод строки, вставленный в поле?); "
                                           "окно опроса их не покажет, export запишет их как \\x{…}")
                                .arg(name(), controls.join(QStringLiteral(", ")))});
        }
    }
    QString why;
    if (!answerable(rec, &why))
        sink.problem({0, where + why});
    if (m_fit)
        screenWarnings(rec, *m_fit, where, 0, sink);
}

// Needs the count of the whole file, so it comes after the last record(). A count equal to the
// limit passes; one more is reported.
void RecordCheck::finish(qint64 count, qint64 trailingBytes, ProblemSink& sink) const
{
    if (count > kQuizQuestionLimit)
        sink.problem(
            {0, QCoreApplication::translate(
                    "Formats", "вопросов %1, а опрос считает только до %2: дальше счёт начнётся с нуля, и "
                               "оценка будет неверной")
                    .arg(count)
                    .arg(kQuizQuestionLimit)});
    if (trailingBytes > 0)
        sink.problem({0, QCoreApplication::translate(
                             "Formats", "в конце файла %1 байт — часть записи; опрос сочтёт её вопросом "
                                        "и покажет «Read beyond end of file»")
                             .arg(trailingBytes)});
}

// Builds the text from the first question line that is not blank after trimming and from the right
// answer. Records that agree in both get the same key, even if their other lines or answers
// differ.
QString RecordCheck::key(const TQuestionRec& rec)
{
    QString question;
    for (int i = 0; i < kQuestionLineCount && question.isEmpty(); ++i)
        question = fromStored(storedView(rec.questionLine(i))).trimmed();
    const int right = rec.RightAnswer;
    // Both values go into one arg() call, so a "%1" inside the answer's own text stays as it is.
    const QString answer =
        right >= 1 && right <= kAnswerCount
            ? QCoreApplication::translate("Formats", "правильный ответ %1: «%2»")
                  .arg(QString::number(right), fromStored(storedView(rec.answer(right - 1))))
            : QCoreApplication::translate("Formats", "правильного ответа нет (%1)").arg(right);
    return QStringLiteral("«") + question + QStringLiteral("» — ") + answer;
}

// The range test must come before the last one, which uses RightAnswer - 1 as an index: 0 would
// ask for answer -1. `why` must not be null, and it is written only on refusal.
bool RecordCheck::answerable(const TQuestionRec& rec, QString* why)
{
    if (!anyAnswer(rec))
        *why = QCoreApplication::translate("Formats", "все варианты ответа пусты: ответить нельзя");
    else if (rec.RightAnswer < 1 || rec.RightAnswer > kAnswerCount)
        *why = QCoreApplication::translate("Formats",
                                           "правильный ответ %1 — не от 1 до 5: правильно ответить нельзя")
                   .arg(rec.RightAnswer);
    else if (rec.answer(rec.RightAnswer - 1).length == 0)
        *why = QCoreApplication::translate("Formats",
                                           "правильный ответ %1 — пустой вариант: правильно ответить нельзя")
                   .arg(rec.RightAnswer);
    else
        return true;
    return false;
}

bool RecordCheck::readsBack(const TQuestionRec& rec, QString* why)
{
    if (!answerable(rec, why))
        return false;
    // A zero byte is written as "\x{00}", which the import refuses (toStored): the results'
    // databases would keep the text only up to it. Every exported record is asked this, so the
    // fields are looked at directly.
    static constexpr Text70 TQuestionRec::*kFields[] = {
        &TQuestionRec::QuestionLine1, &TQuestionRec::QuestionLine2, &TQuestionRec::QuestionLine3,
        &TQuestionRec::QuestionLine4, &TQuestionRec::Answer1,       &TQuestionRec::Answer2,
        &TQuestionRec::Answer3,       &TQuestionRec::Answer4,       &TQuestionRec::Answer5};
    for (int f = 0; f < kQuestionLineCount + kAnswerCount; ++f) {
        const Text70& text = rec.*kFields[f];
        // The stored length may exceed the capacity, so the search is cut to it and never runs
        // past the array.
        if (std::memchr(text.chars.data(), 0, std::min<size_t>(text.length, kTextCapacity))) {
            *why = QCoreApplication::translate("Formats", "%1: нулевой байт, записан как \\x{00}")
                       .arg(QCoreApplication::translate("Formats", kFieldNames[f]));
            return false;
        }
    }
    return true;
}

std::vector<Problem> check(const std::vector<TQuestionRec>& records, qint64 trailingBytes)
{
    ParseResult out;
    Collector sink(out);
    const RecordCheck c;
    qint64 n = 0;
    // Numbers start at 1, and after the loop n is the total that finish() needs.
    for (const TQuestionRec& r : records)
        c.record(r, ++n, sink);
    c.finish(n, trailingBytes, sink);
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // list would be copied.
    return std::move(out.problems);
}

} // namespace questions::formats
