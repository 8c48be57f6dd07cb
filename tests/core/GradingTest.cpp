// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/Grading.h"
#include "core/runtime/Failures.h"

#include <gtest/gtest.h>

// Checks the mark worked out from right answers and questions asked, and the colour shown for it.
// The tables fit five times the share of right answers, rounded to nearest with halves going down,
// and at least 2: 3 of 4 is 3.75 and gives 4, 7 of 10 is 3.5 and gives 3.
TEST(Mark, RoundsToNearestWithHalvesDownAndNeverBelowTwo)
{
    const struct
    {
        std::uint16_t right, asked, mark;
    } cases[] = {
        {3, 4, 4}, {1, 2, 2},   {7, 10, 3}, {9, 10, 4},        {11, 12, 5},       {3, 10, 2},
        {0, 1, 2}, {0, 500, 2}, {1, 1, 5},  {65535, 65535, 5}, {32768, 65535, 3}, {7, 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " of " << c.asked);
        EXPECT_EQ(exam::markFor(c.right, c.asked), c.mark);
    }
}

TEST(Mark, ByRightAnswersForTenAndForFourQuestions)
{
    // Indexed by the number of right answers, from 0 to 10.
    const std::uint16_t ten[] = {2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5};
    for (std::uint16_t r = 0; r <= 10; ++r)
        EXPECT_EQ(exam::markFor(r, 10), ten[r]) << r;
    const std::uint16_t four[] = {2, 2, 2, 4, 5};
    for (std::uint16_t r = 0; r <= 4; ++r)
        EXPECT_EQ(exam::markFor(r, 4), four[r]) << r;
}

TEST(Mark, NoQuestionsIsADivisionByZero)
{
    EXPECT_THROW(exam::markFor(0, 0), EDivByZero);
}

TEST(Mark, ColoursByMark)
{
    EXPECT_EQ(exam::markColour(2), (exam::Rgb{255, 0, 0}));
    EXPECT_EQ(exam::markColour(3), (exam::Rgb{0, 0, 255}));
    EXPECT_EQ(exam::markColour(4), (exam::Rgb{255, 255, 0}));
    EXPECT_EQ(exam::markColour(5), (exam::Rgb{0, 128, 0}));
}
