// SPDX-License-Identifier: GPL-3.0-or-later
// The fit against synthetic circuits' true values: each analyser's dialect,
// and a representative table of the grid of sweeps (the whole grid is
// bench/SweepAccuracy, its table in BENCHMARKS.md).
//
// Tolerances: clean sweeps give f0 within 2 ppm, the depth within 0.05 dB
// and Q within 0.5 % (the files' ten or more digits limit nothing above
// that); with trace noise at −70 dB, 0.2 % gain ripple and 0.1° phase noise,
// f0 within 2 % of the half-power width, the depth within 0.5 dB and Q
// within 2 % — 1.5 dB and 8 % for notches of 50 dB and more, whose floor
// lies only 15–20 dB above the noise. The 95 % interval must hold the true
// Q in at least 90 % of the noisy sweeps of a seeded batch.
#include "AccuracyCase.h"
#include "NotchFit.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace sweep;
using synthetic::AccuracyCase;
using synthetic::Circuit;

namespace {

struct DialectCase {
    const char* Name;
    std::function<std::string(const std::vector<synthetic::Point>&)> Write;
    const char* FileName;
    Circuit TheCircuit;
    bool Transmission = false;
    double DepthTolerance = 0.05;  // six decimals of RI limit a 40 dB floor
};

void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.Name; }

Circuit Parallel(double q, double depthDb, double f0 = 7.1e6)
{
    return Circuit::Of(synthetic::Fixture::Parallel, f0, q, depthDb);
}

Circuit Series(double q, double depthDb, double f0 = 14.2e6)
{
    return Circuit::Of(synthetic::Fixture::Series, f0, q, depthDb);
}

class DialectTest : public testing::TestWithParam<DialectCase> {};

// A stock 101-point sweep over f0 ± 5·W of each dialect.
TEST_P(DialectTest, GivesTheCircuitsF0DepthAndQ)
{
    const DialectCase& c = GetParam();
    const auto points = synthetic::Span(c.TheCircuit, 5, 0.1, 101);
    const Sweep sweep = ReadTouchstone(c.Write(points), c.FileName, {c.Transmission});
    ASSERT_EQ(sweep.FrequencyHz.size(), points.size());
    const NotchFit fit = FitNotch(sweep, Reference::Through, c.FileName);
    EXPECT_NEAR(fit.F0Hz, c.TheCircuit.F0Hz, 2e-6 * c.TheCircuit.F0Hz);
    EXPECT_NEAR(fit.DepthDb, c.TheCircuit.DepthDb(), c.DepthTolerance);
    EXPECT_NEAR(fit.Q, c.TheCircuit.Q, 0.005 * c.TheCircuit.Q);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, DialectTest,
    testing::Values(
        DialectCase{"NanoVnaSaverParallel", synthetic::NanoVnaSaver, "coil.s2p", Parallel(200, 20)},
        DialectCase{"NanoVnaSdCardParallel", synthetic::NanoVnaSdCard, "SWEEP.S2P", Parallel(150, 30)},
        DialectCase{"LibreVnaSeries", synthetic::LibreVna, "trap.s2p", Series(120, 25)},
        DialectCase{"Version2Series", synthetic::Version2, "trap.ts", Series(500, 40, 3.6e6)},
        DialectCase{"DecibelOverTwoLinesParallelHighQ", synthetic::DecibelTwoLines, "hf.s2p", Parallel(400, 35, 1.8e6)},
        DialectCase{"DecibelOverTwoLinesSeriesLowQ", synthetic::DecibelTwoLines, "lowq.s2p", Series(60, 6)},
        DialectCase{"OnePortTransmission", synthetic::OnePort, "s21.s1p", Parallel(250, 15), true}),
    [](const auto& info) { return std::string(info.param.Name); });

struct GridCase {
    const char* Name;
    AccuracyCase Case;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.Name; }

AccuracyCase Make(synthetic::Fixture kind, double q, double depth, double k, double shift, int points, bool cable,
                  synthetic::Numbers numbers, synthetic::Unit unit, double f0 = 7.1e6)
{
    return {.Kind = kind, .Q = q, .DepthDb = depth, .K = k, .Shift = shift, .Points = points, .WithCable = cable,
            .Format = numbers, .FrequencyUnit = unit, .F0Hz = f0};
}

using synthetic::Fixture;
using synthetic::Numbers;
using synthetic::Unit;

const std::vector<GridCase> kGrid = {
    {"ParallelQ220Depth40Stock", Make(Fixture::Parallel, 220, 40, 5, 0, 101, false, Numbers::RI, Unit::Hz)},
    {"SeriesQ600Depth55Narrow", Make(Fixture::Series, 600, 55, 2, 0.3, 51, false, Numbers::MA, Unit::GHz, 144e6)},
    {"ParallelQ20Depth6Wide", Make(Fixture::Parallel, 20, 6, 20, -0.3, 401, false, Numbers::DB, Unit::kHz)},
    {"SeriesQ60Depth20Shifted", Make(Fixture::Series, 60, 20, 5, -0.3, 101, false, Numbers::RI, Unit::MHz, 1.8e6)},
    {"ParallelQ600Depth40Wide", Make(Fixture::Parallel, 600, 40, 20, 0.3, 401, false, Numbers::MA, Unit::Hz)},
    {"CableParallelQ220Depth30", Make(Fixture::Parallel, 220, 30, 5, 0.2, 101, true, Numbers::RI, Unit::MHz)},
    {"CableSeriesQ60Depth6Narrow", Make(Fixture::Series, 60, 6, 2, 0.3, 51, true, Numbers::DB, Unit::GHz, 50e6)},
    {"CableSeriesQ600Depth55Wide", Make(Fixture::Series, 600, 55, 20, -0.3, 401, true, Numbers::MA, Unit::kHz)},
    // Low Q: the notch's own phase turn spans the sweep, which reaches from f0/50 to a few f0.
    {"CableParallelQ20Depth40", Make(Fixture::Parallel, 20, 40, 5, 0, 101, true, Numbers::RI, Unit::MHz, 71e6)},
    {"CableSeriesQ60Depth55", Make(Fixture::Series, 60, 55, 5, 0.3, 51, true, Numbers::DB, Unit::Hz, 0.71e6)},
    {"CableParallelQ20Depth55Narrow", Make(Fixture::Parallel, 20, 55, 2, -0.3, 401, true, Numbers::MA, Unit::GHz, 710e6)},
};

class GridTest : public testing::TestWithParam<GridCase> {};

TEST_P(GridTest, CleanIsWithinTolerance)
{
    const AccuracyCase& c = GetParam().Case;
    const auto r = synthetic::Evaluate(c);
    ASSERT_TRUE(r.Fit) << r.Error;
    EXPECT_LE(r.F0Ppm, 2);
    EXPECT_LE(r.DepthDbError, 0.05);
    EXPECT_LE(r.QRelative, 0.005);
}

// Eight draws of the noise each.
TEST_P(GridTest, NoisyIsWithinToleranceAndTheIntervalHoldsQ)
{
    AccuracyCase c = GetParam().Case;
    c.Noisy = true;
    int covered = 0;
    constexpr int kDraws = 8;
    for (unsigned seed = 1; seed <= kDraws; ++seed) {
        c.Seed = seed;
        const auto r = synthetic::Evaluate(c);
        ASSERT_TRUE(r.Fit) << "seed " << seed << ": " << r.Error;
        EXPECT_LE(r.F0OfWidth, 0.02) << seed;
        EXPECT_LE(r.DepthDbError, c.Deep() ? 1.5 : 0.5) << seed;
        EXPECT_LE(r.QRelative, c.Deep() ? 0.08 : 0.02) << seed;
        covered += r.Covered;
    }
    // At a true coverage of 95 %, 6 of 8 or fewer happens 6 % of the time; 5 or fewer, 0.6 %.
    EXPECT_GE(covered, 6);
}

INSTANTIATE_TEST_SUITE_P(Grid, GridTest, testing::ValuesIn(kGrid), [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// The interval's coverage on the coarsest sweeps of the grid, where Q rests
// on the two or three points near the floor and their noise is known to a
// handful of degrees of freedom. 400 seeded draws over Q 20–600, depth
// 6–40 dB and the three centres: at a true coverage of 95 % the count has a
// mean of 380 and a standard deviation of √(400·0.95·0.05) = 4.4, so "at
// least 368 (92 %)" fails 0.2 % of the time (367.5 lies 2.9 standard
// deviations below); an interval that holds Q in 90 % passes it about 10 %
// of the time. The interval from the normal's 1.96 failed it on the series
// setting.
struct CoverageCase {
    const char* Name;
    synthetic::Fixture Kind;
    double K;
    int Points;
    bool WithCable;
};

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.Name; }

class CoverageTest : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, TheIntervalHoldsQInAtLeast92PercentOfDraws)
{
    const CoverageCase& setting = GetParam();
    constexpr int kDraws = 400;
    constexpr double kQs[] = {20, 60, 220, 600};
    constexpr double kDepths[] = {6, 20, 40};
    constexpr double kShifts[] = {-0.3, 0, 0.3};
    int covered = 0;
    for (int draw = 0; draw < kDraws; ++draw) {
        AccuracyCase c{.Kind = setting.Kind, .Q = kQs[draw % 4], .DepthDb = kDepths[draw / 4 % 3], .K = setting.K,
                       .Shift = kShifts[draw / 12 % 3], .Points = setting.Points, .WithCable = setting.WithCable,
                       .Noisy = true, .Seed = static_cast<unsigned>(draw + 1)};
        const auto r = synthetic::Evaluate(c);
        ASSERT_TRUE(r.Fit) << "draw " << draw << ": " << r.Error;
        covered += r.Covered;
    }
    EXPECT_GE(covered, 368) << "of " << kDraws;
}

INSTANTIATE_TEST_SUITE_P(
    Coarse, CoverageTest,
    testing::Values(CoverageCase{"Parallel51PointsOver20Widths", synthetic::Fixture::Parallel, 20, 51, false},
                    CoverageCase{"Series101PointsOver20Widths", synthetic::Fixture::Series, 20, 101, false},
                    CoverageCase{"CableParallel51PointsOver20Widths", synthetic::Fixture::Parallel, 20, 51, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A 10 nH coil in the series fixture whose resistance grows as √f (skin
// effect), Q 33 at its f0 of 100 MHz: the model's constant R misses it, the
// more the wider the sweep. Swept over ±1, ±2 and ±5·W (101 points each,
// with trace noise), its Q comes out lower the wider the cut; the intervals
// must widen with the misfit so that every two of them overlap.
std::vector<synthetic::Point> SkinEffectCut(double k, unsigned seed)
{
    constexpr double kF0Hz = 100e6, kInductanceH = 10e-9, kQ = 33, kZ = 50;
    const double w0 = 2 * std::numbers::pi * kF0Hz;
    const double c = 1 / (w0 * w0 * kInductanceH), r0 = w0 * kInductanceH / kQ;
    const double width = std::sqrt(1 + kZ / (2 * r0)) * kF0Hz / kQ;  // W = √(1 + N)·f0/Q
    const double from = std::max(kF0Hz - k * width, kF0Hz / 50), to = kF0Hz + k * width;
    std::vector<synthetic::Point> points;
    for (int i = 0; i <= 100; ++i) {
        const double f = from + (to - from) * i / 100, w = 2 * std::numbers::pi * f;
        const synthetic::Complex zs(r0 * std::sqrt(f / kF0Hz), w * kInductanceH - 1 / (w * c));
        const synthetic::Complex s21 = 2.0 * zs / (2.0 * zs + kZ);
        points.push_back({f, s21 - 1.0, s21});
    }
    const synthetic::Noise noise;
    return synthetic::Measured(points, {}, &noise, seed);
}

TEST(MisfitTest, TheCutsIntervalsOfACoilWithSkinEffectOverlap)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::vector<NotchFit> fits;
        for (const double k : {1.0, 2.0, 5.0}) {
            const auto text = synthetic::Touchstone(SkinEffectCut(k, seed), synthetic::Numbers::RI, synthetic::Unit::MHz);
            fits.push_back(FitNotch(ReadTouchstone(text, "coil.s2p"), Reference::Through, "coil.s2p"));
        }
        for (std::size_t a = 0; a < fits.size(); ++a)
            for (std::size_t b = a + 1; b < fits.size(); ++b)
                EXPECT_LE(std::abs(fits[a].Q - fits[b].Q), fits[a].QHalfWidth95 + fits[b].QHalfWidth95)
                    << "seed " << seed << ": " << fits[a].Q << " ± " << fits[a].QHalfWidth95 << " and " << fits[b].Q
                    << " ± " << fits[b].QHalfWidth95;
        // The narrowest cut, where the resistance changes least, holds the coil's Q at f0.
        EXPECT_NEAR(fits[0].Q, 33, fits[0].QHalfWidth95) << "seed " << seed;
    }
}

} // namespace
