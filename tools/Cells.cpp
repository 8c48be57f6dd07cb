// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Cells.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <ctime>

namespace tools {

// Turns times, integers and strings into text ready for output. The functions share no state and
// can be called in any order. Two of them write into a fixed buffer of the caller's and return the
// number of characters written, with no terminating zero, so the caller must use that count.
QString localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Takes the time apart with localtime_r and writes the digits itself; an invalid time, a failed
// conversion or a year outside 1 to 9999 goes through Qt's formatting below.
qsizetype localClock(const QDateTime& t, char (&out)[19], bool withSeconds)
{
    const qint64 ms = t.isValid() ? t.toMSecsSinceEpoch() : 0;
    // Rounds down, since division truncates towards zero: -1500 ms gives -1 - 1 = -2, and -1000 ms
    // stays -1.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm local{};
    if (t.isValid() && localtime_r(&seconds, &local) && local.tm_year + 1900 >= 1 &&
        local.tm_year + 1900 <= 9999) {
        char* p = out;
        auto put = [&](int v, int digits, char after) {
            // Fills from the last digit back, which pads with zeros: 7 in two digits gives "07".
            for (int i = digits - 1; i >= 0; --i, v /= 10)
                p[i] = static_cast<char>('0' + v % 10);
            p += digits;
            if (after)
                *p++ = after;
        };
        put(local.tm_year + 1900, 4, '-');
        put(local.tm_mon + 1, 2, '-');
        put(local.tm_mday, 2, ' ');
        put(local.tm_hour, 2, ':');
        put(local.tm_min, 2, withSeconds ? ':' : 0);
        if (withSeconds)
            put(local.tm_sec, 2, 0);
        return withSeconds ? 19 : 16;
    }
    const QByteArray text = t.toLocalTime()
                                .toString(withSeconds ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                      : QStringLiteral("yyyy-MM-dd HH:mm"))
                                .toLatin1();
    // Cut to the buffer's length; an invalid time has an empty text and gives 0.
    const qsizetype n = std::min<qsizetype>(text.size(), withSeconds ? 19 : 16);
    std::memcpy(out, text.constData(), static_cast<size_t>(n));
    return n;
}

int decimal(int v, char (&out)[12])
{
    char digits[12];
    int n = 0;
    // Negated as unsigned, because the lowest int has no positive counterpart in int.
    unsigned u = v < 0 ? 0U - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    // Runs at least once, so 0 gives "0".
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    int at = 0;
    if (v < 0)
        out[at++] = '-';
    while (n)
        out[at++] = digits[--n];
    return at;
}

QString terminalText(const QString& text)
{
    // Judges single UTF-16 units; surrogates fall outside these ranges, so pairs stay whole.
    const auto needsCode = [](QChar c) {
        const char16_t u = c.unicode();
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                               u == 0x200F || u == 0x061C;
        // The control characters (Unicode's Cc) are exactly these two ranges.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        return control || direction;
    };
    // Most texts have none: they are given back as they are, without a copy.
    if (std::none_of(text.begin(), text.end(), needsCode))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // At least two hex digits: a tab becomes \x{09}, U+202E becomes \x{202E}.
        if (needsCode(c))
            out += QStringLiteral("\\x{%1}").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0'));
        else
            out += c;
    }
    return out;
}

} // namespace tools
