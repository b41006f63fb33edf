// SPDX-License-Identifier: GPL-3.0-or-later
// What the data can tell: the tests FitNotch makes after the fit, so that a
// sweep gets no Q from a fit that misses, a depth below what the analyser
// resolves, or a Q that rests on a through level the data contradict. Each
// refusal that another sweep or reference would mend names it.
#include "FitOnce.h"
#include "NextSweep.h"
#include "SweepErrors.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace sweep {
namespace {

// The limits, all relative to the through level.
//
// A misfit counts once its RMS reaches 1 % of the notch's size K·N/(1 + N):
// an analyser's trace noise (−70 dB floor, 0.2 % ripple) leaves at most
// 0.3 % of a 6 dB notch, so noise alone never reaches it, while a part whose
// loss grows with frequency (skin effect) or that resonates beside the notch
// leaves one to several per cent, and a second loss at the same f0 more.
constexpr double kRelevantMisfit = 0.01;
// Runs of one sign of |S21| − |model| along the sweep: noise gives the
// Wald–Wolfowitz count's mean, a shape the model cannot follow far fewer.
// z below −4 happens by chance once in 30,000 sweeps.
constexpr double kFewestRunsZ = -4;
constexpr std::size_t kLeastRunPoints = 20;  // below, the runs' count says little
// The deepest sample may lie below the fitted floor by its noise only: by
// more than 5 σ and 1 dB (|S21| × 0.891) the fit misses the notch's bottom.
constexpr double kBelowFloorSigmas = 5;
constexpr double kBelowFloorRatio = 0.891;
// The centre refitted: f0 ± 3·W (W = √(1 + N)·f0/Q), the span a dB plot
// shows of the notch, floor and both skirts, over which a part's loss and
// reactance change least; with at least 15 points (up to 6 unknowns and
// their noise).
constexpr double kCentralWidths = 3;
constexpr std::size_t kLeastCentralPoints = 15;
// The fitted floor |K|/(1 + N) must not lie below the sweep's own noise
// floor (the constant part of the trace noise the fit estimated): there
// the analyser cannot see it, and a leakage around the fixture (a constant
// added to S21) in antiphase makes the fit dig a floor of hundreds of dB.
constexpr double kFloorOverNoise = 1;
// A notch no point of which lies 3 dB below the through level is one only
// when its size stands 30 times above the trace noise: a flat trace's noise
// fits notches of a few σ.
constexpr double kShallowSizeOverNoise = 30;
// And one that dips by 1 dB at least (power): a flat trace, however long,
// is refused without a second fit.
constexpr double kShallowLeastDip = 1.2589;
// A sweep that varies by less than 3 dB (power) and fits no notch is a pad,
// a through or a flat response: no-notch under every reference.
constexpr double kFlatPowerRatio = 2;
// Two fits of one sweep agree when their Q differ by less than the two
// 95 % intervals together, or by less than 0.1 % (a fifth of the accuracy
// stated for a clean sweep: a clean file's intervals can be 10^-6 wide).
constexpr double kLeastQDifference = 1e-3;
// The through level found with K free may differ from the one assumed by 5
// of its standard errors (of the accuracy grid's 8,640 noisy sweeps at the
// right level, 4 refused 3 and 5 refused 1, a 51-point sweep of a 55 dB
// notch over ±2·W, whose noise 51 points estimate poorly), or by 10^-4
// (0.001 dB, below what a calibration holds; the digits of a clean file's
// numbers leave 10^-10).
constexpr double kGainSigmas = 5;
constexpr double kLeastGainOff = 1e-4;
// A sweep of more points is asked on 2,000 of them, evenly spread: the fit
// with K free on all of 10^5 points would add 42 ms to the 29 ms of the
// fit, and 2,000 points behind 0.2 % ripple tell the level to about 10^-4.
constexpr std::size_t kThroughCheckPoints = 2000;

std::string Number(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double NoiseAt(const NotchFit& fit, double s)  // σ of one real component at |S21| = s
{
    return std::hypot(fit.Noise.Floor * fit.Through.Gain, fit.Noise.Ratio * s);
}

double Size(const NotchFit& fit) { return fit.N / (1 + fit.N); }

bool Flat(const Sweep& sweep)
{
    const auto [low, high] = std::minmax_element(sweep.S21.begin(), sweep.S21.end(),
                                                 [](auto a, auto b) { return std::norm(a) < std::norm(b); });
    return std::norm(*high) < kFlatPowerRatio * std::norm(*low);
}

// The runs of one sign of |S21| − |model|: their z-score against noise's count.
double RunsZ(const NotchFit& fit, const Sweep& sweep, StopRequest stop)
{
    double above = 0, below = 0, runs = 0;
    int last = 0;
    for (std::size_t i = 0; i < sweep.S21.size(); ++i) {
        stop.ThrowIfRequestedAt(i);
        const double d = std::abs(sweep.S21[i]) - std::abs(fit.S21At(sweep.FrequencyHz[i]));
        const int sign = d > 0 ? 1 : -1;
        (sign > 0 ? above : below) += 1;
        if (sign != last) runs += 1;
        last = sign;
    }
    const double n = above + below, mean = 2 * above * below / n + 1;
    const double variance = (mean - 1) * (mean - 2) / (n - 1);
    return variance > 0 ? (runs - mean) / std::sqrt(variance) : 0;
}

// The deepest sample lies below the fitted floor by more than its noise.
bool BelowFloor(const NotchFit& fit, const Sweep& sweep, StopRequest stop)
{
    const double floor = std::sqrt(fit.FloorPower());
    for (std::size_t i = 0; i < sweep.S21.size(); ++i) {
        stop.ThrowIfRequestedAt(i);
        const double s = std::abs(sweep.S21[i]);
        if (s < kBelowFloorRatio * floor && floor - s > kBelowFloorSigmas * NoiseAt(fit, s)) return true;
    }
    return false;
}

// A misfit the noise cannot make: a relevant residual in long runs.
bool RunsAway(const NotchFit& fit, const Sweep& sweep, StopRequest stop)
{
    return fit.ResidualRms >= kRelevantMisfit * Size(fit) && sweep.S21.size() >= kLeastRunPoints
           && RunsZ(fit, sweep, stop) < kFewestRunsZ;
}

bool Agree(const NotchFit& a, const NotchFit& b)
{
    const double difference = std::abs(a.Q - b.Q);
    return difference <= std::hypot(a.QHalfWidth95, b.QHalfWidth95) || difference <= kLeastQDifference * a.Q;
}

std::string Khz(double hz) { return Number(hz >= 1e6 ? "%.0f" : "%.4g", hz / 1e3); }

std::string KhzSpan(double fromHz, double toHz) { return Khz(fromHz) + "–" + Khz(toHz) + " kHz"; }

// "sweep A–B kHz with P points", the plan for this notch.
std::string Advice(const NotchEstimate& notch, std::size_t points, Reference reference)
{
    const SweepPlan plan = RecommendedSweep(notch, static_cast<int>(points), reference);
    if (!(plan.StopHz > plan.StartHz)) return "";
    return "sweep " + KhzSpan(plan.StartHz, plan.StopHz) + " with " + std::to_string(plan.Points) + " points";
}

[[noreturn]] void Refuse(SweepErrorKind kind, std::string_view file, std::string reason,
                         const std::optional<NotchEstimate>& estimate, std::size_t points, Reference reference)
{
    if (estimate) {
        const std::string advice = Advice(*estimate, points, reference);
        if (!advice.empty()) reason += "; " + advice;
    }
    throw SweepError(kind, file, 0, reason, estimate);
}

std::optional<NotchFit> TryFit(const Sweep& sweep, Reference reference, StopRequest stop, bool needDeepSample)
{
    try {
        return detail::FitOnce(sweep, reference, "", stop, needDeepSample);
    } catch (const SweepError&) {
        return std::nullopt;
    }
}

// The sweep's points within f0 ± 3·W of this fit.
Sweep Central(const Sweep& sweep, const NotchFit& fit)
{
    const double w = std::sqrt(1 + fit.N) * fit.F0Hz / fit.Q;
    Sweep c;
    c.ReferenceOhm = sweep.ReferenceOhm;
    c.Ports = sweep.Ports;
    for (std::size_t i = 0; i < sweep.S21.size(); ++i) {
        if (std::abs(sweep.FrequencyHz[i] - fit.F0Hz) > kCentralWidths * w) continue;
        c.FrequencyHz.push_back(sweep.FrequencyHz[i]);
        c.S21.push_back(sweep.S21[i]);
    }
    return c;
}

// A sweep refused without a point 3 dB down may hold a shallow notch that
// the phase shows; one whose size stands far above its noise is fitted.
std::optional<NotchFit> Shallow(const Sweep& sweep, Reference reference, StopRequest stop)
{
    const auto [low, high] = std::minmax_element(sweep.S21.begin(), sweep.S21.end(),
                                                 [](auto a, auto b) { return std::norm(a) < std::norm(b); });
    if (!(std::norm(*high) >= kShallowLeastDip * std::norm(*low))) return std::nullopt;
    std::optional<NotchFit> fit = TryFit(sweep, reference, stop, false);
    if (fit && fit->Through.Gain * Size(*fit) >= kShallowSizeOverNoise * NoiseAt(*fit, fit->Through.Gain)) return fit;
    return std::nullopt;
}

// Under through or ends, whether the fit with K free fits the sweep: the
// advice to take --reference fit, or nothing.
std::optional<NotchFit> OtherReferenceFits(const Sweep& sweep, Reference reference, StopRequest stop)
{
    if (reference == Reference::Fit) return std::nullopt;
    try {
        NotchFit free = FitNotch(sweep, Reference::Fit, "", stop);
        if (free.ResidualRms < kRelevantMisfit * Size(free)) return free;
    } catch (const SweepError&) {
    }
    return std::nullopt;
}

constexpr std::string_view kFitAdvice =
    "; with --reference fit (a gain, phase or delay outside the calibration) it fits one notch";

// A refusal looked at again: a flat sweep is no notch under every
// reference; one that another reference fits says so; one the fit told
// the notch of names the sweep to make.
[[noreturn]] void Reconsider(const SweepError& error, const Sweep& sweep, Reference reference,
                             std::string_view file, StopRequest stop)
{
    const SweepErrorKind kind = error.Kind();
    if (kind == SweepErrorKind::BadSweep || kind == SweepErrorKind::Peak) throw error;
    if (kind == SweepErrorKind::NotOneNotch && Flat(sweep))
        throw SweepError(SweepErrorKind::NoNotch, file, 0,
                         "the sweep shows no notch: it varies by less than 3 dB and fits none (a pad, a through, "
                         "a flat response)");
    std::string reason = error.Reason();
    if (kind != SweepErrorKind::NoNotch && reason.find("--reference fit") == std::string::npos)
        if (const auto free = OtherReferenceFits(sweep, reference, stop)) {
            reason += kFitAdvice;
            Refuse(kind, file, reason, free->Estimate(), sweep.S21.size(), reference);
        }
    Refuse(kind, file, reason, error.Estimate(), sweep.S21.size(), reference);
}

// The fit's floor must lie within what the sweep resolves.
void CheckFloor(const NotchFit& fit, const Sweep& sweep, Reference reference, std::string_view file)
{
    const double floor = 1 / (1 + fit.N);  // relative to the through level
    if (floor >= kFloorOverNoise * fit.Noise.Floor) return;
    const double deepest = std::abs(*std::min_element(sweep.S21.begin(), sweep.S21.end(), [](auto a, auto b) {
        return std::norm(a) < std::norm(b);
    })) / fit.Through.Gain;
    Refuse(SweepErrorKind::NotOneNotch, file,
           "the fitted floor (" + Number("%.3g", fit.DepthDb) + " dB) lies below the sweep's own noise floor ("
               + Number("%.3g", -20 * std::log10(fit.Noise.Floor)) + " dB; the deepest point is "
               + Number("%.3g", -20 * std::log10(deepest))
               + " dB down): the sweep cannot tell the depth; a leakage around the fixture (a constant added to "
                 "S21, in antiphase) or a response that is not one notch does this: check the fixture's isolation",
           std::nullopt, sweep.S21.size(), reference);
}

// The whole fit, or the centre's where the whole misses or disagrees with
// it; a miss with no centre to fall back on is refused.
NotchFit CheckShape(NotchFit fit, const Sweep& sweep, Reference reference, std::string_view file, StopRequest stop,
                    Sweep& centreFitted)
{
    const bool below = BelowFloor(fit, sweep, stop), runs = RunsAway(fit, sweep, stop);
    if (!below && !runs && fit.ResidualRms < kRelevantMisfit * Size(fit)) return fit;
    const Sweep centre = Central(sweep, fit);
    std::optional<NotchFit> central;
    if (centre.S21.size() >= kLeastCentralPoints && centre.S21.size() < sweep.S21.size())
        central = TryFit(centre, reference, stop, true);
    if (central && BelowFloor(*central, centre, stop)) central.reset();
    if (central && (below || !Agree(fit, *central))) {
        central->NoteKind = FitNote::Centre;
        central->Note = "fitted over the centre, f0 ± 3·W (" + KhzSpan(centre.FrequencyHz.front(), centre.FrequencyHz.back())
                        + "): the whole sweep gives Q " + Number("%.3g", fit.Q) + " ± " + Number("%.2g", fit.QHalfWidth95)
                        + ", pulled by a part whose loss changes across it";
        centreFitted = centre;
        return *central;
    }
    if (below) {
        std::string reason = "the fit misses the notch (the deepest point lies below its floor, residual "
                             + Number("%.3g", 100 * fit.ResidualRms / Size(fit))
                             + " % of the notch's size): the sweep is not one notch of this shape";
        const auto free = OtherReferenceFits(sweep, reference, stop);
        if (free) reason += kFitAdvice;
        Refuse(SweepErrorKind::NotOneNotch, file, reason, (free ? *free : fit).Estimate(), sweep.S21.size(), reference);
    }
    // A shape not quite the model's whose Q the centre confirms, or that
    // has no centre to ask: the Q, and the word.
    if (runs) fit.NoteKind = FitNote::Arcs;
    if (runs)
        fit.Note = "the residual (" + Number("%.3g", 100 * fit.ResidualRms / Size(fit))
                   + " % of the notch's size) runs in long arcs: the part is not quite one notch of this shape"
                   + (central ? "; its centre, f0 ± 3·W, gives the same Q" : "");
    return fit;
}

// The standard error of the fitted through level's gain, relative to it:
// √((JᵀΣ⁻¹J)⁻¹) for ln k among all six parameters (f0, Q, N, k, φ, τ),
// the points' noise as the fit estimated it. The gain is correlated with N
// and Q (the skirts approach K only slowly), so the error held alone would
// be several times too small on a narrow sweep.
double GainError(const NotchFit& fit, const Sweep& sweep)
{
    using Complex = std::complex<double>;
    const std::size_t n = sweep.S21.size();
    const double fm = std::sqrt(sweep.FrequencyHz.front() * sweep.FrequencyHz.back());
    const auto shifted = [&](int which, double step) {
        NotchFit m = fit;
        (which == 0 ? m.F0Hz : which == 1 ? m.Q : m.N) *= 1 + step;
        return m;
    };
    constexpr double kStep = 1e-6;  // relative: central differences good to 10^-12 of the model
    Eigen::Matrix<double, 6, 6> information = Eigen::Matrix<double, 6, 6>::Zero();
    NotchFit plus[3], minus[3];
    for (int u = 0; u < 3; ++u) {
        plus[u] = shifted(u, kStep);
        minus[u] = shifted(u, -kStep);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double f = sweep.FrequencyHz[i];
        const Complex model = fit.S21At(f);
        Complex d[6];
        for (int u = 0; u < 3; ++u) d[u] = (plus[u].S21At(f) - minus[u].S21At(f)) / (2 * kStep);
        d[3] = model;                                 // ∂/∂ln k
        d[4] = Complex(0, -1) * model;                // ∂/∂φ
        d[5] = Complex(0, -(f / fm - 1)) * model;     // ∂/∂(2π·fm·τ)
        const double sigma = NoiseAt(fit, std::abs(model));
        const double w = 1 / (sigma * sigma);
        for (int u = 0; u < 6; ++u)
            for (int v = 0; v < 6; ++v)
                information(u, v) += w * (d[u].real() * d[v].real() + d[u].imag() * d[v].imag());
    }
    const Eigen::Matrix<double, 6, 6> covariance = information.ldlt().solve(Eigen::Matrix<double, 6, 6>::Identity());
    const double variance = covariance(3, 3);
    return variance > 0 && std::isfinite(variance) ? std::sqrt(variance) : std::numeric_limits<double>::infinity();
}

// Under through and ends, the level the data tend to must be the one assumed:
// the fit with K free finds a gain within the noise of it and the same Q
// within the two intervals.
void CheckThrough(NotchFit fit, const Sweep& whole, Reference reference, std::string_view file, StopRequest stop)
{
    if (reference == Reference::Fit) return;
    // A long sweep is asked on every k-th point: both fits again on those.
    Sweep few;
    const bool decimate = whole.S21.size() > kThroughCheckPoints;
    if (decimate) {
        const std::size_t stride = (whole.S21.size() + kThroughCheckPoints - 1) / kThroughCheckPoints;
        few.ReferenceOhm = whole.ReferenceOhm;
        few.Ports = whole.Ports;
        for (std::size_t i = 0; i < whole.S21.size(); i += stride) {
            few.FrequencyHz.push_back(whole.FrequencyHz[i]);
            few.S21.push_back(whole.S21[i]);
        }
        const std::optional<NotchFit> assumed = TryFit(few, reference, stop, true);
        if (!assumed) return;
        fit = *assumed;
    }
    const Sweep& sweep = decimate ? few : whole;
    const std::optional<NotchFit> free = TryFit(sweep, Reference::Fit, stop, true);
    if (!free) return;
    const double off = std::abs(free->Through.Gain / fit.Through.Gain - 1);
    if (Agree(fit, *free) && (off <= kLeastGainOff || off <= kGainSigmas * GainError(*free, sweep))) return;
    const double levelDb = 20 * std::log10(free->Through.Gain / fit.Through.Gain);
    const std::string what = reference == Reference::Through
                                 ? "the sweep tends to a through level " + Number("%.3g", levelDb) + " dB from 0 dB"
                                 : "the ends lie " + Number("%.3g", -levelDb)
                                       + " dB from the through level the skirts tend to";
    Refuse(SweepErrorKind::NotOneNotch, file,
           what + " (a gain, phase or delay outside the calibration): Q is " + Number("%.3g", fit.Q) + " ± "
               + Number("%.2g", fit.QHalfWidth95) + " at the assumed level, " + Number("%.3g", free->Q) + " ± "
               + Number("%.2g", free->QHalfWidth95) + " with the level fitted; --reference fit fits it",
           free->Estimate(), sweep.S21.size(), reference);
}

bool NoDeepSample(const SweepError& error)
{
    return error.Kind() == SweepErrorKind::NoNotch && error.Reason().starts_with("no point lies 3 dB below");
}

} // namespace

NotchFit FitNotch(const Sweep& sweep, Reference reference, std::string_view fileName, StopRequest stop)
{
    NotchFit fit;
    try {
        fit = detail::FitOnce(sweep, reference, fileName, stop, true);
    } catch (const SweepError& error) {
        std::optional<NotchFit> shallow;
        if (NoDeepSample(error)) shallow = Shallow(sweep, reference, stop);
        if (!shallow) Reconsider(error, sweep, reference, fileName, stop);
        fit = *shallow;
    }
    CheckFloor(fit, sweep, reference, fileName);
    Sweep centre;  // the points fitted, when only the centre's were
    fit = CheckShape(fit, sweep, reference, fileName, stop, centre);
    CheckThrough(fit, centre.S21.empty() ? sweep : centre, reference, fileName, stop);
    return fit;
}

} // namespace sweep
