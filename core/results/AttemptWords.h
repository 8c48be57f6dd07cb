// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words `quiz-results list` and the Results page's table both say about an attempt, kept
// here once so that the two say the same: the headings of the columns they share, who sat it,
// the mark an attempt ended with, that no judge checked it, that its time ran out. Translated in
// the results' context; the exports' headers and cells are data and keep their Russian.

#include <QString>
#include <optional>

namespace results {

struct Attempt;

enum class AttemptWord
{
    Pupil,    // the column of who sat it
    Computer, // the column of where
    Asked,    // the column of how many questions were asked
    Right,    // the column of how many were answered right
    Mark,     // the column of the mark
    Unfinished,
    Unchecked, // where a judge records: the attempt's figures are only what the pupil's program said
    TimeUp,    // the time limit ended the attempt
};

QString attemptWord(AttemptWord word);

// Who sat an attempt as one text: the account's own name, and the name the pupil typed beside it
// when it names someone else, "Иванов Пётр (введено имя: Петров Вася)"; never the typed name
// alone. `translated` false: in Russian whatever the language, for the report.
QString pupilWord(const QString& accountName, const QString& typedName, bool translated = true);
QString pupilWord(const Attempt& attempt);

// The mark as a cell shows it: the number, "—" for a finished attempt without one, or that it
// was not finished.
QString markWord(bool finished, const std::optional<int>& mark);
// An export's mark cell where no mark stands to write as a number: that the attempt was not
// finished, else nothing. Every export follows it, the page's and the command's; `translated`
// false for the command's, whose cells keep their Russian.
QString markGap(bool finished, bool translated = true);
// The mark of an attempt the time limit ended, as the list puts it: "4, time ran out".
QString markTimeUp(const QString& mark);
// The conditions an attempt ran under, as the table puts them: its exam options, and after
// them that the time limit ended it.
QString conditionsWord(const QString& options, bool endedByTime);

} // namespace results
