#pragma once
// Division that reports its faults as the program's failures instead of a processor signal.

#include "runtime/Failures.h"

#include <cmath>
#include <concepts>

namespace rt {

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

// IEEE division with the faults that the program treats as failures unmasked; underflow and an
// inexact result stay quiet.
inline double divide(double dividend, double divisor)
{
    if (std::isnan(dividend) || std::isnan(divisor) || (dividend == 0.0 && divisor == 0.0) ||
        (std::isinf(dividend) && std::isinf(divisor)))
        throw EInvalidOp();
    if (divisor == 0.0)
        throw EZeroDivide();
    const double quotient = dividend / divisor;
    if (std::isinf(quotient) && !std::isinf(dividend))
        throw EOverflow();
    return quotient;
}

} // namespace rt
