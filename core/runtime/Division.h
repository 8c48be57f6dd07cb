// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Division that reports its faults as the program's failures instead of a processor signal.

#include "core/runtime/Failures.h"

#include <concepts>

namespace runtime {

template <std::integral T> T divide(T dividend, T divisor)
{
    if (divisor == 0)
        throw EDivByZero();
    return dividend / divisor;
}

template <std::integral T> T modulo(T dividend, T divisor)
{
    if (divisor == 0)
        throw EDivByZero();
    return dividend % divisor;
}

} // namespace runtime
