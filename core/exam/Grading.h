// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quiz's scoring rules, apart from the window that shows them.

#include <cstdint>

namespace exam {

// Five times the share of right answers, rounded to the nearest whole number with a half rounded
// down, and never below 2. `asked` must be at least 1 (a zero fails with EDivByZero).
std::uint16_t markFor(std::uint16_t right, std::uint16_t asked);

struct Rgb
{
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// The colour the mark is written in: 2 red, 3 blue, 4 yellow, 5 green.
Rgb markColour(std::uint16_t mark);

} // namespace exam
