// SPDX-License-Identifier: GPL-3.0-or-later
// A stop asked of the file reader, the Touchstone reader and the fit: one
// asked before the call ends it at once with Cancelled, and one asked from
// another thread ends a fit of a million points with Cancelled.
#include "NotchFit.h"
#include "SweepFile.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace sweep;

namespace {

// Far beyond a fit of a million points (a few tenths of a second, several
// seconds under a sanitizer); only a fit that ignores the stop reaches it.
constexpr auto kDeadline = std::chrono::seconds(60);

const std::string kText = "# HZ S RI\n1 0 0 1 0 0 0 0 0\n2 0 0 0.5 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n";

Sweep Notch(int points)
{
    const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, 30);
    const synthetic::Noise noise;
    Sweep s;
    for (const auto& p : synthetic::Measured(synthetic::Span(circuit, 5, 0.1, points), {}, &noise)) {
        s.FrequencyHz.push_back(p.FHz);
        s.S21.push_back(p.S21);
    }
    return s;
}

TEST(Stop, AskedBeforeEndsEachAtOnce)
{
    std::atomic<bool> flag{true};
    const StopRequest stop(flag);
    const auto file = std::filesystem::temp_directory_path()
                      / ("kalvora-stop-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())
                         + ".s2p");
    std::ofstream(file, std::ios::binary) << kText;
    EXPECT_THROW(ReadSweepFile(file.string(), "a.s2p", stop), Cancelled);
    EXPECT_THROW(ReadSweepFile(file.string(), "a.s2p", {.RegularOnly = true, .Stop = stop}), Cancelled);
    std::filesystem::remove(file);
    EXPECT_THROW(ReadTouchstone(kText, "a.s2p", {.Stop = stop}), Cancelled);
    const Sweep small = Notch(101);
    EXPECT_THROW(FitNotch(small, Reference::Fit, "a.s2p", stop), Cancelled);
    // Not asked, the same calls succeed: the flag alone made the difference.
    flag = false;
    EXPECT_EQ(ReadTouchstone(kText, "a.s2p", {.Stop = stop}).S21.size(), 3u);
    EXPECT_NEAR(FitNotch(small, Reference::Fit, "a.s2p", stop).Q, 200, 200 * 0.05);
}

// The fit runs aside; the flag is set once it has begun, at once and after
// it has run a while (into its passes over all points). A fit may end before
// the flag is seen when this thread was held up, which proves nothing; but
// every fit ends before the deadline, and one at least ends with Cancelled. The time a stop takes is measured by SweepBench.
TEST(Stop, AskedFromAnotherThreadEndsAFitOfAMillionPoints)
{
    const Sweep sweep = Notch(1'000'000);
    for (const Reference reference : {Reference::Through, Reference::Fit}) {
        int cancelled = 0;
        for (const int waitMs : {0, 20, 50, 100}) {
            std::atomic<bool> flag{false}, started{false};
            auto fit = std::async(std::launch::async, [&] {
                started = true;
                try {
                    FitNotch(sweep, reference, "m.s2p", StopRequest(flag));
                    return false;
                } catch (const Cancelled&) {
                    return true;
                }
            });
            const auto deadline = std::chrono::steady_clock::now() + kDeadline;
            while (!started && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            fit.wait_for(std::chrono::milliseconds(waitMs));
            flag = true;
            ASSERT_EQ(fit.wait_until(deadline), std::future_status::ready) << "the fit ignored the stop";
            const bool stopped = fit.get();
            if (stopped) ++cancelled;
        }
        EXPECT_GE(cancelled, 1) << "no fit asked to stop while it ran ended with Cancelled";
    }
}

} // namespace
