// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Item analysis over attempts, as pure functions. Only finished attempts count; a question is
// known by its record's hash, so the same question in two files is one question.
//
// - facility: the share of pupils asked a question who answered it right;
// - discrimination: the point-biserial correlation between a question's score (0 or 1) and the
//   pupil's score on the other questions (the corrected item-rest form, so a question does not
//   correlate with itself); negative when strong pupils miss it more than weak ones;
// - KR-20, the reliability of the whole test, over the attempts that were asked every question.

#include "core/results/Attempt.h"

#include <array>
#include <optional>
#include <vector>

namespace results {

// A question is marked for the teacher below this facility (most pupils got it wrong)...
constexpr double kLowFacility = 0.5;
// ...or with a discrimination below this (strong pupils missed it more than weak ones).
constexpr double kLowDiscrimination = 0.0;

double facility(int right, int asked);
// Correlation of 0/1 scores with a score, population form; none when either does not vary.
std::optional<double> pointBiserial(const std::vector<int>& item, const std::vector<double>& score);
// rows: attempts, columns: questions, values 0 or 1; none below two questions or two attempts,
// or when the totals do not vary.
std::optional<double> kr20(const std::vector<std::vector<int>>& scores);

struct QuestionStats
{
    QString recordHash;
    QString firstLine;
    int recordNo = 0; // where it was first seen in a file
    int rightAnswer = 0;
    int asked = 0;
    int right = 0;
    double facility = 0;
    std::optional<double> discrimination;
    std::array<int, 6> choices{}; // [0] no answer, [1..5] the answer buttons
    bool mostlyWrong = false;
    bool reversed = false;
    bool flagged() const { return mostlyWrong || reversed; }
};

struct Summary
{
    int attempts = 0;
    int finished = 0;
    std::array<int, 6> marks{}; // [2..5] finished attempts with that mark
    std::optional<double> meanMark;
    std::optional<double> kr20;
    int kr20Attempts = 0; // how many attempts KR-20 is over
    std::vector<QuestionStats> questions;
};

Summary summarise(const std::vector<Attempt>& attempts);

} // namespace results
