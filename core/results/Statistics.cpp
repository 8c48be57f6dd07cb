// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace results {

double facility(int right, int asked)
{
    // Nobody asked gives 0 rather than a division by zero; the cast keeps the fraction, so 3 of 4
    // is 0.75.
    return asked > 0 ? static_cast<double>(right) / asked : 0.0;
}

// Sorts its own copy, so the caller's order stays as it was.
std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the middle two: 2, 3, 4, 5 gives 3.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<double> standardDeviation(const std::vector<double>& values)
{
    const size_t n = values.size();
    // One value would divide by zero below.
    if (n < 2)
        return std::nullopt;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n);
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(n - 1));
}

Verdict verdictFor(std::optional<double> discrimination, bool reversed)
{
    if (!discrimination)
        return Verdict::None;
    // Comes before the bands, since a clearly negative figure would otherwise end as Weak.
    if (reversed)
        return Verdict::CheckKey;
    // The band of the figure as the teacher reads it: 0.295 shows as 0,30 and is good.
    const double shown = std::round(*discrimination * 100) / 100;
    // The small margin keeps a figure rounded onto the bound from missing it by a floating-point
    // error.
    if (shown >= kGoodDiscrimination - 1e-9)
        return Verdict::Good;
    if (shown >= kFairDiscrimination - 1e-9)
        return Verdict::Acceptable;
    return Verdict::Weak;
}

Reliability reliabilityFor(std::optional<double> value)
{
    if (!value)
        return Reliability::None;
    // Banded as rounded, like the discrimination: 0.796 becomes 0.80 and is Good, 0.694 becomes
    // 0.69 and is Low.
    const double shown = std::round(*value * 100) / 100;
    if (shown >= kGoodReliability - 1e-9)
        return Reliability::Good;
    if (shown >= kFairReliability - 1e-9)
        return Reliability::Acceptable;
    return Reliability::Low;
}

} // namespace results
