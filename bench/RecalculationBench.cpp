// SPDX-License-Identifier: GPL-3.0-or-later
// One whole recalculation through the core: conversions, arithmetic, texts.
#include "Recalculation.h"

#include <benchmark/benchmark.h>

namespace {

// Times measure::Recalculate on variations of one set of start-up texts. Each benchmark takes a
// fresh copy of that input, changes what its case needs, if anything, and hands it to a shared
// loop that does the timing. The input is finished before the loop starts, so building the long
// texts is not measured.
measure::TRecalcInput StartUp()
{
    return {{"500", "1", "7100", "40", "50", "2000"}, measure::TEntryMode::emCapacitance,
            measure::TCircuit::ccParallel, ","};
}

void Run(benchmark::State& state, const measure::TRecalcInput& input)
{
    // Kept outside the timed loop: the same object goes into each iteration and its construction
    // is not measured.
    measure::TModuleValues values;
    for (auto _ : state) {
        measure::TRecalcOutcome outcome = measure::Recalculate(input, values);
        benchmark::DoNotOptimize(outcome);
    }
}

void BM_StartUpValues(benchmark::State& state) { Run(state, StartUp()); }

void BM_InductanceEntrySeries(benchmark::State& state)
{
    measure::TRecalcInput input = StartUp();
    input.Mode = measure::TEntryMode::emInductance;
    input.Circuit = measure::TCircuit::ccSeries;
    Run(state, input);
}

void BM_ConversionError(benchmark::State& state)
{
    measure::TRecalcInput input = StartUp();
    // The letter O, not a zero, ends this text, so it is no number.
    input.Texts[measure::fdImpedance] = "5O";
    Run(state, input);
}

void BM_DivisionByZero(benchmark::State& state)
{
    measure::TRecalcInput input = StartUp();
    input.Texts[measure::fdNotch] = "0,0";
    Run(state, input);
}

void BM_FailedCheck(benchmark::State& state)
{
    measure::TRecalcInput input = StartUp();
    input.Texts[measure::fdCapacitorQ] = "";
    Run(state, input);
}

// Five pasted megabytes: 999,996 leading zeros before each start-up value.
void BM_FiveMegabyteTexts(benchmark::State& state)
{
    measure::TRecalcInput input = StartUp();
    // Padding brings each of the five texts to exactly 1,000,000 characters: one of three
    // characters gets 999,997 zeros. Leading zeros leave the value as it was, and the bytes
    // counted below are 5 × 1,000,000 per iteration.
    for (int field : {measure::fdCapacitance, measure::fdFrequency, measure::fdNotch, measure::fdImpedance,
                      measure::fdCapacitorQ})
        input.Texts[field] = std::string(1'000'000 - input.Texts[field].size(), '0') + input.Texts[field];
    Run(state, input);
    state.SetBytesProcessed(state.iterations() * 5'000'000);
}

// A pasted megabyte that is no number: the error and its message.
void BM_MegabyteConversionError(benchmark::State& state)
{
    measure::TRecalcInput input = StartUp();
    input.Texts[measure::fdImpedance] = std::string(1'000'000, 'x');
    Run(state, input);
    state.SetBytesProcessed(state.iterations() * 1'000'000);
}

BENCHMARK(BM_StartUpValues);
BENCHMARK(BM_InductanceEntrySeries);
BENCHMARK(BM_ConversionError);
BENCHMARK(BM_DivisionByZero);
BENCHMARK(BM_FailedCheck);
BENCHMARK(BM_FiveMegabyteTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MegabyteConversionError)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
