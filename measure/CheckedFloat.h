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

// Stores round to nearest; they overflow only when the rounded value is infinite.
inline double StoreDouble(Extended x)
{
    const double r = static_cast<double>(x);
    if (std::isinf(r)) throw EOverflow();
    return r;
}

inline float StoreSingle(Extended x)
{
    const float r = static_cast<float>(x);
    if (std::isinf(r)) throw EOverflow();
    return r;
}

} // namespace checked
} // namespace measure
