#pragma once
// The quiz window's font and where its texts stand, for whoever must know what it will show
// without showing it (the commands' screen-fit warning). resources/Ans.ui places the labels.

#include <QString>

namespace quiz {

// The window's font and the installed face that stands in for it where it is missing.
inline QString quizFontFamily()
{
    return QStringLiteral("Baltica");
}
inline QString quizFontFallback()
{
    return QStringLiteral("PT Sans");
}
constexpr int kQuizFontPixels = 16;

constexpr int kQuizWindowWidth = 435; // outer; the offscreen platform adds no frame
constexpr int kQuestionLineLeft = 8;  // Label1..Label4
constexpr int kAnswerLeft = 84;       // Label5..Label9

} // namespace quiz
