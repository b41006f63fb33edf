// SPDX-License-Identifier: GPL-3.0-or-later
// A .s2p (NanoVNA-Saver's layout) read from the text in memory and its notch
// fitted: a stock 101-point sweep, 100,000 points, and 1,000,000 points to
// show the time grows linearly with the file.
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

} // namespace

BENCHMARK(BM_ReadAndFitNotch)->Arg(101)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadAndFitNotchWithThroughLevel)->Arg(101)->Arg(100'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
