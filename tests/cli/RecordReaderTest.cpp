// SPDX-License-Identifier: GPL-3.0-or-later
// The delimited-text reader on its own: the records, their first lines and the
// delimiter, as written in each case. Every case is read whole and one byte at
// a time, so that nothing depends on where a read ends.
#include "DelimitedText.h"

#include <gtest/gtest.h>

#include "TextInput.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using cli::TRecord;
using cli::TRecordReader;

namespace {

struct TExpected {
    long Line;
    std::vector<std::string> Fields;
    bool operator==(const TExpected&) const = default;
};

void PrintTo(const TExpected& e, std::ostream* os)
{
    *os << "line " << e.Line << ":";
    for (const auto& field : e.Fields) *os << " [" << field << "]";
}

struct TReaderCase {
    const char* Name;
    std::string Input;
    char Delimiter;
    std::vector<TExpected> Records;
};

void PrintTo(const TReaderCase& c, std::ostream* os) { *os << c.Name; }

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class RecordReaderTest : public testing::TestWithParam<std::tuple<TReaderCase, std::size_t>> {};

TEST_P(RecordReaderTest, ReadsTheRecordsAsWritten)
{
    const auto& [c, readSize] = GetParam();
    TRecordReader reader(testinput::InPieces(c.Input, readSize));
    EXPECT_EQ(reader.Delimiter(), c.Delimiter);
    std::vector<TExpected> records;
    while (const auto record = reader.Next()) records.push_back({record->Line, record->Fields});
    EXPECT_EQ(records, c.Records);
}

INSTANTIATE_TEST_SUITE_P(Texts, RecordReaderTest, testing::Combine(testing::Values(
    TReaderCase{"FinalLineBreak", "a,b\n1,2\n", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    TReaderCase{"NoFinalLineBreak", "a;b\n1;2", ';', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    TReaderCase{"EmptyLastFieldAtTheEnd", "a,b\n1,", ',', {{1, {"a", "b"}}, {2, {"1", ""}}}},
    TReaderCase{"BlankLinesSkippedButCounted", "\n\r\na;b\r\n\r\n1;2\n\n3;4", ';',
                {{3, {"a", "b"}}, {5, {"1", "2"}}, {7, {"3", "4"}}}},
    TReaderCase{"EveryKindOfLineBreakCountsOnce", "a\r\n1\r2\n\r\n3", ',', {{1, {"a"}}, {2, {"1"}}, {3, {"2"}}, {5, {"3"}}}},
    TReaderCase{"EmptyCellsAreARecordABlankLineIsNot", "a,b\n,\n\n\"\"\n\n1,2\n", ',',
                {{1, {"a", "b"}}, {2, {"", ""}}, {4, {""}}, {6, {"1", "2"}}}},
    TReaderCase{"QuotedLineBreakInTheHeader", "\"x\ny\";p;q\n1;2;3\n", ';', {{1, {"x\ny", "p", "q"}}, {3, {"1", "2", "3"}}}},
    TReaderCase{"HeaderAloneWithoutALineBreak", "a;b", ';', {{1, {"a", "b"}}}},
    TReaderCase{"QuoteInsideAPlainField", "a,b\nx\"y,\"z\"\n", ',', {{1, {"a", "b"}}, {2, {"x\"y", "z"}}}},
    TReaderCase{"TextAfterTheClosingQuote", "a,b\n\"1\"x,\"\"\"2\"\n", ',', {{1, {"a", "b"}}, {2, {"1x", "\"2"}}}},
    TReaderCase{"QuotesAfterTheClosingQuoteAreText", "a,b\n\"1\"x\"2\",3\n", ',', {{1, {"a", "b"}}, {2, {"1x\"2\"", "3"}}}},
    TReaderCase{"SepLine", "sep=;\r\na;b\r\n1;2", ';', {{2, {"a", "b"}}, {3, {"1", "2"}}}},
    TReaderCase{"SepLineAlone", "sep=|", '|', {}},
    TReaderCase{"SepWithoutALineBreakIsTheHeader", "sep=,x;y;z\n1;2;3\n", ';', {{1, {"sep=,x", "y", "z"}}, {2, {"1", "2", "3"}}}},
    TReaderCase{"Utf16BigEndian", testinput::Utf16(u"a\u20AC;b\n\u00E4;\u4E2D", true), ';', {{1, {"a\u20AC", "b"}}, {2, {"\u00E4", "\u4E2D"}}}},
    TReaderCase{"Utf16OddByteAtTheEnd", testinput::Utf16(u"a;b\r\n1;2") + "\x41", ';', {{1, {"a", "b"}}, {2, {"1", "2" + kReplacement}}}},
    TReaderCase{"Utf16SurrogatesOutOfPlace", testinput::Utf16(u"a;b\n\xD800x;\xDC00y\n\U0001F600;z"), ';',
                {{1, {"a", "b"}}, {2, {kReplacement + "x", kReplacement + "y"}}, {3, {"\xF0\x9F\x98\x80", "z"}}}}),
    testing::Values(std::size_t{65536}, std::size_t{1})),
    [](const auto& info) { return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 1 ? "_ByteByByte" : ""); });

// Once the input has ended it is not read again: on a terminal another read
// would wait for more typing after the user ended the input.
TEST(RecordReader, ReadsNoMoreAfterTheEnd)
{
    const std::string texts[] = {"", "a", "a;b", "a;b\n1;2\n", std::string("\xFF\xFE" "a\0", 4), std::string("\xFF\xFE" "a", 3)};
    for (const std::string& text : texts) {
        std::string_view rest = text;
        int readsAfterTheEnd = 0;
        TRecordReader reader([&](char* buffer, std::size_t size) {
            if (rest.empty()) {
                ++readsAfterTheEnd;
                return std::size_t{0};
            }
            const std::size_t n = std::min(size, rest.size());
            std::copy_n(rest.begin(), n, buffer);
            rest.remove_prefix(n);
            return n;
        });
        while (reader.Next()) {
        }
        EXPECT_FALSE(reader.Next());
        EXPECT_EQ(readsAfterTheEnd, 1) << text;
    }
}

// The size limit is the limit of one row: a row of many short fields is held
// to it too, and any number of rows together is not.
TEST(RecordReader, LimitsTheSizeOfEachRowNotOfAllRows)
{
    const std::size_t rows = cli::kMaxRecordBytes / 40;  // each row holds more than 40 bytes as fields
    std::size_t sent = 0;
    TRecordReader many([&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size / 4, rows - sent);
        for (std::size_t i = 0; i < n; ++i) std::copy_n("1,2\n", 4, buffer + 4 * i);
        sent += n;
        return 4 * n;
    });
    std::size_t read = 0;
    while (many.Next()) ++read;
    EXPECT_EQ(read, rows);

    std::size_t bytes = 0;
    TRecordReader endless([&](char* buffer, std::size_t size) {  // "a,b\n1,1,1,..."
        if (bytes > 4 * cli::kMaxRecordBytes) throw std::runtime_error("read on");  // the test's own limit
        for (std::size_t i = 0; i < size; ++i, ++bytes) buffer[i] = bytes < 4 ? "a,b\n"[bytes] : bytes % 2 == 0 ? '1' : ',';
        return size;
    });
    ASSERT_TRUE(endless.Next());  // the header
    try {
        endless.Next();
        ADD_FAILURE() << "no error";
    } catch (const cli::ERecordTooLong& error) {
        EXPECT_EQ(error.Line, 2);
    }
}

// The convenience form reads a text in memory the same way.
TEST(ReadRecords, ReadsATextInMemory)
{
    const std::vector<TRecord> records = cli::ReadRecords("a;b\r\n\"1\n2\";3");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Fields, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(records[1].Fields, (std::vector<std::string>{"1\n2", "3"}));
    EXPECT_EQ(records[1].Line, 2);
}

} // namespace
