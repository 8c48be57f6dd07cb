// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/Grading.h"

#include "core/runtime/Division.h"

namespace exam {

std::uint16_t markFor(std::uint16_t right, std::uint16_t asked)
{
    // 5 × right reaches five times 65535, so it is formed in 32 bits.
    const std::uint32_t fiveRight = 5u * right;
    std::uint32_t q = runtime::divide<std::uint32_t>(fiveRight, asked);
    if (2u * runtime::modulo<std::uint32_t>(fiveRight, asked) > asked)
        ++q;
    if (q < 2)
        q = 2;
    return static_cast<std::uint16_t>(q);
}

Rgb markColour(std::uint16_t mark)
{
    switch (mark) {
    case 2:
        return {255, 0, 0};
    case 3:
        return {0, 0, 255};
    case 4:
        return {255, 255, 0};
    default:
        return {0, 128, 0};
    }
}

} // namespace exam
