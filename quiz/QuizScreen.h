#pragma once
// Where the quiz window draws its texts and at what size, for whoever must know what it will show
// without showing it (the commands' screen-fit warning). resources/Ans.ui places the labels; a
// core test holds the two together.

#include "runtime/Fonts.h"

namespace quiz {

constexpr int kQuizFontPixels = 16;

constexpr int kQuizWindowWidth = 435; // outer; the offscreen platform adds no frame
constexpr int kQuestionLineLeft = 8;  // Label1..Label4
constexpr int kAnswerLeft = 84;       // Label5..Label9

} // namespace quiz
