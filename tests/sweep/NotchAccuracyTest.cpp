// SPDX-License-Identifier: GPL-3.0-or-later
// Sweeps of circuits with a known Q, in each analyser's dialect, give f0, the
// depth and the bandwidth Q close to the circuit's own values.
//
// Tolerances, by the step h of the sweep. Two widths matter: BW, the notch's
// width at half power (f0 / (Q·a), a = |S21(f0)|), where the two edges are
// interpolated linearly; and f0/Q, the width of the notch's floor (where |S21|²
// is twice its least), which the parabola through the three lowest points has
// to follow. With h ≤ BW/10 and h ≤ f0/(2Q) (a notch deeper than 14 dB needs
// the second), the edges are off by well under 1 % of BW and the floor by
// under 0.05 dB; the bandwidth Q is then within 1.5 %, f0 within 1 % of f0/Q.
// (With 10 points per bandwidth alone, a 30 dB notch puts its floor between
// two points and the depth is off by dB.) Six decimals (the SD-card files)
// add at most 5e-7 to |S21|, far below that.
#include "Notch.h"
#include "SweepTexts.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace sweep;
using synthetic::TCircuit;
using synthetic::TFixture;

namespace {

struct TAccuracyCase {
    const char* Name;
    std::function<std::string(const std::vector<synthetic::TPoint>&)> Write;
    const char* FileName;
    TCircuit Circuit;
    double PerBandwidth;
    bool Transmission = false;
};

void PrintTo(const TAccuracyCase& c, std::ostream* os) { *os << c.Name; }

TCircuit Parallel(double q, double depthDb, double f0 = 7.1e6)
{
    return TCircuit::Of(TFixture::fxParallel, f0, q, depthDb);
}

TCircuit Series(double q, double depthDb, double f0 = 14.2e6)
{
    return TCircuit::Of(TFixture::fxSeries, f0, q, depthDb);
}

class NotchAccuracyTest : public testing::TestWithParam<TAccuracyCase> {};

TEST_P(NotchAccuracyTest, GivesTheCircuitsBottomDepthAndQ)
{
    const TAccuracyCase& c = GetParam();
    const double perBandwidth = std::max(c.PerBandwidth, 2 / c.Circuit.Bottom());
    const auto points = synthetic::Sweep(c.Circuit, perBandwidth);
    const TSweep sweep = ReadTouchstone(c.Write(points), c.FileName, {c.Transmission});
    ASSERT_EQ(sweep.FrequencyHz.size(), points.size());
    const TNotch notch = FindNotch(sweep, TReference::rfThrough, c.FileName);
    EXPECT_NEAR(notch.BottomHz, c.Circuit.F0Hz, 0.01 * c.Circuit.F0Hz / c.Circuit.Q);
    EXPECT_NEAR(notch.DepthDb, c.Circuit.DepthDb(), 0.05);
    ASSERT_TRUE(notch.Bandwidth) << notch.BandwidthError;
    EXPECT_NEAR(notch.Bandwidth->Q, c.Circuit.Q, 0.015 * c.Circuit.Q);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, NotchAccuracyTest,
    testing::Values(
        TAccuracyCase{"NanoVnaSaverParallel", synthetic::NanoVnaSaver, "coil.s2p", Parallel(200, 20), 10},
        TAccuracyCase{"NanoVnaSdCardParallel", synthetic::NanoVnaSdCard, "SWEEP.S2P", Parallel(150, 30), 20},
        TAccuracyCase{"LibreVnaSeries", synthetic::LibreVna, "trap.s2p", Series(120, 25), 10},
        TAccuracyCase{"Version2Series", synthetic::Version2, "trap.ts", Series(500, 40, 3.6e6), 10},
        TAccuracyCase{"DecibelOverTwoLinesParallelHighQ", synthetic::DecibelTwoLines, "hf.s2p",
                      Parallel(400, 35, 1.8e6), 12},
        TAccuracyCase{"DecibelOverTwoLinesSeriesLowQ", synthetic::DecibelTwoLines, "lowq.s2p", Series(60, 6), 10},
        TAccuracyCase{"OnePortTransmission", synthetic::OnePort, "s21.s1p", Parallel(250, 15), 10, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// With fewer than 3 points per bandwidth the estimates are not to be trusted;
// the sweep still gives a notch (or says why not), never a crash.
TEST(CoarseSweep, StillGivesANotchOrSaysWhyNot)
{
    for (const double perBandwidth : {0.3, 0.6, 1.0, 2.0}) {
        const auto points = synthetic::Sweep(Parallel(200, 20), perBandwidth, 8);
        const TNotch notch = FindNotch(ReadTouchstone(synthetic::NanoVnaSaver(points), "c.s2p"), TReference::rfThrough, "c.s2p");
        EXPECT_TRUE(notch.Bandwidth || notch.BandwidthError.rfind("c.s2p: ", 0) == 0) << perBandwidth;
    }
}

// An analyser calibrated without the fixture's cables: every |S21| lower by
// the same factor. The reference "ends" takes the mean of the first and last
// point; a wide sweep brings the ends close to the through level.
TEST(ReferenceEnds, CancelsAFlatLoss)
{
    const TCircuit circuit = Parallel(400, 10);
    const double gain = 0.8;
    const auto points = synthetic::Sweep(circuit, 10, 50, 0.37, gain);
    const TSweep sweep = ReadTouchstone(synthetic::NanoVnaSaver(points), "loss.s2p");
    const TNotch ends = FindNotch(sweep, TReference::rfEnds, "loss.s2p");
    EXPECT_NEAR(ends.DepthDb, circuit.DepthDb(), 0.05);
    ASSERT_TRUE(ends.Bandwidth);
    EXPECT_NEAR(ends.Bandwidth->Q, circuit.Q, 0.015 * circuit.Q);
    const TNotch through = FindNotch(sweep, TReference::rfThrough, "loss.s2p");
    EXPECT_NEAR(through.DepthDb, circuit.DepthDb() - 20 * std::log10(gain), 0.05);
}

} // namespace
