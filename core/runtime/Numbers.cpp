// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Numbers.h"

#include "core/runtime/Failures.h"

namespace runtime {

// Compares UTF-16 code units with the ASCII ranges only, so digits of other scripts give -1 as
// well.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Picks the notation from the first character after the spaces. No sign may precede a hexadecimal
// prefix: "-$10" goes to the decimal branch and fails at "$". A tab in front or a space at the end
// is refused.
std::optional<std::int32_t> tryParseWholeNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    if (i == n)
        return std::nullopt;

    const QChar first = text.at(i);
    const bool dollar = first == u'$';
    const bool x = first == u'x' || first == u'X';
    const bool zeroX = first == u'0' && i + 1 < n && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X');
    if (dollar || x || zeroX) {
        i += zeroX ? 2 : 1;
        if (i == n)
            return std::nullopt;
        std::uint64_t value = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text.at(i));
            if (d < 0)
                return std::nullopt;
            // Checked after each digit, so the value before this step fits 32 bits and the 64-bit
            // sum cannot overflow, however long the text.
            value = value * 16 + static_cast<unsigned>(d);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Keeps the 32 bits and reads them as signed: "$FFFFFFFF" gives -1, "$80000000" gives
        // -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (first == u'+' || first == u'-') {
        negative = first == u'-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t parseWholeNumber(const QString& text)
{
    if (const auto value = tryParseWholeNumber(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace runtime
