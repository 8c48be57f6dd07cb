// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the quiz window's questions come from at each show, as the installation's settings say:
// the judge of a protected exam (`[exam] judge=`), the file under its exam options, or the file
// itself. The program's composition root gives this to the window; the window knows only the
// source's steps.

#include "core/exam/QuestionSource.h"

#include <functional>
#include <memory>
#include <optional>

namespace judge {

// Asks the pupil's name and class at an attempt's start; none: declined, and no attempt begins.
using NameAsker = std::function<std::optional<exam::TypedName>()>;

// The source for a show of the window over `slot`: none to go on with `current`, which holds the
// running attempt. `askName` is called by a judge's source at each attempt's start (when empty,
// no name is asked).
std::unique_ptr<exam::QuestionSource> chooseSource(QuestionSlot& slot, exam::QuestionSource* current,
                                                   bool attemptRunning, NameAsker askName);

} // namespace judge
