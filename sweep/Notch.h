// SPDX-License-Identifier: GPL-3.0-or-later
// The notch in a sweep of |S21|²: its interpolated bottom, its depth, and
// from its width at half power a circuit Q that needs neither Z nor C nor L.
#pragma once

#include "Touchstone.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sweep {

enum class TReference : unsigned char {
    rfThrough,  // P_ref = 1: a through-calibrated analyser
    rfEnds,     // P_ref = the mean of the first and last point
};

struct TBandwidth {
    double LowHz = 0;   // the half-power crossing below the bottom
    double HighHz = 0;  // ... and above it
    double Q = 0;       // f0 / (BW · √(P0/P_ref)): the unloaded circuit Q
};

struct TNotch {
    std::size_t Lowest = 0;  // index of the lowest point
    double ReferencePower = 1;
    double BottomHz = 0;     // f0, the parabola's vertex or the lowest point
    double BottomPower = 0;  // P0
    double DepthDb = 0;      // 10·log10(P_ref / P0)
    double HalfPower = 0;    // (P_ref + P0) / 2
    std::optional<TBandwidth> Bandwidth;
    std::string BandwidthError;  // why there is no bandwidth: "FILE: …"
};

// Throws ESweepError: no-notch, notch-outside-sweep, or bad-sweep for a
// bottom at |S21| = 0 (a depth without end).
TNotch FindNotch(const TSweep& sweep, TReference reference, std::string_view fileName);

} // namespace sweep
