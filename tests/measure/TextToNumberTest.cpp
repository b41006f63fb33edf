// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextToNumber.h"

#include <gtest/gtest.h>

#include "WithSeparator.h"

#include <cmath>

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
