// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marks of the native text form that its reader and its writer both know: the answer labels
// and their sets, the answer line, and the escaped byte that may start a text. The writer asks
// the same questions as the reader, so that what it writes reads back as it was. Defined here,
// inline: the reader asks them of every line and the writer of every question line.

#include "core/questions/formats/Fields.h"

#include <QChar>
#include <QStringView>
#include <optional>

namespace questions::formats {

// The three sets of answer labels (A-E, А-Д, 1-5), as keys with look-alike letters folded to
// Latin; a question keeps to one. Each has a sixth label, only so that a sixth answer is told as
// one.
constexpr int kLabelSetCount = 3;
constexpr int kLabelsInSet = 6;
inline constexpr char16_t kLabelSetKeys[kLabelSetCount][kLabelsInSet] = {
    {u'A', u'B', u'C', u'D', u'E', u'F'},
    {u'A', u'Б', u'B', u'Г', u'Д', u'E'},
    {u'1', u'2', u'3', u'4', u'5', u'6'},
};

// Capital letters that look the same in Latin and Cyrillic, taken as the Latin one.
inline char16_t foldLabel(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    switch (u) {
    case u'А':
        return u'A';
    case u'В':
        return u'B';
    case u'С':
        return u'C';
    case u'Е':
        return u'E';
    case u'Н':
        return u'H';
    case u'К':
        return u'K';
    case u'М':
        return u'M';
    case u'О':
        return u'O';
    case u'Р':
        return u'P';
    case u'Т':
        return u'T';
    case u'Х':
        return u'X';
    default:
        return u;
    }
}

// The sets whose label at `index` is `key`, one bit each.
inline int labelSetsWith(char16_t key, int index)
{
    int sets = 0;
    for (int s = 0; s < kLabelSetCount; ++s)
        if (index < kLabelsInSet && kLabelSetKeys[s][index] == key)
            sets |= 1 << s;
    return sets;
}

inline int firstLabelSet(int sets)
{
    for (int s = 0; s < kLabelSetCount; ++s)
        if (sets & (1 << s))
            return s;
    return 0;
}

struct Label
{
    char16_t key;     // look-alike letters folded together
    QStringView text; // after the label and its separator, trimmed
    bool aiken;       // a capital Latin letter followed by a blank
};

// The answer label that starts a trimmed line, of any set at any place.
inline std::optional<Label> labelOf(QStringView line)
{
    if (line.size() < 2 || (line.at(1) != u')' && line.at(1) != u'.'))
        return std::nullopt;
    // "1.5 литра" and "А.С. Пушкин" are not labels: after a dot comes a blank or nothing.
    if (line.at(1) == u'.' && line.size() > 2 && !isBlank(line.at(2)))
        return std::nullopt;
    const char16_t key = foldLabel(line.at(0));
    bool known = false;
    for (int i = 0; i < kLabelsInSet; ++i)
        known |= labelSetsWith(key, i) != 0;
    if (!known)
        return std::nullopt;
    const char16_t c = line.at(0).unicode();
    return Label{key, trimmed(line.sliced(2)),
                 c >= u'A' && c <= u'Z' && line.size() > 2 && line.at(2) == u' '};
}

struct AnswerLine
{
    QStringView value;
    bool aiken; // "ANSWER: " exactly as Aiken importers want it
};

// The value of an answer line ("ANSWER: B", "Ответ: 2"), or nullopt when the line is none.
inline std::optional<AnswerLine> answerLineOf(QStringView line)
{
    if (line.size() < 6)
        return std::nullopt;
    const char16_t c = line.at(0).unicode();
    // The answer line's word in either language: not translated.
    const QStringView word = c == u'A' || c == u'a'   ? QStringView(u"ANSWER")
                             : c == u'О' || c == u'о' ? QStringView(u"ОТВЕТ")
                                                      : QStringView();
    if (word.isEmpty() || line.size() < word.size())
        return std::nullopt;
    // The word in either case.
    for (qsizetype i = 0; i < word.size(); ++i)
        if (line.at(i) != word.at(i) && line.at(i).toUpper() != word.at(i))
            return std::nullopt;
    const QStringView rest = trimmed(line.sliced(word.size()));
    if (!rest.startsWith(u':'))
        return std::nullopt;
    return AnswerLine{trimmed(rest.sliced(1)), line.startsWith(u"ANSWER: ")};
}

// Whether a line is an answer line, which only this form has.
inline bool looksLikeAnswerLine(QStringView line)
{
    return answerLineOf(trimmed(line)).has_value();
}

// "\x{HH}" at the start of a text: an escaped byte, not the mark of a question line.
inline bool escapeAtStart(QStringView t)
{
    const auto hex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    return t.size() >= 6 && t.at(0) == u'\\' && t.at(1) == u'x' && t.at(2) == u'{' && hex(t.at(3)) &&
           hex(t.at(4)) && t.at(5) == u'}';
}

} // namespace questions::formats
