// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"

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

void SummaryBuilder::add(const Attempt& a)
{
    Summary& s = m_summary;
    ++s.attempts;
    if (!a.finished)
        return;
    ++s.finished;
    if (a.mark && *a.mark >= 2 && *a.mark <= 5)
        ++s.marks[static_cast<size_t>(*a.mark)];
    ++m_attemptNo;
    const size_t known = s.questions.size();

    // The first time each question was asked in this attempt.
    m_scores.clear();
    int total = 0;
    for (const AskedQuestion& q : a.questions) {
        auto it = m_index.constFind(q.recordHash);
        if (it == m_index.constEnd()) {
            it = m_index.insert(q.recordHash, static_cast<int>(s.questions.size()));
            QuestionStats stats;
            stats.recordHash = q.recordHash;
            stats.firstLine = q.firstLine;
            stats.recordNo = q.recordNo;
            stats.rightAnswer = q.rightAnswer;
            s.questions.push_back(stats);
            m_sums.emplace_back();
            m_seenIn.push_back(0);
            m_rightRound.push_back(-1);
            m_rightComplete.push_back(0);
        }
        const size_t j = static_cast<size_t>(*it);
        if (m_seenIn[j] == m_attemptNo)
            continue;
        m_seenIn[j] = m_attemptNo;
        const int score = q.right ? 1 : 0;
        m_scores.emplace_back(static_cast<int>(j), score);
        total += score;
        QuestionStats& stats = s.questions[j];
        ++stats.asked;
        stats.right += score;
        ++stats.choices[static_cast<size_t>(q.answer >= 1 && q.answer <= 5 ? q.answer : 0)];
    }
    for (const auto& [j, score] : m_scores) {
        Sums& sums = m_sums[static_cast<size_t>(j)];
        const double rest = total - score;
        ++sums.n;
        sums.ones += score;
        sums.rest += rest;
        sums.restSquares += rest * rest;
        if (score)
            sums.restOfOnes += rest;
    }

    if (s.questions.size() != known) {
        ++m_round;
        m_complete = 0;
        m_totals = m_totalSquares = 0;
    }
    if (m_scores.size() == s.questions.size()) {
        ++m_complete;
        m_totals += total;
        m_totalSquares += static_cast<double>(total) * total;
        for (const auto& [j, score] : m_scores) {
            const size_t q = static_cast<size_t>(j);
            if (m_rightRound[q] != m_round) {
                m_rightRound[q] = m_round;
                m_rightComplete[q] = 0;
            }
            m_rightComplete[q] += score;
        }
    }
}

Summary SummaryBuilder::result() const
{
    Summary s = m_summary;
    int marked = 0, markSum = 0;
    for (int m = 2; m <= 5; ++m) {
        marked += s.marks[static_cast<size_t>(m)];
        markSum += m * s.marks[static_cast<size_t>(m)];
    }
    if (marked > 0)
        s.meanMark = static_cast<double>(markSum) / marked;

    for (size_t j = 0; j < s.questions.size(); ++j) {
        QuestionStats& stats = s.questions[j];
        const Sums& sums = m_sums[j];
        stats.facility = facility(stats.right, stats.asked);
        // The point-biserial correlation from the sums, as pointBiserial() takes it.
        const double n = static_cast<double>(sums.n);
        const double squares = n > 0 ? std::max(0.0, sums.restSquares - sums.rest * sums.rest / n) : 0;
        const double sd = n > 0 ? std::sqrt(squares / n) : 0;
        if (sums.n >= 2 && sums.ones > 0 && sums.ones < sums.n && sd > 0) {
            const double ones = static_cast<double>(sums.ones);
            const double p = ones / n;
            const double mean1 = sums.restOfOnes / ones;
            const double mean0 = (sums.rest - sums.restOfOnes) / (n - ones);
            stats.discrimination = (mean1 - mean0) / sd * std::sqrt(p * (1 - p));
        }
        stats.mostlyWrong = stats.asked > 0 && stats.facility < kLowFacility;
        stats.reversed = stats.discrimination && *stats.discrimination < kLowDiscrimination;
    }

    // KR-20 over the complete attempts, as kr20() takes it.
    s.kr20Attempts = static_cast<int>(m_complete);
    const size_t k = s.questions.size();
    if (m_complete >= 2 && k >= 2) {
        const double n = static_cast<double>(m_complete);
        double pq = 0;
        for (size_t j = 0; j < k; ++j) {
            const double right = m_rightRound[j] == m_round ? static_cast<double>(m_rightComplete[j]) : 0;
            const double p = right / n;
            pq += p * (1 - p);
        }
        const double variance = std::max(0.0, m_totalSquares - m_totals * m_totals / n) / n;
        if (variance > 0) {
            const double kk = static_cast<double>(k);
            s.kr20 = kk / (kk - 1) * (1 - pq / variance);
        }
    }
    return s;
}

Summary summarise(const std::vector<Attempt>& attempts)
{
    SummaryBuilder builder;
    for (const Attempt& a : attempts)
        builder.add(a);
    return builder.result();
}

} // namespace results
