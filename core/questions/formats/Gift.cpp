// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Gift.h"

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/GiftReader.h"

namespace questions::formats {

QString Gift::name() const
{
    return QStringLiteral("GIFT");
}

std::unique_ptr<QuestionReader> Gift::reader(const ParseOptions& options, RecordSink& sink) const
{
    return std::make_unique<GiftReader>(options, sink);
}

// Judges a single line. True with `strong` left false means a sign that other texts may share: a
// category, a comment or a bare brace. `strong` must not be null.
bool looksLikeGift(QStringView line, bool* strong)
{
    const QStringView t = trimmed(line);
    *strong = false;
    // The closing "::" must come after at least one character: "::a::" finds it at 3, while "::::"
    // finds it at 2 and is not a title.
    if (t.startsWith(u"::") && t.indexOf(u"::", 2) > 2) {
        *strong = true;
        return true;
    }
    if (t.startsWith(u"$CATEGORY:", Qt::CaseInsensitive) || t.startsWith(u"//"))
        return true;
    // Answers in braces: "{=...", "{~...", "{T}", "{#...", "{}" or a line of them alone.
    for (qsizetype i = t.indexOf(u'{'); i >= 0; i = t.indexOf(u'{', i + 1)) {
        // An escaped "\{" is text, so the search goes on to the next brace.
        if (i > 0 && t.at(i - 1) == u'\\')
            continue;
        const QStringView after = trimmed(t.sliced(i + 1));
        // The word must be followed directly by "}" or "#", so "{Tom}" is not taken for "{T}".
        const auto truth = [&after](QStringView word) {
            return after.startsWith(word) && after.size() > word.size() &&
                   (after.at(word.size()) == u'}' || after.at(word.size()) == u'#');
        };
        if (after.startsWith(u'=') || after.startsWith(u'~') || after.startsWith(u'#') || truth(u"T") ||
            truth(u"F") || truth(u"TRUE") || truth(u"FALSE")) {
            *strong = true;
            return true;
        }
        // "{" ending a line, or "{}": GIFT's answers on the lines below, or an essay; but also
        // what a question about a program or a set may hold.
        if (after.isEmpty() || after.startsWith(u'}'))
            return true;
    }
    return false;
}

} // namespace questions::formats
