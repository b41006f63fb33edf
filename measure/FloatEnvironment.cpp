// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloatEnvironment.h"

#include <cfenv>
#include <cstring>

namespace measure {
namespace {

thread_local int tDepth = 0;  // guards alive on this thread

#if defined(__x86_64__) || defined(__i386__)
// x87 control word: all six exceptions masked (bits 0-5), precision control
// 64 bits (bits 8-9 = 11), rounding to nearest (bits 10-11 = 00).
constexpr std::uint16_t kX87Control = 0x037F;
// MXCSR: all six exceptions masked (bits 7-12), round to nearest (bits 13-14 = 00),
// flush-to-zero (bit 15) and denormals-are-zero (bit 6) off, flags (bits 0-5) clear.
constexpr std::uint32_t kSseControl = 0x1F80;
#endif

} // namespace

TFloatEnvironment::TFloatEnvironment() noexcept
{
    if (tDepth++ != 0) return;
    FOutermost = true;
#if defined(__x86_64__) || defined(__i386__)
    static_assert(sizeof FSaved >= 28, "fnstenv stores 28 bytes");
    // fnstenv stores control, status and tag words without raising a pending exception.
    __asm__ volatile("fnstenv %0" : "=m"(FSaved));
    __asm__ volatile("stmxcsr %0" : "=m"(FSavedSse));
    __asm__ volatile("fnclex");
    __asm__ volatile("fldcw %0" : : "m"(kX87Control));
    const std::uint32_t sse = kSseControl;
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
#else
    static_assert(sizeof(std::fenv_t) <= sizeof FSaved, "room for the environment");
    std::fenv_t saved;
    std::feholdexcept(&saved);  // saves, clears the flags, masks the traps
    std::memcpy(FSaved, &saved, sizeof saved);
    std::fesetround(FE_TONEAREST);
#endif
}

TFloatEnvironment::~TFloatEnvironment()
{
    --tDepth;
    if (!FOutermost) return;
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("fldenv %0" : : "m"(FSaved));
    __asm__ volatile("ldmxcsr %0" : : "m"(FSavedSse));
#else
    std::fenv_t saved;
    std::memcpy(&saved, FSaved, sizeof saved);
    std::fesetenv(&saved);
#endif
}

} // namespace measure
