// SPDX-License-Identifier: GPL-3.0-or-later
// The notch of a sweep, fitted over every point. Both fixtures (a parallel
// circuit in the series path, a series circuit shunted to ground) obey
//
//     S21 = K · (1 + jQx) / (1 + N + jQx),   x = f/f0 − f0/f,
//
// with Q the circuit's own (unloaded) Q, N = R/(2Z) (parallel) or Z/(2R)
// (series), the depth 20·log10(1 + N) below the through level K. The fit is
// a weighted complex least-squares fit of f0, Q, N (and K's parameters):
// a linear first guess, then Levenberg–Marquardt, with weights for a noise
// floor plus a noise proportional to the signal estimated from the data.
#pragma once

#include "Cancellation.h"
#include "NotchEstimate.h"
#include "Touchstone.h"

#include <complex>
#include <string>
#include <string_view>

namespace sweep {

// What the through level K is.
enum class Reference : unsigned char {
    Through,  // K = 1: an analyser calibrated at the fixture's ports
    Ends,     // |K| = the mean |S21| of the first and last point; K's phase and delay fitted
    Fit,      // K = k·e^(−j(φ + 2πfτ)) fitted: gain, phase and the delay of cables outside the calibration
};

enum class Fixture : unsigned char {
    Parallel,  // L ∥ C ∥ R in the series path
    Series,    // L + C + R shunted to ground
};

// K = Gain · e^(−j(PhaseRad + 2π·f·DelayS)).
struct ThroughLevel {
    double Gain = 1;
    double PhaseRad = 0;  // in (−π, π]
    double DelayS = 0;

    std::complex<double> At(double fHz) const;
};

// What a fit's note says.
enum class FitNote : unsigned char {
    None,
    Centre,  // fitted over the centre, f0 ± 3·W: the whole sweep is pulled by a loss that changes across it
    Arcs,    // the residual runs in long arcs: the part is not quite one notch of this shape
};

struct NotchFit {
    double F0Hz = 0;
    double Q = 0;  // the circuit's own Q, from the notch's shape alone
    double N = 0;
    ThroughLevel Through;
    double DepthDb = 0;       // 20·log10(1 + N): the floor below the through level
    double LowHz = 0;         // the half-power edges of the fitted notch, where |S21/K|² is
    double HighHz = 0;        // midway between 1 and the floor's 1/(1 + N)²
    double QHalfWidth95 = 0;  // the half-width of Q's 95 % interval
    double ResidualRms = 0;   // RMS of |model − S21| over the points, relative to the through level
    TraceNoise Noise;         // the trace noise the fit estimated, relative to the through level
    std::string Note;         // what the reader must know of this fit (a part of the sweep it was fitted over), or empty
    FitNote NoteKind = FitNote::None;  // which of those, for a front end to say in its own words

    NotchEstimate Estimate() const { return {F0Hz, Q, N, Noise}; }

    double WidthHz() const { return HighHz - LowHz; }  // f0·(1 + N)/Q
    std::complex<double> S21At(double fHz) const;      // the fitted model, K included
    double ThroughPower() const { return Through.Gain * Through.Gain; }
    double FloorPower() const;                                           // |S21(f0)|²
    double HalfPower() const { return (ThroughPower() + FloorPower()) / 2; }
};

// Fits the sweep's one notch. Throws SweepError: no-notch (nothing below
// the reference, or a sweep whose fitted curve shows no notch),
// notch-outside-sweep (f0 outside the sweep, or the notch rises on one side
// only), not-one-notch (a residual too large for one notch of this shape, a
// misfit the noise cannot make, a floor below what the sweep resolves, a
// through level the data contradict). A sweep whose whole fit is pulled by
// its skirts but whose centre fits is given the centre's fit, said in Note.
// A refusal another sweep or reference would mend names it.
// Throws Cancelled once stop is requested: it is looked at between the fit's
// stages and every few thousand points within each pass over the sweep.
NotchFit FitNotch(const Sweep& sweep, Reference reference, std::string_view fileName, StopRequest stop = {});

struct Components {
    double CapacitanceF = 0;
    double InductanceH = 0;
    double ResistanceOhm = 0;  // R_p (parallel) or R_s (series)
};

// The circuit that gives the fitted f0, Q and N in the fixture with source
// and load impedance zOhm.
Components ComponentsOf(const NotchFit& fit, Fixture fixture, double zOhm);

} // namespace sweep
