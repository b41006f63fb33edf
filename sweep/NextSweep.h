// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep to make next: the one the information bound recommends for the
// notch fitted (or guessed) so far, so that a user who swept too wide, too
// narrow or too coarsely is told what to set on the analyser.
#pragma once

#include "NotchEstimate.h"
#include "NotchFit.h"

namespace sweep {

struct SweepPlan {
    double StartHz = 0;
    double StopHz = 0;
    int Points = 0;
    double QHalfWidth95 = 0;  // the interval this plan's bound gives Q, relative to Q
};

// The points a plan keeps when the sweep's own count is unknown or fewer:
// a stock analyser's.
constexpr int kPlannedPoints = 101;

// Centred on f0, its span f0 ± k·W (W = √(1 + N)·f0/Q) with the k whose
// Cramér–Rao bound of Q is least for `points` points (at least
// kPlannedPoints; doubled while the bound leaves Q's 95 % interval wider than
// 1 %, up to 10,001) under this noise, k from 2 to 20; under Ends at least
// as wide as puts the ends within 0.1 dB of the through level. The start
// stays above f0/50.
// With a through level that is fitted (Fit, and Ends, whose phase and delay
// are), its parameters are unknowns of the bound: a wider span pins them.
SweepPlan RecommendedSweep(double f0Hz, double q, double n, const TraceNoise& noise, int points, Reference reference);
inline SweepPlan RecommendedSweep(const NotchEstimate& notch, int points, Reference reference)
{
    return RecommendedSweep(notch.F0Hz, notch.Q, notch.N, notch.Noise, points, reference);
}

} // namespace sweep
