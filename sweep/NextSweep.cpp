// SPDX-License-Identifier: GPL-3.0-or-later
#include "NextSweep.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <utility>

namespace sweep {
namespace {

using Complex = std::complex<double>;

// The spans tried, in notch widths W each side, in geometric steps of about
// 5 %. At least ±2·W: a narrower sweep holds the floor alone, which the bound
// would favour for a perfect model and a perfectly known f0, but a real part's
// f0 moves and its notch is not quite this shape there; at most ±20·W, beyond
// which the skirts tell nothing more of Q.
constexpr double kNarrowest = 2;
constexpr double kWidest = 20;
constexpr int kSpans = 48;
// The bound of a longer sweep is that of this many points, scaled: the
// information of evenly spread points grows with their count, so the bound
// falls as 1/√points on one span (to well under a per cent of itself from
// 401 points on). It keeps a plan to a few milliseconds, refusals included.
constexpr int kMostEvaluated = 401;
// Q within 1 % (95 % interval), from at most the points an analyser sweeps
// at once (the NanoVNA-H4 and LibreVNA go to about 10,000 in one sweep).
constexpr double kTargetQHalfWidth = 0.01;
constexpr int kMostPlannedPoints = 10001;

// The model at f: the notch's shape times the through level, whose gain,
// phase and delay (over the span, relative to f0) are p[3..5].
Complex Model(const std::array<double, 6>& p, double f)
{
    const double x = f / p[0] - p[0] / f;
    const Complex shape = Complex(1, p[1] * x) / Complex(1 + p[2], p[1] * x);
    return std::polar(p[3], -(p[4] + p[5] * (f / p[0] - 1))) * shape;
}

// The relative standard deviation of Q an efficient fit reaches on `points`
// points from f0 − k·W to f0 + k·W (starting above f0/50), derivatives by
// central differences of the model alone; with the through level fitted,
// its three parameters are unknowns too.
double QBound(double f0, double q, double n, const TraceNoise& noise, int points, double k, bool throughFitted)
{
    const double w = std::sqrt(1 + n) * f0 / q;
    const double from = std::max(f0 - k * w, f0 / 50), to = f0 + k * w;
    const int evaluated = std::min(points, kMostEvaluated);
    const int count = throughFitted ? 6 : 3;
    const std::array<double, 6> truth{f0, q, n, 1, 0, 0};
    Eigen::MatrixXd information = Eigen::MatrixXd::Zero(count, count);
    Eigen::VectorXd re(count), im(count);
    for (int i = 0; i < evaluated; ++i) {
        const double f = from + (to - from) * i / (evaluated - 1);
        const double variance = noise.Floor * noise.Floor + std::norm(noise.Ratio * Model(truth, f));
        for (int p = 0; p < count; ++p) {
            std::array<double, 6> up = truth, down = truth;
            const double h = std::abs(truth[p]) > 0 ? std::abs(truth[p]) * 1e-6 : 1e-6;
            up[p] += h;
            down[p] -= h;
            const Complex d = (Model(up, f) - Model(down, f)) / (2 * h);
            re[p] = d.real();
            im[p] = d.imag();
        }
        information += (re * re.transpose() + im * im.transpose()) / variance;
    }
    information *= static_cast<double>(points) / evaluated;
    const double varianceQ = information.inverse()(1, 1);
    return varianceQ > 0 && std::isfinite(varianceQ) ? std::sqrt(varianceQ) / q : INFINITY;
}

// Under Ends the level is the ends' own: they must lie within this of the
// through level. |S21/K|² = (1 + w²)/((1 + N)² + w²), w = Q·x, reaches
// a = 10^(−0.01) (0.1 dB) at w² = (a·(1 + N)² − 1)/(1 − a); above f0 that is
// f/f0 = (x + √(x² + 4))/2, and below f0 − (f − f0), where x is larger, the
// level is nearer still.
constexpr double kEndsBelowThroughDb = 0.1;

double LeastSpanForEnds(double q, double n)
{
    const double a = std::pow(10.0, -kEndsBelowThroughDb / 10);
    const double w = std::sqrt(std::max(a * (1 + n) * (1 + n) - 1, 0.0) / (1 - a));
    const double x = w / q;
    const double ratio = (x + std::sqrt(x * x + 4)) / 2;
    return (ratio - 1) * q / std::sqrt(1 + n);
}

// The span with the least bound for this many points, from `narrowest` on: k and the bound.
std::pair<double, double> BestSpan(double f0Hz, double q, double n, const TraceNoise& noise, int points,
                                   bool throughFitted, double narrowest)
{
    const double widest = std::max(kWidest, narrowest);
    double bestK = narrowest, best = INFINITY;
    for (int i = 0; i < kSpans; ++i) {
        const double k = narrowest * std::pow(widest / narrowest, static_cast<double>(i) / (kSpans - 1));
        const double bound = QBound(f0Hz, q, n, noise, points, k, throughFitted);
        if (bound < best) {
            best = bound;
            bestK = k;
        }
    }
    return {bestK, best};
}

} // namespace

SweepPlan RecommendedSweep(double f0Hz, double q, double n, const TraceNoise& noise, int points, Reference reference)
{
    SweepPlan plan;
    plan.Points = std::max(points, kPlannedPoints);
    // Under Ends the ends give the level, but the phase and delay are fitted.
    const bool throughFitted = reference != Reference::Through;
    const double narrowest = reference == Reference::Ends ? std::max(kNarrowest, LeastSpanForEnds(q, n)) : kNarrowest;
    const auto [bestK, best] = BestSpan(f0Hz, q, n, noise, plan.Points, throughFitted, narrowest);
    // More points, doubled, until Q's interval is within the target or an
    // analyser's most: on one span the bound falls as 1/√points.
    const int first = plan.Points;
    while (1.96 * best * std::sqrt(static_cast<double>(first) / plan.Points) > kTargetQHalfWidth
           && plan.Points < kMostPlannedPoints)
        plan.Points = std::min(2 * plan.Points - 1, kMostPlannedPoints);
    const double w = std::sqrt(1 + n) * f0Hz / q;
    plan.StartHz = std::max(f0Hz - bestK * w, f0Hz / 50);
    plan.StopHz = f0Hz + bestK * w;
    plan.QHalfWidth95 = 1.96 * best * std::sqrt(static_cast<double>(first) / plan.Points);
    return plan;
}

} // namespace sweep
