// SPDX-License-Identifier: GPL-3.0-or-later
// The floating-point state the arithmetic is defined in, whatever state the
// process has: a graphics driver, a plugin or a preloaded library may have
// changed the rounding, the x87 precision, flush-to-zero or the traps.
#pragma once

#include <cstdint>

namespace measure {

// Saves the caller's floating-point environment and sets ours:
//   x87: 64-bit precision, round to nearest, all exceptions masked;
//   SSE: round to nearest, no flush-to-zero, no denormals-are-zero, all masked;
//   status flags of both cleared.
// Gives back the caller's environment, flags included, on every exit, also
// when an exception leaves the scope. Nested guards leave it to the outermost.
// Every public entry of measure_core that computes holds one.
class TFloatEnvironment {
public:
    TFloatEnvironment() noexcept;
    ~TFloatEnvironment();
    TFloatEnvironment(const TFloatEnvironment&) = delete;
    TFloatEnvironment& operator=(const TFloatEnvironment&) = delete;

private:
    bool FOutermost = false;
    alignas(16) unsigned char FSaved[32] = {};  // the caller's environment, as the processor stores it
    std::uint32_t FSavedSse = 0;
};

} // namespace measure
