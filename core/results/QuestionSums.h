// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the summariser (core/results/Statistics.h) keeps of a question as the attempts come, and
// the figures made of it: the point-biserial discrimination and the discriminative efficiency
// from running sums, without a matrix of pupils by questions.

#include <QString>
#include <QtGlobal>
#include <array>
#include <map>
#include <optional>

namespace results {

// A question's counts and the running sums its figures are made of: over the finished attempts
// that asked it, the rest of each pupil's total (without this question) in all, over those who
// got it right, squared, and how many had each rest (for the discriminative efficiency's
// largest covariance).
struct QuestionSums
{
    QString recordHash, firstLine;
    int recordNo = 0, rightAnswer = 0;
    int asked = 0, right = 0;
    std::array<int, 6> choices{};
    qint64 restSum = 0, restSumRight = 0, restSquares = 0;
    std::map<int, int> rests;
};

// Against the rest of the pupils' totals; none when the question or the rests do not vary.
std::optional<double> pointBiserialOf(const QuestionSums& q);
// None when the largest covariance the same figures could have is 0.
std::optional<double> efficiencyOf(const QuestionSums& q);

} // namespace results
