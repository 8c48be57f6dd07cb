// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace results {

double facility(int right, int asked)
{
    return asked > 0 ? static_cast<double>(right) / asked : 0.0;
}

std::optional<double> pointBiserial(const std::vector<int>& item, const std::vector<double>& score)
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

std::optional<double> kr20(const std::vector<std::vector<int>>& scores)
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

Summary summarise(const std::vector<Attempt>& attempts)
{
    Summary s;
    s.attempts = static_cast<int>(attempts.size());

    // Questions in the order first met, and for each finished attempt its score on each
    // question (first time asked): -1 not asked, 0 wrong, 1 right.
    QHash<QString, int> index;
    std::vector<const Attempt*> finished;
    for (const Attempt& a : attempts) {
        if (!a.finished)
            continue;
        finished.push_back(&a);
        if (a.mark && *a.mark >= 2 && *a.mark <= 5)
            ++s.marks[static_cast<size_t>(*a.mark)];
        for (const AskedQuestion& q : a.questions) {
            const auto it = index.constFind(q.recordHash);
            if (it != index.constEnd())
                continue;
            index.insert(q.recordHash, static_cast<int>(s.questions.size()));
            QuestionStats stats;
            stats.recordHash = q.recordHash;
            stats.firstLine = q.firstLine;
            stats.recordNo = q.recordNo;
            stats.rightAnswer = q.rightAnswer;
            s.questions.push_back(stats);
        }
    }
    s.finished = static_cast<int>(finished.size());
    int marked = 0, markSum = 0;
    for (int m = 2; m <= 5; ++m) {
        marked += s.marks[static_cast<size_t>(m)];
        markSum += m * s.marks[static_cast<size_t>(m)];
    }
    if (marked > 0)
        s.meanMark = static_cast<double>(markSum) / marked;

    const size_t k = s.questions.size();
    std::vector<std::vector<int>> matrix(finished.size(), std::vector<int>(k, -1));
    for (size_t i = 0; i < finished.size(); ++i) {
        for (const AskedQuestion& q : finished[i]->questions) {
            const size_t j = static_cast<size_t>(index.value(q.recordHash));
            if (matrix[i][j] >= 0)
                continue;
            matrix[i][j] = q.right ? 1 : 0;
            QuestionStats& stats = s.questions[j];
            ++stats.asked;
            stats.right += q.right ? 1 : 0;
            ++stats.choices[static_cast<size_t>(q.answer >= 1 && q.answer <= 5 ? q.answer : 0)];
        }
    }

    std::vector<int> totals(finished.size(), 0);
    for (size_t i = 0; i < finished.size(); ++i)
        for (int v : matrix[i])
            totals[i] += v > 0 ? v : 0;
    for (size_t j = 0; j < k; ++j) {
        QuestionStats& stats = s.questions[j];
        stats.facility = facility(stats.right, stats.asked);
        std::vector<int> item;
        std::vector<double> rest;
        for (size_t i = 0; i < finished.size(); ++i) {
            if (matrix[i][j] < 0)
                continue;
            item.push_back(matrix[i][j]);
            rest.push_back(totals[i] - matrix[i][j]);
        }
        stats.discrimination = pointBiserial(item, rest);
        stats.mostlyWrong = stats.asked > 0 && stats.facility < kLowFacility;
        stats.reversed = stats.discrimination && *stats.discrimination < kLowDiscrimination;
    }

    std::vector<std::vector<int>> complete;
    for (const std::vector<int>& row : matrix)
        if (std::none_of(row.begin(), row.end(), [](int v) { return v < 0; }))
            complete.push_back(row);
    s.kr20Attempts = static_cast<int>(complete.size());
    s.kr20 = kr20(complete);
    return s;
}

} // namespace results
