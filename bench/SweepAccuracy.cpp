// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's accuracy over the whole grid of sweeps a user may make: both
// fixtures, Q 20–600, depth 6–55 dB, spans f0 ± k·W for k 2–20 moved by up
// to 0.3·k·W, 51–401 points, RI/MA/DB in Hz–GHz, with and without a cable's
// gain and delay (then fitted), clean and with trace noise over several
// seeds. Prints a table of the worst errors, the 95 % interval's coverage
// and how many cases even an efficient fit would put outside the Q
// tolerance (from the Cramér–Rao bound), for BENCHMARKS.md; exits 1 if a
// case is out of tolerance.
#include "AccuracyCase.h"
#include "InformationBound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace synthetic;

namespace {

// Runs the fit on every combination of the grid and condenses the results into two Markdown tables
// on standard output. Nested loops build one case at a time, have it evaluated and add it to a row
// chosen by noise, depth class and cable; noisy cases with a fit also go into a finer setting by
// span and point count. Cases without a fit or out of tolerance are printed as they occur, above
// the tables. The exit status follows from the rows alone, so the finer settings inform but never
// fail the run.
struct Row {
    int Cases = 0, Failed = 0, OutOfTolerance = 0, Covered = 0;
    // The largest errors among the cases that gave a fit; Q is a fraction here and becomes a
    // percentage only when printed.
    double F0Ppm = 0, F0OfWidth = 0, DepthDb = 0, Q = 0;
    double EfficientOutside = 0;  // expected cases outside the Q tolerance at the bound
    std::string Worst;
};

// One setting of the span and the points, per depth class and reference:
// where the interval's coverage and the fit's efficiency are looked at.
struct Setting {
    // Counts noisy sweeps that gave a fit; those without one never get here.
    int Noisy = 0, Covered = 0;
    double SquaredError = 0, SquaredBound = 0;  // of Q, relative: their ratio is the efficiency
};

// The text leaves out format, unit and f0, but the printed seed holds the case's index in its
// thousands, from which all three follow.
std::string Describe(const AccuracyCase& c)
{
    return Format("%s Q %g %g dB k %g shift %+g %d points%s seed %u",
                  c.Kind == Fixture::Parallel ? "parallel" : "series", c.Q, c.DepthDb, c.K, c.Shift, c.Points,
                  c.WithCable ? " cable" : "", c.Seed);
}

} // namespace

int main(int argc, char** argv)
{
    // Seeds per noisy sweep, 3 by default; a text atoi cannot read gives 0 and is raised to 1.
    // Clean sweeps run once, so the default makes 1728 × (1 + 3) = 6912 cases.
    const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Row rows[2][2][2];  // [noisy][deep][cable]
    // These two lists must hold the same values as the loops over k and points below: a case finds
    // its setting by exact comparison, and a value not listed would give index 3, past the end of
    // the array.
    const double spans[] = {2.0, 5.0, 20.0};
    const int counts[] = {51, 101, 401};
    Setting settings[3][3][2][2];  // [span][points][deep][cable], noisy sweeps only
    int index = 0;
    for (const Fixture kind : {Fixture::Parallel, Fixture::Series})
        for (const double q : {20.0, 60.0, 220.0, 600.0})
            for (const double depth : {6.0, 20.0, 40.0, 55.0})
                for (const double k : {2.0, 5.0, 20.0})
                    for (const double shift : {-0.3, 0.0, 0.3})
                        for (const int points : {51, 101, 401})
                            for (const bool cable : {false, true})
                                for (int noisy = 0; noisy < 2; ++noisy)
                                    for (int seed = 1; seed <= (noisy ? seeds : 1); ++seed) {
                                        // The index varies format, unit and f0 without further
                                        // loops; as 3 × 4 and 5 share no factor, 60 cases in a row
                                        // meet every combination. Index 7 gives format 1, unit 2,
                                        // f0 = 7.1 MHz and, for seed 2, the seed 7002. Up to 1000
                                        // seeds these numbers stay distinct. f0 runs from 71 kHz
                                        // to 710 MHz.
                                        const AccuracyCase c{.Kind = kind, .Q = q, .DepthDb = depth, .K = k,
                                                             .Shift = shift, .Points = points, .WithCable = cable,
                                                             .Format = static_cast<Numbers>(index % 3),
                                                             .FrequencyUnit = static_cast<Unit>(index / 3 % 4),
                                                             .Noisy = noisy != 0,
                                                             .Seed = static_cast<unsigned>(seed + 1000 * index),
                                                             .F0Hz = 7.1e6 * std::pow(10.0, index % 5 - 2)};
                                        // Counted before the evaluation, so that a case without a
                                        // fit, which leaves the loop body early, still moves the
                                        // index on.
                                        ++index;
                                        const AccuracyResult r = Evaluate(c);
                                        Row& row = rows[noisy][c.Deep()][cable];
                                        ++row.Cases;
                                        // Chances add up to an expected count: twenty cases at
                                        // 0.05 make 1. Cases that then yield no fit are included.
                                        row.EfficientOutside += ChanceOutsideQTolerance(c);
                                        if (!r.Fit) {
                                            ++row.Failed;
                                            std::printf("no fit: %s: %s\n", Describe(c).c_str(), r.Error.c_str());
                                            continue;
                                        }
                                        if (!WithinTolerance(c, r)) {
                                            ++row.OutOfTolerance;
                                            std::printf("out of tolerance: %s: f0 %.3g ppm (%.3g %% of BW), "
                                                        "depth %.3g dB, Q %.3g %% (95 %% half-width %.3g %%)\n",
                                                        Describe(c).c_str(), r.F0Ppm, 100 * r.F0OfWidth,
                                                        r.DepthDbError, 100 * r.QRelative,
                                                        100 * r.Fit->QHalfWidth95 / c.Q);
                                        }
                                        row.Covered += r.Covered;
                                        if (noisy) {
                                            Setting& setting = settings[std::find(spans, spans + 3, k) - spans]
                                                                       [std::find(counts, counts + 3, points) - counts]
                                                                       [c.Deep()][cable];
                                            ++setting.Noisy;
                                            setting.Covered += r.Covered;
                                            setting.SquaredError += r.QRelative * r.QRelative;
                                            setting.SquaredBound += std::pow(QBound(c), 2);
                                        }
                                        row.F0Ppm = std::max(row.F0Ppm, r.F0Ppm);
                                        row.F0OfWidth = std::max(row.F0OfWidth, r.F0OfWidth);
                                        row.DepthDb = std::max(row.DepthDb, r.DepthDbError);
                                        // Not a plain maximum, because the description must belong
                                        // to the largest error; of equal errors the first stays.
                                        if (r.QRelative > row.Q) {
                                            row.Q = r.QRelative;
                                            row.Worst = Describe(c);
                                        }
                                    }
    std::printf("\n| sweeps | cases | no fit | out of tolerance | at the bound | worst f0 | worst depth | worst Q "
                "| 95 %% interval holds Q |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    bool ok = true;
    for (int cable = 0; cable < 2; ++cable)
    for (int noisy = 0; noisy < 2; ++noisy)
        for (int deep = 0; deep < 2; ++deep) {
            const Row& row = rows[noisy][deep][cable];
            // One failure in any row, clean or noisy, decides the exit status; the expected count
            // at the bound excuses nothing.
            ok = ok && row.Failed == 0 && row.OutOfTolerance == 0;
            // The f0 column changes its unit: per cent of the bandwidth for noisy rows, ppm for
            // clean ones. The bound assumes trace noise even for a clean case, so clean rows print
            // 0 instead of their sum. Coverage is taken over the cases with a fit, with at least 1
            // as divisor.
            std::printf("| %s, %s, %s | %d | %d | %d | %s | %s | %.3f dB | %.2f %% | %.1f %% |\n",
                        cable ? "cable, reference fit" : "through", noisy ? "noisy" : "clean",
                        deep ? "depth 55 dB" : "depth 6–40 dB", row.Cases, row.Failed, row.OutOfTolerance,
                        noisy ? Format("%.1f", row.EfficientOutside).c_str() : "0",
                        noisy ? Format("%.2f %% of BW", 100 * row.F0OfWidth).c_str()
                              : Format("%.3f ppm", row.F0Ppm).c_str(),
                        row.DepthDb, 100 * row.Q, 100.0 * row.Covered / std::max(1, row.Cases - row.Failed));
        }
    std::printf("\n| span, points | depth | sweeps | interval holds Q: through | fit | RMS error of Q / bound: through "
                "| fit |\n|---|---|---|---|---|---|---|\n");
    for (int deep = 0; deep < 2; ++deep)
        for (int s = 0; s < 3; ++s)
            for (int p = 0; p < 3; ++p) {
                const Setting& through = settings[s][p][deep][0];
                const Setting& fit = settings[s][p][deep][1];
                const auto coverage = [](const Setting& t) { return 100.0 * t.Covered / std::max(1, t.Noisy); };
                // Root of the summed squares' ratio; 1 means the fit's spread equals the bound.
                // Errors of 3 % and 4 % against bounds of 2.5 % each give sqrt(25 / 12.5), about
                // 1.41. An empty setting gives 0.
                const auto efficiency = [](const Setting& t) {
                    return t.SquaredBound > 0 ? std::sqrt(t.SquaredError / t.SquaredBound) : 0.0;
                };
                std::printf("| ±%g·W, %d | %s | %d + %d | %.1f %% | %.1f %% | %.3f | %.3f |\n", spans[s], counts[p],
                            deep ? "55 dB" : "6–40 dB", through.Noisy, fit.Noisy, coverage(through), coverage(fit),
                            efficiency(through), efficiency(fit));
            }
    for (int cable = 0; cable < 2; ++cable)
        for (int noisy = 0; noisy < 2; ++noisy)
            for (int deep = 0; deep < 2; ++deep)
                std::printf("worst Q (%s, %s, %s): %s\n", cable ? "fit" : "through", noisy ? "noisy" : "clean",
                            deep ? "deep" : "6-40 dB", rows[noisy][deep][cable].Worst.c_str());
    return ok ? 0 : 1;
}
