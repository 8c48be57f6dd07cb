// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/QuestionSums.h"

#include <algorithm>
#include <cmath>

namespace results {

// Turns one question's running sums into its two figures. Both compare getting the question right
// with the rest of the total: one scales by the spreads, the other by the largest covariance
// possible.
std::optional<double> pointBiserialOf(const QuestionSums& q)
{
    const long double n = q.asked, ones = q.right, sum = q.restSum, sum1 = q.restSumRight;
    if (q.asked < 2 || q.right == 0 || q.right == q.asked)
        return std::nullopt;
    const long double spread = n * q.restSquares - sum * sum; // n² times the variance
    if (spread <= 0)
        return std::nullopt;
    const double sd = static_cast<double>(std::sqrt(spread) / n);
    const double p = static_cast<double>(ones / n);
    const double mean1 = static_cast<double>(sum1 / ones),
                 mean0 = static_cast<double>((sum - sum1) / (n - ones));
    return (mean1 - mean0) / sd * std::sqrt(p * (1 - p));
}

std::optional<double> efficiencyOf(const QuestionSums& q)
{
    if (q.asked < 2)
        return std::nullopt;
    // The largest covariance: the right answers meeting the largest rests.
    long double top = 0;
    // Walked from the highest rest down: with rests 3, 2, 2 and two right answers, top is 3 + 2 =
    // 5.
    int left = q.right;
    for (auto it = q.rests.rbegin(); it != q.rests.rend() && left > 0; ++it) {
        const int take = std::min(left, it->second);
        top += static_cast<long double>(take) * it->first;
        left -= take;
    }
    const long double n = q.asked, ones = q.right, sum = q.restSum;
    const long double most = n * top - ones * sum; // n times the figures' covariances
    // Nobody right, everybody right or equal rests all give 0 here, which must not reach the
    // division.
    if (most <= 0)
        return std::nullopt;
    return static_cast<double>((n * q.restSumRight - ones * sum) / most);
}

} // namespace results
