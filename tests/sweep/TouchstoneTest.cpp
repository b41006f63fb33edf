// SPDX-License-Identifier: GPL-3.0-or-later
// The reader on small files written here: the power |S21|² and the phase it
// takes from each layout, and the line it names for each fault.
#include "NotchFit.h"
#include "SweepErrors.h"
#include "SweepFile.h"
#include "SyntheticSweep.h"
#include "Touchstone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace sweep;

namespace {

// One readable text with the sweep it must give. FrequencyHz and Power run in parallel: the test
// loops over FrequencyHz and uses the same index in Power, so a row needs as many powers as
// frequencies. Rows are filled by position, so one that sets Transmission must write out the
// reference resistance before it, even when that is the default 50.
struct ReadCase {
    // Ends up in the name of the generated test through the lambda that closes the table.
    // GoogleTest takes only letters, digits and underscores there, and no name twice within a
    // table.
    const char* Name;
    // No file of this name is opened. Its extension matters all the same: .s1p, .s2p and .s3p give
    // the port count in a version 1 text, while .txt or .dat leave it to the first data line,
    // three numbers for one port and nine for two.
    const char* FileName;
    std::string Text;
    // In hertz after the option line's unit, so a 1 under MHz is 1e6. Repeated values are listed
    // as spread: for 1, 3, 3, 4 the run of 3s owns the interval from (1+3)/2 = 2 to (3+4)/2 = 3.5,
    // and each point takes the middle of its half, 2.375 and 3.125. A run at an end mirrors its
    // one known half: 1, 1, 2 gives 0.5 to 1.5, so 0.75 and 1.25.
    std::vector<double> FrequencyHz;
    std::vector<double> Power;  // |S21|² worked out by hand from the text
    // The first port's value where a version 2 text gives one for each port: "[Reference] 75 50"
    // expects 75. The default of 50 also covers texts that name no resistance at all.
    double ReferenceOhm = 50;
    // Makes the reader take the single parameter of a one-port text as S21. Without it such a text
    // is an error, as the row OnePortWithoutTransmission further down shows.
    bool Transmission = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

// Empty because the rows carry all the state; it only ties the parameter type to the suite name
// that TEST_P and the table below must both use.
class ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, TakesS21AtEachFrequency)
{
    const ReadCase& c = GetParam();
    // The text comes first and the name second; both are strings, so swapping them may well
    // compile. The braces build the read options from the one flag.
    const Sweep sweep = ReadTouchstone(c.Text, c.FileName, {c.Transmission});
    // Must be an ASSERT: the loop is bounded by the expected size, and a shorter result would be
    // indexed past its end.
    ASSERT_EQ(sweep.FrequencyHz.size(), c.FrequencyHz.size());
    for (std::size_t i = 0; i < c.FrequencyHz.size(); ++i) {
        // Allows four units in the last place, which absorbs rounding in unit scaling and in
        // spread values such as 2.5 + 1/6.
        EXPECT_DOUBLE_EQ(sweep.FrequencyHz[i], c.FrequencyHz[i]) << i;
        // The tolerance covers squares of decimals that binary cannot hold, such as 0.6² + 0.8² =
        // 1, and the hand value for −3 dB, 10^(−0.3) = 0.501187233627, which is cut after 12
        // decimals and so off by about 3e-13.
        EXPECT_NEAR(sweep.Power(i), c.Power[i], 1e-12) << i;
    }
    // Exact comparison works because the resistance is read without arithmetic and the values
    // used, such as 75, 25 and 0.5, are whole in binary.
    EXPECT_EQ(sweep.ReferenceOhm, c.ReferenceOhm);
}

// What the frequencies 1, 2 and 3 become in a text without an option line, where the unit is GHz.
const std::vector<double> k123 = {1e9, 2e9, 3e9};

// Each layout hides S21 in a different place, and the other pairs hold values that would give a
// wrong power if taken instead. With 12_21 order S21 is the third pair of a full point, with 21_12
// the second. A Lower or Upper matrix has three pairs for two ports and the middle one serves as
// S21, in Upper too, where it is written as S12. Powers follow from the format: MA 0.5 gives 0.25,
// RI 0.3 0.4 gives 0.09 + 0.16 = 0.25, and DB −20 gives 10^(−20/10) = 0.01.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadTest,
    testing::Values(
        // Defaults: GHz, S, MA, R 50; S21 is the second pair of a 2-port point.
        ReadCase{"NoOptionLine", "a.s2p", "1 0.9 0 0.5 10 0.5 10 0.9 0\n2 0.9 0 0.1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n",
                  k123, {0.25, 0.01, 1}},
        ReadCase{"OptionsInAnyOrderAndCase", "a.S2P",
                  "# r 75 Db s mHz\n1 0 0 -20 0 0 0 0 0\n2 0 0 -10 0 0 0 0 0\n3 0 0 0 0 0 0 0 0\n",
                  {1e6, 2e6, 3e6}, {0.01, 0.1, 1}, 75},
        ReadCase{"OnlyTheFirstOptionLineCounts", "a.s2p",
                  "# KHZ S RI R 50\n# HZ Z MA R 1\n1 0 0 0.6 0.8 0 0 0 0\n2 0 0 0.3 0.4 0 0 0 0\n3 0 0 0 0.5 0 0 0 0\n",
                  {1e3, 2e3, 3e3}, {1, 0.25, 0.25}},
        ReadCase{"PointOverTwoLinesCommentsCrlfAndBom", "b.s2p",
                  "\xEF\xBB\xBF! made by hand\r\n# HZ S RI R 50 ! Saver style\r\n10 0 0 0.6 0.8\r\n  0 0 0 0\r\n"
                  "20 0 0\r\n 0.1 0 0 0 0 0 ! S21 = 0.1\r\n30 0 0 1 0 0 0 0 0\r\n",
                  {10, 20, 30}, {1, 0.01, 1}},
        ReadCase{"NoiseBlockIsIgnored", "n.s2p",
                  "# HZ S MA R 50\n1 0 0 0.5 0 0 0 0 0\n2 0 0 0.2 0 0 0 0 0\n3 0 0 0.9 0 0 0 0 0\n"
                  "1 2.5 0.3 170 0.2\n2 2.6 0.3 171 0.2\n",
                  {1, 2, 3}, {0.25, 0.04, 0.81}},
        ReadCase{"PortsFromTheFirstLine", "sweep.txt",
                  "# HZ S MA R 50\n1 0 0 0.5 0 0 0 0 0\n2 0 0 0.2 0 0 0 0 0\n3 0 0 0.9 0 0 0 0 0\n",
                  {1, 2, 3}, {0.25, 0.04, 0.81}},
        ReadCase{"OnePortAsTransmission", "t.dat", "# HZ S DB R 50\n1 -3 0\n2 -20 90\n3 0 0\n", {1, 2, 3},
                  {0.501187233627, 0.01, 1}, 50, true},
        ReadCase{"Version2Order12_21", "v.ts",
                  "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
                  "[Number of Frequencies] 3\n[Reference] 75 50\n[Network Data]\n"
                  "1 9 9 0 0 0.3 0.4 9 9\n2 9 9 0 0 0.1 0 9 9\n3 9 9 0 0 1 0 9 9\n[End]\n",
                  {1, 2, 3}, {0.25, 0.01, 1}, 75},
        ReadCase{"Version2Order21_12WithInformationAndNoise", "v.ts",
                  "[Version] 2.1\n# Hz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n"
                  "[Number of Frequencies] 3\n[Number of Noise Frequencies] 1\n[Begin Information]\nmade [by] hand\n"
                  "[End Information]\n[Network Data]\n1 9 9 0.3 0.4 0 0\n 9 9\n2 9 9 0.1 0 0 0 9 9\n3 9 9 1 0 0 0 9 9\n"
                  "[Noise Data]\n1 2 0.5 90 0.3\n[End]\nanything after the end\n",
                  {1, 2, 3}, {0.25, 0.01, 1}},
        ReadCase{"Version2LowerMatrixReferenceOnItsOwnLine", "v.ts",
                  "[Version] 2.0\n# Hz S MA R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
                  "[Number of Frequencies] 3\n[Reference]\n25\n 75 ! port 2\n[Matrix Format] Lower\n[Network Data]\n"
                  "1 9 0 0.5 0 9 0\n2 9 0 0.1 0 9 0\n3 9 0 1 0 9 0\n",
                  {1, 2, 3}, {0.25, 0.01, 1}, 25},
        ReadCase{"Version2UpperMatrixAndAReferenceBelowAnOhm", "v.ts",
                  "[Version] 2.0\n# Hz S MA\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
                  "[Number of Frequencies] 3\n[Reference] 0.5 75\n[Matrix Format] UPPER\n[Network Data]\n"
                  "1 9 0 0.5 0 9 0\n2 9 0 0.1 0 9 0\n3 9 0 1 0 9 0\n",
                  {1, 2, 3}, {0.25, 0.01, 1}, 0.5},
        ReadCase{"ReferenceBelowAnOhm", "r.s1p", "# HZ S MA R 0.5\n1 0.5 0\n2 0.1 0\n3 1 0\n", {1, 2, 3}, {0.25, 0.01, 1},
                  0.5, true},
        // An .s1p name gives one port even where a line holds nine numbers, as two ports would.
        ReadCase{"OnePortPointsOnOneLine", "a.s1p", "# HZ S MA\n1 0.5 0 2 0.1 0 3 1 0\n", {1, 2, 3}, {0.25, 0.01, 1}, 50,
                  true},
        // More than two ports: the matrix row by row, S21 the first of the second row.
        ReadCase{"ThreePortsRowByRow", "m.s3p",
                  "# HZ S MA\n1 0.9 0 0.8 0 0.7 0\n 0.5 0 0.9 0 0.9 0\n 0.9 0 0.9 0 0.9 0\n"
                  "2 0.9 0 0.8 0 0.7 0\n 0.1 0 0.9 0 0.9 0\n 0.9 0 0.9 0 0.9 0\n"
                  "3 0.9 0 0.8 0 0.7 0\n 1 0 0.9 0 0.9 0\n 0.9 0 0.9 0 0.9 0\n",
                  {1, 2, 3}, {0.25, 0.01, 1}},
        // Lines indented, and lines of blanks alone, read as if they were not.
        ReadCase{"IndentedAndBlankLines", "t.txt", "  \n\t# HZ S MA R 50\n \t\n  1 0.5 0\n\t2 0.1 0\n 3 1 0\n", {1, 2, 3},
                  {0.25, 0.01, 1}, 50, true},
        // Tabs, vertical tabs and form feeds part numbers as spaces do.
        ReadCase{"EveryBlankPartsNumbers", "t.s1p", "#\tHZ\vS\fMA\n1\t0.5\t0\n2\v0.1\v0\n3\f1\f0\n", {1, 2, 3},
                  {0.25, 0.01, 1}, 50, true},
        // Keywords' arguments with blanks after them, CRLF, as Windows programs write them.
        ReadCase{"Version2WithBlanksAfterEachArgument", "v.ts",
                  "[Version] 2.0 \r\n# Hz S RI R 50\r\n[Mixed-Mode Order] not read here\r\n[Number of Ports] 2\t\r\n[Two-Port Data Order] 21_12 \r\n"
                  "[Number of Frequencies] 3 \r\n[Matrix Format] Full \r\n[Network Data]\r\n"
                  "1 9 9 0.3 0.4 9 9 9 9 \r\n2 9 9 0.1 0 9 9 9 9\r\n3 9 9 1 0 9 9 9 9\r\n[End] \r\n",
                  {1, 2, 3}, {0.25, 0.01, 1}},
        // Ctrl-Z after the last line, as DOS programs end a text: alone, padded, or followed by a line break.
        ReadCase{"EndOfFileByte", "z.s1p", "# HZ S MA\r\n1 0.5 0\r\n2 0.1 0\r\n3 1 0\r\n\x1A", {1, 2, 3},
                  {0.25, 0.01, 1}, 50, true},
        ReadCase{"EndOfFileBytesPaddingTheLastLine", "z.s1p", "# HZ S MA\n1 0.5 0\n2 0.1 0\n3 1 0\x1A\x1A \t\x1A\r\n",
                  {1, 2, 3}, {0.25, 0.01, 1}, 50, true},
        // A frequency printed with too few digits repeats the one before: each run of
        // equal values spread evenly over the interval halfway to its neighbours.
        ReadCase{"RepeatedFrequencySpreadBetweenItsNeighbours", "r.s1p", "# HZ S MA\n1 1 0\n3 0.5 0\n3 0.1 0\n4 1 0\n",
                  {1, 2.375, 3.125, 4}, {1, 0.25, 0.01, 1}, 50, true},
        ReadCase{"RepeatsAtBothEnds", "r.s1p", "# HZ S MA\n1 1 0\n1 0.5 0\n2 0.1 0\n3 0.5 0\n3 1 0\n3 1 0\n",
                  {0.75, 1.25, 2, 2.5 + 1.0 / 6, 2.5 + 0.5, 2.5 + 5.0 / 6}, {1, 0.25, 0.01, 0.25, 1, 1}, 50, true},
        ReadCase{"RunsSideBySide", "r.s2p",
                  "# KHZ S MA\n1 0 0 1 0 0 0 0 0\n1 0 0 0.5 0 0 0 0 0\n2 0 0 0.1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n",
                  {750, 1250, 1750, 2250}, {1, 0.25, 0.01, 1}},
        // A run starting at 0 Hz stays at or above 0.
        ReadCase{"RepeatsFromZero", "r.s1p", "# HZ S MA\n0 1 0\n0 0.5 0\n4 0.1 0\n",
                  {0.5, 1.5, 4}, {1, 0.25, 0.01}, 50, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// One text that must be refused, with the full complaint expected. As in ReadCase the flag comes
// last, so rows for two-port texts can leave it out.
struct ErrorCase {
    const char* Name;
    const char* FileName;
    // A std::string and not a plain pointer, because the Utf16 row holds zero bytes: it is built
    // with an explicit length of 10, where a C string would end after the '#'.
    std::string Text;
    // The whole of what(), compared to the letter: file name, then the line number if there is
    // one, then the reason. Rewording a message in the reader means changing its rows here.
    const char* Message;
    // Counted from 1, with comment lines included. It is 0 for faults that belong to the file as a
    // whole, such as too few points or a block never closed, and the message then has no number
    // either. In a point spread over several lines a bad number is named by its own line, while a
    // bad frequency or an incomplete point is named by the line where the point starts.
    long Line;
    // Set where a one-port text has to get past the port check so that the fault meant by the row
    // is the one reported.
    bool Transmission = false;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Name; }

// A second fixture, since a value-parameterized suite has one parameter type and these rows carry
// a message where the others carry a sweep.
class ReadErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadErrorTest, NamesTheFileAndTheLineAtFault)
{
    const ErrorCase& c = GetParam();
    try {
        // The returned sweep is dropped; reaching the next line is itself the failure.
        ReadTouchstone(c.Text, c.FileName, {c.Transmission});
        // FAIL records the failure and returns from the test, so by default nothing is thrown here
        // for the handler below to catch. An exception of another type passes the handler by and
        // GoogleTest reports it as a failure.
        FAIL() << "read without an error";
    } catch (const SweepError& error) {
        EXPECT_EQ(error.Kind(), SweepErrorKind::BadSweep);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(error.what(), c.Message);
        // Checked apart from the message, because callers can read the number without parsing the
        // text.
        EXPECT_EQ(error.Line(), c.Line);
    }
}

const std::string kPoints = "1 0 0 1 0 0 0 0 0\n2 0 0 0.1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n";

// Several rows sit just past a limit. 7000 dB is a magnitude of 10^350 and 1e300 GHz is 1e309 Hz,
// both above the largest double, about 1.8e308. A point of n ports holds 2n² numbers besides its
// frequency, so 288 for 12 ports and 19602 for 99. A falling frequency opens a noise block in a
// two-port text when the line holds five numbers, as in ShortNoiseLine, but not in a nine-number
// line, nor where the points themselves are split into lines of five and four.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadErrorTest,
    testing::Values(
        ErrorCase{"MalformedNumber", "m.s2p", "# HZ S RI R 50\n1 0 0 1 0 0 0 0 0\n2 0 0 0,1 0 0 0 0 0\n",
                   "m.s2p:3: '0,1' is not a number", 3},
        ErrorCase{"Infinite", "m.s2p", "1 0 0 1 0 0 0 0 0\n2 0 0 inf 0 0 0 0 0\n", "m.s2p:2: 'inf' is not a finite number", 2},
        ErrorCase{"NotANumber", "m.s2p", "# HZ S RI\n1 0 0 1 0 0 0 0 0\n2 0 0 0.1 nan 0 0 0 0\n",
                  "m.s2p:3: 'nan' is not a finite number", 3},
        ErrorCase{"BeyondDouble", "m.s2p", "1 0 0 1 0 0 0 0 0\n2 0 0 1e999 0 0 0 0 0\n",
                  "m.s2p:2: '1e999' is not a finite number", 2},
        ErrorCase{"DecibelsBeyondDouble", "m.s2p", "# HZ S DB\n1 0 0 0 0 0 0 0 0\n2 0 0 7000 0 0 0 0 0\n",
                  "m.s2p:3: |S21| is out of range", 3},
        ErrorCase{"NegativeMagnitude", "m.s2p", "# MHZ S MA R 50\n1 0 0 1 0 0 0 0 0\n2 0 0\n -0.5 10 0 0 0 0\n",
                  "m.s2p:4: the magnitude '-0.5' is below 0", 4},
        ErrorCase{"TwoSigns", "m.s2p", "1 0 0 +-1 0 0 0 0 0\n", "m.s2p:1: '+-1' is not a number", 1},
        ErrorCase{"OneFrequencyAllThrough", "r.s2p",
                  "# HZ S RI\n3 0 0 1 0 0 0 0 0\n3 0 0 0.1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n",
                  "r.s2p:3: the frequency '3' repeats the one before", 3},
        ErrorCase{"FallingAfterARepeat", "f.s2p", "# HZ S RI\n" + kPoints + "3 0 0 1 0 0 0 0 0\n2.5 0 0 1 0 0 0 0 0\n",
                  "f.s2p:6: the frequency '2.5' is below the one before", 6},
        // More repeats than doubles hold values between the neighbours, 1 GHz and
        // 1 GHz + 1, 3 or 4 units in the last place (u = 2^-23 Hz): within the run, onto
        // the frequency before it, onto the one after. After a run spread as it should be.
        ErrorCase{"RepeatsBeyondDoublePrecision", "d.s1p",
                  "# HZ S MA\n1 1 0\n1 1 0\n1000000000 1 0\n" + [] {
                      std::string run;
                      for (int i = 0; i < 4; ++i) run += "1000000000.0000001 0.5 0\n";
                      return run;
                  }() + "1000000000.0000004 1 0\n",
                  "d.s1p:6: the frequency '1000000000.0000001' repeats the one before more often than its digits can "
                  "be spread over", 6, true},
        ErrorCase{"RepeatSpreadOntoTheFrequencyBefore", "d.s1p",
                  "# HZ S MA\n1000000000 1 0\n1000000000.0000001 0.5 0\n1000000000.0000001 0.5 0\n1000000000.0000004 1 0\n",
                  "d.s1p:4: the frequency '1000000000.0000001' repeats the one before more often than its digits can "
                  "be spread over", 4, true},
        ErrorCase{"RepeatSpreadOntoItselfAtItsTop", "d.s1p",
                  "# HZ S MA\n1000000000 1 0\n1000000000.0000002 0.5 0\n1000000000.0000002 0.5 0\n"
                  "1000000000.0000002 0.5 0\n1000000000.0000004 1 0\n",
                  "d.s1p:4: the frequency '1000000000.0000002' repeats the one before more often than its digits can "
                  "be spread over", 4, true},
        ErrorCase{"RepeatSpreadOntoTheFrequencyAfter", "d.s1p",
                  "# HZ S MA\n1000000000 1 0\n1000000000.0000004 0.5 0\n1000000000.0000004 0.5 0\n1000000000.0000005 1 0\n",
                  "d.s1p:4: the frequency '1000000000.0000004' repeats the one before more often than its digits can "
                  "be spread over", 4, true},
        // A run at the top of the double range, spread above the largest double.
        ErrorCase{"RepeatsBeyondTheLargestDouble", "d.s1p", "# HZ S MA\n1e308 1 0\n1.7e308 0.5 0\n1.7e308 1 0\n",
                  "d.s1p:4: the frequency '1.7e308' repeats the one before more often than its digits can be spread over",
                  4, true},
        ErrorCase{"EndOfFileByteBeforeTheLastLine", "z.s1p", "# HZ S MA\n1 0.5 0\n\x1A\n2 0.1 0\n3 1 0\n\x1A",
                  "z.s1p:3: '?' is not a number", 3, true},
        ErrorCase{"EndOfFileByteAlone", "z.s1p", "\x1A", "z.s1p: a sweep needs at least 3 points, this one has 0", 0, true},
        ErrorCase{"BlanksAndEndOfFileBytes", "z.s1p", "\r\n\x1A \x1A", "z.s1p: a sweep needs at least 3 points, this one has 0",
                  0, true},
        ErrorCase{"FallingFrequencyIsNoNoiseBlock", "f.s2p", "# HZ S RI\n" + kPoints + "2 0 0 1 0 0 0 0 0\n",
                  "f.s2p:5: the frequency '2' is below the one before", 5},
        ErrorCase{"FallingFrequencyOverTwoLines", "f.s2p",
                  "# HZ S RI\n1 0 0 1 0\n 0 0 0 0\n2 0 0 0.1 0\n 0 0 0 0\n1.5 0 0 1 0\n 0 0 0 0\n",
                  "f.s2p:6: the frequency '1.5' is below the one before", 6},
        // A token in a message: its first 24 characters, printable ASCII (space to ~) as it stands.
        ErrorCase{"LongTokenIsCut", "l.s1p", "# HZ S MA\n1 1 0\n2 abcdefghijklmnopqrstuvwxyz 0\n",
                   "l.s1p:3: 'abcdefghijklmnopqrstuvwx...' is not a number", 3, true},
        ErrorCase{"TokenOfTheLongestShownIsWhole", "l.s1p", "# HZ S MA\n1 1 0\n2 abcdefghijklmnopqrstuvwx 0\n",
                   "l.s1p:3: 'abcdefghijklmnopqrstuvwx' is not a number", 3, true},
        ErrorCase{"DeleteIsNotShown", "l.s1p", "# HZ S MA\n1 1 0\n2 ~\x7f 0\n", "l.s1p:3: '~?' is not a number", 3, true},
        ErrorCase{"SpaceInAnArgumentIsShown", "v.ts", "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 12 21\n",
                   "v.ts:3: [Two-Port Data Order] is 12_21 or 21_12, not '12 21'", 3},
        // The port count from an .sNp name, up to 99: a 12-port point holds 144 pairs.
        ErrorCase{"PortsFromTheName", "m.s12p", "1 0 0\n",
                   "m.s12p:1: the numbers do not make a whole point (a frequency and 288 numbers)", 1},
        ErrorCase{"MostPortsFromTheName", "m.S99P", "1 0 0\n",
                   "m.S99P:1: the numbers do not make a whole point (a frequency and 19602 numbers)", 1},
        ErrorCase{"HtmlSavedAsTouchstone", "page.s2p", "<!DOCTYPE html>\n<html><body>404</body></html>\n",
                   "page.s2p:1: '<' is not a number", 1},
        ErrorCase{"FrequencyNotAboveTheOneBefore", "f.s1p", "# HZ S MA\n1 1 0\n3 0.1 0\n2 1 0\n",
                   "f.s1p:4: the frequency '2' is below the one before", 4, true},
        ErrorCase{"HParameters", "h.s2p", "# HZ H MA\n" + kPoints,
                   "h.s2p:1: a file of H-parameters; only S-parameters are read", 1},
        ErrorCase{"GParameters", "g.s2p", "# HZ g MA\n" + kPoints,
                   "g.s2p:1: a file of G-parameters; only S-parameters are read", 1},
        ErrorCase{"ReferenceWithoutAValue", "r.s2p", "# HZ S RI R\n" + kPoints, "r.s2p:1: unknown option 'R'", 1},
        ErrorCase{"ReferenceOfZero", "r.s2p", "# HZ S RI R 0\n" + kPoints,
                   "r.s2p:1: the reference resistance is not above 0", 1},
        ErrorCase{"ZParameters", "z.s2p", "! impedances\n# MHZ Z MA R 50\n" + kPoints,
                   "z.s2p:2: a file of Z-parameters; only S-parameters are read", 2},
        ErrorCase{"YParameters", "y.s2p", "# HZ y RI\n" + kPoints,
                   "y.s2p:1: a file of Y-parameters; only S-parameters are read", 1},
        ErrorCase{"UnknownOption", "u.s2p", "# HZ S XY R 50\n" + kPoints, "u.s2p:1: unknown option 'XY'", 1},
        ErrorCase{"IncompletePoint", "i.s2p", "# HZ S MA\n" + kPoints + "4 0 0\n 1 0\n",
                   "i.s2p:5: the numbers do not make a whole point (a frequency and 8 numbers)", 5},
        ErrorCase{"ShortNoiseLine", "n.s2p", "# HZ S MA\n" + kPoints + "1 2.5 0.3 170 0.2\n2 2.5 0.3\n",
                   "n.s2p:6: a line of the noise block holds 5 numbers, not 3", 6},
        ErrorCase{"NoiseLineNotANumber", "n.s2p", "# HZ S MA\n" + kPoints + "1 2.5 x 170 0.2\n",
                   "n.s2p:5: 'x' is not a number", 5},
        ErrorCase{"Version2OnePortWithoutTransmission", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 3\n[Network Data]\n[End]\n",
                   "v.ts: a 1-port file holds no S21 (read it as a transmission trace to take its parameter as S21)", 0},
        ErrorCase{"InformationNotClosed", "v.ts", "[Version] 2.0\n[Begin Information]\nmade by hand\n",
                   "v.ts: [Begin Information] without [End Information]", 0},
        ErrorCase{"ReferenceForOnePortOfTwo", "v.ts", "[Version] 2.0\n[Number of Ports] 2\n[Reference] 50\n",
                   "v.ts: [Reference] without a value for each port", 0},
        ErrorCase{"TwoPoints", "t.s2p", "1 0 0 1 0 0 0 0 0\n2 0 0 0.1 0 0 0 0 0\n",
                   "t.s2p: a sweep needs at least 3 points, this one has 2", 0},
        ErrorCase{"Empty", "e.s2p", "", "e.s2p: a sweep needs at least 3 points, this one has 0", 0},
        ErrorCase{"OnePortWithoutTransmission", "r.s1p", "# HZ S MA\n1 1 0\n2 0.1 0\n3 1 0\n",
                   "r.s1p: a 1-port file holds no S21 (read it as a transmission trace to take its parameter as S21)", 0},
        ErrorCase{"PortsUnknown", "sweep.csv", "1,0.5,0\n", "sweep.csv:1: the port count is not known: the first data "
                   "line holds 1 numbers (3 for 1 port, 9 for 2); name the file .s1p or .s2p", 1},
        ErrorCase{"Utf16", "w.s2p", std::string("#\0 \0H\0Z\0\n\0", 10),
                   "w.s2p:1: unknown option '?'", 1},
        ErrorCase{"KeywordWithoutVersion", "k.s2p", "[Number of Ports] 2\n" + kPoints,
                   "k.s2p:1: a keyword without [Version] first", 1},
        ErrorCase{"NegativeFrequency", "n.s1p", "# HZ S MA\n-1 1 0\n2 0.1 0\n3 1 0\n",
                   "n.s1p:2: the frequency '-1' is out of range", 2, true},
        ErrorCase{"FrequencyBeyondDoubleInItsUnit", "n.s1p", "# GHZ S MA\n1 1 0\n1e300 0.1 0\n",
                   "n.s1p:3: the frequency '1e300' is out of range", 3, true},
        ErrorCase{"MorePortsThanRead", "v.ts", "[Version] 2.0\n[Number of Ports] 100\n",
                   "v.ts:2: [Number of Ports] needs a whole number from 1 to 99", 2},
        ErrorCase{"PortsWithoutACount", "v.ts", "[Version] 2.0\n[Number of Ports]\n",
                   "v.ts:2: [Number of Ports] needs a whole number from 1 to 99", 2},
        ErrorCase{"MostPortsAKeywordGives", "v.ts", "[Version] 2.0\n[Number of Ports] 99\n[Network Data]\n",
                   "v.ts:3: [Network Data] without [Number of Frequencies] before it", 3},
        // Information over several lines, numbers among them, is skipped; numbers after it are not.
        ErrorCase{"NumbersAfterTheInformation", "v.ts",
                   "[Version] 2.0\n[Begin Information]\nmade by hand\n1 2 3\n[End Information]\n[Number of Ports] 1\n4 5 6\n",
                   "v.ts:7: numbers outside [Network Data]", 7},
        ErrorCase{"KeywordWithoutItsBracket", "v.ts", "[Version 2.0\n", "v.ts:1: a keyword without its closing ']'", 1},
        ErrorCase{"VersionTwice", "v.ts", "[Version] 2.0\n[Version] 2.0\n", "v.ts:2: [Version] is not the first line", 2},
        ErrorCase{"VersionAfterTheOptionLine", "v.ts", "# HZ S RI\n[Version] 2.0\n",
                   "v.ts:2: [Version] is not the first line", 2},
        ErrorCase{"VersionAfterPoints", "v.s2p", kPoints + "[Version] 2.0\n", "v.s2p:4: [Version] is not the first line", 4},
        // Version 2 takes the port count from its keyword alone, not from an .s2p name.
        ErrorCase{"Version2PortsNotFromTheName", "v.s2p", "[Version] 2.0\n[Number of Frequencies] 3\n[Network Data]\n",
                   "v.s2p:3: [Network Data] without [Number of Ports] before it", 3},
        ErrorCase{"MostFrequenciesAKeywordGives", "v.ts",
                   "[Version] 2.0\n[Number of Frequencies] 100000000\n[Network Data]\n",
                   "v.ts:3: [Network Data] without [Number of Ports] before it", 3},
        ErrorCase{"ReferenceBeforeThePorts", "v.ts", "[Version] 2.0\n[Reference] 50 50\n",
                   "v.ts:2: more [Reference] values than ports", 2},
        ErrorCase{"Version2ReferenceOfZero", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 3\n[Reference] 0\n[Network Data]\n",
                   "v.ts:5: the reference resistance is not above 0", 5},
        // The count is checked where the network data ends: at the next keyword.
        ErrorCase{"Version2FewerPointsThenAKeyword", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 4\n"
                   "[Network Data]\n" + kPoints + "[Number of Noise Frequencies] 1\n! the end\n",
                   "v.ts:9: [Number of Frequencies] is 4 but the data holds 3 points", 9},
        ErrorCase{"Version2NumbersAfterTheNetworkData", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 3\n"
                   "[Network Data]\n" + kPoints + "[Mixed-Mode Order] not read here\n4 0 0 1 0 0 0 0 0\n",
                   "v.ts:10: numbers outside [Network Data]", 10},
        ErrorCase{"Version2IncompletePointBeforeTheEnd", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 3\n"
                   "[Network Data]\n1 0 0 1 0 0 0 0 0\n2 0 0 0.1 0 0 0 0 0\n3 0 0 1 0\n[End]\n",
                   "v.ts:8: the numbers do not make a whole point (a frequency and 8 numbers)", 8},
        ErrorCase{"Version2FewerPointsThenNoise", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 4\n"
                   "[Network Data]\n" + kPoints + "[Noise Data]\n1 2 0.5 90 0.3\n",
                   "v.ts:9: [Number of Frequencies] is 4 but the data holds 3 points", 9},
        ErrorCase{"UnknownVersion", "v.ts", "[Version] 3.0\n", "v.ts:1: version '3.0' is not read (2.0 or 2.1)", 1},
        ErrorCase{"Version2WithoutOrder", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Number of Frequencies] 3\n[Network Data]\n" + kPoints,
                   "v.ts:4: [Network Data] without [Two-Port Data Order] before it", 4},
        ErrorCase{"Version2WithoutFrequencyCount", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 1\n[Network Data]\n1 1 0\n",
                   "v.ts:3: [Network Data] without [Number of Frequencies] before it", 3},
        ErrorCase{"Version2FewerPointsThanSaid", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 4\n"
                   "[Network Data]\n" + kPoints + "[End]\n",
                   "v.ts:9: [Number of Frequencies] is 4 but the data holds 3 points", 9},
        ErrorCase{"Version2MorePointsThanSaid", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 2\n"
                   "[Network Data]\n" + kPoints,
                   "v.ts:8: more points than [Number of Frequencies] says", 8},
        ErrorCase{"Version2ReferenceForEveryPortAndNoMore", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Reference] 50 50 50\n",
                   "v.ts:3: more [Reference] values than ports", 3},
        ErrorCase{"Version2NoNetworkData", "v.ts", "[Version] 2.0\n[Number of Ports] 2\n[End]\n",
                   "v.ts: no [Network Data]", 0},
        ErrorCase{"Version2NoiseIsNotAfterTheLastFrequency", "v.ts",
                   "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Number of Frequencies] 4\n"
                   "[Network Data]\n" + kPoints + "1 0 0 1 0 0 0 0 0\n",
                   "v.ts:9: the frequency '1' is below the one before", 9}),
    [](const auto& info) { return std::string(info.param.Name); });

// Names that are no .sNp extension leave the port count to the first data line.
TEST(PortsOfTheName, AreNoneWithoutAWholeExtension)
{
    // The names fail in turn: no dot, a wrong first letter, a wrong last letter, no digits, a
    // letter for the digit, zero ports, one more than the 99 allowed, and a number too large for a
    // 32-bit integer. The first data line holds three numbers, hence one port.
    for (const char* name : {"s2p", "a.x2p", "a.s2x", "a.sp", "a.sxp", "a.s0p", "a.s100p", "a.s9999999999p"}) {
        // The flag is needed because the text turns out to be a one-port, which is refused without
        // it.
        const Sweep sweep = ReadTouchstone("# HZ S MA\n1 0.5 0\n2 0.1 0\n3 1 0\n", name, {true});
        EXPECT_EQ(sweep.Ports, 1) << name;
        EXPECT_EQ(sweep.FrequencyHz.size(), 3u) << name;
    }
}

// The phase each format carries: RI as it stands, MA and DB in degrees.
TEST(Phase, IsKeptInEveryFormat)
{
    // std::polar takes radians, hence the conversion from 30 degrees. The value is 0.0866 + 0.05i.
    const std::complex<double> expected = std::polar(0.1, 30 * std::numbers::pi / 180);
    // Declaring the loop variable as std::string turns each literal into a string, so that ==
    // compares text and + joins it below.
    for (const std::string option : {"RI", "MA", "DB"}) {
        // The same number written three ways: 0.1 · cos 30° and 0.1 · sin 30° for RI, magnitude
        // and angle for MA, and 20 · log10(0.1) = −20 for DB.
        const std::string s21 = option == "RI" ? "0.0866025403784 0.05" : option == "MA" ? "0.1 30" : "-20 30";
        // Only the second and third points are checked. The third is 1 at angle 0 in each format,
        // 0 dB being a magnitude of 1, and is written with signs, "+1 -0" or "+0 -0", so it also
        // shows that a leading plus and a negative zero are read.
        const Sweep sweep = ReadTouchstone("# HZ S " + option + "\n1 0 0 1 0 0 0 0 0\n2 0 0 " + s21
                                               + " 0 0 0 0\n3 0 0 " + (option == "DB" ? "+0" : "+1") + " -0 0 0 0 0\n",
                                           "p.s2p");
        // The size of the complex difference checks both parts at once, so a lost or negated phase
        // fails even though the magnitude is right. The RI text is cut after 13 decimals, far
        // finer than the tolerance.
        EXPECT_NEAR(std::abs(sweep.S21[1] - expected), 0, 1e-12) << option;
        // Exact on purpose: a magnitude of 1 and an angle of zero need no rounding, and −0
        // compares equal to 0.
        EXPECT_EQ(sweep.S21[2], std::complex<double>(1, 0)) << option;
    }
}

// An analyser export of 6401 points over 4 MHz at 1 GHz with 7 significant
// digits ("%.6e" Hz): a step of 625 Hz under the digits' 1 kHz, so about 3 in 8
// frequencies repeat the one before. Every point is kept, in increasing order.
TEST(RoundedFrequencies, AreSpreadAndTheNotchFitsAsWritten)
{
    constexpr double kFromHz = 1.000e9, kToHz = 1.004e9;
    // Hides the string of the same name above within this test. 6401 points make 6400 steps, and 4
    // MHz / 6400 = 625 Hz.
    constexpr int kPoints = 6401;
    constexpr double kDigitHz = 1e3;  // the last of 7 significant digits at 1.00x GHz
    // The resonance is 300 Hz off the middle of the sweep, so it falls neither on a sweep point
    // nor on a frequency that 7 digits can print.
    const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 1.0020003e9, 16700, 20);
    const auto points = synthetic::SweepRange(circuit, kFromHz, kToHz, (kToHz - kFromHz) / (kPoints - 1));
    // The points are later compared with the read sweep index by index, so a last point lost to
    // rounding in the step must stop the test here.
    ASSERT_EQ(points.size(), static_cast<std::size_t>(kPoints));
    std::string text = "! 7 digits\n# Hz S RI R 50\n";
    int repeats = 0;
    std::string before;
    for (const auto& p : points) {
        // Rounds to the nearest 1 kHz: offsets of 625 Hz and 1250 Hz from the start both print as
        // 1.000001e+09, while 1875 Hz prints as 1.000002e+09.
        const std::string hz = synthetic::Format("%.6e", p.FHz);
        // Compares the printed texts, since the frequencies themselves all differ and repeat only
        // once rounded. The comparison adds 0 or 1, and has to come before the current text
        // replaces the previous one.
        repeats += hz == before;
        before = hz;
        // A two-port point in version 1 order: S11, S21, then S12 and S22 as zeros to fill the
        // nine numbers.
        text += hz + synthetic::Format(" %.9f %.9f %.9f %.9f 0 0 0 0\n", p.S11.real(), p.S11.imag(), p.S21.real(),
                                       p.S21.imag());
    }
    // Guards the test itself: without plenty of repeats the checks below would pass with no
    // spreading done. The bound leaves room under the expected count.
    ASSERT_GT(repeats, 2000);  // 6400 · (1 − 625/1000) = 2400 expected

    const Sweep sweep = ReadTouchstone(text, "export.s2p");
    // Shows that repeats were neither merged nor dropped, and makes it valid to pair sweep and
    // points by index in the loop.
    ASSERT_EQ(sweep.FrequencyHz.size(), static_cast<std::size_t>(kPoints));
    // A point printed once is within half a digit of its true frequency; a run of
    // two (a step over half a digit never makes three) is spread over the one
    // digit's interval, which holds both true points: within a quarter digit.
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first point has no predecessor. The order must be strict: equal neighbours would
        // mean that a run was left unspread.
        if (i > 0) {
            ASSERT_GT(sweep.FrequencyHz[i], sweep.FrequencyHz[i - 1]) << i;
        }
        // Half a digit is 500 Hz. An ASSERT stops at the first bad point where an EXPECT could
        // report thousands.
        ASSERT_LE(std::abs(sweep.FrequencyHz[i] - points[i].FHz), kDigitHz / 2) << i;
    }
    // Frequencies each off by at most half a digit move f0 by at most that, and
    // the half-power width by at most a digit (both edges): Q by its share of the width.
    const NotchFit fit = FitNotch(sweep, Reference::Through, "export.s2p");
    EXPECT_NEAR(fit.F0Hz, circuit.F0Hz, kDigitHz / 2);
    // Q varies inversely with the width, so an error of one digit in the width is a relative error
    // of kDigitHz / BandwidthHz in Q; multiplying by Q turns that into an absolute tolerance.
    EXPECT_NEAR(fit.Q, circuit.Q, circuit.Q * kDigitHz / circuit.BandwidthHz());
}

// A folder or a missing file gives the system's reason, named by the display name.
TEST(SweepFile, GivesTheSystemsReason)
{
    const auto folder = std::filesystem::temp_directory_path() / "kalvora-sweep-file-test";
    // Does not fail when the folder is already there, for instance after a run that stopped before
    // its cleanup.
    std::filesystem::create_directories(folder);
    // FAIL returns only from this lambda, so a failed expectation does not keep the later checks
    // and the cleanup from running. It also requires that the lambda return nothing.
    const auto expectReason = [](const std::string& path, const char* reason) {
        try {
            // The display name differs from the path, so the message shows which of the two the
            // reader puts in front.
            ReadSweepFile(path, "shown.s2p");
            FAIL() << path << " was read";
        } catch (const SweepError& error) {
            EXPECT_EQ(error.Kind(), SweepErrorKind::BadSweep);
            EXPECT_EQ(std::string(error.what()), std::string("shown.s2p: cannot be read: ") + reason);
        }
    };
    // The expected reason is taken from strerror and not written out, because its wording depends
    // on the system.
    expectReason(folder.string(), std::strerror(EISDIR));
    // The folder itself exists, so the missing file is the only thing wrong with this path.
    expectReason((folder / "none.s2p").string(), std::strerror(ENOENT));
    const auto file = folder / "some.s2p";
    // Binary mode keeps line breaks as written on Windows too. The stream is a temporary,
    // destroyed at the end of this statement, so the text is flushed and the file closed before it
    // is read back. kPoints is the string of three points here.
    std::ofstream(file, std::ios::binary) << "# HZ S RI\n" << kPoints;
    // The content must come back byte for byte, with nothing parsed or trimmed; the display name
    // plays no part when reading succeeds.
    EXPECT_EQ(ReadSweepFile(file.string(), "x"), "# HZ S RI\n" + kPoints);
    std::filesystem::remove_all(folder);
}

} // namespace
