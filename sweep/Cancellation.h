// SPDX-License-Identifier: GPL-3.0-or-later
// A request to stop reading or fitting a sweep, from another thread: the
// window's worker is asked to stop when another file comes or the window
// closes. The reader and the fit look at it between their stages and every
// few thousand points, and throw Cancelled once it is set.
#pragma once

#include <atomic>
#include <exception>

namespace sweep {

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

private:
    const std::atomic<bool>* flag_ = nullptr;
};

} // namespace sweep
