// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli's batches: every row gives exactly what the window gives for the
// same texts, whatever the delimiter, quoting and separator; and the errors
// that stop a batch name the file, line and column.
#include "DelimitedText.h"
#include "Measurements.h"
#include "Output.h"
#include "Printable.h"

#include <gtest/gtest.h>

#include "TextInput.h"

#include <sstream>

using namespace cli;

namespace {

struct TRowCase {
    const char* Name;
    std::array<const char*, coCount> Texts;  // circuit, C_pF, L_uH, f_kHz, notch_dB, Z_ohm, Q_cap; "." for the separator
    measure::TCircuit Circuit;               // what the circuit text names
    const char* Error;                       // the token, "" for none
};
constexpr auto P = measure::TCircuit::ccParallel;
constexpr auto S = measure::TCircuit::ccSeries;

void PrintTo(const TRowCase& c, std::ostream* os) { *os << c.Name; }

std::string WithSeparator(std::string text, const std::string& sep)
{
    for (std::size_t i = text.find('.'); i != std::string::npos; i = text.find('.', i + sep.size())) text.replace(i, 1, sep);
    return text;
}

// What the window shows for the case's texts: its input checks on all six
// fields (the computed one holds some earlier text) and the same run.
TRow WindowResult(const TRowCase& c, const std::string& sep)
{
    std::array<std::string, coCount> t;
    for (int i = 0; i < coCount; ++i) t[i] = WithSeparator(c.Texts[i], sep);
    const bool capacitance = !t[coCapacitance].empty();
    const auto mode = capacitance ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
    const measure::TRecalcInput input = measure::RecalcInputOf(
        {capacitance ? t[coCapacitance] : "1", capacitance ? "1" : t[coInductance], t[coFrequency], t[coNotch],
         t[coImpedance], t[coCapacitorQ].empty() ? "1" : t[coCapacitorQ]},
        c.Circuit, mode, sep);
    measure::TModuleValues values;
    const measure::TRecalcOutcome out = measure::Recalculate(input, values);
    TRow row(ResultColumns(false).size());
    for (int i = 0; i < coCount; ++i)
        if (!t[i].empty()) row[i] = t[i];
    row[coCircuit] = c.Circuit == P ? "parallel" : "series";
    if (c.Error[0]) row[coCount + 2] = c.Error;
    if (out.FailedCheck) {
        row[coCount + 3] = "Falscher oder fehlender Eingabewert";
        return row;
    }
    if (out.ComponentText) row[capacitance ? coInductance : coCapacitance] = out.ComponentText;
    row[coCount] = out.CircuitQText;
    if (!t[coCapacitorQ].empty()) row[coCount + 1] = out.CoilQText;
    if (out.Error != measure::TErrorKind::ekNone) row[coCount + 3] = out.ErrorMessage + ".";
    return row;
}

class BatchRowTest : public testing::TestWithParam<std::tuple<TRowCase, std::string, char>> {};

TEST_P(BatchRowTest, GivesTheWindowsTexts)
{
    const auto& [c, sep, delimiter] = GetParam();
    std::string text;
    for (int i = 0; i < coCount; ++i) text += (i ? std::string(1, delimiter) : "") + std::string(kColumnNames[i]);
    text += "\r\n";
    for (int i = 0; i < coCount; ++i)  // every field quoted, as some spreadsheets write them
        text += (i ? std::string(1, delimiter) : "") + QuotedField(WithSeparator(c.Texts[i], sep), delimiter);
    text += "\r\n";

    const std::vector<TMeasurement> batch = ReadBatch(text, "batch.csv");
    ASSERT_EQ(batch.size(), 1u);
    for (int i = 1; i < coCount; ++i) EXPECT_EQ(batch[0].Texts[i], WithSeparator(c.Texts[i], sep)) << kColumnNames[i];
    const TResult result = Compute(batch[0], sep, std::nullopt);
    EXPECT_EQ(result.Cells, WindowResult(c, sep));
    EXPECT_EQ(result.Failed, c.Error[0] != '\0');
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchRowTest, testing::Combine(testing::Values(
    TRowCase{"StartUp", {"parallel", "500", "", "7100", "40", "50", "2000"}, P, ""},
    TRowCase{"Series", {"S", "500", "", "7100", "40", "50", "2000"}, S, ""},
    TRowCase{"InductanceGiven", {"p", "", "1", "7100", "40", "50", "2000"}, P, ""},
    TRowCase{"SeriesInductance", {"Series", "", "10", "1000", "6.5", "75", "300"}, S, ""},
    TRowCase{"NoCapacitorQ", {"", "47", "", "14000", "40", "50", ""}, P, ""},
    TRowCase{"PoorCapacitor", {"", "500", "", "7100", "40", "50", "200"}, P, ""},
    TRowCase{"Missing", {"", "500", "", "7100", "0", "50", "2000"}, P, "missing"},
    TRowCase{"MissingZ", {"", "500", "", "7100", "40", "", ""}, P, "missing"},
    TRowCase{"NotANumber", {"", "500", "", "7100", "40", "5O", "2000"}, P, "not-a-number"},
    TRowCase{"DivisionByZero", {"", "500", "", "7100", "0.0", "50", "2000"}, P, "division-by-zero"},
    TRowCase{"ZeroZSeries", {"S", "500", "", "7100", "40", "0.0", ""}, S, "division-by-zero"},
    TRowCase{"Overflow", {"", "500", "", "7100", "763.7", "50", "2000"}, P, "overflow"},
    TRowCase{"InvalidOperation", {"", "1e300", "", "1e300", "40", "0.0", "2000"}, P, "invalid-operation"},
    TRowCase{"BlanksAroundCircuit", {" series\t", "500", "", "7100", "40", "50", "2000"}, S, ""},
    TRowCase{"TextWithDelimitersAndQuotes", {"", "500", "", "7100", "4,0;\t\"x\"", "50", ""}, P, "not-a-number"}),
    testing::Values(std::string("."), std::string(",")), testing::Values(',', ';', '\t')),
    [](const auto& info) {
        const char d = std::get<2>(info.param);
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == "." ? "_Point" : "_Comma")
               + (d == ',' ? "_Comma" : d == ';' ? "_Semicolon" : "_Tab");
    });

struct TUsageCase {
    const char* Name;
    const char* Text;
    const char* Message;
};

void PrintTo(const TUsageCase& c, std::ostream* os) { *os << c.Name; }

class UsageErrorTest : public testing::TestWithParam<TUsageCase> {};

TEST_P(UsageErrorTest, NamesFileLineAndColumn)
{
    try {
        ReadBatch(GetParam().Text, "m.csv");
        FAIL() << "no error";
    } catch (const EUsage& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, UsageErrorTest, testing::Values(
    TUsageCase{"Empty", "", "m.csv:1:1: no header row"},
    TUsageCase{"NoRequiredButBom", "\xEF\xBB\xBF\n\n", "m.csv:1:1: no header row"},
    TUsageCase{"DuplicateColumn", "F_KHZ,notch_dB,f_khz\n", "m.csv:1:3: duplicate column 'f_khz'"},
    TUsageCase{"RequiredMissing", "f_kHz,notch_dB,C_pF\n", "m.csv:1:4: no column 'Z_ohm'"},
    TUsageCase{"NoComponentColumn", "f_kHz,notch_dB,Z_ohm\n", "m.csv:1:4: no column 'C_pF' or 'L_uH'"},
    TUsageCase{"Both", "f_kHz,notch_dB,Z_ohm,C_pF,L_uH\n7100,40,50,500,1\n", "m.csv:2:4: both C_pF and L_uH are given"},
    TUsageCase{"Neither", "f_kHz,notch_dB,Z_ohm,C_pF,L_uH\n\n7100,40,50,,\n", "m.csv:3:4: neither C_pF nor L_uH is given"},
    TUsageCase{"QuotedLineBreakCounts", "circuit,f_kHz,notch_dB,Z_ohm,C_pF\n\"a\nb\",7100,40,50,500\nX,1,1,1,1\n",
               "m.csv:2:1: circuit 'a\nb' is neither parallel (P) nor series (S)"},
    TUsageCase{"TooManyFields", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,500,9\n", "m.csv:2:5: more fields than the header has"},
    TUsageCase{"TooManyAfterTrailingDelimiter", "f_kHz,notch_dB,Z_ohm,C_pF,\n7100,40,50,500,,9\n", "m.csv:2:6: more fields than the header has"},
    TUsageCase{"OnlyCColumnAndEmptyC", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,\n", "m.csv:2:4: neither C_pF nor L_uH is given"},
    TUsageCase{"OnlyLColumnAndEmptyL", "L_uH,f_kHz,notch_dB,Z_ohm\n,7100,40,50\n", "m.csv:2:1: neither C_pF nor L_uH is given"},
    TUsageCase{"UnclosedQuote", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,500\n7100,\"40,50,500\n7100,40,50,500\n",
               "m.csv:3:2: a quote opened here is never closed"},
    TUsageCase{"UnclosedQuoteInHeader", "f_kHz,\"notch_dB,Z_ohm,C_pF\n", "m.csv:1:2: a quote opened here is never closed"},
    TUsageCase{"CrLfIsOneLine", "f_kHz,notch_dB,Z_ohm,C_pF,L_uH\r\n\r\n7100,40,50,500,1\r\n", "m.csv:3:4: both C_pF and L_uH are given"},
    TUsageCase{"LoneCrIsOneLine", "f_kHz,notch_dB,Z_ohm,C_pF,L_uH\r7100,40,50,500,\r7100,40,50,500,1\r", "m.csv:3:4: both C_pF and L_uH are given"},
    TUsageCase{"QuotedCrLfIsOneLine", "circuit,f_kHz,notch_dB,Z_ohm,C_pF\r\n\"P\r\n\",7100,40,50,500\r\nX,1,1,1,1\r\n",
               "m.csv:2:1: circuit 'P\r\n' is neither parallel (P) nor series (S)"},
    TUsageCase{"SepLineCounts", "sep=;\nf_kHz;notch_dB;Z_ohm;C_pF;L_uH\n7100;40;50;500;1\n", "m.csv:3:4: both C_pF and L_uH are given"},
    TUsageCase{"ClashWithOutput", "f_kHz,notch_dB,Z_ohm,C_pF,q_circuit\n", "m.csv:1:5: column 'q_circuit' is one the output writes"},
    TUsageCase{"DuplicateUnknown", "Note,f_kHz,notch_dB,Z_ohm,C_pF,note\n", "m.csv:1:6: duplicate column 'note'"},
    TUsageCase{"SepLineAlone", "sep=;", "m.csv:1:1: no header row"},
    TUsageCase{"OnlyEmptyCells", ";;;\n", "m.csv:1:1: no column 'f_kHz'"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Text as a spreadsheet or a shell writes it; the expected cells are the
// texts written here. Every case is also read one byte at a time, so that no
// shape depends on where a read ends.
struct TShapeCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Carried;                // names of the columns carried through
    std::vector<std::vector<std::string>> Rows;      // circuit, C_pF, L_uH, f_kHz, notch_dB, Z_ohm, Q_cap, carried...
};

void PrintTo(const TShapeCase& c, std::ostream* os) { *os << c.Name; }

class BatchShapeTest : public testing::TestWithParam<std::tuple<TShapeCase, std::size_t>> {};

TEST_P(BatchShapeTest, ReadsTheCellsAsWritten)
{
    const auto& [c, readSize] = GetParam();
    TBatchReader reader(testinput::InPieces(c.Input, readSize), "m.csv");
    EXPECT_EQ(reader.CarriedColumns(), c.Carried);
    std::vector<std::vector<std::string>> rows;
    while (const auto m = reader.Next()) {
        std::vector<std::string> row(m->Texts.begin(), m->Texts.end());
        row.insert(row.end(), m->Carried.begin(), m->Carried.end());
        rows.push_back(row);
    }
    EXPECT_EQ(rows, c.Rows);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BatchShapeTest, testing::Combine(testing::Values(
    TShapeCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF" "circuit;C_pF;f_kHz;notch_dB;Z_ohm\r\nP;500;7100;40;50\r\n", {},
               {{"P", "500", "", "7100", "40", "50", ""}}},
    TShapeCase{"Utf16LittleEndian", testinput::Utf16(u"circuit\tL_uH\tf_kHz\tnotch_dB\tZ_ohm\tSpule\r\nS\t0,5\t7100\t40\t50\tµ \U0001F600\r\n", false),
               {"Spule"}, {{"S", "", "0,5", "7100", "40", "50", "", "µ \U0001F600"}}},
    TShapeCase{"Utf16BigEndian", testinput::Utf16(u"f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,\"5\u00B500\"\n", true), {},
               {{"", "5\u00B500", "", "7100", "40", "50", ""}}},
    TShapeCase{"Utf16LoneSurrogate", testinput::Utf16(u"f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,5", false) + std::string("\x00\xD8", 2), {},
               {{"", "5\xEF\xBF\xBD", "", "7100", "40", "50", ""}}},
    TShapeCase{"SepLineOverridesTheHeader", "sep=,\r\nf_kHz,notch_dB,Z_ohm,C_pF,a;b;c;d;e\r\n7100,40,50,500,x\r\n", {"a;b;c;d;e"},
               {{"", "500", "", "7100", "40", "50", "", "x"}}},
    TShapeCase{"CrLf", "f_kHz,notch_dB,Z_ohm,C_pF\r\n7100,40,50,500\r\n\r\n7000,30,50,400\r\n", {},
               {{"", "500", "", "7100", "40", "50", ""}, {"", "400", "", "7000", "30", "50", ""}}},
    TShapeCase{"LoneCr", "f_kHz,notch_dB,Z_ohm,C_pF\r7100,40,50,500\r7000,30,50,400", {},
               {{"", "500", "", "7100", "40", "50", ""}, {"", "400", "", "7000", "30", "50", ""}}},
    TShapeCase{"DoubledQuotes", "f_kHz;notch_dB;Z_ohm;C_pF;Note\n\"7100\";\"4\"\"0\";50;500;\"\"\"a\"\" \"\"\"\"\"\n", {"Note"},
               {{"", "500", "", "7100", "4\"0", "50", "", "\"a\" \"\""}}},
    TShapeCase{"QuotedLineBreaks", "f_kHz;notch_dB;Z_ohm;C_pF;Note\n7100;40;50;500;\"a\r\nb\rc\nd\"\n", {"Note"},
               {{"", "500", "", "7100", "40", "50", "", "a\r\nb\rc\nd"}}},
    TShapeCase{"EmptyRows", "f_kHz;notch_dB;Z_ohm;C_pF\n;;;\n7100;40;50;500\n\"\";\"\";;\n;\n", {},
               {{"", "500", "", "7100", "40", "50", ""}}},
    TShapeCase{"TrailingDelimiter", "f_kHz;notch_dB;Z_ohm;C_pF;;\n7100;40;50;500;;\n7000;30;50;400\n", {},
               {{"", "500", "", "7100", "40", "50", ""}, {"", "400", "", "7000", "30", "50", ""}}},
    TShapeCase{"UnknownColumnsInTheirOrder", "Messung,f_kHz,notch_dB,Datum,Z_ohm,C_pF,\n1,7100,40,2026-12-15,50,500,\n2,7000,30,,,400\n",
               {"Messung", "Datum"}, {{"", "500", "", "7100", "40", "50", "", "1", "2026-12-15"}, {"", "400", "", "7000", "30", "", "", "2", ""}}},
    TShapeCase{"BlanksAroundNames", " circuit \t;  L_uH ; f_kHz;notch_dB;Z_ohm \n S ; 1 ;7100;40;50\n", {},
               {{"S", "", " 1 ", "7100", "40", "50", ""}}},
    TShapeCase{"SemicolonWinsATieWithComma", "f_kHz;notch_dB;Z_ohm;C_pF;n,o,t,e,s\n7100;40,5;50;500;x\n", {"n,o,t,e,s"},
               {{"", "500", "", "7100", "40,5", "50", "", "x"}}},
    TShapeCase{"TabWinsATieWithSemicolon", "f_kHz\tnotch_dB\tZ_ohm\tC_pF\tx;y;z;w;v\n7100\t40\t50\t500\tq\n", {"x;y;z;w;v"},
               {{"", "500", "", "7100", "40", "50", "", "q"}}},
    TShapeCase{"QuotedDelimiterIsNoDelimiter", "\"a,b,c,d\";f_kHz;notch_dB;Z_ohm;C_pF\n;7100;40;50;500\n", {"a,b,c,d"},
               {{"", "500", "", "7100", "40", "50", "", ""}}},
    TShapeCase{"NotUtf8KeptAsItIs", "f_kHz,notch_dB,Z_ohm,C_pF,Note\n7100,40,50,500,\xE4\xFF\n", {"Note"},
               {{"", "500", "", "7100", "40", "50", "", "\xE4\xFF"}}}),
    testing::Values(std::size_t{65536}, std::size_t{1})),
    [](const auto& info) { return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 1 ? "_ByteByByte" : ""); });

// An endless line, or a quote never closed on an endless stream, ends in an
// error once the row is too long to be a measurement, not in all memory taken.
TEST(RecordReader, StopsAnEndlessRow)
{
    for (const std::string start : {"f_kHz,notch_dB,Z_ohm,C_pF", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,\"", "f_kHz,notch_dB,Z_ohm,C_pF\n\n\n7100,"}) {
        std::size_t sent = 0;
        const auto endless = [&](char* buffer, std::size_t size) {
            const std::size_t n = std::min(size, start.size() - std::min(sent, start.size()));
            std::copy_n(start.data() + std::min(sent, start.size()), n, buffer);
            std::fill(buffer + n, buffer + size, 'x');
            sent += size;
            if (sent > 4 * kMaxRecordBytes) throw std::runtime_error("read on");  // the test's own limit
            return size;
        };
        try {
            TBatchReader batch(endless, "m.csv");
            while (batch.Next()) {
            }
            ADD_FAILURE() << "no error";
        } catch (const EUsage& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("longer than 16 MiB"), std::string::npos) << what;
            EXPECT_EQ(what.rfind(start.find('\n') == std::string::npos ? "m.csv:1:1: " : start.back() == ',' ? "m.csv:4:1: " : "m.csv:2:1: ", 0), 0u) << what;
        }
    }
}

TEST(SniffDelimiter, TakesTheHeadersMostCommonOutsideQuotes)
{
    EXPECT_EQ(SniffDelimiter("a;b;c\n1,5;2,5;3"), ';');
    EXPECT_EQ(SniffDelimiter("a\tb,c\td"), '\t');
    EXPECT_EQ(SniffDelimiter("\"a;b;c\",d\n"), ',');
    EXPECT_EQ(SniffDelimiter("alone\n"), ',');
    EXPECT_EQ(SniffDelimiter("a;b\n1,5,2,5,3"), ';');  // the header's line only
    EXPECT_EQ(SniffDelimiter("a;b,c"), ';');            // a tie of one each
}

TEST(NotchError, GivesTheQAtBothEndsOfTheReading)
{
    TMeasurement m;
    m.Texts = {"", "500", "", "7100", "40", "50", "2000"};
    const TResult result = Compute(m, ".", 1.0L);
    const std::vector<std::string> columns = ResultColumns(true);
    ASSERT_EQ(result.Cells.size(), columns.size());
    const auto at = [&](const char* name) { return result.Cells[std::find(columns.begin(), columns.end(), name) - columns.begin()]; };
    EXPECT_EQ(at("Q_circuit"), "221");
    TMeasurement low = m;
    low.Texts[coNotch] = "39";
    TMeasurement high = m;
    high.Texts[coNotch] = "41";
    EXPECT_EQ(at("Q_circuit_min"), Compute(low, ".", std::nullopt).Cells[coCount]);
    EXPECT_EQ(at("Q_circuit_max"), Compute(high, ".", std::nullopt).Cells[coCount]);
    EXPECT_EQ(at("Q_coil_min"), Compute(low, ".", std::nullopt).Cells[coCount + 1]);
    EXPECT_EQ(at("Q_coil_max"), Compute(high, ".", std::nullopt).Cells[coCount + 1]);
    EXPECT_EQ(at("range_error"), std::nullopt);
    EXPECT_FALSE(result.Failed);
}

struct TRangeCase {
    const char* Name;
    const char* Notch;
    measure::Extended Error;
    const char* RangeError;  // the first failing end's token
    bool LowerGiven, UpperGiven;  // which ends give a circuit Q
};

void PrintTo(const TRangeCase& c, std::ostream* os) { *os << c.Name; }

class NotchRangeTest : public testing::TestWithParam<TRangeCase> {};

TEST_P(NotchRangeTest, AnEndThatFailsSaysWhy)
{
    const TRangeCase& c = GetParam();
    TMeasurement m;
    m.Texts = {"", "500", "", "7100", c.Notch, "50", "2000"};
    const TResult result = Compute(m, ".", c.Error);
    const std::vector<std::string> columns = ResultColumns(true);
    const auto at = [&](const char* name) { return result.Cells[std::find(columns.begin(), columns.end(), name) - columns.begin()]; };
    EXPECT_EQ(at("range_error"), c.RangeError);
    EXPECT_EQ(at("Q_circuit_min").has_value(), c.LowerGiven);
    EXPECT_EQ(at("Q_circuit_max").has_value(), c.UpperGiven);
    EXPECT_TRUE(result.Failed);
}

INSTANTIATE_TEST_SUITE_P(Ends, NotchRangeTest, testing::Values(
    TRangeCase{"UpperEndOverflows", "763.6", 0.5L, "overflow", true, false},
    TRangeCase{"LowerEndAtZero", "40", 40.0L, "not-a-notch", false, true},
    TRangeCase{"LowerEndBelowZero", "40", 45.0L, "not-a-notch", false, true},
    TRangeCase{"SmallNotch", "0.5", 0.5L, "not-a-notch", false, true},
    TRangeCase{"BothEndsFailLowerFirst", "40", 800.0L, "not-a-notch", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WriteResults, WritesEachFormat)
{
    const std::vector<std::string> columns = {"C_pF", "message"};
    const std::vector<TRow> rows = {{"0,5", std::nullopt}, {"1\"2", "Überlauf bei Fließkommaoperation."}};
    std::ostringstream csv, tsv, json, table;
    WriteResults(csv, TFormat::fmCsv, columns, rows);
    WriteResults(tsv, TFormat::fmTsv, columns, rows);
    WriteResults(json, TFormat::fmJson, columns, rows);
    WriteResults(table, TFormat::fmTable, columns, rows);
    EXPECT_EQ(csv.str(), "C_pF,message\r\n\"0,5\",\r\n\"1\"\"2\",Überlauf bei Fließkommaoperation.\r\n");
    EXPECT_EQ(tsv.str(), "C_pF\tmessage\r\n0,5\t\r\n\"1\"\"2\"\tÜberlauf bei Fließkommaoperation.\r\n");
    EXPECT_EQ(json.str(), "[\n  {\n    \"C_pF\": \"0,5\",\n    \"message\": null\n  },\n  {\n    \"C_pF\": \"1\\\"2\",\n"
                          "    \"message\": \"Überlauf bei Fließkommaoperation.\"\n  }\n]\n");
    EXPECT_EQ(table.str(), "C_pF  message\n0,5\n1\"2   Überlauf bei Fließkommaoperation.\n");
}

// Line breaks, control characters and bytes that are not UTF-8: the data
// formats carry them exactly (JSON as escapes and U+FFFD), the table shows them.
TEST(WriteResults, CarriesControlCharactersAndShowsThemInTheTable)
{
    const std::vector<std::string> columns = {"Note", "x"};
    const std::vector<TRow> rows = {{"a\nb", "\x1b[2J\t\xFF"}, {"c\rd", std::nullopt}};
    std::ostringstream csv, tsv, json, table;
    WriteResults(csv, TFormat::fmCsv, columns, rows);
    WriteResults(tsv, TFormat::fmTsv, columns, rows);
    WriteResults(json, TFormat::fmJson, columns, rows);
    WriteResults(table, TFormat::fmTable, columns, rows);
    EXPECT_EQ(csv.str(), "Note,x\r\n\"a\nb\",\x1b[2J\t\xFF\r\n\"c\rd\",\r\n");
    EXPECT_EQ(tsv.str(), "Note\tx\r\n\"a\nb\"\t\"\x1b[2J\t\xFF\"\r\n\"c\rd\"\t\r\n");
    EXPECT_EQ(json.str(), "[\n  {\n    \"Note\": \"a\\nb\",\n    \"x\": \"\\u001b[2J\\t\xEF\xBF\xBD\"\n  },\n"
                          "  {\n    \"Note\": \"c\\rd\",\n    \"x\": null\n  }\n]\n");
    EXPECT_EQ(table.str(), "Note  x\na\\nb  \\x1b[2J\\t\xEF\xBF\xBD\nc\\rd\n");
}

// Printable ASCII stands as it is in JSON, but the quote and the backslash; the
// characters on either side of that range are escaped or not as JSON says.
TEST(WriteResults, EscapesInJsonWhatJsonRequires)
{
    std::ostringstream json;
    WriteResults(json, TFormat::fmJson, {"a", "b", "c", "d"}, {{" 7,1E-3~", "a\\b", "\x7f", "\x1f"}});
    EXPECT_EQ(json.str(), "[\n  {\n    \"a\": \" 7,1E-3~\",\n    \"b\": \"a\\\\b\",\n    \"c\": \"\x7f\",\n"
                          "    \"d\": \"\\u001f\"\n  }\n]\n");
}

TEST(WriteResults, AnEmptyBatchIsAnEmptyArray)
{
    std::ostringstream json;
    WriteResults(json, TFormat::fmJson, {"a"}, {});
    EXPECT_EQ(json.str(), "[]\n");
}

// csv, tsv and json hand each row on as it comes; the table waits for all.
TEST(RowWriter, WritesEachRowAsItComes)
{
    for (const TFormat format : {TFormat::fmCsv, TFormat::fmTsv, TFormat::fmJson, TFormat::fmTable}) {
        TStringSink sink;
        TRowWriter writer(sink, format, {"f_kHz"});
        writer.Write({"7100"});
        const bool streams = format != TFormat::fmTable;
        EXPECT_EQ(sink.Text.find("7100") != std::string::npos, streams) << static_cast<int>(format);
        writer.Write({"14000"});
        writer.Finish();
        EXPECT_NE(sink.Text.find("14000"), std::string::npos);
    }
}

struct TPrintableCase {
    const char* Name;
    std::string Text;
    std::string Shown;
};

void PrintTo(const TPrintableCase& c, std::ostream* os) { *os << c.Name; }

class PrintableTest : public testing::TestWithParam<TPrintableCase> {};

TEST_P(PrintableTest, ShowsWhatATerminalWouldObey) { EXPECT_EQ(Printable(GetParam().Text), GetParam().Shown); }

INSTANTIATE_TEST_SUITE_P(Texts, PrintableTest, testing::Values(
    TPrintableCase{"Plain", "Spule µH 🙂 \\ '", "Spule µH 🙂 \\ '"},
    TPrintableCase{"ClearScreen", "\x1b[2J", "\\x1b[2J"},
    TPrintableCase{"TabAndLineBreaks", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
    TPrintableCase{"NulAndDelete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
    TPrintableCase{"C1Control", "\xC2\x9B" "2J", "\\u009b2J"},
    TPrintableCase{"Latin1Byte", "Sp\xFCle", "Sp\xEF\xBF\xBDle"},
    TPrintableCase{"CutSequence", "\xE2\x82", "\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
