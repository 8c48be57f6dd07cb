// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A GIFT question as its reader looks at it: one character after another with its escapes
// undone, each knowing whether it was escaped (and so is never a mark) and its line.

#include <QString>
#include <vector>

namespace questions::formats {

struct GiftLine
{
    QString text;
    qint64 number;
};

struct GiftChar
{
    char16_t c;
    bool literal; // written escaped: never a mark
    qint64 line;
};
using GiftChars = std::vector<GiftChar>;

// The lines of one question, joined by "\n", with "\~ \= \# \{ \} \: \\ \%" made the character
// and "\n" a line break.
GiftChars unescape(const std::vector<GiftLine>& lines);

// Whether s[i] is the unescaped mark `c`.
bool isMark(const GiftChars& s, size_t i, char16_t c);
// The first unescaped `c` in [from, to), or `to`.
size_t findMark(const GiftChars& s, size_t from, size_t to, char16_t c);
// The first two unescaped `c` in a row in [from, to), or `to`.
size_t findPair(const GiftChars& s, size_t from, size_t to, char16_t c);
// The first place from `i` that is not an unescaped blank or line end, or `to`.
size_t skipSpace(const GiftChars& s, size_t i, size_t to);
QString textOf(const GiftChars& s, size_t from, size_t to);

} // namespace questions::formats
