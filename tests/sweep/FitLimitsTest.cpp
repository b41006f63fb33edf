// SPDX-License-Identifier: GPL-3.0-or-later
// What the data can tell: sweeps of parts and fixtures that one notch of
// the model does not describe (a loss that grows with frequency, a
// self-resonance, a leakage around the fixture, a through level the
// calibration did not hold), and shallow notches, zooms, pads. Each must
// give either a Q whose interval holds the circuit's true Q or a refusal
// that names what to do. True values come from the circuits' impedances.
#include "NotchFit.h"
#include "SweepErrors.h"
#include "SyntheticParts.h"
#include "SweepOf.h"
#include "SyntheticSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>

using namespace sweep;
using synthetic::Circuit;
using Complex = std::complex<double>;

namespace {

constexpr double kPi = std::numbers::pi;
const synthetic::Noise kNoise;  // −70 dB floor, 0.2 % ripple, 0.1°

using synthetic::Response;
using synthetic::SweepOf;

struct Outcome {
    std::optional<NotchFit> Fit;
    std::optional<SweepError> Error;
};

Outcome Fitted(const Sweep& sweep, Reference reference)
{
    try {
        return {FitNotch(sweep, reference, "t.s2p"), std::nullopt};
    } catch (const SweepError& error) {
        return {std::nullopt, error};
    }
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A Q given must hold the truth within its interval (or within `slack`
// of it, for a model that is itself an approximation of the part).
void ExpectHonest(const Outcome& o, double trueQ, double slack = 0)
{
    if (!o.Fit) return;
    EXPECT_LE(std::abs(o.Fit->Q - trueQ), std::max(o.Fit->QHalfWidth95, slack * trueQ))
        << "Q " << o.Fit->Q << " ± " << o.Fit->QHalfWidth95 << ", true " << trueQ;
}

// A refusal another sweep would mend names it: "sweep A–B kHz with P points".
void ExpectSweepNamed(const SweepError& error)
{
    EXPECT_TRUE(Has(error.what(), "; sweep ") && Has(error.what(), " kHz with ")) << error.what();
    EXPECT_TRUE(error.Estimate().has_value()) << error.what();
}


// Over f0 ± 1·W the notch is one of the model's; wider, the loss changing
// across the sweep bends it, and the residual runs in long arcs. Each span
// gives the true Q within its interval — with a word in Note where the
// residual is no noise, the centre's fit where the whole is pulled — or a
// refusal that names the sweep to make.
using synthetic::ChipInductor;

TEST(FitLimits, LossyChipInductorGivesNoQFromAFitThatMisses)
{
    const ChipInductor chip;
    const double f0 = chip.TrueF0(), q = chip.TrueQ(), w = chip.W();
    for (const double k : {3.0, 5.0, 10.0, 20.0}) {
        SCOPED_TRACE(k);
        const Outcome o = Fitted(Response(f0 - k * w, f0 + k * w, 101, [&](double f) { return chip.S21(f); }), Reference::Through);
        if (o.Error) {
            EXPECT_EQ(o.Error->Kind(), SweepErrorKind::NotOneNotch) << o.Error->what();
            ExpectSweepNamed(*o.Error);
            continue;
        }
        ExpectHonest(o, q);
        EXPECT_TRUE(Has(o.Fit->Note, "runs in long arcs") || Has(o.Fit->Note, "fitted over the centre")) << o.Fit->Note;
    }
    // Noise runs no arcs: a noisy notch of the model's shape gets no word
    // (KeepsASweepAtTheAssumedLevel); the narrow sweep of the part fits.
    const Outcome narrow = Fitted(Response(f0 - w, f0 + w, 101, [&](double f) { return chip.S21(f); }), Reference::Through);
    ASSERT_TRUE(narrow.Fit) << narrow.Error->what();
    ExpectHonest(narrow, q);
}

// A part with two losses at one f0: a narrow 10 dB trap (Q 300) inside a
// broad one (Q 20, 10 dB), 201 points over ±3 widths of the broad one. One
// notch of the model cannot follow both: its floor misses the deepest
// points by far more than their noise, and it is refused with the sweep to
// make. The broad notch alone, the other side, fits (ExpectHonest).
TEST(FitLimits, RefusesAFloorThatMissesTheDeepestPoints)
{
    const Circuit narrow = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 300, 10);
    const Circuit broad = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 20, 10);
    const double w = broad.PlotWidthHz();
    const auto sweepOf = [&](bool both) {
        return Response(7.1e6 - 3 * w, 7.1e6 + 3 * w, 201,
                        [&](double f) { return broad.S21(f) * (both ? narrow.S21(f) : Complex(1)); });
    };
    const Outcome o = Fitted(sweepOf(true), Reference::Through);
    ASSERT_TRUE(o.Error) << "Q " << o.Fit->Q;
    EXPECT_TRUE(Has(o.Error->what(), "the deepest point lies below its floor")) << o.Error->what();
    ExpectSweepNamed(*o.Error);
    const Outcome alone = Fitted(sweepOf(false), Reference::Through);
    ASSERT_TRUE(alone.Fit) << alone.Error->what();
    EXPECT_TRUE(alone.Fit->Note.empty());
    ExpectHonest(alone, 20);
}

// A 36.6 dB notch (Q 150) with a constant leakage added to S21, in phase,
// in antiphase and in quadrature with the through: no Q off by more than
// its interval. In antiphase at −30 dB the notch's circle passes the origin
// twice and the fitted floor falls hundreds of dB: refused, the floor and
// the noise named. In phase the leakage is a through level off by as much,
// which the data show on a clean sweep: refused, naming --reference fit.
struct LeakCase {
    double Db;
    double PhaseRad;
};

class LeakageTest : public testing::TestWithParam<LeakCase> {};

TEST_P(LeakageTest, GivesNoQTheLeakageMoved)
{
    const auto [db, phase] = GetParam();
    const Circuit c = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, 36.6);
    auto points = synthetic::Span(c, 5, 0.05, 101);
    for (auto& p : points) p.S21 += std::polar(std::pow(10, db / 20), phase);
    const Outcome o = Fitted(SweepOf(points), Reference::Through);
    ExpectHonest(o, 150);
    if (db == -30 && phase == kPi) {
        ASSERT_TRUE(o.Error);
        EXPECT_TRUE(Has(o.Error->what(), "lies below the sweep's own noise floor")) << o.Error->what();
    }
    if (phase == 0 || phase == kPi) {
        ASSERT_TRUE(o.Error) << "Q " << o.Fit->Q;
        EXPECT_EQ(o.Error->Kind(), SweepErrorKind::NotOneNotch);
    }
}

INSTANTIATE_TEST_SUITE_P(Leaks, LeakageTest,
                         testing::Values(LeakCase{-30, 0}, LeakCase{-30, kPi}, LeakCase{-30, kPi / 2},
                                         LeakCase{-40, kPi}, LeakCase{-50, kPi}, LeakCase{-60, 0}, LeakCase{-60, kPi},
                                         LeakCase{-60, kPi / 2}, LeakCase{-70, 0}, LeakCase{-70, kPi / 2}));

// Seventeen sweeps whose through level is not the one assumed: a cable's
// loss of 0.1 to 6 dB outside the calibration under `through` (clean and
// with trace noise), and ends short of the through level under `ends`.
// None gives a Q its interval does not hold; each refusal names
// --reference fit, which then gives the circuit's Q.
struct LevelCase {
    double DepthDb;
    double LowDb;  // the through level below 1
    bool Noisy;
    Reference Ref = Reference::Through;
    double K = 5;
};

class ThroughLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(ThroughLevelTest, IsCheckedNotAssumed)
{
    const LevelCase& c = GetParam();
    const Circuit circuit = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, c.DepthDb);
    const synthetic::Cable cable{std::pow(10, -c.LowDb / 20), 0, 0};
    const Sweep sweep = SweepOf(synthetic::Measured(synthetic::Span(circuit, c.K, 0.05, 101), cable,
                                                    c.Noisy ? &kNoise : nullptr, 5));
    const Outcome o = Fitted(sweep, c.Ref);
    ExpectHonest(o, 150);
    ASSERT_TRUE(o.Error) << "Q " << o.Fit->Q << " ± " << o.Fit->QHalfWidth95;
    EXPECT_TRUE(Has(o.Error->what(), "--reference fit")) << o.Error->what();
    const Outcome fitted = Fitted(sweep, Reference::Fit);
    ASSERT_TRUE(fitted.Fit) << fitted.Error->what();
    EXPECT_NEAR(fitted.Fit->Q, 150, c.Noisy ? 0.02 * 150 : 1e-4 * 150);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ThroughLevelTest,
    testing::Values(LevelCase{20, 0.1, false}, LevelCase{20, 0.3, false}, LevelCase{20, 1, false},
                    LevelCase{20, 3, false}, LevelCase{20, 6, false}, LevelCase{40, 0.1, false},
                    LevelCase{40, 0.3, false}, LevelCase{40, 1, false}, LevelCase{40, 3, false},
                    LevelCase{40, 6, false}, LevelCase{20, 0.3, true}, LevelCase{20, 1, true}, LevelCase{40, 0.1, true},
                    LevelCase{40, 1, true}, LevelCase{40, 6, true},
                    // Under ends, 40 dB over ±5·W: the ends 3 dB down; over ±40·W still 0.08 dB.
                    LevelCase{40, 0, false, Reference::Ends, 5}, LevelCase{40, 0, false, Reference::Ends, 40}));

// The other side of the through level's check: noisy sweeps at the level
// assumed are kept, and give their Q within the noisy tolerance.
TEST(FitLimits, KeepsASweepAtTheAssumedLevel)
{
    for (const double depth : {6.0, 20.0, 40.0})
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << depth << " dB, seed " << seed);
            const Circuit c = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, depth);
            const Outcome o = Fitted(SweepOf(synthetic::Measured(synthetic::Span(c, 5, 0.05, 101), {}, &kNoise, seed)),
                                  Reference::Through);
            ASSERT_TRUE(o.Fit) << o.Error->what();
            EXPECT_NEAR(o.Fit->Q, 150, 0.02 * 150);
            EXPECT_TRUE(o.Fit->Note.empty()) << o.Fit->Note;
        }
}

// Behind an uncalibrated cable (−2 dB, 0.3 rad, 2 ns) under the default
// reference: refused, with --reference fit named.
TEST(FitLimits, NamesTheReferenceBehindACable)
{
    const Circuit c = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, 40);
    const Sweep sweep = SweepOf(synthetic::Measured(synthetic::Span(c, 5, 0, 101), {0.8, 0.3, 2e-9}, &kNoise, 2));
    const Outcome o = Fitted(sweep, Reference::Through);
    ASSERT_TRUE(o.Error);
    EXPECT_TRUE(Has(o.Error->what(), "--reference fit")) << o.Error->what();
    ExpectSweepNamed(*o.Error);
}

// Shallow notches no point of which lies 3 dB below the through level,
// which the fit with the phase finds: 6.7 dB with 51 points over ±34·W
// (the nearest points 0.68·W either side of f0), and 2.5 dB sampled
// finely. Their Q within the noisy tolerance.
TEST(FitLimits, FitsShallowNotchesThePhaseShows)
{
    struct Case {
        double DepthDb, K, Shift;
        int Points;
    };
    for (const Case& s : {Case{6.7, 34, 0.02, 51}, Case{2.5, 5, 0.013, 401}}) {
        SCOPED_TRACE(s.DepthDb);
        const Circuit c = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, s.DepthDb);
        const auto points = synthetic::Measured(synthetic::Span(c, s.K, s.Shift, s.Points), {}, &kNoise, 2);
        for (const auto& p : points) ASSERT_GT(std::norm(p.S21), 0.5) << "a point 3 dB down at " << p.FHz;
        const Outcome o = Fitted(SweepOf(points), Reference::Through);
        ASSERT_TRUE(o.Fit) << o.Error->what();
        EXPECT_NEAR(o.Fit->Q, 150, 0.02 * 150);
        EXPECT_NEAR(o.Fit->DepthDb, s.DepthDb, 0.1);
    }
}

// A zoom onto the floor of a 17 dB notch: 15 points over ±0.25·W and
// ±0.1·W. Not "no notch": the sweep to make, around the true f0.
TEST(FitLimits, TellsAZoomTheSweepToMake)
{
    const Circuit c = Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, 17);
    const double w = c.PlotWidthHz();
    for (const double half : {0.25, 0.1}) {
        SCOPED_TRACE(half);
        const Sweep sweep = SweepOf(
            synthetic::Measured(synthetic::SweepRange(c, c.F0Hz - half * w, c.F0Hz + half * w, 2 * half * w / 14), {},
                                &kNoise, 2));
        const Outcome o = Fitted(sweep, Reference::Through);
        ASSERT_TRUE(o.Error);
        EXPECT_EQ(o.Error->Kind(), SweepErrorKind::NotchOutsideSweep) << o.Error->what();
        EXPECT_TRUE(Has(o.Error->what(), "within the notch's floor")) << o.Error->what();
        ExpectSweepNamed(*o.Error);
        EXPECT_NEAR(o.Error->Estimate()->F0Hz, c.F0Hz, 0.1 * w);
    }
}

// Pads and throughs, flat within 3 dB with a slope, a delay and trace
// noise: no-notch under every reference.
TEST(FitLimits, PadsAndThroughsAreNoNotch)
{
    for (const Reference reference : {Reference::Through, Reference::Ends, Reference::Fit})
        for (const double gain : {1.0, 0.5, 0.316, 0.1}) {
            SCOPED_TRACE(testing::Message() << "gain " << gain << " reference " << static_cast<int>(reference));
            std::mt19937_64 random(7);
            std::normal_distribution<double> gauss;
            Sweep pad = Response(1e6, 100e6, 201, [&](double f) { return std::polar(gain * (1 - 0.02 * f / 1e8), -2 * kPi * f * 3e-10); });
            for (Complex& s : pad.S21)
                s = s * std::polar(1 + 0.002 * gauss(random), 0.002 * gauss(random)) + 3e-4 * Complex(gauss(random), gauss(random));
            const Outcome o = Fitted(pad, reference);
            ASSERT_TRUE(o.Error) << "Q " << o.Fit->Q;
            EXPECT_EQ(o.Error->Kind(), SweepErrorKind::NoNotch) << o.Error->what();
        }
}

} // namespace
