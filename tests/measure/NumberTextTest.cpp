// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include "WithSeparator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

using measure::Extended;
using measure::FormatFixed;

namespace {

struct TFormatCase {
    Extended Value;
    int Decimals;
    const char* Text;  // with "." as separator
};

void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Text; }

class FormatFixedTest : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatFixedTest, WritesTheRoundedText)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormatFixed(c.Value, c.Decimals, "."), c.Text);
    EXPECT_EQ(FormatFixed(c.Value, c.Decimals, ","), WithSeparator(c.Text, ","));
}

INSTANTIATE_TEST_SUITE_P(Examples, FormatFixedTest, testing::Values(
    // half away from zero on the decimal digits, also for exact binary halves
    TFormatCase{2.25L, 1, "2.3"},
    TFormatCase{220.5L, 0, "221"},
    TFormatCase{221.5L, 0, "222"},
    TFormatCase{0.125L, 2, "0.13"},
    TFormatCase{-2.25L, 1, "-2.3"},
    // the digits of the stored value decide: the double nearest 2.675 is 2.67499999999999982...
    TFormatCase{static_cast<double>(2.675), 2, "2.67"},
    // ...but 18 significant digits come first: 2.5 - 2^-62 is 2.50000000000000000 there
    TFormatCase{0x1.3ffffffffffffffep+1L, 0, "3"},
    // 18 digits, not 17: 2.49999999999999996 rounds to 2, where 17 digits would give 2.5000000000000000 and 3
    TFormatCase{2.4999999999999999601L, 0, "2"},
    // ...and not 19: 2.5 - 3 * 2^-62 is 2.50000000000000000 at 18 digits, 2.499999999999999999 at 19
    TFormatCase{0x1.3ffffffffffffffap+1L, 0, "3"},
    // 64 digits, 1.23456789049999999955...: the 19th alone decides, and carries into the 10th
    TFormatCase{0x9e06521531d19a4fp-63L, 9, "1.234567891"},
    // the 18th digit rounds half to even (odd 9 up, then ten digits half away), a 4 after it not at all
    TFormatCase{1234567890499999995.0L, 0, "1.234567891E18"},
    TFormatCase{1234567890499999994.0L, 0, "1.23456789E18"},
    TFormatCase{0x1p64L, 0, "1.844674407E19"},  // 18446744073709551616: every factor 2 of a large power kept
    TFormatCase{static_cast<double>(0.145), 1, "0.1"},
    // zero fill beyond ten significant digits
    TFormatCase{123456789.123L, 2, "123456789.10"},
    TFormatCase{9876543210.4L, 2, "9876543210.00"},
    TFormatCase{1.0049710736196961928L, 2, "1.00"},
    TFormatCase{7.0L, 0, "7"},
    TFormatCase{0.0L, 2, "0.00"},
    TFormatCase{0.0L, 0, "0"},
    // signs: zero has none; tiny negatives are an unsigned zero, small ones keep theirs
    TFormatCase{-0.0L, 1, "0.0"},
    TFormatCase{-0.004L, 2, "-0.00"},
    TFormatCase{-0.001L, 2, "-0.00"},
    TFormatCase{-0.0009L, 2, "0.00"},
    TFormatCase{-0.4L, 0, "-0"},
    TFormatCase{-0.04L, 0, "0"},
    TFormatCase{0.005L, 2, "0.01"},
    TFormatCase{0.0049L, 2, "0.00"},
    TFormatCase{0.05L, 0, "0"},
    TFormatCase{0.5L, 0, "1"},
    TFormatCase{9.995L, 2, "10.00"},
    TFormatCase{99.96L, 1, "100.0"},
    // scientific from 1E10 up, at most ten significant digits, trailing zeros dropped
    TFormatCase{1e11L, 0, "1E11"},
    TFormatCase{1.5e12L, 2, "1.5E12"},
    TFormatCase{9999999999.9L, 0, "1E10"},
    TFormatCase{9999999999.4L, 0, "9999999999"},
    TFormatCase{-1.23456789012e15L, 1, "-1.23456789E15"},
    TFormatCase{static_cast<float>(3.376035474e38), 0, "3.376035474E38"},
    TFormatCase{1e300L, 0, "1E300"},
    TFormatCase{1e-300L, 2, "0.00"},
    TFormatCase{0x1p-16445L, 2, "0.00"},  // the smallest denormal
    TFormatCase{0x1.fffffffffffffffep16383L, 0, "1.189731495E4932"}),
    // The text alone is no unique name ("0.00" comes from several values): number the rows.
    [](const testing::TestParamInfo<TFormatCase>& info) {
        std::string name = "Row" + std::to_string(info.index) + "_";
        for (const char c : std::string(info.param.Text)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(FormatFixed, WritesAMultiByteSeparatorWhole)
{
    EXPECT_EQ(FormatFixed(2.5L, 2, "\u066B"), "2\u066B50");
}

TEST(FormatFixed, NamesNonFiniteValues)
{
    EXPECT_EQ(FormatFixed(INFINITY, 0, "."), "INF");
    EXPECT_EQ(FormatFixed(-INFINITY, 0, "."), "-INF");
    EXPECT_EQ(FormatFixed(NAN, 0, "."), "NAN");
}

} // namespace
