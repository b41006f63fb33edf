// SPDX-License-Identifier: GPL-3.0-or-later
// The delimited-text reader on its own: the records, their first lines, the
// delimiter and the text's encoding, as written in each case. Every case is
// read whole and one byte at a time, so that nothing depends on where a read ends.
#include "DelimitedText.h"

#include <gtest/gtest.h>

#include "TextInput.h"

#include <algorithm>
#include <string>
#ifndef _WIN32
#include <iconv.h>
#endif
#include <tuple>
#include <utility>
#include <vector>

using cli::Record;
using cli::RecordReader;
using cli::TextEncoding;

namespace {

struct Expected {
    long Line;
    std::vector<std::string> Fields;
    bool operator==(const Expected&) const = default;
};

void PrintTo(const Expected& e, std::ostream* os)
{
    *os << "line " << e.Line << ":";
    for (const auto& field : e.Fields) *os << " [" << field << "]";
}

struct ReaderCase {
    const char* Name;
    std::string Input;
    char Delimiter;
    std::vector<Expected> Records;
    TextEncoding Encoding = TextEncoding::Utf8;
    long SkipLines = 0;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.Name; }

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class RecordReaderTest : public testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {};

TEST_P(RecordReaderTest, ReadsTheRecordsAsWritten)
{
    const auto& [c, readSize] = GetParam();
    RecordReader reader(testinput::InPieces(c.Input, readSize), c.SkipLines);
    EXPECT_EQ(reader.Delimiter(), c.Delimiter);
    std::vector<Expected> records;
    while (const auto record = reader.Next()) records.push_back({record->Line, record->Fields});
    EXPECT_EQ(records, c.Records);
    EXPECT_EQ(reader.Encoding(), c.Encoding);
}

const auto W1252 = TextEncoding::Windows1252;

INSTANTIATE_TEST_SUITE_P(Texts, RecordReaderTest, testing::Combine(testing::Values(
    ReaderCase{"FinalLineBreak", "a,b\n1,2\n", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    ReaderCase{"NoFinalLineBreak", "a;b\n1;2", ';', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    ReaderCase{"EmptyLastFieldAtTheEnd", "a,b\n1,", ',', {{1, {"a", "b"}}, {2, {"1", ""}}}},
    ReaderCase{"BlankLinesSkippedButCounted", "\n\r\na;b\r\n\r\n1;2\n\n3;4", ';',
               {{3, {"a", "b"}}, {5, {"1", "2"}}, {7, {"3", "4"}}}},
    ReaderCase{"EveryKindOfLineBreakCountsOnce", "a\r\n1\r2\n\r\n3", ',', {{1, {"a"}}, {2, {"1"}}, {3, {"2"}}, {5, {"3"}}}},
    ReaderCase{"EmptyCellsAreARecordABlankLineIsNot", "a,b\n,\n\n\"\"\n\n1,2\n", ',',
               {{1, {"a", "b"}}, {2, {"", ""}}, {4, {""}}, {6, {"1", "2"}}}},
    ReaderCase{"HeaderAloneWithoutALineBreak", "a;b", ';', {{1, {"a", "b"}}}},
    ReaderCase{"QuoteInsideAPlainField", "a,b\nx\"y,\"z\"\n", ',', {{1, {"a", "b"}}, {2, {"x\"y", "z"}}}},
    ReaderCase{"TextAfterTheClosingQuote", "a,b\n\"1\"x,\"\"\"2\"\n", ',', {{1, {"a", "b"}}, {2, {"1x", "\"2"}}}},
    ReaderCase{"QuotesAfterTheClosingQuoteAreText", "a,b\n\"1\"x\"2\",3\n", ',', {{1, {"a", "b"}}, {2, {"1x\"2\"", "3"}}}},
    ReaderCase{"SepLine", "sep=;\r\na;b\r\n1;2", ';', {{2, {"a", "b"}}, {3, {"1", "2"}}}},
    ReaderCase{"SepLineAlone", "sep=|", '|', {}},
    ReaderCase{"SepWithoutALineBreakIsTheHeader", "sep=,x;y;z\n1;2;3\n", ';', {{1, {"sep=,x", "y", "z"}}, {2, {"1", "2", "3"}}}},
    // The delimiter: the one that splits the header row into the most fields, quotes read as in every row.
    ReaderCase{"MostFieldsWin", "a;b;c\n1,5;2,5;3\n", ';', {{1, {"a", "b", "c"}}, {2, {"1,5", "2,5", "3"}}}},
    ReaderCase{"TabBeforeSemicolonBeforeComma", "a\tb;c,d\n", '\t', {{1, {"a", "b;c,d"}}}},
    ReaderCase{"SemicolonWinsATieWithComma", "a;b,c\n", ';', {{1, {"a", "b,c"}}}},
    ReaderCase{"NoDelimiterIsAComma", "alone\n1,2\n", ',', {{1, {"alone"}}, {2, {"1", "2"}}}},
    ReaderCase{"OnlyTheHeaderCounts", "a;b\n1,5,2,5,3\n", ';', {{1, {"a", "b"}}, {2, {"1,5,2,5,3"}}}},
    ReaderCase{"QuotedDelimitersDoNotCount", "\"a;b;c\",d\n", ',', {{1, {"a;b;c", "d"}}}},
    ReaderCase{"AQuoteInsideAHeaderNameIsText", "Spule 3/4\";f_kHz;notch_dB\n1;2;3\n", ';',
               {{1, {"Spule 3/4\"", "f_kHz", "notch_dB"}}, {2, {"1", "2", "3"}}}},
    ReaderCase{"QuotedLineBreakInTheHeader", "\"x\ny\";p;q\n1;2;3\n", ';', {{1, {"x\ny", "p", "q"}}, {3, {"1", "2", "3"}}}},
    ReaderCase{"QuotedLineBreakAfterADelimiter", "a;\"x\ny\";b\n1;2;3\n", ';', {{1, {"a", "x\ny", "b"}}, {3, {"1", "2", "3"}}}},
    ReaderCase{"TwoFieldsBeatAnOpenQuote", "a,b;\"c\nd;e\"\n1,2\n", ',', {{1, {"a", "b;\"c"}}, {2, {"d;e\""}}, {3, {"1", "2"}}}},
    ReaderCase{"AQuoteOpenAtTheEndLosesToAHeaderThatSplits", "a,\"b;c", ';', {{1, {"a,\"b", "c"}}}},
    ReaderCase{"TabHeaderWithoutALineBreak", "a\tb", '\t', {{1, {"a", "b"}}}},
    ReaderCase{"AHeaderThatSplitsBeatsAnOpenQuote", "a;\"b,c,d\n1,2,3\n", ',', {{1, {"a;\"b", "c", "d"}}, {2, {"1", "2", "3"}}}},
    // Lines before the header.
    ReaderCase{"SkipLines", "Messreihe 3\r\n\r\n\"a\nb;c\";x\ny;z\n1;2\n", ';', {{4, {"b", "c\"", "x"}}, {5, {"y", "z"}}, {6, {"1", "2"}}}, TextEncoding::Utf8, 3},
    ReaderCase{"SkipLinesEndedByCrLfThenLf", "Titel\r\n\na;b\n1;2\n", ';', {{3, {"a", "b"}}, {4, {"1", "2"}}}, TextEncoding::Utf8, 2},
    ReaderCase{"SkipLinesPastTheEnd", "a;b\n", ',', {}, TextEncoding::Utf8, 5},
    // Encodings.
    ReaderCase{"Utf16BigEndian", testinput::Utf16(u"a\u20AC;b\n\u00E4;\u4E2D", true), ';', {{1, {"a\u20AC", "b"}}, {2, {"\u00E4", "\u4E2D"}}}, TextEncoding::Utf16Be},
    ReaderCase{"Utf16OddByteAtTheEnd", testinput::Utf16(u"a;b\r\n1;2") + "\x41", ';', {{1, {"a", "b"}}, {2, {"1", "2" + kReplacement}}}, TextEncoding::Utf16Le},
    ReaderCase{"Utf16SurrogatesOutOfPlace", testinput::Utf16(u"a;b\n\xD800x;\xDC00y\n\U0001F600;z"), ';',
               {{1, {"a", "b"}}, {2, {kReplacement + "x", kReplacement + "y"}}, {3, {"\xF0\x9F\x98\x80", "z"}}}, TextEncoding::Utf16Le},
    ReaderCase{"Windows1252", "Notiz;\xB0" "C\n\x80 5;Gr\xF6\xDF" "e \x84x\x93\x81\n", ';',
               {{1, {"Notiz", "\u00B0C"}}, {2, {"\u20AC 5", "Gr\u00F6\u00DFe \u201Ex\u201C\u0081"}}}, W1252},
    ReaderCase{"Windows1252AtTheVeryEnd", "a;b\n1;\xE4", ';', {{1, {"a", "b"}}, {2, {"1", "\u00E4"}}}, W1252},
    ReaderCase{"Utf8ThenAStrayByte", "a;\xC3\xA4\n1;\xE4\xFF\n", ';', {{1, {"a", "\u00E4"}}, {2, {"1", kReplacement + kReplacement}}}},
    ReaderCase{"Utf8CutAtTheEnd", "a;b\n1;\xE2\x82", ';', {{1, {"a", "b"}}, {2, {"1", "\u00E2\u201A"}}}, W1252},
    ReaderCase{"Utf8FourBytes", "a;\xF0\x9F\x98\x80\n", ';', {{1, {"a", "\U0001F600"}}}},
    ReaderCase{"Utf8Bom", "\xEF\xBB\xBF" "a;b\n", ';', {{1, {"a", "b"}}}},
    // Too short for a byte-order mark: read as it is when the input ends.
    ReaderCase{"OneByte", "a", ',', {{1, {"a"}}}},
    ReaderCase{"TwoBytesWindows1252", "\xB0" "C", ',', {{1, {"\u00B0C"}}}, W1252},
    ReaderCase{"TwoBytesUtf8", "\xC3\xA4", ',', {{1, {"\u00E4"}}}},
    ReaderCase{"Utf16ByteOrderMarkAndAnOddByte", "\xFF\xFE" "a", ',', {{1, {kReplacement}}}, TextEncoding::Utf16Le},
    ReaderCase{"Surrogate", "a;\xED\xA0\x80\n", ';', {{1, {"a", "\u00ED\u00A0\u20AC"}}}, W1252},
    ReaderCase{"Overlong", "a;\xC0\xAF\xE0\x80\xAF\n", ';', {{1, {"a", "\u00C0\u00AF\u00E0\u20AC\u00AF"}}}, W1252},
    ReaderCase{"BeyondUnicode", "a;\xF4\x90\x80\x80\n", ';', {{1, {"a", "\u00F4\u0090\u20AC\u20AC"}}}, W1252}),
    testing::Values(std::size_t{65536}, std::size_t{1})),
    [](const auto& info) { return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 1 ? "_ByteByByte" : ""); });

// A byte-order mark alone is an empty text of its encoding; one of UTF-8 makes
// a byte that is not UTF-8 after it a U+FFFD, not a Windows-1252 character.
TEST(RecordReader, TakesTheEncodingAByteOrderMarkNames)
{
    for (const auto& [text, encoding] : {std::pair<std::string, TextEncoding>{"\xEF\xBB\xBF", TextEncoding::Utf8},
                                         {"\xFF\xFE", TextEncoding::Utf16Le},
                                         {"\xFE\xFF", TextEncoding::Utf16Be}}) {
        RecordReader reader(cli::ReadFromText(text));
        EXPECT_FALSE(reader.Next()) << text.size();
        EXPECT_EQ(reader.Encoding(), encoding) << text.size();
    }
    const std::string text = "\xEF\xBB\xBF" "a;b\n1;\xE4\n";
    RecordReader reader(cli::ReadFromText(text));
    ASSERT_TRUE(reader.Next());
    const auto record = reader.Next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Fields, (std::vector<std::string>{"1", kReplacement}));
    EXPECT_EQ(reader.Encoding(), TextEncoding::Utf8);
}

// The first character beyond ASCII decides: UTF-8 when it is a well-formed
// UTF-8 sequence (the Unicode Standard's table 3-7), else Windows-1252. Each
// range of that table at its ends, and the bytes just outside them.
struct SequenceCase {
    const char* Name;
    std::string Bytes;
    bool Utf8;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.Name; }

class FirstSequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(FirstSequenceTest, DecidesTheEncoding)
{
    const std::string text = "a\n" + GetParam().Bytes + "\n";
    RecordReader reader(cli::ReadFromText(text));
    while (reader.Next()) {
    }
    EXPECT_EQ(reader.Encoding(), GetParam().Utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
}

INSTANTIATE_TEST_SUITE_P(Table3_7, FirstSequenceTest, testing::Values(
    SequenceCase{"C2_80", "\xC2\x80", true}, SequenceCase{"DF_BF", "\xDF\xBF", true},
    SequenceCase{"C1_BF", "\xC1\xBF", false}, SequenceCase{"C2_7F", "\xC2\x7F", false},
    SequenceCase{"C2_C0", "\xC2\xC0", false}, SequenceCase{"DF_C0", "\xDF\xC0", false},
    SequenceCase{"E0_A0_80", "\xE0\xA0\x80", true}, SequenceCase{"E0_BF_BF", "\xE0\xBF\xBF", true},
    SequenceCase{"E0_9F_80", "\xE0\x9F\x80", false}, SequenceCase{"E0_A0_7F", "\xE0\xA0\x7F", false},
    SequenceCase{"E0_A0_C0", "\xE0\xA0\xC0", false},
    SequenceCase{"E1_80_80", "\xE1\x80\x80", true}, SequenceCase{"EC_BF_BF", "\xEC\xBF\xBF", true},
    SequenceCase{"E1_7F_80", "\xE1\x7F\x80", false}, SequenceCase{"E1_C0_80", "\xE1\xC0\x80", false},
    SequenceCase{"ED_80_80", "\xED\x80\x80", true}, SequenceCase{"ED_9F_BF", "\xED\x9F\xBF", true},
    SequenceCase{"ED_A0_80", "\xED\xA0\x80", false},
    SequenceCase{"EE_80_80", "\xEE\x80\x80", true}, SequenceCase{"EF_BF_BF", "\xEF\xBF\xBF", true},
    SequenceCase{"EF_C0_80", "\xEF\xC0\x80", false},
    SequenceCase{"F0_90_80_80", "\xF0\x90\x80\x80", true}, SequenceCase{"F0_BF_BF_BF", "\xF0\xBF\xBF\xBF", true},
    SequenceCase{"F0_8F_80_80", "\xF0\x8F\x80\x80", false}, SequenceCase{"F0_90_80_7F", "\xF0\x90\x80\x7F", false},
    SequenceCase{"F0_90_80_C0", "\xF0\x90\x80\xC0", false},
    SequenceCase{"F1_80_80_80", "\xF1\x80\x80\x80", true}, SequenceCase{"F3_BF_BF_BF", "\xF3\xBF\xBF\xBF", true},
    SequenceCase{"F4_80_80_80", "\xF4\x80\x80\x80", true}, SequenceCase{"F4_8F_BF_BF", "\xF4\x8F\xBF\xBF", true},
    SequenceCase{"F4_90_80_80", "\xF4\x90\x80\x80", false}, SequenceCase{"F5_80_80_80", "\xF5\x80\x80\x80", false},
    SequenceCase{"BF", "\xBF", false}),
    [](const auto& info) { return std::string(info.param.Name); });

#ifndef _WIN32
// Every byte from 0x80 up, in a text that is not UTF-8, is the character the C
// library's iconv() gives it from WINDOWS-1252; the five bytes that code page
// leaves out are the C1 controls of the same number, as web browsers read them.
TEST(RecordReader, ReadsEveryWindows1252ByteAsIconvDoes)
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) bytes += static_cast<char>(byte);
    const iconv_t convert = iconv_open("UTF-8", "WINDOWS-1252");
    ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
    std::string expected;
    for (const char byte : bytes) {
        char in[1] = {byte};
        char out[8];
        char* from = in;
        char* to = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(convert, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
            const auto code = static_cast<unsigned char>(byte);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D
            expected += static_cast<char>(0xC2);
            expected += static_cast<char>(code);
        } else {
            expected.append(out, to);
        }
    }
    iconv_close(convert);

    const std::string text = "a\n" + bytes + "\n";
    RecordReader reader(cli::ReadFromText(text));
    ASSERT_TRUE(reader.Next());
    const auto record = reader.Next();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Fields.size(), 1u);
    EXPECT_EQ(record->Fields[0], expected);
    EXPECT_EQ(reader.Encoding(), TextEncoding::Windows1252);
}
#endif

// A quote that opens in the header and never closes is reported where it opens,
// unless another delimiter splits the header row.
TEST(RecordReader, ReportsAQuoteTheHeaderNeverCloses)
{
    RecordReader reader(cli::ReadFromText("f_kHz,\"notch_dB,Z_ohm\nx\n"));
    try {
        reader.Next();
        ADD_FAILURE() << "no error";
    } catch (const cli::UnclosedQuote& error) {
        EXPECT_EQ(error.Line, 1);
        EXPECT_EQ(error.Field, 1u);
    }
}

// The header and the first row come out before the input ends: the reader
// asks for no more than the text that holds them.
TEST(RecordReader, GivesTheFirstRowsBeforeTheInputEnds)
{
    const auto terminal = [](const std::string& text) {
        return [&text, sent = false](char* buffer, std::size_t size) mutable -> std::size_t {
            if (sent) throw std::runtime_error("read on");  // a terminal that waits for more
            sent = true;
            std::copy_n(text.begin(), std::min(size, text.size()), buffer);
            return text.size();
        };
    };
    for (const std::string text : {"Spule 3/4\";f_kHz\n7100;40\n", "a\tb\n1\t2\r\n", "sep=;\na;b\n1;2\n", "a\n1\n", "a;b\n1\n"}) {
        RecordReader reader(terminal(text));
        ASSERT_TRUE(reader.Next()) << text;
        ASSERT_TRUE(reader.Next()) << text;
    }
    const std::string sepLine = "sep=;\n";  // enough to tell the delimiter
    RecordReader reader(terminal(sepLine));
    EXPECT_EQ(reader.Delimiter(), ';');
}

// Once the input has ended it is not read again: on a terminal another read
// would wait for more typing after the user ended the input.
TEST(RecordReader, ReadsNoMoreAfterTheEnd)
{
    const std::string texts[] = {"", "a", "a;b", "a;b\n1;2\n", std::string("\xFF\xFE" "a\0", 4), std::string("\xFF\xFE" "a", 3)};
    for (const std::string& text : texts) {
        std::string_view rest = text;
        int readsAfterTheEnd = 0;
        RecordReader reader([&](char* buffer, std::size_t size) {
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

// The size limit is the limit of one row: any number of rows together is
// not held to it, and an endless row of fields stops.
TEST(RecordReader, LimitsTheSizeOfEachRowNotOfAllRows)
{
    const std::size_t rows = cli::kMaxRecordBytes / 3 + 1;  // of 3 bytes and a line break: 22 MiB in all
    std::size_t sent = 0;
    RecordReader many([&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size / 4, rows - sent);
        for (std::size_t i = 0; i < n; ++i) std::copy_n("1,2\n", 4, buffer + 4 * i);
        sent += n;
        return 4 * n;
    });
    std::size_t read = 0;
    while (many.Next()) ++read;
    EXPECT_EQ(read, rows);

    std::size_t bytes = 0;
    RecordReader endless([&](char* buffer, std::size_t size) {  // "a,b\n111111111111111,1111..." (a million fields in 16 MiB)
        if (bytes > 4 * cli::kMaxRecordBytes) throw std::runtime_error("read on");  // the test's own limit
        for (std::size_t i = 0; i < size; ++i, ++bytes) buffer[i] = bytes < 4 ? "a,b\n"[bytes] : bytes % 16 == 3 ? ',' : '1';
        return size;
    });
    ASSERT_TRUE(endless.Next());  // the header
    try {
        endless.Next();
        ADD_FAILURE() << "no error";
    } catch (const cli::RecordTooLong& error) {
        EXPECT_EQ(error.Line, 2);
    }
}

// The limit is 16 MiB as held, whichever row it is: a row that long is read,
// one byte more is refused. Each read here ends just before the row's line
// break, where the reader looks at what it holds.
TEST(RecordReader, ReadsARowOfExactlyTheLimit)
{
    for (const std::size_t length : {cli::kMaxRecordBytes, cli::kMaxRecordBytes + 1}) {
        std::size_t sent = 0;  // of the second row's bytes
        bool header = false, lineBreak = false;
        RecordReader reader([&](char* buffer, std::size_t size) -> std::size_t {
            if (!header) {
                header = true;
                std::copy_n("a\n", 2, buffer);
                return 2;
            }
            if (sent < length) {
                const std::size_t n = std::min(size, length - sent);
                std::fill_n(buffer, n, 'x');
                sent += n;
                return n;
            }
            if (lineBreak) return 0;
            lineBreak = true;
            buffer[0] = '\n';
            return 1;
        });
        ASSERT_TRUE(reader.Next());
        if (length == cli::kMaxRecordBytes) {
            const auto row = reader.Next();
            ASSERT_TRUE(row);
            EXPECT_EQ(row->Fields.at(0).size(), length);
            continue;
        }
        try {
            reader.Next();
            ADD_FAILURE() << "no error";
        } catch (const cli::RecordTooLong& error) {
            EXPECT_EQ(error.Line, 2);
        }
    }
}

// The limit counts the row's text as read, delimiters included, whatever
// it holds in memory: a row of a million fields of 15 bytes, 16 MiB with its
// commas, is read whole; one byte more is refused. The text is read 64 KiB at
// a time, so that the row ends in a piece that also holds its line break.
TEST(RecordReader, CountsAManyFieldRowByItsText)
{
    constexpr std::string_view kField = "xxxxxxxxxxxxxxx,";
    for (const std::size_t length : {cli::kMaxRecordBytes, cli::kMaxRecordBytes + 1}) {
        std::string text = "a\n";
        while (text.size() < 2 + length) text += kField;
        text.resize(2 + length, 'x');
        text += "\nb\n";
        RecordReader reader(cli::ReadFromText(text));
        ASSERT_TRUE(reader.Next());
        if (length == cli::kMaxRecordBytes) {
            const auto row = reader.Next();
            ASSERT_TRUE(row);
            EXPECT_EQ(row->Fields.size(), length / kField.size() + 1);  // the last one empty, after the last comma
            EXPECT_EQ(row->Fields.front(), kField.substr(0, 15));
            const auto next = reader.Next();
            ASSERT_TRUE(next);
            EXPECT_EQ(next->Fields, std::vector<std::string>{"b"});
            continue;
        }
        try {
            reader.Next();
            ADD_FAILURE() << "no error";
        } catch (const cli::RecordTooLong& error) {
            EXPECT_EQ(error.Line, 2);
            EXPECT_NE(std::string(error.what()).find("longer than 16 MiB"), std::string::npos);
        }
    }
}

// A row of delimiters alone is held to a number of fields: as many as the
// limit are read, one more is refused, with a line break after the row or at
// the end of the input.
TEST(RecordReader, LimitsTheFieldsOfARow)
{
    for (const std::string_view end : {"\n", ""}) {
        for (const std::size_t fields : {cli::kMaxRecordFields, cli::kMaxRecordFields + 1}) {
            const std::string text = "a\n" + std::string(fields - 1, ',') + std::string(end);
            RecordReader reader(cli::ReadFromText(text));
            ASSERT_TRUE(reader.Next());
            if (fields == cli::kMaxRecordFields) {
                const auto row = reader.Next();
                ASSERT_TRUE(row);
                EXPECT_EQ(row->Fields.size(), fields);
                continue;
            }
            try {
                reader.Next();
                ADD_FAILURE() << "no error";
            } catch (const cli::RecordTooWide& error) {
                EXPECT_EQ(error.Line, 2);
                EXPECT_EQ(std::string(error.what()), "a row starting here has more than 2097152 fields");
            }
        }
    }
}

// The convenience form reads a text in memory the same way.
TEST(ReadRecords, ReadsATextInMemory)
{
    const std::vector<Record> records = cli::ReadRecords("a;b\r\n\"1\n2\";3");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Fields, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(records[1].Fields, (std::vector<std::string>{"1\n2", "3"}));
    EXPECT_EQ(records[1].Line, 2);
}

} // namespace
