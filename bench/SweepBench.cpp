// SPDX-License-Identifier: GPL-3.0-or-later
// A .s2p (NanoVNA-Saver's layout) read from the text in memory and its notch
// fitted: a stock 101-point sweep, 100,000 points, and 1,000,000 points to
// show the time grows linearly with the file. Then the fit alone on sweeps
// built in memory (10^7 points would be a 700 MB text): a notch, and a flat
// trace with no notch that the fit must refuse, under each reference.
#include "NotchFit.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <benchmark/benchmark.h>

namespace {

std::string File(int points)
{
    const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, 30);
    const synthetic::Noise noise;
    return synthetic::NanoVnaSaver(synthetic::Measured(synthetic::Span(circuit, 5, 0.1, points), {}, &noise));
}

void BM_ReadAndFitNotch(benchmark::State& state)
{
    const std::string text = File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const sweep::NotchFit fit =
            sweep::FitNotch(sweep::ReadTouchstone(text, "sweep.s2p"), sweep::Reference::Through, "sweep.s2p");
        benchmark::DoNotOptimize(fit);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadAndFitNotchWithThroughLevel(benchmark::State& state)
{
    const std::string text = File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const sweep::NotchFit fit =
            sweep::FitNotch(sweep::ReadTouchstone(text, "sweep.s2p"), sweep::Reference::Fit, "sweep.s2p");
        benchmark::DoNotOptimize(fit);
    }
}

// A notch as File's, or (flat) the same frequencies at |S21| = 1 with the same trace noise.
sweep::Sweep InMemory(int points, bool flat)
{
    const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, 30);
    const synthetic::Noise noise;
    auto span = synthetic::Span(circuit, 5, 0.1, points);
    if (flat)
        for (auto& p : span) p.S21 = 1;
    const auto measured = synthetic::Measured(std::move(span), {}, &noise);
    sweep::Sweep s;
    s.FrequencyHz.reserve(measured.size());
    s.S21.reserve(measured.size());
    for (const auto& p : measured) {
        s.FrequencyHz.push_back(p.FHz);
        s.S21.push_back(p.S21);
    }
    return s;
}

// Arguments: points, flat (0 or 1), the reference (0 through, 1 ends, 2 fit).
void BM_FitInMemory(benchmark::State& state)
{
    const bool flat = state.range(1) != 0;
    const sweep::Sweep s = InMemory(static_cast<int>(state.range(0)), flat);
    const auto reference = static_cast<sweep::Reference>(state.range(2));
    for (auto _ : state) {
        try {
            const sweep::NotchFit fit = sweep::FitNotch(s, reference, "sweep.s2p");
            benchmark::DoNotOptimize(fit);
            if (flat) state.SkipWithError("a flat trace was fitted");
        } catch (const std::exception& error) {
            benchmark::DoNotOptimize(error);
            if (!flat) state.SkipWithError(error.what());
        }
    }
}

} // namespace

BENCHMARK(BM_FitInMemory)
    ->ArgNames({"points", "flat", "reference"})
    ->ArgsProduct({{1'000'000, 10'000'000}, {0}, {0, 1, 2}})
    ->ArgsProduct({{10'000'000}, {1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ReadAndFitNotch)->Arg(101)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadAndFitNotchWithThroughLevel)->Arg(101)->Arg(100'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
