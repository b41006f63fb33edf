// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep to make next: centred on f0, at least ±2 notch widths, under
// --reference ends wide enough for the ends to be the through level, with
// the points Q within 1 % needs. Levels are checked with the notch's own
// formula, |S21|² = (1 + w²)/((1 + N)² + w²), w = Q·(f/f0 − f0/f).
#include "NextSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using sweep::Reference;

double LevelDb(double f0, double q, double n, double f)
{
    const double w = q * (f / f0 - f0 / f);
    return 10 * std::log10((1 + w * w) / ((1 + n) * (1 + n) + w * w));
}

double WidthsFrom(double f0, double q, double n, double f) { return (f - f0) / (std::sqrt(1 + n) * f0 / q); }

struct PlanCase {
    double Q, DepthDb;
    Reference Ref;
};

class NextSweepTest : public testing::TestWithParam<PlanCase> {};

TEST_P(NextSweepTest, CentresOnTheNotchAndGivesQWithinOnePercent)
{
    const PlanCase c = GetParam();
    const double f0 = 7.1e6, n = std::pow(10.0, c.DepthDb / 20) - 1;
    const sweep::SweepPlan plan = sweep::RecommendedSweep(f0, c.Q, n, {}, 51, c.Ref);
    EXPECT_GE(plan.Points, 101) << "fewer points than a stock sweep";
    EXPECT_LE(plan.Points, 10001);
    if (plan.Points < 10001) {
        EXPECT_LE(plan.QHalfWidth95, 0.01) << plan.Points;
    }
    const double below = -WidthsFrom(f0, c.Q, n, plan.StartHz), above = WidthsFrom(f0, c.Q, n, plan.StopHz);
    EXPECT_GT(plan.StartHz, f0 / 50 * (1 - 1e-12));
    if (plan.StartHz > f0 / 50 * (1 + 1e-9)) {
        EXPECT_NEAR(below, above, 1e-9 * above) << "not centred on f0";
    }
    EXPECT_GE(above, 2 - 1e-9) << "narrower than both sides of the floor";
    if (c.Ref == Reference::Ends) {
        // The ends are the level the notch is measured from: within 0.1 dB of the through level.
        EXPECT_GE(LevelDb(f0, c.Q, n, plan.StopHz), -0.1 - 1e-6);
        if (plan.StartHz > f0 / 50 * (1 + 1e-9)) {
            EXPECT_GE(LevelDb(f0, c.Q, n, plan.StartHz), -0.1 - 1e-6);
        }
    } else {
        EXPECT_LE(above, 20 + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Notches, NextSweepTest,
                         testing::Values(PlanCase{220, 40, Reference::Through}, PlanCase{220, 6, Reference::Through},
                                         PlanCase{50, 60, Reference::Through}, PlanCase{220, 40, Reference::Fit},
                                         PlanCase{220, 20, Reference::Ends}, PlanCase{220, 40, Reference::Ends},
                                         PlanCase{2, 40, Reference::Ends}, PlanCase{1e5, 30, Reference::Through}));

// The bound the plan states is the Cramér–Rao bound of Q on its own points,
// computed here with the shape's derivatives written out (the planner takes
// them numerically): S = (1 + jw)/(1 + N + jw), w = Q·(f/f0 − f0/f),
// dS/dw = jN/(1 + N + jw)², dS/dN = −(1 + jw)/(1 + N + jw)², under the
// planner's default noise, σ² = Floor² + (Ratio·|S|)² per component.
TEST(NextSweep, StatesTheBoundOfItsOwnPoints)
{
    using Complex = std::complex<double>;
    const double f0 = 7.1e6, q = 220, n = 99;
    const sweep::TraceNoise noise;
    const sweep::SweepPlan plan = sweep::RecommendedSweep(f0, q, n, noise, 101, Reference::Through);
    double info[3][3] = {};
    for (int i = 0; i < plan.Points; ++i) {
        const double f = plan.StartHz + (plan.StopHz - plan.StartHz) * i / (plan.Points - 1);
        const double x = f / f0 - f0 / f, w = q * x;
        const Complex d = Complex(1 + n, w);
        const Complex s = Complex(1, w) / d, dsdw = Complex(0, n) / (d * d);
        const Complex grad[3] = {dsdw * (q * (-f / (f0 * f0) - 1 / f)), dsdw * x, -Complex(1, w) / (d * d)};
        const double variance = noise.Floor * noise.Floor + std::norm(noise.Ratio * s);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) info[a][b] += (grad[a] * std::conj(grad[b])).real() / variance;
    }
    // (I⁻¹)_QQ by cofactors.
    const auto det2 = [&](int a, int b, int c, int d) { return info[a][c] * info[b][d] - info[a][d] * info[b][c]; };
    const double det = info[0][0] * det2(1, 2, 1, 2) - info[0][1] * det2(1, 2, 0, 2) + info[0][2] * det2(1, 2, 0, 1);
    const double inverseQQ = det2(0, 2, 0, 2) / det;
    EXPECT_NEAR(plan.QHalfWidth95, 1.96 * std::sqrt(inverseQQ) / q, 1e-4 * plan.QHalfWidth95);
}

// A deeper notch hides its floor nearer the analyser's noise: it needs more points.
TEST(NextSweep, ADeeperNotchNeedsMorePoints)
{
    const auto points = [](double depthDb) {
        return sweep::RecommendedSweep(7.1e6, 220, std::pow(10.0, depthDb / 20) - 1, {}, 101, Reference::Through).Points;
    };
    EXPECT_EQ(points(20), 101);
    EXPECT_GT(points(60), points(40));
}

} // namespace
