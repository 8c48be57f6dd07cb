// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/NativeText.h"

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/NativeMarks.h"

#include <cstring>

namespace questions::formats {

// Writes one record so that NativeTextReader reads the same texts back: question lines, labelled
// answers, then the answer line. Each question line is escaped first and then tested with the
// reader's own labelOf and answerLineOf, and gets a leading "\" where it would be misread. It
// returns true for whatever record it is given and never sets the reason.
bool NativeText::write(const TQuestionRec& rec, QByteArray& out, QString*) const
{
    // The record's text is made in one buffer and appended at once: appending a character at a
    // time would cost more than all the rest of the export.
    constexpr qsizetype kLine = 1 + kTextCapacity * 6 + 1;
    // Sized for the worst case: a byte grows to at most the six characters of "\x{HH}", and each
    // line has room for a mark and its newline. The last 16 hold "ANSWER: ", a number of up to
    // seven characters and a newline.
    char text[kQuestionLineCount * kLine + kAnswerCount * (3 + kLine) + 16];
    char* d = text;
    thread_local QString shown;
    int lastLine = 0;
    for (int i = 0; i < kQuestionLineCount; ++i)
        if (storedLength(rec.questionLine(i)) > 0)
            lastLine = i;
    // Trailing empty lines are left out, inner ones are kept as "\". A record with no question
    // text still gets one such line.
    for (int i = 0; i <= lastLine; ++i) {
        const QByteArrayView stored = storedView(rec.questionLine(i));
        char* line = d + 1; // room for the mark
        const qsizetype n = escapeInto(line, stored);
        bool marker = n == 0 || (line[0] == '\\' &&
                                 !escapeAtStart(QString::fromLatin1(line, std::min<qsizetype>(n, 6))));
        // The cast matters: Cyrillic letters are bytes above 127, negative as a signed char, and
        // would skip the test.
        if (!marker && static_cast<unsigned char>(stored.front()) > ' ') {
            fromStored(stored, shown);
            const auto label = labelOf(shown);
            // A first line like "A) ..." needs no mark, because the reader takes it as question
            // text; on a later line it would open the answers.
            marker = answerLineOf(shown) || (i > 0 && label && labelSetsWith(label->key, 0));
        }
        if (marker) {
            *d = '\\';
            d += n + 1;
        } else {
            std::memmove(d, line, static_cast<size_t>(n));
            d += n;
        }
        *d++ = '\n';
    }
    int lastAnswer = 0;
    for (int i = 0; i < kAnswerCount; ++i)
        if (storedLength(rec.answer(i)) > 0)
            lastAnswer = i + 1;
    // Empty answers before the last filled one are written as a bare label, so those after them
    // keep their places.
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
    const int right = rec.RightAnswer;
    // A value outside 1 to 5 is written as its number: 0 gives "ANSWER: 0", which the reader
    // refuses instead of taking another answer as right.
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

} // namespace questions::formats
