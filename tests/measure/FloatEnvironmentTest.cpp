// SPDX-License-Identifier: GPL-3.0-or-later
// The core gives the same texts, errors and stored values whatever
// floating-point state its caller runs in, and hands that state back untouched.
#include "NumberText.h"
#include "Recalculation.h"
#include "TextToNumber.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace measure;

namespace {

// The caller's state as the processor holds it.
struct TFloatState {
    // Holds precision, rounding direction and exception masks of the x87 unit.
    std::uint16_t X87Control = 0;
    std::uint32_t Mxcsr = 0;
    // The exception flags raised in either unit, as fetestexcept merges them.
    int Flags = 0;
    bool operator==(const TFloatState&) const = default;
};

// Only reads, so it can be called on both sides of a run without disturbing what is being
// compared.
TFloatState ReadState()
{
    TFloatState state;
    __asm__ volatile("fnstcw %0" : "=m"(state.X87Control));
    __asm__ volatile("stmxcsr %0" : "=m"(state.Mxcsr));
    state.Flags = std::fetestexcept(FE_ALL_EXCEPT);
    state.Mxcsr &= ~0x3Fu;  // the SSE flags are in Flags already
    return state;
}

// Takes the code of the precision field, not a number of bits: 2 selects 53 bits, 0 selects 24.
void SetX87Precision(std::uint16_t precisionBits)
{
    std::uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    // Both field bits are cleared first, since 2 merely or-ed into the 3 of full precision would
    // stay 3.
    control = static_cast<std::uint16_t>((control & ~0x0300) | (precisionBits << 8));
    __asm__ volatile("fldcw %0" : : "m"(control));
}

// Only adds bits and cannot clear any; the test relies on fesetenv to take them away again.
void SetMxcsrBits(std::uint32_t bits)
{
    std::uint32_t mxcsr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= bits;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// Division by zero, overflow and invalid operation trap, in the x87 and in SSE.
void UnmaskTraps()
{
    std::uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    // A cleared mask bit makes its exception trap: 0x037F becomes 0x0372, and denormal, underflow
    // and inexact stay masked.
    control = static_cast<std::uint16_t>(control & ~(0x01 | 0x04 | 0x08));  // IM, ZM, OM
    __asm__ volatile("fldcw %0" : : "m"(control));
    std::uint32_t mxcsr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    // The same three masks as above, but in MXCSR they start at bit 7: 0x1F80 becomes 0x1900.
    mxcsr &= ~((1u << 7) | (1u << 9) | (1u << 10));  // IM, ZM, OM
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// One row of the suite. Name becomes the end of the test's name, so it must be unique and free of
// punctuation; Set changes the state of the calling thread and leaves the undoing to the test.
struct TForeignState {
    const char* Name;
    std::function<void()> Set;
};

// What a run shows and stores, compared bit for bit.
struct TRunResult {
    // For a full run the three texts and the error message, joined by "|"; for a single step its
    // text or bytes.
    std::string Texts;
    // Raw bytes rather than numbers, so that 0.0 and -0.0 count as different. Results of single
    // steps leave them zero.
    unsigned char Values[sizeof(TModuleValues)];
    bool operator==(const TRunResult& other) const
    {
        return Texts == other.Texts && std::memcmp(Values, other.Values, sizeof Values) == 0;
    }
};

// Starts from a set of texts that computes without error and replaces just the given fields. The
// separator is passed on but not applied to the texts, so a case with "," must write "0,5" itself.
TRecalcInput Case(std::map<TField, std::string> changes, TEntryMode mode = TEntryMode::emCapacitance,
                  TCircuit circuit = TCircuit::ccParallel, std::string sep = ".")
{
    TRecalcInput input{{"500", "1", "7100", "40", "50", "2000"}, mode, circuit, sep};
    for (auto& [field, text] : changes) input.Texts[field] = text;
    return input;
}

// The worked examples and the error cases of the core.
std::vector<TRecalcInput> Cases()
{
    constexpr auto L = TEntryMode::emInductance;
    constexpr auto C = TEntryMode::emCapacitance;
    constexpr auto S = TCircuit::ccSeries;
    constexpr auto P = TCircuit::ccParallel;
    return {
        Case({}), Case({}, C, S), Case({}, L), Case({{fdCapacitance, "502"}}),
        Case({{fdCapacitance, "47"}, {fdFrequency, "14000"}}), Case({{fdInductance, "10"}, {fdFrequency, "1000"}}, L),
        Case({{fdCapacitorQ, "200"}}), Case({{fdNotch, "6"}}), Case({{fdNotch, "0,5"}}, C, P, ","),
        Case({{fdNotch, "763.6"}}), Case({{fdNotch, "765.5"}}, C, S), Case({{fdNotch, "763.7"}}),
        Case({{fdNotch, "765.6"}}, C, S), Case({{fdNotch, "98700"}}), Case({{fdNotch, "1e400"}}),
        Case({{fdFrequency, "0.0"}}), Case({{fdCapacitance, "."}}), Case({{fdInductance, "00"}}, L),
        Case({{fdNotch, "0.0"}}), Case({{fdImpedance, "0.0"}}), Case({{fdImpedance, "0.0"}}, C, S),
        Case({{fdCapacitorQ, "0.0"}}), Case({{fdFrequency, "1e306"}}), Case({{fdFrequency, "1e1000"}}),
        Case({{fdFrequency, "1e-4000"}}), Case({{fdImpedance, "5O"}}), Case({{fdCapacitance, "1e4999"}}),
        Case({{fdFrequency, "1e300"}, {fdCapacitance, "1e300"}, {fdImpedance, "0.0"}}),
        Case({{fdCapacitorQ, "5e-324"}}), Case({{fdCapacitorQ, "4.9e-4950"}}), Case({{fdCapacitorQ, "220.82254"}}),
        Case({{fdCapacitance, "0.1"}, {fdFrequency, "1234.5678"}, {fdNotch, "17.3"}, {fdImpedance, "75"}}),
        Case({{fdInductance, "0.00123"}, {fdFrequency, "99999.99"}}, L, S),
        Case({{fdFrequency, ""}}), Case({{fdCapacitance, "0"}}),
    };
}

// A number as its bytes: formatting it here would round in the caller's state.
// Of a long double only the 10 bytes of the value count, not the padding.
template <typename T>
std::string Bytes(T value)
{
    const std::size_t size = std::is_same_v<T, long double> ? 10 : sizeof value;
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), &value, size);
    return bytes;
}

// Gives its results in a fixed order, cases first and single steps after, because the test
// compares two runs index by index.
std::vector<TRunResult> RunAll()
{
    std::vector<TRunResult> results;
    for (const TRecalcInput& input : Cases()) {
        // Declared inside the loop so that no case starts from what the one before it stored.
        TModuleValues values;
        const TRecalcOutcome out = Recalculate(input, values);
        TRunResult result{};
        // A text that was not written shows as "-", which keeps it apart from an empty one: a run
        // that fails before its first text gives "-|-|-|" and the message.
        result.Texts = out.ComponentText.value_or("-") + "|" + out.CircuitQText.value_or("-") + "|"
                       + out.CoilQText.value_or("-") + "|" + out.ErrorMessage;
        std::memcpy(result.Values, &values, sizeof values);
        results.push_back(result);
    }
    // The public steps on their own, at the edges of the range.
    const auto text = [&](std::string s) { results.push_back(TRunResult{std::move(s), {}}); };
    text(FormatFixed(LDBL_MAX, 0, "."));
    // The smallest extended denormal, an operand that a wrong underflow treatment would lose.
    text(FormatFixed(0x1p-16445L, 2, "."));
    text(FormatFixed(2.25L, 1, ","));
    text(FormatFixed(1.0049710736196961928L, 2, "."));
    text(PicofaradText(1e-11, "."));
    text(MicrohenryText(9.999e-6, "."));
    text(Bytes(TextToExtended("0.1", ".")));
    text(Bytes(TextToExtended("4.9e-4950", ".")));
    text(Bytes(NotchFactorOf(40.0f)));
    // The exponent is out of range, so the message is the result. If only one of the two runs
    // threw, the result counts would differ and the test would stop there.
    try {
        TextToExtended("1e5000", ".");
    } catch (const EConvertError& error) {
        text(error.Message());
    }
    return results;
}

class ForeignStateTest : public testing::TestWithParam<TForeignState> {};

// The order matters: the expected results come first, the foreign state is read right after it is
// set and again right after the run, and the original state returns before any check is made.
TEST_P(ForeignStateTest, GivesTheDefaultResultsAndLeavesTheStateAlone)
{
    const std::vector<TRunResult> expected = RunAll();  // in the default state

    std::fenv_t original;
    std::fegetenv(&original);
    GetParam().Set();
    const TFloatState before = ReadState();
    const std::vector<TRunResult> got = RunAll();
    const TFloatState after = ReadState();
    // Must precede the checks: they format numbers and may print, which should not happen with odd
    // rounding or unmasked traps.
    std::fesetenv(&original);

    // Stops on a mismatch, since the loop below indexes expected with the positions of got.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == expected[i]) << "case " << i << ": " << got[i].Texts << " instead of " << expected[i].Texts;
    EXPECT_TRUE(after == before) << std::hex << "x87 control " << before.X87Control << " -> " << after.X87Control
                                 << ", MXCSR " << before.Mxcsr << " -> " << after.Mxcsr << ", flags " << before.Flags
                                 << " -> " << after.Flags;
}

// Each row disturbs one aspect of the state, so a failing test name says which one leaked in or
// was not handed back.
INSTANTIATE_TEST_SUITE_P(Core, ForeignStateTest, testing::Values(
    TForeignState{"RoundingUpward", [] { std::fesetround(FE_UPWARD); }},
    TForeignState{"RoundingDownward", [] { std::fesetround(FE_DOWNWARD); }},
    TForeignState{"RoundingTowardZero", [] { std::fesetround(FE_TOWARDZERO); }},
    TForeignState{"X87Precision53Bits", [] { SetX87Precision(2); }},
    TForeignState{"X87Precision24Bits", [] { SetX87Precision(0); }},
    TForeignState{"FlushToZeroAndDenormalsAreZero", [] { SetMxcsrBits(0x8040); }},
    // Flags the caller had raised must still be raised afterwards.
    TForeignState{"InexactAndUnderflowFlagsRaised", [] { std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW); }},
    TForeignState{"TrapsUnmasked", [] { UnmaskTraps(); }}),
    [](const testing::TestParamInfo<TForeignState>& info) { return std::string(info.param.Name); });

} // namespace
