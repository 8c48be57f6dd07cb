// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Aiken.h"

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/NativeMarks.h"
#include "core/questions/formats/NativeTextReader.h"

#include <QCoreApplication>
#include <cstring>

namespace questions::formats {
namespace {

QByteArrayView trimmedBytes(QByteArrayView b)
{
    while (!b.isEmpty() && b.front() == ' ')
        b = b.sliced(1);
    while (!b.isEmpty() && b.back() == ' ')
        b.chop(1);
    return b;
}

// What an Aiken importer takes for an answer or the answer line at the start of a line.
bool readsAsAnswer(QByteArrayView line)
{
    const bool label = line.size() >= 3 && line[0] >= 'A' && line[0] <= 'Z' &&
                       (line[1] == ')' || line[1] == '.') && (line[2] == ' ' || line[2] == '\t');
    return label || line.startsWith("ANSWER:");
}

} // namespace

QString Aiken::name() const
{
    return QStringLiteral("Aiken");
}

std::unique_ptr<QuestionReader> Aiken::reader(const ParseOptions& options, RecordSink& sink) const
{
    return std::make_unique<NativeTextReader>(options, sink, true);
}

bool Aiken::write(const TQuestionRec& rec, QByteArray& out, QString* why) const
{
    // Made in one buffer and appended at once, as the native writer does: a temporary per field
    // would cost more than the rest of the export.
    constexpr qsizetype kField = kTextCapacity * 3;
    char buffer[kQuestionLineCount * (kField + 1) + kAnswerCount * (3 + kField + 1) + 16];
    char* d = buffer;
    for (int i = 0; i < kQuestionLineCount; ++i) {
        const QByteArrayView part = trimmedBytes(storedView(rec.questionLine(i)));
        if (part.isEmpty())
            continue;
        if (d != buffer)
            *d++ = ' ';
        const qsizetype n = plainInto(d, part);
        if (n < 0) {
            *why = QCoreApplication::translate(
                       "Formats", "в строке вопроса %1 управляющий знак: в Aiken его не записать")
                       .arg(i + 1);
            return false;
        }
        d += n;
    }
    const QByteArrayView text(buffer, d - buffer);
    if (text.isEmpty()) {
        *why = QCoreApplication::translate("Formats", "у вопроса нет текста");
        return false;
    }
    // Only a text that starts with the first letter of an answer line's word ("ANSWER",
    // "ОТВЕТ", either case) can be one; the others are not decoded to find out.
    const bool mayBeAnswerLine =
        text[0] == 'A' || text[0] == 'a' || text.startsWith("\xD0\x9E") || text.startsWith("\xD0\xBE");
    if (readsAsAnswer(text) || (mayBeAnswerLine && looksLikeAnswerLine(QString::fromUtf8(text)))) {
        *why = QCoreApplication::translate(
            "Formats", "текст вопроса начинается как вариант ответа или строка «ANSWER:»; "
                       "импорт Aiken прочтёт его не так");
        return false;
    }
    const int right = rec.RightAnswer;
    if (right < 1 || right > kAnswerCount || trimmedBytes(storedView(rec.answer(right - 1))).isEmpty()) {
        *why =
            QCoreApplication::translate("Formats", "правильный ответ %1 — не вариант с текстом").arg(right);
        return false;
    }
    int filled = 0;
    for (int i = 0; i < kAnswerCount; ++i)
        filled += trimmedBytes(storedView(rec.answer(i))).isEmpty() ? 0 : 1;
    if (filled == 1) {
        *why = QCoreApplication::translate(
            "Formats", "у вопроса один вариант ответа: платформы обучения такой вопрос не принимают");
        return false;
    }
    *d++ = '\n';
    char letter = 'A';
    char rightLetter = 0;
    for (int i = 0; i < kAnswerCount; ++i) {
        const QByteArrayView part = trimmedBytes(storedView(rec.answer(i)));
        if (part.isEmpty())
            continue;
        *d++ = letter;
        *d++ = ')';
        *d++ = ' ';
        const qsizetype n = plainInto(d, part);
        if (n < 0) {
            *why = QCoreApplication::translate("Formats",
                                               "в ответе %1 управляющий знак: в Aiken его не записать")
                       .arg(i + 1);
            return false;
        }
        d += n;
        *d++ = '\n';
        if (i + 1 == right)
            rightLetter = letter;
        ++letter;
    }
    std::memcpy(d, "ANSWER: ", 8);
    d += 8;
    *d++ = rightLetter;
    *d++ = '\n';
    out.append(buffer, d - buffer);
    return true;
}

} // namespace questions::formats
