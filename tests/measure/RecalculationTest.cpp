// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recalculation.h"

#include "WithSeparator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

using namespace measure;

namespace {

// The common starting point of the tests below, which then change single fields. The texts stand
// in the order of TField: capacitance in pF, inductance in µH, frequency in kHz, notch in dB,
// impedance in ohms and capacitor Q. None of them has decimals, so they are valid with either
// separator.
TRecalcInput StartUp(const std::string& sep)
{
    return {{"500", "1", "7100", "40", "50", "2000"}, TEntryMode::emCapacitance, TCircuit::ccParallel, sep};
}

// Short names that keep the rows of the tables below readable.
constexpr auto C = TEntryMode::emCapacitance;
constexpr auto L = TEntryMode::emInductance;
constexpr auto P = TCircuit::ccParallel;
constexpr auto S = TCircuit::ccSeries;

// Changed and expected texts are both written with "."; the test converts them to the separator it
// runs with.
struct TRunCase {
    const char* Name;
    std::map<TField, std::string> Changes;  // on top of the start-up texts
    TEntryMode Mode;
    TCircuit Circuit;
    // The computed one of the pair: the inductance when the capacitance is entered, the
    // capacitance when the inductance is.
    const char* Component;
    const char* CircuitQ;
    const char* CoilQ;
};

// Found by the test framework through the argument's type; without it a failure would show the row
// as raw bytes.
void PrintTo(const TRunCase& c, std::ostream* os) { *os << c.Name; }

// Pairs every row with every separator, so the 14 rows make 28 tests.
class WorkedExampleTest : public testing::TestWithParam<std::tuple<TRunCase, std::string>> {};

TEST_P(WorkedExampleTest, ShowsTheExpectedTexts)
{
    const auto& [c, sep] = GetParam();
    TRecalcInput input = StartUp(sep);
    // Turns a "0.5" of the table into "0,5" for the comma runs; texts without a point stay as they
    // are.
    for (const auto& [field, text] : c.Changes) input.Texts[field] = WithSeparator(text, sep);
    input.Mode = c.Mode;
    input.Circuit = c.Circuit;
    TModuleValues values;
    const TRecalcOutcome out = Recalculate(input, values);
    // Stops here on an error, as the texts compared below may then be missing.
    ASSERT_EQ(out.Error, TErrorKind::ekNone) << out.ErrorMessage;
    ASSERT_FALSE(out.FailedCheck);
    EXPECT_EQ(out.ComponentText, WithSeparator(c.Component, sep));
    EXPECT_EQ(out.CircuitQText, WithSeparator(c.CircuitQ, sep));
    EXPECT_EQ(out.CoilQText, WithSeparator(c.CoilQ, sep));
}

INSTANTIATE_TEST_SUITE_P(Notch, WorkedExampleTest, testing::Combine(testing::Values(
    TRunCase{"StartUp", {}, C, P, "1.00", "221", "248"},
    TRunCase{"Series", {}, C, S, "1.00", "178", "195"},
    TRunCase{"InductanceEntry", {}, L, P, "502", "222", "250"},
    TRunCase{"DriftBack", {{fdCapacitance, "502"}}, C, P, "1.00", "222", "249"},
    TRunCase{"FortySevenPicofarad", {{fdCapacitance, "47"}, {fdFrequency, "14000"}}, C, P, "2.75", "41", "42"},
    TRunCase{"TenMicrohenry", {{fdInductance, "10"}, {fdFrequency, "1000"}}, L, P, "2533", "158", "171"},
    TRunCase{"PoorCapacitor", {{fdCapacitorQ, "200"}}, C, P, "1.00", "221", "???"},
    TRunCase{"SixDecibel", {{fdNotch, "6"}}, C, P, "1.00", "2.2", "2.2"},
    TRunCase{"HalfDecibel", {{fdNotch, "0.5"}}, C, P, "1.00", "0.1", "???"},
    TRunCase{"LargestParallel", {{fdNotch, "763.6"}}, C, P, "1.00", "3.376035474E38", "???"},
    TRunCase{"LargestSeries", {{fdNotch, "765.5"}}, C, S, "1.00", "3.377938775E38", "???"},
    // Inputs found with tests/measure/golden_values.py that land exactly on a
    // Q of 10, where the decimals change: 10 shows none.
    TRunCase{"CircuitQExactlyTen", {{fdImpedance, "2.264261484146118"}}, C, P, "1.00", "10", "10"},
    TRunCase{"CoilQExactlyTen", {{fdNotch, "6"}, {fdCapacitorQ, "2.853409824680736"}}, C, P, "1.00", "2.2", "10"},
    TRunCase{"ReadsAComputedFieldItOverwrites", {{fdInductance, "junk"}}, C, P, "1.00", "221", "248"}),
    testing::Values(std::string("."), std::string(","))),
    [](const auto& info) {
        // Test names allow no punctuation, so the separator is spelled out; without it the two
        // runs of a row would share a name.
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == "." ? "_Point" : "_Comma");
    });

// The stored results bit for bit, as worked out by tests/measure/golden_values.py
// in exact arithmetic rounded to 64 bits after every operation: they pin the
// floating-point state the core sets itself (64-bit precision, rounding to
// nearest), not only that a caller's state does not leak in. At 53 bits the
// capacitance of SmallCoil and the inductance of BigCapacitor would differ.
struct TStoredCase {
    const char* Name;
    // All six fields in the order of StartUp, written with ".". The one that is to be computed
    // needs a text too, but the stored value replaces it.
    TFieldTexts Texts;
    TEntryMode Mode;
    TCircuit Circuit;
    // In base units: 7100 kHz is stored as 7100000 Hz, 500 pF as 5e-10 F.
    double FreqHz, CapFarad, IndHenry;
    // Kept in single precision, so an entered 17.3 is expected as the float nearest to it.
    float NotchDb, ZOhm, QCircuit, QCoil;
};

// Shows the row's name in failure messages.
void PrintTo(const TStoredCase& c, std::ostream* os) { *os << c.Name; }

class StoredValuesTest : public testing::TestWithParam<TStoredCase> {};

// Looks at the stored values alone, inputs and results alike; the displayed texts round too
// coarsely to reveal a wrong last bit.
TEST_P(StoredValuesTest, AreExactlyTheExtendedResultsRoundedToTheirWidths)
{
    const TStoredCase& c = GetParam();
    TModuleValues values;
    const TRecalcOutcome out = Recalculate(RecalcInputOf(c.Texts, c.Circuit, c.Mode, "."), values);
    ASSERT_EQ(out.Error, TErrorKind::ekNone) << out.ErrorMessage;
    // Writes a double exactly, so equal texts mean equal bits, the sign of zero included, and a
    // failure shows the differing digit. The float members widen to double without rounding.
    const auto hex = [](double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%a", v);
        return std::string(text);
    };
    EXPECT_EQ(hex(values.FreqHz), hex(c.FreqHz));
    EXPECT_EQ(hex(values.CapFarad), hex(c.CapFarad));
    EXPECT_EQ(hex(values.IndHenry), hex(c.IndHenry));
    EXPECT_EQ(hex(values.NotchDb), hex(c.NotchDb));
    EXPECT_EQ(hex(values.ZOhm), hex(c.ZOhm));
    EXPECT_EQ(hex(values.QCircuit), hex(c.QCircuit));
    EXPECT_EQ(hex(values.QCoil), hex(c.QCoil));
}

// In SeriesInductanceEntry the capacitance text "1" is overwritten: 0.00123 µH at 99999.99 kHz
// gives about 2059 pF, and that is the expected CapFarad. The literals are hexadecimal so that no
// decimal conversion can blur the last bit.
INSTANTIATE_TEST_SUITE_P(Golden, StoredValuesTest, testing::Values(
    TStoredCase{"StartUp", {"500", "1", "7100", "40", "50", "2000"}, C, P,
                0x1.b159800000000p+22, 0x1.12e0be826d695p-31, 0x1.0dc51618abfa8p-20,
                0x1.4000000000000p+5f, 0x1.9000000000000p+5f, 0x1.b9a5240000000p+7f, 0x1.f075b80000000p+7f},
    TStoredCase{"SeriesInductanceEntry", {"1", "0.00123", "99999.99", "40", "50", "2000"}, L, S,
                0x1.7d783d8000000p+26, 0x1.1b09c886da003p-29, 0x1.52198e2aaa6a8p-30,
                0x1.4000000000000p+5f, 0x1.9000000000000p+5f, 0x1.87bba20000000p+1f, 0x1.8855520000000p+1f},
    TStoredCase{"OddValues", {"0.1", "1", "1234.5678", "17.3", "75", "2000"}, C, P,
                0x1.2d687cccccccdp+20, 0x1.c25c268497682p-44, 0x1.545c85e703bc2p-3,
                0x1.14cccc0000000p+4f, 0x1.2c00000000000p+6f, 0x1.820bd20000000p-11f, 0x1.820bdc0000000p-11f},
    TStoredCase{"SmallCoil", {"1", "3.3", "14000", "25.1", "50", "800"}, L, P,
                0x1.ab3f000000000p+23, 0x1.587a141c73849p-35, 0x1.baeb22f9294c3p-19,
                0x1.91999a0000000p+4f, 0x1.9000000000000p+5f, 0x1.768eba0000000p+2f, 0x1.79515c0000000p+2f},
    TStoredCase{"BigCapacitor", {"2200", "1", "455", "31.7", "600", "1500"}, C, S,
                0x1.bc56000000000p+18, 0x1.2e5d9e5c45270p-29, 0x1.d28916100480bp-15,
                0x1.fb33340000000p+4f, 0x1.2c00000000000p+9f, 0x1.3da5500000000p+4f, 0x1.41e8000000000p+4f}),
    [](const auto& info) { return std::string(info.param.Name); });

// The checks look at the texts before anything is converted or stored, and the first field that
// fails ends the run.
TEST(Recalculate, ChecksTheFieldsInOrderAndChangesNothing)
{
    TRecalcInput input = StartUp(".");
    // Three fields are bad at once; capacitance comes first in field order, so it must be the one
    // reported.
    input.Texts[fdFrequency] = "";
    input.Texts[fdCapacitance] = "0";
    input.Texts[fdCapacitorQ] = "0";
    TModuleValues values;
    // A marker: a run that got as far as storing the frequency would replace it by 7100000.
    values.FreqHz = 1;
    const TRecalcOutcome out = Recalculate(input, values);
    EXPECT_EQ(out.FailedCheck, fdCapacitance);
    EXPECT_FALSE(out.ComponentText || out.CircuitQText || out.CoilQText);
    EXPECT_EQ(values.FreqHz, 1);

    // A failing last field stops it too: every other field would compute.
    input = StartUp(".");
    // values still holds the marker from above, so one run serves both checks.
    input.Texts[fdCapacitorQ] = "0";
    const TRecalcOutcome last = Recalculate(input, values);
    EXPECT_EQ(last.FailedCheck, fdCapacitorQ);
    EXPECT_FALSE(last.ComponentText || last.CircuitQText || last.CoilQText);
    EXPECT_EQ(values.FreqHz, 1);

    // Both C and L are checked whatever the entry mode; only the text "0" fails, not the value.
    EXPECT_EQ(FirstFailingField({"1", "0", "1", "1", "1", "1"}), fdInductance);
    // An empty text fails just as "0" does.
    EXPECT_EQ(FirstFailingField({"1", "1", "1", "1", "1", ""}), fdCapacitorQ);
    // The comparison is with the exact text, without trimming or converting. These texts pass
    // although some have the value zero; such a zero shows up later as a division error, as in
    // ZeroFrequency below.
    EXPECT_EQ(FirstFailingField({"00", "0.0", " 0", ".", "0 ", "-0"}), std::nullopt);
}

// A failing run keeps what it wrote before the error and leaves the rest as the previous run left it.
struct TFailCase {
    const char* Name;
    std::map<TField, std::string> Changes;
    TEntryMode Mode;
    TCircuit Circuit;
    // The error is that of the first step that fails; later steps are not tried.
    TErrorKind Error;
    // Whether the failure comes late enough for the component text to be there already.
    bool WritesComponent;
    const char* CircuitQ;  // nullptr: not written
};

// Names the row in failure messages in place of its bytes.
void PrintTo(const TFailCase& c, std::ostream* os) { *os << c.Name; }

class FailureTest : public testing::TestWithParam<TFailCase> {};

// Runs twice on the same values: a good run fills them, then the failing one shows which of them
// it touched.
TEST_P(FailureTest, EndsAtTheFailingStep)
{
    const TFailCase& c = GetParam();
    TModuleValues values;
    // Leaves a circuit Q of 220.82 and a coil Q of 248.2 behind, which the checks below look for
    // again.
    Recalculate(StartUp("."), values);
    // Must be copied before the second run, which writes into the same object.
    const TModuleValues previous = values;

    TRecalcInput input = StartUp(".");
    for (const auto& [field, text] : c.Changes) input.Texts[field] = text;
    input.Mode = c.Mode;
    input.Circuit = c.Circuit;
    const TRecalcOutcome out = Recalculate(input, values);

    EXPECT_EQ(out.Error, c.Error);
    EXPECT_EQ(out.ComponentText.has_value(), c.WritesComponent);
    // Depends on the entry mode alone, so it is right even if the component was never computed.
    EXPECT_EQ(out.ComponentField, c.Mode == C ? fdInductance : fdCapacitance);
    // nullptr marks a circuit Q that must be absent, and its stored value must then still be the
    // previous one.
    if (c.CircuitQ) {
        EXPECT_EQ(out.CircuitQText, c.CircuitQ);
    } else {
        EXPECT_EQ(out.CircuitQText, std::nullopt);
        EXPECT_EQ(values.QCircuit, previous.QCircuit);
    }
    // No row gets as far as the coil Q, so its text and value are checked without a case.
    EXPECT_EQ(out.CoilQText, std::nullopt);
    EXPECT_EQ(values.QCoil, previous.QCoil);
}

// The rows follow the order of the computation. ZeroDecibel: 0 dB gives a circuit Q of 0, shown as
// "0.0", and only the coil step then divides by it. FrequencyBeyondDouble: 1e306 kHz is 1e309 Hz,
// above the largest double of about 1.8e308. FrequencyUnderflowsToZero: 1e-3997 Hz fits the
// extended type, but is stored as 0 and then divided by. A bad notch or impedance text still
// leaves the component written, because these fields are converted after it.
INSTANTIATE_TEST_SUITE_P(Errors, FailureTest, testing::Values(
    TFailCase{"ZeroFrequency", {{fdFrequency, "0.0"}}, C, P, TErrorKind::ekZeroDivide, false, nullptr},
    TFailCase{"LoneSeparatorCapacitance", {{fdCapacitance, "."}}, C, P, TErrorKind::ekZeroDivide, false, nullptr},
    TFailCase{"ZeroInductanceEntry", {{fdInductance, "00"}}, L, P, TErrorKind::ekZeroDivide, false, nullptr},
    TFailCase{"ZeroDecibel", {{fdNotch, "0.0"}}, C, P, TErrorKind::ekZeroDivide, true, "0.0"},
    TFailCase{"ZeroImpedanceParallel", {{fdImpedance, "0.0"}}, C, P, TErrorKind::ekZeroDivide, true, "0.0"},
    TFailCase{"ZeroImpedanceSeries", {{fdImpedance, "0.0"}}, C, S, TErrorKind::ekZeroDivide, true, nullptr},
    TFailCase{"ZeroCapacitorQ", {{fdCapacitorQ, "0.0"}}, C, P, TErrorKind::ekZeroDivide, true, "221"},
    TFailCase{"OverflowParallel", {{fdNotch, "763.7"}}, C, P, TErrorKind::ekOverflow, true, nullptr},
    TFailCase{"OverflowSeries", {{fdNotch, "765.6"}}, C, S, TErrorKind::ekOverflow, true, nullptr},
    TFailCase{"NotchBeyondExtended", {{fdNotch, "1e400"}}, C, P, TErrorKind::ekOverflow, true, nullptr},
    TFailCase{"FrequencyBeyondDouble", {{fdFrequency, "1e306"}}, C, P, TErrorKind::ekOverflow, false, nullptr},
    TFailCase{"FrequencyUnderflowsToZero", {{fdFrequency, "1e-4000"}}, C, P, TErrorKind::ekZeroDivide, false, nullptr},
    TFailCase{"NotANumber", {{fdImpedance, "5O"}}, C, P, TErrorKind::ekConvert, true, nullptr},
    TFailCase{"WrongSeparator", {{fdNotch, "40,5"}}, C, P, TErrorKind::ekConvert, true, nullptr},
    TFailCase{"BeyondExtended", {{fdCapacitance, "1e4999"}}, C, P, TErrorKind::ekConvert, false, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same 0.0 dB that ends in a division error in ZeroDecibel passes here, since the coil step is
// left out.
TEST(Recalculate, WithoutACapacitorQEndsAfterTheCircuitQ)
{
    TRecalcInput input = StartUp(".");
    input.WithCoilQ = false;
    input.Texts[fdCapacitorQ] = "";  // not checked
    input.Texts[fdNotch] = "0.0";   // Q circuit 0: the coil step would divide by zero
    TModuleValues values;
    const TRecalcOutcome out = Recalculate(input, values);
    EXPECT_EQ(out.FailedCheck, std::nullopt);
    EXPECT_EQ(out.CircuitQText, "0.0");
    EXPECT_EQ(out.CoilQText, std::nullopt);
    EXPECT_EQ(out.Error, TErrorKind::ekNone);
}

// The code of the last character decides: above "." (0x2E) a full stop is added, as for letters
// and for the digit 5 (0x35); at or below it, as for "!" (0x21), the text stays. An empty text has
// no last character and stays empty.
TEST(WithClosingFullStop, AppendsAfterACodeAboveTheFullStop)
{
    EXPECT_EQ(WithClosingFullStop("Fehler bei Fließkommaoperation"), "Fehler bei Fließkommaoperation.");
    EXPECT_EQ(WithClosingFullStop("'x'"), "'x'");  // ' is below the full stop
    EXPECT_EQ(WithClosingFullStop("Achtung!"), "Achtung!");
    EXPECT_EQ(WithClosingFullStop("Wert 5"), "Wert 5.");
    EXPECT_EQ(WithClosingFullStop("Ende."), "Ende.");
    EXPECT_EQ(WithClosingFullStop("'Ä"), "'Ä.");
    EXPECT_EQ(WithClosingFullStop(""), "");
}

TEST(Recalculate, AFrequencyBeyondDoubleOverflowsWhenStored)
{
    TRecalcInput input = StartUp(".");
    input.Texts[fdFrequency] = "1e1000";  // f = 1e1003 Hz fits the extended type, not a double
    TModuleValues values;
    const TRecalcOutcome out = Recalculate(input, values);
    EXPECT_EQ(out.Error, TErrorKind::ekOverflow);
    // The frequency is stored before the component is computed, so the overflow leaves no
    // component text.
    EXPECT_EQ(out.ComponentText, std::nullopt);
}

TEST(Recalculate, ZeroOverZeroIsAnInvalidOperation)
{
    // A huge frequency and capacitance make the stored inductance underflow to
    // zero; with Z = 0 the parallel circuit Q is then 0 / 0.
    TRecalcInput input = StartUp(".");
    TModuleValues values;
    // Traced: f = 1e303 Hz and C = 1e288 F give L of about 2.5e-896 H. The extended type holds
    // that, a double does not, and the store makes it 0 without an error.
    input.Texts[fdFrequency] = "1e300";
    input.Texts[fdCapacitance] = "1e300";
    input.Texts[fdImpedance] = "0.0";
    const TRecalcOutcome out = Recalculate(input, values);
    EXPECT_EQ(values.IndHenry, 0.0);
    // The underflow itself is no failure: the zero inductance is shown, and the run ends one step
    // later.
    EXPECT_EQ(out.ComponentText, "0.00");
    EXPECT_EQ(out.Error, TErrorKind::ekInvalidOp);
    EXPECT_EQ(out.ErrorMessage, "Fehler bei Fließkommaoperation");
}

// With both Q equal, 1/Q - 1/Q is exactly 0 and the coil Q would be its reciprocal. This needs
// equality to the last bit, so the text is made from the stored value.
TEST(Recalculate, CapacitorQEqualToTheCircuitQDividesByZero)
{
    TModuleValues values;
    TRecalcInput input = StartUp(".");
    // A first run only to learn the circuit Q; the capacitor Q has no influence on it, so the
    // second run finds the same one.
    Recalculate(input, values);
    char exact[64];
    // 40 significant digits write this float without rounding, so the text converts back to the
    // same value. The displayed "221" would not.
    std::snprintf(exact, sizeof exact, "%.40Lg", static_cast<long double>(values.QCircuit));
    input.Texts[fdCapacitorQ] = exact;
    const TRecalcOutcome out = Recalculate(input, values);
    EXPECT_EQ(out.CircuitQText, "221");
    EXPECT_EQ(out.Error, TErrorKind::ekZeroDivide);
    EXPECT_EQ(out.ErrorMessage, "Fließkommadivision durch Null");
}

// With "," as separator the point is no valid character, and no group separator either. The
// message quotes the text with its spaces.
TEST(Recalculate, ReportsTheConvertedTextUnchanged)
{
    TRecalcInput input = StartUp(",");
    input.Texts[fdFrequency] = "  7.100 ";
    TModuleValues values;
    const TRecalcOutcome out = Recalculate(input, values);
    EXPECT_EQ(out.Error, TErrorKind::ekConvert);
    EXPECT_EQ(out.ErrorMessage, "'  7.100 ' ist kein gültiger Fließkommawert");
    // Start 1 skips the opening quote mark; Length 8 counts two spaces, five characters and the
    // trailing space.
    EXPECT_EQ(out.ErrorQuote.Start, 1u);  // where the report may shorten it
    EXPECT_EQ(out.ErrorQuote.Length, 8u);
}

// The limit is not the largest value itself but half a unit above it: anything below that point
// still rounds down to the largest value.
TEST(CheckedStores, OverflowExactlyWhereRoundingGivesInfinity)
{
    const Extended maxDouble = std::numeric_limits<double>::max();
    // Doubles just below 2^1024 lie 2^971 apart, so half a step is 2^970. The sum with maxDouble
    // needs 54 bits and is exact in the extended type.
    const Extended halfUlpDouble = std::ldexp(1.0L, 1023 - 53);
    EXPECT_EQ(checked::StoreDouble(maxDouble + halfUlpDouble / 2), std::numeric_limits<double>::max());
    // The last extended value before the halfway point.
    EXPECT_EQ(checked::StoreDouble(std::nextafter(maxDouble + halfUlpDouble, 0.0L)), std::numeric_limits<double>::max());
    // Exactly halfway, the tie goes to the even neighbour, which is 2^1024 and thus infinity in a
    // double.
    EXPECT_THROW(checked::StoreDouble(maxDouble + halfUlpDouble), EOverflow);
    EXPECT_THROW(checked::StoreDouble(-(maxDouble + halfUlpDouble)), EOverflow);

    const Extended maxFloat = std::numeric_limits<float>::max();
    // The same for float: steps of 2^104 below 2^128, so half of one is 2^103.
    const Extended halfUlpFloat = std::ldexp(1.0L, 127 - 24);
    EXPECT_EQ(checked::StoreSingle(std::nextafter(maxFloat + halfUlpFloat, 0.0L)), std::numeric_limits<float>::max());
    EXPECT_THROW(checked::StoreSingle(maxFloat + halfUlpFloat), EOverflow);
    EXPECT_EQ(checked::StoreSingle(1e-60L), 0.0f);  // underflow is no error
}

// The decimals of a capacitance follow the exact thresholds 1e-10 F and 1e-11 F.
TEST(PicofaradText, DecidesOnTheStoredValueAgainstExtendedThresholds)
{
    const double nearHundred = 1e-10;  // lies just above 1e-10
    const double nearTen = 1e-11;      // lies just below 1e-11
    // From 1e-10 F up there are no decimals; one double lower there is one, although both values
    // round to 100.
    EXPECT_EQ(PicofaradText(nearHundred, "."), "100");
    EXPECT_EQ(PicofaradText(std::nextafter(nearHundred, 0.0), "."), "100.0");
    // The double nearest 1e-11 falls short of the extended threshold, so it still gets two
    // decimals. The next double up gets one.
    EXPECT_EQ(PicofaradText(nearTen, "."), "10.00");
    EXPECT_EQ(PicofaradText(std::nextafter(nearTen, 1.0), ","), "10,0");
}

// The coil Q is shown from exactly 1 up; below that it means nothing.
TEST(ComputeCoilQ, ShowsExactlyOneAndHidesLess)
{
    TModuleValues values;
    // Set by hand in place of the circuit Q step: ComputeCoilQ reads it from values and stores its
    // own result in QCoil.
    values.QCircuit = 0.5f;
    EXPECT_EQ(ComputeCoilQ(values, 1.0, "."), "1.0");  // 1 / (1/0.5 - 1/1) = 1 exactly
    EXPECT_EQ(values.QCoil, 1.0f);
    EXPECT_EQ(ComputeCoilQ(values, 1.01, "."), "???");                      // 0.99
    values.QCircuit = 5.0f;
    EXPECT_EQ(ComputeCoilQ(values, 10.0, "."), "10");  // 1 / (1/5 - 1/10) = 10: no decimals from 10 up
    EXPECT_EQ(values.QCoil, 10.0f);
    // 1 / (1/5 - 1/0.4) = -0.43: a capacitor Q below the circuit Q has no meaningful coil Q.
    EXPECT_EQ(ComputeCoilQ(values, 0.4, "."), "???");                      // negative
}

// The decimals follow the unrounded µH value: 2 below 10, 1 below 100. No
// stored inductance is exactly 10 or 100 µH in extended precision (H times
// 1e6 of the nearest doubles misses both by about 1e-15), so the doubles on
// either side pin each threshold (values from tests/measure/golden_values.py's
// exact arithmetic).
TEST(MicrohenryText, DecidesOnTheUnroundedValue)
{
    // 9.999 is below 10 and gets two decimals, though rounding then makes it 10.00; deciding on
    // the rounded value would give 10.0.
    EXPECT_EQ(MicrohenryText(9.999e-6, "."), "10.00");
    EXPECT_EQ(MicrohenryText(0x1.4f8b588e368f0p-17, "."), "10.00");  // 10 - 8.8e-16 µH
    // One double above the row before, which is enough to drop a decimal.
    EXPECT_EQ(MicrohenryText(0x1.4f8b588e368f1p-17, "."), "10.0");   // 10 + 8.2e-16 µH, the literal 10e-6
    // The same at the upper threshold: 99.99 keeps one decimal and rounds to 100.0.
    EXPECT_EQ(MicrohenryText(99.99e-6, "."), "100.0");
    EXPECT_EQ(MicrohenryText(0x1.a36e2eb1c432cp-14, "."), "100.0");  // 100 - 8.8e-15 µH
    EXPECT_EQ(MicrohenryText(0x1.a36e2eb1c432dp-14, "."), "100");    // 100 + 4.8e-15 µH
}

} // namespace
