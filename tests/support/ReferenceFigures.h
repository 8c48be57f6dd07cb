// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item-analysis figures by their textbook definitions, over whole vectors and matrices of
// scores: what the running sums the summariser keeps (core/results/QuestionSums.h) must agree
// with, on any attempts.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <vector>

namespace reference {

// Correlation of 0/1 scores with a score, population form; none when either does not vary.
inline std::optional<double> pointBiserial(const std::vector<int>& item, const std::vector<double>& score)
{
    const size_t n = std::min(item.size(), score.size());
    if (n < 2)
        return std::nullopt;
    double sum = 0, sum1 = 0;
    int ones = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += score[i];
        if (item[i]) {
            sum1 += score[i];
            ++ones;
        }
    }
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (size_t i = 0; i < n; ++i)
        squares += (score[i] - mean) * (score[i] - mean);
    const double sd = std::sqrt(squares / static_cast<double>(n));
    if (ones == 0 || ones == static_cast<int>(n) || sd == 0)
        return std::nullopt;
    const double p = static_cast<double>(ones) / static_cast<double>(n);
    const double mean1 = sum1 / ones;
    const double mean0 = (sum - sum1) / (static_cast<double>(n) - ones);
    return (mean1 - mean0) / sd * std::sqrt(p * (1 - p));
}

// Items 0 or 1: their covariance with the scores over the largest the same values could have
// (both sorted alike); none when that is 0.
inline std::optional<double> discriminativeEfficiency(const std::vector<int>& item,
                                                      const std::vector<double>& score)
{
    const size_t n = std::min(item.size(), score.size());
    if (n < 2)
        return std::nullopt;
    // With 0/1 items, the sum of (x - mean x)(y - mean y) is the sum of y over the ones less
    // ones * mean y; sorted alike, the ones meet the largest scores, so only those are needed.
    double sum = 0, sumOnes = 0;
    size_t ones = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += score[i];
        if (item[i]) {
            sumOnes += score[i];
            ++ones;
        }
    }
    const double mean = sum / static_cast<double>(n);
    std::vector<double> y(score.begin(), score.begin() + static_cast<std::ptrdiff_t>(n));
    const auto top = y.begin() + static_cast<std::ptrdiff_t>(n - ones);
    std::nth_element(y.begin(), top, y.end());
    const double most = std::accumulate(top, y.end(), 0.0) - static_cast<double>(ones) * mean;
    if (most <= 1e-12)
        return std::nullopt;
    return (sumOnes - static_cast<double>(ones) * mean) / most;
}

// rows: attempts, columns: questions, values 0 or 1; none below two questions or two attempts,
// or when the totals do not vary.
inline std::optional<double> kr20(const std::vector<std::vector<int>>& scores)
{
    const size_t n = scores.size();
    if (n < 2)
        return std::nullopt;
    const size_t k = scores.front().size();
    if (k < 2)
        return std::nullopt;
    std::vector<double> totals(n, 0);
    std::vector<int> rightPer(k, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < k; ++j) {
            totals[i] += scores[i][j];
            rightPer[j] += scores[i][j];
        }
    double pq = 0;
    for (size_t j = 0; j < k; ++j) {
        const double p = static_cast<double>(rightPer[j]) / static_cast<double>(n);
        pq += p * (1 - p);
    }
    const double mean = std::accumulate(totals.begin(), totals.end(), 0.0) / static_cast<double>(n);
    double variance = 0;
    for (double t : totals)
        variance += (t - mean) * (t - mean);
    variance /= static_cast<double>(n);
    if (variance == 0)
        return std::nullopt;
    const double kk = static_cast<double>(k);
    return kk / (kk - 1) * (1 - pq / variance);
}

} // namespace reference
