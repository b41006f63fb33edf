// SPDX-License-Identifier: GPL-3.0-or-later
// A request to stop reading or fitting a sweep, from another thread: the
// window's worker is asked to stop when another file comes or the window
// closes. The reader and the fit look at it between their stages and every
// few thousand points, and throw Cancelled once it is set.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>

namespace sweep {

// How many points (or lines) a loop over a sweep handles between two looks at
// the stop request: a pass of the fit then looks about every 0.1 ms, and the
// look (a relaxed load, a branch) costs nothing beside a point's work.
inline constexpr std::size_t kPointsBetweenStopChecks = 4096;

// Thrown by a reader or the fit that was asked to stop; no error of the sweep.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A view of a flag that another thread sets; the default asks for nothing.
class StopRequest {
public:
    StopRequest() = default;
    explicit StopRequest(const std::atomic<bool>& flag) : flag_(&flag) {}

    bool Requested() const noexcept { return flag_ != nullptr && flag_->load(std::memory_order_relaxed); }
    void ThrowIfRequested() const
    {
        if (Requested()) throw Cancelled();
    }
    // For a loop's index: looks at the flag on every kPointsBetweenStopChecks-th.
    void ThrowIfRequestedAt(std::size_t index) const
    {
        if (index % kPointsBetweenStopChecks == 0) ThrowIfRequested();
    }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

} // namespace sweep
