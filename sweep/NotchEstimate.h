// SPDX-License-Identifier: GPL-3.0-or-later
// What a fit tells of a notch and of the analyser's noise, also when it
// refuses the sweep: enough to plan the sweep to make next.
#pragma once

namespace sweep {

// A trace noise, per real component of S21: σ² = Floor² + (Ratio·|S21|)².
struct TraceNoise {
    double Floor = 3.2e-4;  // an analyser's usual floor: −70 dB re the through level, split over two components
    double Ratio = 2e-3;    // and its ripple, 0.2 %
};

struct NotchEstimate {
    double F0Hz = 0;
    double Q = 0;
    double N = 0;
    TraceNoise Noise;
};

} // namespace sweep
