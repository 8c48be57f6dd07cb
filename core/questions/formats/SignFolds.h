// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signs of mathematics and typography that windows-1251 lacks, written with what it has (² as
// "^2", ≤ as "<="), so that a bank made on a platform keeps its formulas readable. Letters it
// lacks are not folded: they stay refused, by name.

#include "core/questions/formats/Format.h"

#include <QString>
#include <QStringView>
#include <map>
#include <vector>

namespace questions::formats {

// What a sign is written as, or nullptr when it is not folded.
const char16_t* signFold(char16_t sign);
// Every sign folded, for the tests.
std::vector<char16_t> foldedSigns();

// The folds of one text, and the note that lists them all.
class SignFolds
{
public:
    // `text` with its foldable signs written out into `out`; false (and `out` untouched) when it
    // holds none.
    static bool fold(QStringView text, QString& out);
    // Counts the folds of a text that was stored folded.
    void add(QStringView text, qint64 line);
    // One note naming each sign and how often it was folded, when any was.
    void note(ProblemSink& sink) const;

private:
    std::map<char16_t, qint64> m_count;
    qint64 m_first = 0;
};

} // namespace questions::formats
