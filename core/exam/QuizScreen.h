// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the quiz window draws its texts and at what size, for whoever must know what it will show
// without showing it (the commands' screen-fit warning). resources/Ans.ui places the labels; a
// core test holds the two together. The face and the room a text has are in core/exam/ShownText.h.

#include "core/exam/ShownText.h"

namespace exam {

constexpr int kQuizWindowWidth = 435; // outer; the offscreen platform adds no frame
constexpr int kQuestionLineLeft = 8;  // Label1..Label4
constexpr int kAnswerLeft = 84;       // Label5..Label9
// The rooms of core/exam/ShownText.h: from these left edges to the client area's right edge under a
// desktop frame of one pixel at either side.
static_assert(kQuestionLineRoom == kQuizWindowWidth - 2 - kQuestionLineLeft);
static_assert(kAnswerRoom == kQuizWindowWidth - 2 - kAnswerLeft);

} // namespace exam
