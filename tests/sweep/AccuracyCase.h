// SPDX-License-Identifier: GPL-3.0-or-later
// One case of the fit's accuracy: a synthetic fixture, swept as the user
// sets an analyser, written as a file, read back and fitted; the errors
// against the circuit's true values.
#pragma once

#include "NotchFit.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <cmath>
#include <optional>
#include <string>

namespace synthetic {

struct AccuracyCase {
    Fixture Kind = Fixture::Parallel;
    double Q = 220;
    double DepthDb = 40;
    double K = 5;      // the sweep spans f0 ± k·W ...
    double Shift = 0;  // ... moved by Shift·k·W
    int Points = 101;
    bool WithCable = false;  // a cable's gain and delay, fitted by Reference::Fit
    Numbers Format = Numbers::RI;
    Unit FrequencyUnit = Unit::MHz;
    bool Noisy = false;
    unsigned Seed = 1;
    double F0Hz = 7.1e6;

    Circuit TheCircuit() const { return Circuit::Of(Kind, F0Hz, Q, DepthDb); }
    // +5 dB of line gain and 0.85 m of cable, or none.
    Cable TheCable() const { return WithCable ? Cable{1.8, 0.7, 4.2e-9} : Cable{}; }
    // Noisy notches of 50 dB and more have their floor only 15–20 dB above the trace noise.
    bool Deep() const { return DepthDb >= 50; }
};

struct AccuracyResult {
    std::optional<sweep::NotchFit> Fit;
    std::string Error;            // why there is no fit
    double F0Ppm = 0;             // |f0 − true| / true
    double F0OfWidth = 0;         // |f0 − true| / the half-power width
    double DepthDbError = 0;      // |depth − true|
    double QRelative = 0;         // |Q − true| / true
    bool Covered = false;         // the 95 % interval holds the true Q
};

inline AccuracyResult Evaluate(const AccuracyCase& c)
{
    const Circuit circuit = c.TheCircuit();
    const Cable cable = c.TheCable();
    const Noise noise;
    const auto points = Measured(Span(circuit, c.K, c.Shift, c.Points), cable, c.Noisy ? &noise : nullptr, c.Seed);
    AccuracyResult r;
    try {
        const sweep::Sweep read = sweep::ReadTouchstone(Touchstone(points, c.Format, c.FrequencyUnit), "case.s2p");
        r.Fit = sweep::FitNotch(read, c.WithCable ? sweep::Reference::Fit : sweep::Reference::Through, "case.s2p");
    } catch (const std::exception& error) {
        r.Error = error.what();
        return r;
    }
    r.F0Ppm = std::abs(r.Fit->F0Hz - circuit.F0Hz) / circuit.F0Hz * 1e6;
    r.F0OfWidth = std::abs(r.Fit->F0Hz - circuit.F0Hz) / circuit.BandwidthHz();
    r.DepthDbError = std::abs(r.Fit->DepthDb - circuit.DepthDb());
    r.QRelative = std::abs(r.Fit->Q - circuit.Q) / circuit.Q;
    r.Covered = std::abs(r.Fit->Q - circuit.Q) <= r.Fit->QHalfWidth95;
    return r;
}

// The stated tolerances: clean, f0 within 2 ppm, depth within 0.05 dB, Q
// within 0.5 %; noisy, f0 within 2 % of the half-power width, depth within
// 0.5 dB and Q within 2 % (1.5 dB and 8 % for notches of 50 dB and more).
inline double QTolerance(const AccuracyCase& c) { return !c.Noisy ? 0.005 : c.Deep() ? 0.08 : 0.02; }

inline bool WithinTolerance(const AccuracyCase& c, const AccuracyResult& r)
{
    if (!r.Fit) return false;
    if (!c.Noisy) return r.F0Ppm <= 2 && r.DepthDbError <= 0.05 && r.QRelative <= QTolerance(c);
    return r.F0OfWidth <= 0.02 && r.DepthDbError <= (c.Deep() ? 1.5 : 0.5) && r.QRelative <= QTolerance(c);
}

} // namespace synthetic
