// SPDX-License-Identifier: GPL-3.0-or-later
// Extended-precision arithmetic that raises our errors where an x87 with the
// division-by-zero, overflow and invalid-operation traps unmasked would trap.
// Each operation checks its own result, so nothing depends on the floating-point
// status flags (which the optimiser may reorder around) and no process-wide trap
// is ever enabled. Underflow and inexact results are not errors.
#pragma once

#include "MeasureErrors.h"

#include <cfloat>
#include <cmath>

static_assert(LDBL_MANT_DIG == 64,
              "L/C-Kalvora computes in the x87 80-bit extended type (64-bit mantissa); "
              "this compiler's long double is different and would give other digits");

namespace measure {

using Extended = long double;

namespace checked {

// Inputs are always finite: every earlier result went through these checks.
inline Extended Finite(Extended r)
{
    if (std::isnan(r)) throw EInvalidOp();
    if (std::isinf(r)) throw EOverflow();
    return r;
}

inline Extended Add(Extended a, Extended b) { return Finite(a + b); }
inline Extended Sub(Extended a, Extended b) { return Finite(a - b); }
inline Extended Mul(Extended a, Extended b) { return Finite(a * b); }

inline Extended Div(Extended a, Extended b)
{
    if (b == 0) {
        if (a == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    return Finite(a / b);
}

inline Extended Exp(Extended x) { return Finite(std::exp(x)); }

// Stores round to nearest; they overflow when the rounded value would be
// infinite, that is from the largest finite value plus half a unit in its last
// place up (that tie rounds to even, which is infinity). Checked before the
// conversion, which C++ leaves undefined out of range.
inline constexpr Extended kDoubleOverflow = 0x1.fffffffffffff8p1023L;
inline constexpr Extended kSingleOverflow = 0x1.ffffffp127L;

inline double StoreDouble(Extended x)
{
    if (std::fabs(x) >= kDoubleOverflow) throw EOverflow();
    return static_cast<double>(x);
}

inline float StoreSingle(Extended x)
{
    if (std::fabs(x) >= kSingleOverflow) throw EOverflow();
    return static_cast<float>(x);
}

} // namespace checked
} // namespace measure
