// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judge's log: every line begins "quiz-judge: ", its own and those of the code it shares
// with the quiz program (which names itself "quiz: ") or of Qt alike, so that one name finds
// them all in the journal.

namespace tools {

// Installs the judge's message handler; the lines still go where Qt's own handler sends them.
void nameJudgeLog();

} // namespace tools
