// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/SignFolds.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace questions::formats {
namespace {

// Replaces single UTF-16 units found in a sorted constant table with short texts, and tallies the
// replacements for one closing note. signFold is the one lookup: fold and add both go through it,
// so what is written and what is counted follow the same table. fold keeps nothing, so a caller
// that stores a folded text must also pass the unfolded text to add; the folded one no longer
// holds the signs to count. note then reports what add gathered.
struct Fold
{
    char16_t sign;
    // Points to a null-terminated literal, so what signFold returns stays valid for the life of
    // the program.
    const char16_t* text;
};

// Sorted by sign. Only signs windows-1251 has no byte for; what is written is all in it, and is
// the test's text, not translated.
constexpr std::array kFolds{
    Fold{u'\u00B2', u"^2"},  Fold{u'\u00B3', u"^3"},   Fold{u'\u00B9', u"^1"},
    Fold{u'\u00BC', u"1/4"}, Fold{u'\u00BD', u"1/2"},  Fold{u'\u00BE', u"3/4"},
    Fold{u'\u00D7', u"x"},   Fold{u'\u00F7', u":"},    Fold{u'\u03C0', u"пи"},
    Fold{u'\u2002', u" "},   Fold{u'\u2003', u" "},    Fold{u'\u2004', u" "},
    Fold{u'\u2005', u" "},   Fold{u'\u2006', u" "},    Fold{u'\u2007', u" "},
    Fold{u'\u2008', u" "},   Fold{u'\u2009', u" "},    Fold{u'\u200A', u" "},
    Fold{u'\u2010', u"-"},   Fold{u'\u2011', u"-"},    Fold{u'\u2012', u"-"},
    Fold{u'\u2015', u"—"},   Fold{u'\u2032', u"'"},    Fold{u'\u2033', u"\""},
    Fold{u'\u202F', u" "},   Fold{u'\u2070', u"^0"},   Fold{u'\u2074', u"^4"},
    Fold{u'\u2075', u"^5"},  Fold{u'\u2076', u"^6"},   Fold{u'\u2077', u"^7"},
    Fold{u'\u2078', u"^8"},  Fold{u'\u2079', u"^9"},   Fold{u'\u207A', u"^+"},
    Fold{u'\u207B', u"^-"},  Fold{u'\u207F', u"^n"},   Fold{u'\u2080', u"_0"},
    Fold{u'\u2081', u"_1"},  Fold{u'\u2082', u"_2"},   Fold{u'\u2083', u"_3"},
    Fold{u'\u2084', u"_4"},  Fold{u'\u2085', u"_5"},   Fold{u'\u2086', u"_6"},
    Fold{u'\u2087', u"_7"},  Fold{u'\u2088', u"_8"},   Fold{u'\u2089', u"_9"},
    Fold{u'\u2153', u"1/3"}, Fold{u'\u2154', u"2/3"},  Fold{u'\u2190', u"<-"},
    Fold{u'\u2192', u"->"},  Fold{u'\u2194', u"<->"},  Fold{u'\u21D2', u"=>"},
    Fold{u'\u21D4', u"<=>"}, Fold{u'\u2212', u"-"},    Fold{u'\u2215', u"/"},
    Fold{u'\u2219', u"·"},   Fold{u'\u221A', u"sqrt"}, Fold{u'\u221E', u"бесконечность"},
    Fold{u'\u2248', u"~"},   Fold{u'\u2260', u"!="},   Fold{u'\u2264', u"<="},
    Fold{u'\u2265', u">="},  Fold{u'\u22C5', u"·"},
};

} // namespace

const char16_t* signFold(char16_t sign)
{
    // The search gives the first entry not below `sign`, which may be a neighbour or the end:
    // U+00B4 lands on U+00B9, and the equality test below turns that into nullptr.
    const auto it = std::lower_bound(kFolds.begin(), kFolds.end(), sign,
                                     [](const Fold& f, char16_t s) { return f.sign < s; });
    return it != kFolds.end() && it->sign == sign ? it->text : nullptr;
}

std::vector<char16_t> foldedSigns()
{
    std::vector<char16_t> all;
    for (const Fold& f : kFolds)
        all.push_back(f.sign);
    return all;
}

bool SignFolds::fold(QStringView text, QString& out)
{
    qsizetype i = 0;
    while (i < text.size() && !signFold(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return false;
    // The part before `i` holds no foldable sign and is copied whole; "x²≤4" stops at i = 1 and
    // becomes "x^2<=4". `text` must not be a view of `out`, which is replaced while `text` is
    // still being read.
    out = text.first(i).toString();
    for (; i < text.size(); ++i) {
        if (const char16_t* f = signFold(text.at(i).unicode()))
            out += QString::fromUtf16(f);
        else
            out += text.at(i);
    }
    return true;
}

void SignFolds::add(QStringView text, qint64 line)
{
    for (const QChar c : text)
        if (signFold(c.unicode())) {
            // Tested before the increment below, which makes the map non-empty, so later signs
            // leave the first line alone.
            if (m_count.empty())
                m_first = line;
            ++m_count[c.unicode()];
        }
}

void SignFolds::note(ProblemSink& sink) const
{
    if (m_count.empty())
        return;
    QStringList each;
    // The map lists signs by code, not by appearance. add inserts only signs that signFold knows,
    // so the lookup here cannot give nullptr.
    for (const auto& [sign, count] : m_count)
        each
            << QStringLiteral("%1 → %2 (%3)").arg(QChar(sign), QString::fromUtf16(signFold(sign))).arg(count);
    sink.problem({m_first,
                  QCoreApplication::translate(
                      "Formats", "знаков, которых нет в windows-1251, заменено: %1; первый здесь")
                      .arg(each.join(QStringLiteral(", "))),
                  Severity::Note});
}

} // namespace questions::formats
