// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program, sets a foreign floating-point state before main,
// as a graphics driver or plugin may: KALVORA_FOREIGN_STATE names which.
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Replaces only the bits in clear: with 0x0300 and 0x0000 a control word of 0x037F becomes 0x007F,
// so rounding and exception masks stay as they were.
void set_x87_control(uint16_t clear, uint16_t set)
{
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<uint16_t>((control & ~clear) | set);
    __asm__ volatile("fldcw %0" : : "m"(control));
}

void set_mxcsr(uint32_t clear, uint32_t set)
{
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr = (mxcsr & ~clear) | set;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

} // namespace

// Runs while the library is loaded. Names are compared whole, and an unset variable or a name that
// matches none leaves the state alone.
__attribute__((constructor)) static void set_foreign_state()
{
    const char* state = getenv("KALVORA_FOREIGN_STATE");
    if (state == nullptr) return;
    if (strcmp(state, "upward") == 0) fesetround(FE_UPWARD);
    if (strcmp(state, "downward") == 0) fesetround(FE_DOWNWARD);
    if (strcmp(state, "towardzero") == 0) fesetround(FE_TOWARDZERO);
    if (strcmp(state, "x87-53") == 0) set_x87_control(0x0300, 0x0200);
    if (strcmp(state, "x87-24") == 0) set_x87_control(0x0300, 0x0000);
    // Nothing is cleared here: bit 15 flushes tiny results to zero, bit 6 reads denormal operands
    // as zero.
    if (strcmp(state, "ftz-daz") == 0) set_mxcsr(0, 0x8040);
    if (strcmp(state, "traps") == 0) feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
}
