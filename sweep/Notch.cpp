// SPDX-License-Identifier: GPL-3.0-or-later
#include "Notch.h"

#include "SweepErrors.h"

#include <algorithm>
#include <cmath>

namespace sweep {
namespace {

// The bottom of the parabola through the lowest point and its two
// neighbours, taken relative to the lowest point: y = a·x² + b·x.
void InterpolateBottom(const TSweep& sweep, TNotch& notch)
{
    const std::size_t m = notch.Lowest;
    const auto& f = sweep.FrequencyHz;
    const auto& p = sweep.Power;
    notch.BottomHz = f[m];
    notch.BottomPower = p[m];
    // Both neighbours exist because FindNotch refuses a lowest point at either end before it calls
    // this.
    const double x1 = f[m - 1] - f[m];
    const double x2 = f[m + 1] - f[m];
    // y/x = a·x + b, so the two secant slopes give a and b directly. With x1 = −1, x2 = 1 and
    // rises of 3 and 1: s1 = −3, s2 = 1, a = 2, b = −1, so the vertex lies at x = 0.25, 0.125
    // below the sample.
    const double s1 = (p[m - 1] - p[m]) / x1;
    const double s2 = (p[m + 1] - p[m]) / x2;
    const double a = (s1 - s2) / (x1 - x2);
    if (!(a > 0)) return;  // a straight line or opening downward: no vertex to trust
    const double b = s1 - a * x1;
    const double x = -b / (2 * a);
    const double value = p[m] - b * b / (4 * a);
    // On a steep notch the vertex can come out at or below zero power, which has no depth in dB;
    // the lowest sample then stands.
    if (!(value > 0) || !std::isfinite(x)) return;
    notch.BottomHz = f[m] + x;
    notch.BottomPower = value;
}

// The half-power crossings on both sides of the lowest point, by linear
// interpolation of the power between the two points around each.
std::optional<TBandwidth> Bandwidth(const TSweep& sweep, const TNotch& notch, std::string& error,
                                    std::string_view fileName)
{
    const auto& f = sweep.FrequencyHz;
    const auto& p = sweep.Power;
    const std::size_t m = notch.Lowest;
    const double half = notch.HalfPower;
    const auto fail = [&](const char* reason) {
        error = std::string(fileName) + ": " + reason;
        return std::nullopt;
    };
    // The interpolated bottom can lie far below the sample: with a reference of 1, a bottom of 0.1
    // and a lowest sample of 0.6, half is 0.55 and no sample is under it.
    if (p[m] >= half) return fail("the lowest point is not below the half-power level: the sweep is too coarse");
    std::size_t i = m;
    while (i > 0 && p[i - 1] < half) --i;
    std::size_t j = m;
    while (j + 1 < p.size() && p[j + 1] < half) ++j;
    // i and j are still below half here, so an index at the end of the sweep means no crossing on
    // that side.
    if (i == 0 || j + 1 == p.size())
        return fail("the notch does not rise to its half-power level on both sides within the sweep");
    --i;  // p[i] >= half > p[i + 1]
    ++j;  // p[j - 1] < half <= p[j]
    TBandwidth bandwidth;
    bandwidth.LowHz = f[i] + (p[i] - half) / (p[i] - p[i + 1]) * (f[i + 1] - f[i]);
    bandwidth.HighHz = f[j - 1] + (half - p[j - 1]) / (p[j] - p[j - 1]) * (f[j] - f[j - 1]);
    const double width = bandwidth.HighHz - bandwidth.LowHz;
    // For a single notch the half-power width is (1 + N)·f0/Q and √(P0/P_ref) is 1/(1 + N), so the
    // product leaves f0/Q. A width of 0 gives infinity, refused next.
    bandwidth.Q = notch.BottomHz / (width * std::sqrt(notch.BottomPower / notch.ReferencePower));
    if (!std::isfinite(bandwidth.Q)) return fail("the bandwidth is too narrow to give a Q");
    return bandwidth;
}

} // namespace

TNotch FindNotch(const TSweep& sweep, TReference reference, std::string_view fileName)
{
    const auto& p = sweep.Power;
    TNotch notch;
    notch.ReferencePower = reference == TReference::rfThrough ? 1.0 : p.front() / 2 + p.back() / 2;  // no overflow
    notch.Lowest = static_cast<std::size_t>(std::min_element(p.begin(), p.end()) - p.begin());  // the first if tied
    const auto fail = [&](TSweepErrorKind kind, const char* reason) { throw ESweepError(kind, fileName, 0, reason); };
    // Negated so that a NaN is refused too.
    if (!(p[notch.Lowest] < notch.ReferencePower))
        fail(TSweepErrorKind::skNoNotch, reference == TReference::rfThrough
                                             ? "no point lies below |S21| = 1 (0 dB)"
                                             : "no point lies below the mean of the first and last point");
    if (notch.Lowest == 0 || notch.Lowest + 1 == p.size())
        fail(TSweepErrorKind::skNotchOutsideSweep, "the lowest point is the first or the last point of the sweep");
    InterpolateBottom(sweep, notch);
    if (!(notch.BottomPower > 0))
        fail(TSweepErrorKind::skBadSweep, "|S21| is 0 at the bottom of the notch: its depth has no end");
    notch.DepthDb = 10 * std::log10(notch.ReferencePower / notch.BottomPower);
    if (!std::isfinite(notch.DepthDb)) fail(TSweepErrorKind::skBadSweep, "the notch is too deep to give a depth");
    notch.HalfPower = notch.ReferencePower / 2 + notch.BottomPower / 2;
    // Needs HalfPower and the bottom set above. A failure here does not throw: the depth stays
    // usable and BandwidthError holds the reason.
    notch.Bandwidth = Bandwidth(sweep, notch, notch.BandwidthError, fileName);
    return notch;
}

} // namespace sweep
