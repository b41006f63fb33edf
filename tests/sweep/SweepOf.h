// SPDX-License-Identifier: GPL-3.0-or-later
// Sweeps as the fit takes them, straight from synthetic points or from any
// response, without a Touchstone file between.
#pragma once

#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <complex>
#include <functional>
#include <vector>

namespace synthetic {

inline sweep::Sweep SweepOf(const std::vector<Point>& points)
{
    sweep::Sweep s;
    for (const auto& p : points) {
        s.FrequencyHz.push_back(p.FHz);
        s.S21.push_back(p.S21);
    }
    return s;
}

// `count` points from fromHz to toHz of any response.
inline sweep::Sweep Response(double fromHz, double toHz, int count, const std::function<std::complex<double>(double)>& s21)
{
    sweep::Sweep s;
    for (int i = 0; i < count; ++i) {
        const double f = fromHz + (toHz - fromHz) * i / (count - 1);
        s.FrequencyHz.push_back(f);
        s.S21.push_back(s21(f));
    }
    return s;
}

} // namespace synthetic
