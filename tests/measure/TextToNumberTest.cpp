// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextToNumber.h"

#include <gtest/gtest.h>

#include "FloatEnvironment.h"
#include "WithSeparator.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using measure::EConvertError;
using measure::Extended;
using measure::TextToExtended;

namespace {

struct TAcceptCase {
    const char* Text;  // "." stands for the separator under test
    Extended Value;
};

void PrintTo(const TAcceptCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class AcceptTest : public testing::TestWithParam<std::tuple<TAcceptCase, std::string>> {};

TEST_P(AcceptTest, ConvertsToTheNearestExtended)
{
    const auto& [c, sep] = GetParam();
    const Extended value = TextToExtended(WithSeparator(c.Text, sep), sep);
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_EQ(std::signbit(value), std::signbit(c.Value)) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(Grammar, AcceptTest, testing::Combine(testing::Values(
    TAcceptCase{"7100", 7100},
    TAcceptCase{"1.5", 1.5L},
    TAcceptCase{"0.1", 0.1L},
    TAcceptCase{"  +12.", 12},
    TAcceptCase{"-.5  ", -0.5L},
    TAcceptCase{".", 0},
    TAcceptCase{"-.", -0.0L},
    TAcceptCase{"00", 0},
    TAcceptCase{"0.00", 0},
    TAcceptCase{"1e3", 1000},
    TAcceptCase{"1E-3", 0.001L},
    TAcceptCase{"2.5e+2", 250},
    TAcceptCase{"1e", 1},
    TAcceptCase{"1E-", 1},
    TAcceptCase{".e7", 0},
    TAcceptCase{"1E0499", 1e499L},
    TAcceptCase{"1E500", 1e500L},
    TAcceptCase{"1E4932", 1e4932L},
    TAcceptCase{"1E-4931", 1e-4931L},
    // below the normal extended range: a signed zero (every field is stored into a
    // float or double, where such a value is zero anyway)
    TAcceptCase{"1E-4932", 0},
    TAcceptCase{"1E-4999", 0},
    TAcceptCase{"-1E-4999", -0.0L},
    TAcceptCase{"0.000000000000000000000000000001E4960", 1e4930L},
    TAcceptCase{"123456789012345678901234567890", 123456789012345678901234567890.0L}),
    testing::Values(std::string("."), std::string(","))));

// Up to 19 significant digits (an integer below 2^64) and a power of ten up to
// 10^27 (5^27 < 2^64) are each exact in 64 bits, so one correctly rounded
// multiplication or division gives the value; beyond either limit it takes more.
// The rows sit on both sides of the limits, round differently at 53 bits, or are
// ties. Expected: the worked-out value, or the compiler's correctly rounded literal.
INSTANTIATE_TEST_SUITE_P(OneRounding, AcceptTest, testing::Combine(testing::Values(
    TAcceptCase{"1234567890123456789", 1234567890123456789.0L},  // 19 digits
    TAcceptCase{"99999999999999999999", 99999999999999999999.0L},  // 20, beyond 2^64
    TAcceptCase{"18446744073709551617", 0x1p64L},  // 2^64 + 1, 20 digits: a tie, to even
    TAcceptCase{"1234567890.123456789", 1234567890.123456789L},
    TAcceptCase{"-1234567890.1234567891", -1234567890.1234567891L},
    TAcceptCase{"2.718281828459045235", 2.718281828459045235L},
    TAcceptCase{"1e27", 1e27L},
    TAcceptCase{"1e-27", 1e-27L},
    TAcceptCase{"9999999999999999999e27", 9999999999999999999e27L},
    TAcceptCase{"9999999999999999999e-27", 9999999999999999999e-27L},
    TAcceptCase{"9e28", 9e28L},    // 9 times 10^28 rounded is one unit off
    TAcceptCase{"3e-28", 3e-28L},  // 3 over 10^28 rounded too
    // 37000000000000000010 and ...30 lie halfway between neighbours 4 apart
    TAcceptCase{"3700000000000000001e1", 37000000000000000008.0L},
    TAcceptCase{"3700000000000000003e1", 37000000000000000032.0L},
    // zeros in front of or behind the digits count for nothing but the power
    TAcceptCase{"0000000000001234567890123456789", 1234567890123456789.0L},
    TAcceptCase{"12345678901234567890000000", 12345678901234567890000000.0L},
    TAcceptCase{"12345678901234567890e-28", 1234567890123456789e-27L},
    TAcceptCase{"1234567890123456789e-28", 1234567890123456789e-28L},
    TAcceptCase{"0.0000000000000000000000000001e27", 0.1L},
    TAcceptCase{"-0.000e5", -0.0L},
    TAcceptCase{"-00E-30", -0.0L},
    TAcceptCase{"+0.0", 0}),
    testing::Values(std::string("."), std::string(","))));

// Random texts around those limits (up to 24 digits, zeros in front and
// behind, powers up to 10^+-35) against the C library's conversion.
TEST(TextToExtended, AgreesWithTheCLibraryOnRandomTexts)
{
    std::mt19937_64 random(7100);
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int n = 0; n < 100000; ++n) {
        std::string text = std::string(uniform(0, 2) == 0 ? "-" : "") + std::string(uniform(0, 3) == 0 ? uniform(1, 8) : 0, '0');
        const auto digits = [&](int count) {
            for (int i = 0; i < count; ++i) text += static_cast<char>('0' + uniform(0, 9));
        };
        digits(uniform(0, 12));
        if (text.empty() || text == "-" || uniform(0, 1) == 0) {
            text += '.';
            digits(uniform(1, 12));
        }
        if (uniform(0, 3) == 0) text.append(uniform(1, 8), '0');
        if (uniform(0, 1) == 0) text += "e" + std::to_string(uniform(-35, 35));

        Extended expected = 0;
        {
            const measure::TFloatEnvironment environment;  // rounding to nearest, 64 bits
            expected = std::strtold(text.c_str(), nullptr);
        }
        const Extended value = TextToExtended(text, ".");
        ASSERT_EQ(value, expected) << text;
        ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

class RejectTest : public testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(RejectTest, RaisesTheConversionErrorWithTheTextUnchanged)
{
    const auto& [pattern, sep] = GetParam();
    const std::string text = WithSeparator(pattern, sep);
    try {
        TextToExtended(text, sep);
        ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' ist kein gültiger Fließkommawert");
    }
}

INSTANTIATE_TEST_SUITE_P(Grammar, RejectTest, testing::Combine(testing::Values<std::string>(
    "", " ", "-", "+", "e5", "E", "abc", "1a", "12 3", "1..2", "1.2.3", "--1", "+-1",
    "\t1", "1\t", "1\n", "1,000.5x", "1e5000", "1E4999", "1e1e1", "0x10", "inf", "nan",
    "\xC3\xA4", "1E50000",
    "1E-5000", "-0.5E-5000",  // an exponent of 5000 or more, either way
    "1" + std::string(4940, '0') + "E-1"),  // 10^4939: its digits, not its exponent, put it above the range
    testing::Values(std::string("."), std::string(","))));

TEST(TextToExtended, KeepsAPastedNulInTheMessage)
{
    const std::string text("1\0" "2", 3);
    try {
        TextToExtended(text, ".");
        ADD_FAILURE() << "accepted a NUL";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' ist kein gültiger Fließkommawert");
    }
}

TEST(TextToExtended, AcceptsOnlyTheGivenSeparator)
{
    EXPECT_EQ(TextToExtended("1,5", ","), 1.5L);
    EXPECT_THROW(TextToExtended("1.5", ","), EConvertError);
    EXPECT_THROW(TextToExtended("1,5", "."), EConvertError);
    EXPECT_THROW(TextToExtended("1.500,5", ","), EConvertError);  // no group separators
    EXPECT_EQ(TextToExtended("2\u066B5", "\u066B"), 2.5L);
}

} // namespace
