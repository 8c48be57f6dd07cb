// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The face the quiz window shows questions and answers in, and the room a text has there. The
// layout names a font no Linux desktop has ("Baltica", 16 pixels, a line of 19); the quiz window
// shows a narrow Cyrillic face instead, at the size whose line is the layout's 19 pixels, so that
// a typical 70-character Russian line fits the window. The commands that judge a questions text
// by what the window can show use these same figures.

namespace exam {

struct ShownFont
{
    const char* family;
    int pixelSize;  // in place of the layout's 16 pixels (12 points)
    int lineHeight; // its line, the layout's
};
inline constexpr ShownFont kShownFont{"PT Sans Narrow", 15, 19};

// A size of the layout's font (16 pixels for 12 points, 27 for 20) as the window shows it,
// rounded to the nearest pixel.
constexpr int shownPixels(int layoutPixels)
{
    return (layoutPixels * kShownFont.pixelSize + 8) / 16;
}

// The room in pixels from a question line's left edge (8) and from an answer's (84) to the right
// edge of the client area, 433 pixels wide under a desktop frame of one pixel at either side.
inline constexpr int kQuestionLineRoom = 425;
inline constexpr int kAnswerRoom = 349;

// How many characters of typical Russian text (school questions, starting at any word) fit that
// room in the shown face: the median, and the fewest met.
inline constexpr int kTypicalQuestionLineChars = 74;
inline constexpr int kFewestQuestionLineChars = 70;
inline constexpr int kTypicalAnswerChars = 61;
inline constexpr int kFewestAnswerChars = 56;

} // namespace exam
