// SPDX-License-Identifier: GPL-3.0-or-later
// The fit on sweeps of known circuits and on responses that are no notch:
// attenuators, throughs, band-pass filters, transmission peaks, two-section
// band-stop filters. Every expected value comes from the circuit (exact
// impedances), never from the fit.
#include "Interval.h"
#include "NotchFit.h"
#include "SweepErrors.h"
#include "SweepTexts.h"
#include "SweepOf.h"
#include "SyntheticSweep.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <numbers>

using namespace sweep;
using synthetic::Circuit;
using Complex = std::complex<double>;

namespace {

constexpr double kPi = std::numbers::pi;

using synthetic::Response;
using synthetic::SweepOf;

// f0, Q, N, the width, the components back from a 101-point sweep of a
// parallel circuit (Q 220, 40 dB at 7.1 MHz, C and L from the circuit) and
// a series one; the model reproduces each point.
TEST(Fit, GivesTheCircuitBack)
{
    for (const auto kind : {synthetic::Fixture::Parallel, synthetic::Fixture::Series}) {
        const Circuit c = Circuit::Of(kind, 7.1e6, 220, 40, 50);
        const Sweep sweep = SweepOf(synthetic::Span(c, 5, 0.13, 101));
        const NotchFit fit = FitNotch(sweep, Reference::Through, "c.s2p");
        const double n = 1 / c.Bottom() - 1;
        EXPECT_NEAR(fit.F0Hz, 7.1e6, 1e-6 * 7.1e6);
        EXPECT_NEAR(fit.Q, 220, 220 * 1e-6);
        EXPECT_NEAR(fit.N, n, n * 1e-6);
        EXPECT_NEAR(fit.DepthDb, 40, 1e-5);
        EXPECT_NEAR(fit.WidthHz(), c.BandwidthHz(), c.BandwidthHz() * 1e-6);
        // The half-power edges lie where |S21|² is midway between 1 and the floor.
        for (const double edge : {fit.LowHz, fit.HighHz})
            EXPECT_NEAR(std::norm(c.S21(edge)), (1 + c.Bottom() * c.Bottom()) / 2, 1e-6);
        EXPECT_LT(fit.ResidualRms, 1e-9);
        EXPECT_GT(fit.QHalfWidth95, 0);
        for (std::size_t i = 0; i < sweep.S21.size(); i += 10)
            EXPECT_NEAR(std::abs(fit.S21At(sweep.FrequencyHz[i]) - sweep.S21[i]), 0, 1e-8);
        const auto parts = ComponentsOf(fit, kind == synthetic::Fixture::Parallel ? Fixture::Parallel : Fixture::Series, 50);
        EXPECT_NEAR(parts.InductanceH, c.InductanceH, c.InductanceH * 1e-5);
        EXPECT_NEAR(parts.CapacitanceF, c.CapacitanceF(), c.CapacitanceF() * 1e-5);
        EXPECT_NEAR(parts.ResistanceOhm, c.Resistance(), c.Resistance() * 1e-5);
    }
}

// The stock sweep: 101 points from 0.1 to 26 MHz of a parallel
// circuit of Q 220 and 40 dB at 7.1 MHz (C 498.138 pF): no sample near the floor.
TEST(Fit, NeedsNoSampleOnTheFloor)
{
    const Circuit c = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 220, 40);
    EXPECT_NEAR(c.CapacitanceF() * 1e12, 498.138, 0.001);
    const NotchFit fit = FitNotch(SweepOf(synthetic::SweepRange(c, 0.1e6, 26e6, 0.259e6)), Reference::Through, "s.s2p");
    EXPECT_NEAR(fit.Q, 220, 220 * 1e-5);
    EXPECT_NEAR(fit.DepthDb, 40, 1e-4);
}

// A cable outside the calibration (+5 dB, 0.7 rad, 4.2 ns): the reference
// Fit finds K; Through refuses a sweep above 0 dB and names the reference
// that reads it; Ends fixes |K| from the ends of a wide sweep.
TEST(Reference, FitFindsTheCable)
{
    const Circuit c = Circuit::Of(synthetic::Fixture::Series, 14.2e6, 150, 30);
    const synthetic::Cable cable{1.8, 0.7, 4.2e-9};
    const Sweep sweep = SweepOf(synthetic::Measured(synthetic::Span(c, 10, 0, 201), cable, nullptr));
    const NotchFit fit = FitNotch(sweep, Reference::Fit, "k.s2p");
    EXPECT_NEAR(fit.Q, 150, 150 * 1e-5);
    EXPECT_NEAR(fit.DepthDb, 30, 1e-4);
    EXPECT_NEAR(fit.Through.Gain, 1.8, 1e-6);
    EXPECT_NEAR(fit.Through.DelayS, 4.2e-9, 1e-13);
    EXPECT_NEAR(std::remainder(fit.Through.PhaseRad - 0.7, 2 * kPi), 0, 1e-5);
    try {
        FitNotch(SweepOf(synthetic::Measured(synthetic::Span(c, 10, 0, 201), {3, 0, 0}, nullptr)), Reference::Through,
                 "k.s2p");
        FAIL() << "a notch above 0 dB was read with K = 1";
    } catch (const SweepError& error) {
        EXPECT_EQ(error.Kind(), SweepErrorKind::NotOneNotch);
        EXPECT_NE(std::string(error.what()).find("--reference fit"), std::string::npos) << error.what();
    }
    // Ends that have reached the through level (within 10^-4 dB over
    // f0 ± 400·W): their level is taken as it. Ends 0.01 dB short of it (over
    // f0 ± 40·W) are refused: with the level fitted, Q is another.
    const Sweep wide = SweepOf(synthetic::Measured(synthetic::Span(c, 400, 0, 4001), {0.8, 0.3, 2e-9}, nullptr));
    const NotchFit ends = FitNotch(wide, Reference::Ends, "e.s2p");
    const double endsGain = (std::abs(wide.S21.front()) + std::abs(wide.S21.back())) / 2;
    EXPECT_DOUBLE_EQ(ends.Through.Gain, endsGain);
    EXPECT_NEAR(ends.Q, 150, 150 * 1e-3);
    try {
        FitNotch(SweepOf(synthetic::Measured(synthetic::Span(c, 40, 0, 401), {0.8, 0.3, 2e-9}, nullptr)),
                 Reference::Ends, "e.s2p");
        FAIL() << "ends 0.01 dB below the through level were taken as it";
    } catch (const SweepError& error) {
        EXPECT_NE(std::string(error.what()).find("--reference fit"), std::string::npos) << error.what();
    }
    EXPECT_NEAR(ends.DepthDb, 30 + 20 * std::log10(endsGain / 0.8), 0.01);  // below the ends
}

struct NoNotchCase {
    const char* Name;
    std::function<Sweep()> Make;
    Reference Ref;
    SweepErrorKind Kind;
    const char* Says;  // a part of the message
};

void PrintTo(const NoNotchCase& c, std::ostream* os) { *os << c.Name; }

class NoNotchTest : public testing::TestWithParam<NoNotchCase> {};

TEST_P(NoNotchTest, GivesNoQ)
{
    const NoNotchCase& c = GetParam();
    for (const Reference reference : {c.Ref}) {
        try {
            const NotchFit fit = FitNotch(c.Make(), reference, "r.s2p");
            FAIL() << "a notch of Q " << fit.Q << " and " << fit.DepthDb << " dB";
        } catch (const SweepError& error) {
            EXPECT_EQ(KindToken(error.Kind()), KindToken(c.Kind)) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
        }
    }
}

const synthetic::Noise kNoise;

// A noisy flat line at `gain`, 1–200 MHz.
Sweep Flat(double gain, unsigned seed)
{
    const Sweep s = Response(1e6, 200e6, 101, [&](double) { return Complex(gain, 0); });
    std::vector<synthetic::Point> points;
    for (std::size_t i = 0; i < s.S21.size(); ++i) points.push_back({s.FrequencyHz[i], 0, s.S21[i]});
    return SweepOf(synthetic::Measured(points, {}, &kNoise, seed));
}

// A series RLC in the series path between 50 Ω ports, Z = R(1 + jQx): a
// transmission peak (and, at a lower Q, a band-pass filter) over a low floor.
Complex Peak(double f, double f0, double q, double r)
{
    const double x = f / f0 - f0 / f;
    return 100.0 / (100.0 + Complex(r, q * r * x));
}

// Two parallel traps in series: two notches.
Complex TwoSections(double f, const Circuit& a, const Circuit& b)
{
    const auto zp = [&](const Circuit& c) {
        return 1.0 / (1.0 / c.Resistance() + 1.0 / Complex(0, 2 * kPi * f * c.InductanceH)
                      + Complex(0, 2 * kPi * f * c.CapacitanceF()));
    };
    return 100.0 / (100.0 + zp(a) + zp(b));
}

// Half-power widths of 0.23 MHz, 0.6 MHz apart.
const Circuit kTrapA = Circuit::Of(synthetic::Fixture::Parallel, 7.0e6, 300, 20);
const Circuit kTrapB = Circuit::Of(synthetic::Fixture::Parallel, 7.6e6, 300, 20);
const Circuit kNotch = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 220, 30);

INSTANTIATE_TEST_SUITE_P(
    Responses, NoNotchTest,
    testing::Values(
        NoNotchCase{"Attenuator10Db", [] { return Flat(0.316, 3); }, Reference::Through, SweepErrorKind::NoNotch,
                    "shows no notch"},
        NoNotchCase{"AttenuatorFitted", [] { return Flat(0.316, 4); }, Reference::Fit, SweepErrorKind::NoNotch,
                    "no point lies 3 dB below the through level"},
        NoNotchCase{"FlatThrough", [] { return Flat(1, 5); }, Reference::Through, SweepErrorKind::NoNotch, "no notch"},
        NoNotchCase{"FlatThroughFitted", [] { return Flat(1, 6); }, Reference::Fit, SweepErrorKind::NoNotch,
                    "no notch"},
        NoNotchCase{"FlatThroughEnds", [] { return Flat(1, 7); }, Reference::Ends, SweepErrorKind::NoNotch,
                    "no notch"},
        NoNotchCase{"AboveZeroDb", [] { return Flat(1.5, 8); }, Reference::Through, SweepErrorKind::NoNotch,
                    "--reference fit"},
        NoNotchCase{"TransmissionPeak",
                    [] { return Response(6e6, 8e6, 201, [](double f) { return Peak(f, 7e6, 2000, 5); }); },
                    Reference::Through, SweepErrorKind::Peak, "a peak, not a notch"},
        NoNotchCase{"TransmissionPeakFitted",
                    [] { return Response(6e6, 8e6, 201, [](double f) { return Peak(f, 7e6, 2000, 5); }); },
                    Reference::Fit, SweepErrorKind::Peak, "a peak, not a notch"},
        NoNotchCase{"TransmissionPeakEnds",
                    [] { return Response(6e6, 8e6, 201, [](double f) { return Peak(f, 7e6, 2000, 5); }); },
                    Reference::Ends, SweepErrorKind::Peak, "a peak, not a notch"},
        NoNotchCase{"BandPass",
                    [] { return Response(50e6, 150e6, 101, [](double f) { return Peak(f, 100e6, 200, 2); }); },
                    Reference::Through, SweepErrorKind::Peak, "a peak, not a notch"},
        NoNotchCase{"TwoSectionBandStop",
                    [] { return Response(6.5e6, 8.1e6, 201, [](double f) { return TwoSections(f, kTrapA, kTrapB); }); },
                    Reference::Through, SweepErrorKind::NotOneNotch, "not one notch"},
        NoNotchCase{"TwoSectionBandStopFitted",
                    [] { return Response(6.5e6, 8.1e6, 201, [](double f) { return TwoSections(f, kTrapA, kTrapB); }); },
                    Reference::Fit, SweepErrorKind::NotOneNotch, "not one notch"},
        NoNotchCase{"NotchBelowTheSweep",
                    [] { return SweepOf(synthetic::SweepRange(kNotch, 7.3e6, 8e6, 0.01e6)); }, Reference::Through,
                    SweepErrorKind::NotchOutsideSweep, "outside the sweep"},
        NoNotchCase{"OneSideOnly",
                    [] { return SweepOf(synthetic::SweepRange(kNotch, 7.1e6 - 0.3e6, 7.1e6 + 20e3, 0.002e6)); },
                    Reference::Through, SweepErrorKind::NotchOutsideSweep, "rise"},
        // Only the floor of a notch behind a cable: a fitted through level could lie anywhere above it.
        NoNotchCase{"OnlyTheFloorFitted",
                    [] { return SweepOf(synthetic::Measured(synthetic::Span(kNotch, 0.3, 0.1, 101), {1.8, 0.7, 4.2e-9}, nullptr)); },
                    Reference::Fit, SweepErrorKind::NoNotch, "does not rise"},
        NoNotchCase{"ZeroEverywhere", [] { return Response(1, 3, 3, [](double) { return Complex(0, 0); }); },
                    Reference::Fit, SweepErrorKind::NoNotch, "0 at every point"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Long sweeps take the fit's first passes on a subset and their last on
// all points. A notch, 30 dB or a shallow 6 dB behind a cable, gives the
// circuit back within the noisy tolerances of the accuracy grid (f0 2 % of
// the half-power width, depth 0.5 dB, Q 2 %); a flat trace with the same
// noise is refused with the words of a short one, under each reference.
struct LongSweepCase {
    const char* Name;
    double DepthDb;
    synthetic::Cable Cable;
    Reference Ref;
    bool Flat = false;
};

void PrintTo(const LongSweepCase& c, std::ostream* os) { *os << c.Name; }

class LongSweepTest : public testing::TestWithParam<LongSweepCase> {};

TEST_P(LongSweepTest, FitsANotchAndRefusesAFlatTrace)
{
    const LongSweepCase& c = GetParam();
    const Circuit circuit = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, c.DepthDb);
    auto points = synthetic::Span(circuit, 5, 0.1, 20'001);
    if (c.Flat)
        for (auto& p : points) p.S21 = 1;
    const Sweep sweep = SweepOf(synthetic::Measured(points, c.Cable, &kNoise, 11));
    if (c.Flat) {
        try {
            const NotchFit fit = FitNotch(sweep, c.Ref, "l.s2p");
            FAIL() << "a notch of Q " << fit.Q << " and " << fit.DepthDb << " dB";
        } catch (const SweepError& error) {
            EXPECT_EQ(std::string(error.what()), "l.s2p: no point lies 3 dB below the through level: the sweep shows no notch");
        }
        return;
    }
    const NotchFit fit = FitNotch(sweep, c.Ref, "l.s2p");
    EXPECT_NEAR(fit.F0Hz, circuit.F0Hz, 0.02 * circuit.BandwidthHz());
    EXPECT_NEAR(fit.DepthDb, c.DepthDb, 0.5);
    EXPECT_NEAR(fit.Q, 200, 200 * 0.02);
    if (c.Ref == Reference::Fit) {
        EXPECT_NEAR(fit.Through.Gain, c.Cable.Gain, c.Cable.Gain * 0.01);
    }
}

const synthetic::Cable kLongCable{1.8, 0.7, 4.2e-9};

INSTANTIATE_TEST_SUITE_P(
    Sweeps, LongSweepTest,
    testing::Values(LongSweepCase{"NotchThrough", 30, {}, Reference::Through},
                    LongSweepCase{"NotchBehindACable", 30, kLongCable, Reference::Fit},
                    LongSweepCase{"ShallowNotchBehindACable", 6, kLongCable, Reference::Fit},
                    LongSweepCase{"FlatThrough", 30, {}, Reference::Through, true},
                    LongSweepCase{"FlatEnds", 30, {}, Reference::Ends, true},
                    LongSweepCase{"FlatFitted", 30, {}, Reference::Fit, true},
                    LongSweepCase{"FlatBehindACable", 30, kLongCable, Reference::Fit, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Rounded exactly as the C library's printf rounds (in the "C" locale), with
// the separator put in.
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
    NotchFit fit;
    fit.F0Hz = 7'100'004.9;
    fit.DepthDb = 40.0005;
    fit.LowHz = 7e6;
    fit.HighHz = 7e6 + 32'270.5;
    EXPECT_EQ(FrequencyKhzText(fit, ","), "7100,00");
    EXPECT_EQ(DepthDbText(fit, "."), "40.001");
    char width[32];
    std::snprintf(width, sizeof width, "%.3f", 32'270.5 / 1000);
    EXPECT_EQ(BandwidthKhzText(fit, "."), width);
    EXPECT_EQ(ShortestText(50, ","), "50");
    EXPECT_EQ(ShortestText(50.5, ","), "50,5");
}

struct QTextCase {
    double Q, HalfWidth;
    const char* Separator;
    const char* QExpected;
    const char* HalfWidthExpected;
};

// The half-width to two significant digits and Q to the same place, worked
// out by hand; at most seven significant digits of Q.
class QTextTest : public testing::TestWithParam<QTextCase> {};

TEST_P(QTextTest, GivesTheDigitsTheUncertaintyNeeds)
{
    const QTextCase& c = GetParam();
    const QTexts texts = QText(c.Q, c.HalfWidth, c.Separator);
    EXPECT_EQ(texts.Q, c.QExpected);
    EXPECT_EQ(texts.HalfWidth, c.HalfWidthExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QTextTest,
    testing::Values(QTextCase{0.8123, 0.0123, ".", "0.812", "0.012"},  // a low Q: no "0.8 ± 0.0"
                    QTextCase{221.0444, 0.23, ".", "221.04", "0.23"},
                    QTextCase{33.04, 2.94, ",", "33,0", "2,9"},
                    QTextCase{27.3, 0.0996, ".", "27.30", "0.10"},     // 0.0996 rounds up to two digits, not three
                    QTextCase{9.996, 0.5, ".", "10.00", "0.50"},
                    QTextCase{1234.5, 23.4, ".", "1234", "23"},
                    QTextCase{1234.5, 234, ".", "1230", "230"},        // to tens
                    QTextCase{221.0000123, 1.2e-7, ".", "221.0000", "0.0000"},  // seven digits of Q at most
                    QTextCase{221, 0, ".", "221.0000", "0.0000"}));

} // namespace

// Student's t from printed tables (two-sided 95 %), and the normal's point beyond them.
TEST(IntervalTest, StudentsTMatchesItsTables)
{
    const std::pair<double, double> table[] = {{1, 12.706}, {2, 4.303}, {3, 3.182}, {5, 2.571},
                                               {10, 2.228}, {30, 2.042}, {120, 1.980}, {1e9, 1.960}};
    for (const auto& [dof, t] : table) EXPECT_NEAR(sweep::StudentT95(dof), t, 5e-4) << dof;
    EXPECT_NEAR(sweep::StudentT95(0.2), 12.706, 5e-4);  // below 1 counted as 1
}
