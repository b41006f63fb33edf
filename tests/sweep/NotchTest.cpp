// SPDX-License-Identifier: GPL-3.0-or-later
// The notch finder on sweeps small enough to work out by hand, and its texts.
#include "Notch.h"
#include "SweepErrors.h"
#include "SweepTexts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

using namespace sweep;

namespace {

TSweep SweepOf(std::vector<double> f, std::vector<double> p) { return {std::move(f), std::move(p), 50, 2}; }

// P = 1 0.5 0.1 0.3 1 at 1 … 5 kHz. The parabola through the lowest three,
// x = f − 3000: y = 3e-7·x² − 1e-4·x, so its vertex is at x = 1e-4/6e-7 =
// 166.67 Hz, where P0 = 0.1 − 1e-8/1.2e-6 = 0.091667. Half power (1 + P0)/2
// = 0.545833 is crossed at 1000 + 0.454167/0.5·1000 = 1908.33 Hz and at
// 4000 + 0.245833/0.7·1000 = 4351.19 Hz; Q = 3166.67 / (2442.86 · √P0) = 4.2815.
TEST(WorkedExample, GivesTheBottomDepthAndBandwidth)
{
    const TNotch notch = FindNotch(SweepOf({1000, 2000, 3000, 4000, 5000}, {1, 0.5, 0.1, 0.3, 1}),
                                   TReference::rfThrough, "w.s2p");
    EXPECT_EQ(notch.Lowest, 2u);
    EXPECT_NEAR(notch.BottomHz, 3166.6667, 1e-4);
    EXPECT_NEAR(notch.BottomPower, 0.0916667, 1e-7);
    EXPECT_NEAR(notch.DepthDb, 10.377886, 1e-6);
    ASSERT_TRUE(notch.Bandwidth);
    EXPECT_NEAR(notch.Bandwidth->LowHz, 1908.3333, 1e-4);
    EXPECT_NEAR(notch.Bandwidth->HighHz, 4351.1905, 1e-4);
    EXPECT_NEAR(notch.Bandwidth->Q, 4.281526, 1e-6);
    EXPECT_EQ(FrequencyKhzText(notch, ","), "3,17");
    EXPECT_EQ(DepthDbText(notch, "."), "10.378");
    EXPECT_EQ(BandwidthKhzText(*notch.Bandwidth, ","), "2,443");
    EXPECT_EQ(BandwidthQText(*notch.Bandwidth, "."), "4.3");
}

// The mean of the ends (0.8 and 0.6) is the reference: 0.7 over 0.07 is 10 dB.
// The parabola through 0.1 0.07 0.1 at equal steps has its vertex on the middle point.
TEST(ReferenceEnds, IsTheMeanOfTheFirstAndLastPoint)
{
    const TNotch notch = FindNotch(SweepOf({1, 2, 3, 4, 5}, {0.8, 0.1, 0.07, 0.1, 0.6}), TReference::rfEnds, "e.s2p");
    EXPECT_DOUBLE_EQ(notch.ReferencePower, 0.7);
    EXPECT_NEAR(notch.DepthDb, 10, 1e-9);
    EXPECT_NEAR(notch.BottomHz, 3, 1e-9);
}

// Points 0, 1 and 1.01 Hz at P 1, 0.01, 0.02: the parabola's vertex lies
// below 0 (0.01 − 0.98²/(4·1.97)), so the lowest point itself is the bottom.
TEST(Parabola, FallsBackToTheLowestPointBelowZero)
{
    const TNotch notch = FindNotch(SweepOf({0, 1, 1.01, 2}, {1, 0.01, 0.02, 1}), TReference::rfThrough, "p.s2p");
    EXPECT_EQ(notch.BottomHz, 1);
    EXPECT_EQ(notch.BottomPower, 0.01);
    EXPECT_NEAR(notch.DepthDb, 20, 1e-12);
}

struct TNotchErrorCase {
    const char* Name;
    std::vector<double> Power;  // at 1, 2, 3 … Hz
    TReference Reference;
    TSweepErrorKind Kind;
    const char* Message;
};

void PrintTo(const TNotchErrorCase& c, std::ostream* os) { *os << c.Name; }

class NotchErrorTest : public testing::TestWithParam<TNotchErrorCase> {};

TEST_P(NotchErrorTest, SaysWhyThereIsNoNotch)
{
    const TNotchErrorCase& c = GetParam();
    std::vector<double> f;
    for (std::size_t i = 0; i < c.Power.size(); ++i) f.push_back(static_cast<double>(i + 1));
    try {
        FindNotch(SweepOf(f, c.Power), c.Reference, "n.s2p");
        FAIL() << "a notch was found";
    } catch (const ESweepError& error) {
        EXPECT_EQ(KindToken(error.Kind()), KindToken(c.Kind));
        EXPECT_STREQ(error.what(), c.Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, NotchErrorTest,
    testing::Values(
        TNotchErrorCase{"AllAtTheThroughLevel", {1, 1, 1}, TReference::rfThrough, TSweepErrorKind::skNoNotch,
                        "n.s2p: no point lies below |S21| = 1 (0 dB)"},
        TNotchErrorCase{"AGainPeak", {0.5, 2, 0.5}, TReference::rfEnds, TSweepErrorKind::skNoNotch,
                        "n.s2p: no point lies below the mean of the first and last point"},
        TNotchErrorCase{"LowestFirst", {0.1, 0.5, 1}, TReference::rfThrough, TSweepErrorKind::skNotchOutsideSweep,
                        "n.s2p: the lowest point is the first or the last point of the sweep"},
        TNotchErrorCase{"LowestLast", {1, 0.5, 0.1}, TReference::rfThrough, TSweepErrorKind::skNotchOutsideSweep,
                        "n.s2p: the lowest point is the first or the last point of the sweep"},
        TNotchErrorCase{"TiedTheFirstCounts", {0.2, 0.5, 0.2, 1}, TReference::rfThrough,
                        TSweepErrorKind::skNotchOutsideSweep,
                        "n.s2p: the lowest point is the first or the last point of the sweep"},
        TNotchErrorCase{"ZeroAtTheBottom", {1, 0, 1}, TReference::rfThrough, TSweepErrorKind::skBadSweep,
                        "n.s2p: |S21| is 0 at the bottom of the notch: its depth has no end"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TBandwidthCase {
    const char* Name;
    std::vector<double> Power;
    const char* Error;
};

void PrintTo(const TBandwidthCase& c, std::ostream* os) { *os << c.Name; }

class BandwidthErrorTest : public testing::TestWithParam<TBandwidthCase> {};

TEST_P(BandwidthErrorTest, KeepsTheNotchAndSaysWhyThereIsNoBandwidth)
{
    const TBandwidthCase& c = GetParam();
    std::vector<double> f;
    for (std::size_t i = 0; i < c.Power.size(); ++i) f.push_back(static_cast<double>(i + 1));
    const TNotch notch = FindNotch(SweepOf(f, c.Power), TReference::rfThrough, "b.s2p");
    EXPECT_GT(notch.DepthDb, 0);
    EXPECT_FALSE(notch.Bandwidth);
    EXPECT_EQ(notch.BandwidthError, c.Error);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, BandwidthErrorTest,
    testing::Values(
        // Half power (1 + P0)/2 is above 0.5 on the left: never reached there.
        TBandwidthCase{"NotReachedOnTheLeft", {0.5, 0.1, 0.3, 1},
                       "b.s2p: the notch does not rise to its half-power level on both sides within the sweep"},
        TBandwidthCase{"NotReachedOnTheRight", {1, 0.3, 0.1, 0.5},
                       "b.s2p: the notch does not rise to its half-power level on both sides within the sweep"},
        // A steep side (P 3 before the lowest 0.9) puts the parabola's vertex
        // at 0.9 − 2.1²/(8·2.1) = 0.6375, so half power is 0.819, below every point.
        TBandwidthCase{"LowestPointAboveHalfPower", {3, 0.9, 0.9001, 1},
                       "b.s2p: the lowest point is not below the half-power level: the sweep is too coarse"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Rounded exactly as the C library's printf rounds (in the "C" locale), with
// the separator put in; one decimal for a Q below 10, none from 10 up.
TEST(Texts, RoundAsPrintfWithTheSeparator)
{
    std::setlocale(LC_NUMERIC, "C");
    for (const double value : {0.0, 0.0005, 0.125, 2.675, 9.95, 9.96, 10.5, 1234.5675, 1e15 + 0.5, -0.0004}) {
        char expected[64];
        for (const int decimals : {0, 1, 2, 3}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            EXPECT_EQ(FixedText(value, decimals, "."), expected) << value << " " << decimals;
        }
    }
    EXPECT_EQ(FixedText(3.25, 2, "\u066B"), "3\u066B25");
    EXPECT_EQ(BandwidthQText({0, 1, 9.96}, ","), "10,0");
    EXPECT_EQ(BandwidthQText({0, 1, 9.94}, ","), "9,9");
    EXPECT_EQ(BandwidthQText({0, 1, 10}, ","), "10");
    EXPECT_EQ(BandwidthQText({0, 1, 1234.5}, ","), "1234");
    EXPECT_EQ(ShortestText(50, ","), "50");
    EXPECT_EQ(ShortestText(50.5, ","), "50,5");
}

} // namespace
