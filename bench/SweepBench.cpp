// SPDX-License-Identifier: GPL-3.0-or-later
// A 100,000-point .s2p (NanoVNA-Saver's layout) read and its notch found,
// from the text in memory; and the same for 1,000,000 points, to show the
// time grows linearly with the file.
#include "Notch.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <benchmark/benchmark.h>

namespace {

std::string File(int points)
{
    const auto circuit = synthetic::TCircuit::Of(synthetic::TFixture::fxParallel, 7.1e6, 200, 30);
    return synthetic::NanoVnaSaver(synthetic::Sweep(circuit, points / 3.0 / 2));  // ±3 bandwidths
}

void BM_ReadAndFindNotch(benchmark::State& state)
{
    const std::string text = File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const sweep::TNotch notch =
            sweep::FindNotch(sweep::ReadTouchstone(text, "sweep.s2p"), sweep::TReference::rfThrough, "sweep.s2p");
        benchmark::DoNotOptimize(notch);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_ReadAndFindNotch)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
