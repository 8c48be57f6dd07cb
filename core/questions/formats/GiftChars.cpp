// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/GiftChars.h"

namespace questions::formats {
namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

// Joins a question's lines into one sequence in which each character keeps its line number and
// whether it was escaped. The searches below rely on that flag to tell marks from text.
GiftChars unescape(const std::vector<GiftLine>& lines)
{
    GiftChars s;
    for (size_t l = 0; l < lines.size(); ++l) {
        const QString& t = lines[l].text;
        const qint64 n = lines[l].number;
        if (l > 0)
            s.push_back({u'\n', false, n});
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t.at(i).unicode();
            // A backslash that ends a line has nothing to escape and stays as text.
            if (c == u'\\' && i + 1 < t.size()) {
                const char16_t e = t.at(i + 1).unicode();
                if (e == u'~' || e == u'=' || e == u'#' || e == u'{' || e == u'}' || e == u':' ||
                    e == u'\\' || e == u'%') {
                    // "\=" becomes a single "=" marked literal, so isMark() does not take it for
                    // the start of an answer.
                    s.push_back({e, true, n});
                    ++i;
                    continue;
                }
                if (e == u'n') {
                    s.push_back({u'\n', true, n});
                    ++i;
                    continue;
                }
            }
            // An unknown escape keeps its backslash: "\q" stays two characters.
            s.push_back({c, false, n});
        }
    }
    return s;
}

// An index past the end gives false, so callers may look one ahead.
bool isMark(const GiftChars& s, size_t i, char16_t c)
{
    return i < s.size() && s[i].c == c && !s[i].literal;
}

size_t findMark(const GiftChars& s, size_t from, size_t to, char16_t c)
{
    for (size_t i = from; i < to; ++i)
        if (isMark(s, i, c))
            return i;
    return to;
}

// Both characters must lie before `to`: in "a::b" the result is 1. As in findMark(), `to` means
// not found.
size_t findPair(const GiftChars& s, size_t from, size_t to, char16_t c)
{
    for (size_t i = from; i + 1 < to; ++i)
        if (isMark(s, i, c) && isMark(s, i + 1, c))
            return i;
    return to;
}

size_t skipSpace(const GiftChars& s, size_t i, size_t to)
{
    // An escaped line break is text and ends the skipping.
    while (i < to && isSpace(s[i].c) && !s[i].literal)
        ++i;
    return i;
}

QString textOf(const GiftChars& s, size_t from, size_t to)
{
    QString t;
    // Needs `from` not above `to`, as the unsigned difference would wrap.
    t.reserve(static_cast<qsizetype>(to - from));
    for (size_t i = from; i < to; ++i)
        t += QChar(s[i].c);
    return t;
}

} // namespace questions::formats
