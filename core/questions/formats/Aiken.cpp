// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Aiken.h"

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/NativeText.h"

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
    return std::make_unique<BlockReader>(options, sink, true);
}

bool Aiken::write(const TQuestionRec& rec, QByteArray& out, QString* why) const
{
    QByteArray text;
    for (int i = 0; i < kQuestionLineCount; ++i) {
        const QByteArray stored = storedBytes(rec.questionLine(i));
        const QByteArrayView part = trimmedBytes(stored);
        if (part.isEmpty())
            continue;
        if (!text.isEmpty())
            text += ' ';
        if (!appendPlain(text, part)) {
            *why = QStringLiteral("в строке вопроса %1 управляющий знак: в Aiken его не записать").arg(i + 1);
            return false;
        }
    }
    if (text.isEmpty()) {
        *why = QStringLiteral("у вопроса нет текста");
        return false;
    }
    if (readsAsAnswer(text) || looksLikeAnswerLine(QString::fromUtf8(text))) {
        *why = QStringLiteral("текст вопроса начинается как вариант ответа или строка «ANSWER:»; "
                              "импорт Aiken прочтёт его не так");
        return false;
    }
    const int right = rec.RightAnswer;
    if (right < 1 || right > kAnswerCount || trimmedBytes(storedBytes(rec.answer(right - 1))).isEmpty()) {
        *why = QStringLiteral("правильный ответ %1 — не вариант с текстом").arg(right);
        return false;
    }
    int filled = 0;
    for (int i = 0; i < kAnswerCount; ++i)
        filled += trimmedBytes(storedBytes(rec.answer(i))).isEmpty() ? 0 : 1;
    if (filled == 1) {
        *why = QStringLiteral("у вопроса один вариант ответа: платформы обучения такой вопрос не принимают");
        return false;
    }
    QByteArray answers;
    char letter = 'A';
    char rightLetter = 0;
    for (int i = 0; i < kAnswerCount; ++i) {
        const QByteArray stored = storedBytes(rec.answer(i));
        const QByteArrayView part = trimmedBytes(stored);
        if (part.isEmpty())
            continue;
        answers += letter;
        answers += ") ";
        if (!appendPlain(answers, part)) {
            *why = QStringLiteral("в ответе %1 управляющий знак: в Aiken его не записать").arg(i + 1);
            return false;
        }
        answers += '\n';
        if (i + 1 == right)
            rightLetter = letter;
        ++letter;
    }
    out += text;
    out += '\n';
    out += answers;
    out += "ANSWER: ";
    out += rightLetter;
    out += '\n';
    return true;
}

} // namespace questions::formats
