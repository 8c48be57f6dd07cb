// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An attempt's figures at its end step.

namespace exam {

struct Totals
{
    int asked = 0, right = 0, mark = 0; // mark 0: none (no question was asked)
};

} // namespace exam
