// SPDX-License-Identifier: GPL-3.0-or-later
// A .s2p (NanoVNA-Saver's layout) read from the text in memory and its notch
// fitted: a stock 101-point sweep, 100,000 points, and 1,000,000 points to
// show the time grows linearly with the file. Then the fit alone on sweeps
// built in memory (10^7 points would be a 700 MB text): a notch, and a flat
// trace with no notch that the fit must refuse, under each reference. Last,
// how long a stop asked from another thread takes to end a read of a 250 MB
// file, of its text, and a fit of 10^7 points.
#include "NotchFit.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include "SweepFile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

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

// The work run aside and asked to stop after `afterMs`: the time from the
// flag set to Cancelled thrown, or a negative time if the work ended first.
template <class Work> double StopLatency(Work work, int afterMs)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> flag{false};
    std::atomic<Clock::rep> thrownAt{0};
    std::thread worker([&] {
        try {
            work(sweep::StopRequest(flag));
        } catch (const sweep::Cancelled&) {
            thrownAt = Clock::now().time_since_epoch().count();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    const auto setAt = Clock::now();
    flag = true;
    worker.join();
    if (thrownAt == 0) return -1;
    return std::chrono::duration<double>(Clock::time_point(Clock::duration(thrownAt.load())) - setAt).count();
}

// About 250 MB of NanoVNA-Saver's layout (3.4 million points), and the same in a file.
const std::string& LargeText()
{
    // ±200 W, so that the integer hertz of the layout stay apart (24 Hz a step).
    static const std::string text = [] {
        const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, 30);
        const synthetic::Noise noise;
        return synthetic::NanoVnaSaver(synthetic::Measured(synthetic::Span(circuit, 200, 0, 3'400'000), {}, &noise));
    }();
    return text;
}

const std::string& LargeFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "kalvora-sweep-bench-large.s2p";
        std::ofstream(file, std::ios::binary) << LargeText();
        return file.string();
    }();
    return path;
}

const sweep::Sweep& LargeSweep()
{
    static const sweep::Sweep s = InMemory(10'000'000, false);
    return s;
}

// Arguments: the work (0 the file read, 1 its text read, 2 the fit with K =
// 1, 3 the fit of K), the delay in ms before the stop. Manual time: the
// latency; the counter "ended" is 1 when the work ended before the stop.
void BM_StopLatency(benchmark::State& state)
{
    const int work = static_cast<int>(state.range(0));
    const int afterMs = static_cast<int>(state.range(1));
    if (work == 0) LargeFile();
    if (work == 1) LargeText();
    if (work >= 2) LargeSweep();
    double ended = 0, worst = 0;
    for (auto _ : state) {
        const double latency = StopLatency(
            [&](sweep::StopRequest stop) {
                if (work == 0) {
                    benchmark::DoNotOptimize(sweep::ReadSweepFile(LargeFile(), "large.s2p", {.RegularOnly = true, .Stop = stop}));
                } else if (work == 1) {
                    benchmark::DoNotOptimize(sweep::ReadTouchstone(LargeText(), "large.s2p", {.Stop = stop}));
                } else {
                    benchmark::DoNotOptimize(sweep::FitNotch(LargeSweep(), work == 2 ? sweep::Reference::Through : sweep::Reference::Fit, "large.s2p", stop));
                }
            },
            afterMs);
        if (latency < 0) ended = 1;
        worst = std::max(worst, latency);
        state.SetIterationTime(std::max(latency, 0.0));
    }
    state.counters["ended"] = ended;
    state.counters["worst_ms"] = worst * 1e3;
}

} // namespace

BENCHMARK(BM_StopLatency)
    ->ArgNames({"work", "after_ms"})
    ->ArgsProduct({{0, 1}, {20, 60, 120}})
    ->ArgsProduct({{2, 3}, {20, 100, 300, 600, 1000, 1500, 2000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FitInMemory)
    ->ArgNames({"points", "flat", "reference"})
    ->ArgsProduct({{1'000'000, 10'000'000}, {0}, {0, 1, 2}})
    ->ArgsProduct({{1'000'000, 10'000'000}, {1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ReadAndFitNotch)->Arg(101)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadAndFitNotchWithThroughLevel)->Arg(101)->Arg(100'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
