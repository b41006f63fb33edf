// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep to make next: centred on f0, at least ±2 notch widths, under
// --reference ends wide enough for the ends to be the through level, with
// the points Q within 1 % needs. Levels are checked with the notch's own
// formula, |S21|² = (1 + w²)/((1 + N)² + w²), w = Q·(f/f0 − f0/f).
#include "NextSweep.h"

#include <gtest/gtest.h>

#include <cmath>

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
