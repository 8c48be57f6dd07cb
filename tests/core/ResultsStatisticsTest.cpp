// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"
#include "support/Attempts.h"

#include <gtest/gtest.h>

using namespace results;

namespace {

// Five pupils, three questions, right = 1:
//        Q1 Q2 Q3  total
//   A     1  1  1    3
//   B     1  1  0    2
//   C     1  0  1    2
//   D     1  0  0    1
//   E     0  0  0    0
// Facility: 4/5, 2/5, 2/5. Totals: mean 1.6, variance (1.96+.16+.16+.36+2.56)/5 = 1.04.
// KR-20 = 3/2 * (1 - (.16+.24+.24)/1.04) = 15/26.
// Q1 against the rest (2,1,1,0 | 0): M1 = 1, M0 = 0, rest mean .8, variance .56,
//   r = (1 - 0) / sqrt(.56) * sqrt(.8 * .2) = sqrt(2/7).
// Q3 against the rest (2,1 | 2,1,0): M1 = 1.5, M0 = 1, variance .56,
//   r = .5 / sqrt(.56) * sqrt(.4 * .6) = .5 * sqrt(3/7); Q2 likewise.
std::vector<Attempt> fivePupils()
{
    // A wrong answer is button 2; E left Q3 unanswered.
    return {attemptWith({1, 1, 1}), attemptWith({1, 1, 2}), attemptWith({1, 2, 1}), attemptWith({1, 2, 2}),
            attemptWith({2, 2, 0})};
}

} // namespace

TEST(Statistics, FiguresWorkedByHand)
{
    const Summary s = summarise(fivePupils());
    ASSERT_EQ(s.questions.size(), 3u);
    EXPECT_DOUBLE_EQ(s.questions[0].facility, 0.8);
    EXPECT_DOUBLE_EQ(s.questions[1].facility, 0.4);
    EXPECT_DOUBLE_EQ(s.questions[2].facility, 0.4);
    ASSERT_TRUE(s.kr20);
    EXPECT_NEAR(*s.kr20, 15.0 / 26.0, 1e-12);
    EXPECT_EQ(s.kr20Attempts, 5);
    ASSERT_TRUE(s.questions[0].discrimination && s.questions[1].discrimination &&
                s.questions[2].discrimination);
    EXPECT_NEAR(*s.questions[0].discrimination, std::sqrt(2.0 / 7.0), 1e-12);
    EXPECT_NEAR(*s.questions[1].discrimination, 0.5 * std::sqrt(3.0 / 7.0), 1e-12);
    EXPECT_NEAR(*s.questions[2].discrimination, 0.5 * std::sqrt(3.0 / 7.0), 1e-12);

    // Choices: [none, 1..5].
    EXPECT_EQ(s.questions[0].choices, (std::array<int, 6>{0, 4, 1, 0, 0, 0}));
    EXPECT_EQ(s.questions[2].choices, (std::array<int, 6>{1, 2, 2, 0, 0, 0}));

    EXPECT_FALSE(s.questions[0].flagged());
    EXPECT_TRUE(s.questions[1].mostlyWrong) << "two of five right";
    EXPECT_FALSE(s.questions[1].reversed);
}

TEST(Statistics, AQuestionStrongPupilsMissIsMarked)
{
    // Q2 is right exactly for those who missed Q1: r = -1.
    const Summary s =
        summarise({attemptWith({1, 2}), attemptWith({1, 2}), attemptWith({2, 1}), attemptWith({2, 1})});
    ASSERT_TRUE(s.questions[1].discrimination);
    EXPECT_NEAR(*s.questions[1].discrimination, -1.0, 1e-12);
    EXPECT_TRUE(s.questions[1].reversed);
    EXPECT_FALSE(s.questions[1].mostlyWrong) << "half right is not most wrong";
}

TEST(Statistics, UndefinedFiguresAreNone)
{
    EXPECT_FALSE(pointBiserial({1, 1, 1}, {1, 2, 3})) << "everyone right";
    EXPECT_FALSE(pointBiserial({1, 0, 1}, {2, 2, 2})) << "scores do not vary";
    EXPECT_FALSE(kr20({{1, 0}})) << "one attempt";
    EXPECT_FALSE(kr20({{1}, {0}})) << "one question";
    EXPECT_FALSE(kr20({{1, 1}, {1, 1}})) << "totals do not vary";
    EXPECT_EQ(facility(0, 0), 0.0);
}

TEST(Statistics, OnlyFinishedAttemptsAndTheirMarksCount)
{
    std::vector<Attempt> attempts = fivePupils();
    attempts[0].mark = 5;
    attempts[1].mark = 4;
    attempts[2].mark = 4;
    Attempt left = attemptWith({2, 2});
    left.finished = false;
    attempts.push_back(left);
    // Asked only Q1: counts for Q1, not for KR-20, which needs every question.
    attempts.push_back(attemptWith({1}));
    const Summary s = summarise(attempts);
    EXPECT_EQ(s.attempts, 7);
    EXPECT_EQ(s.finished, 6);
    EXPECT_EQ(s.marks[5], 1);
    EXPECT_EQ(s.marks[4], 2);
    ASSERT_TRUE(s.meanMark);
    EXPECT_NEAR(*s.meanMark, 13.0 / 3.0, 1e-12);
    EXPECT_EQ(s.questions[0].asked, 6);
    EXPECT_EQ(s.questions[1].asked, 5);
    EXPECT_EQ(s.kr20Attempts, 5);
    EXPECT_NEAR(*s.kr20, 15.0 / 26.0, 1e-12);
}
