// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli's batches: every row gives exactly what the window gives for the
// same texts, whatever the delimiter, quoting and separator; and the errors
// that stop a batch name the file, line and column.
#include "DelimitedText.h"
#include "Measurements.h"
#include "Output.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace cli;

namespace {

struct TRowCase {
    const char* Name;
    std::array<const char*, coCount> Texts;  // circuit, C_pF, L_uH, f_kHz, notch_dB, Z_ohm, Q_cap; "." for the separator
    const char* Error;                      // the token, "" for none
};

void PrintTo(const TRowCase& c, std::ostream* os) { *os << c.Name; }

std::string WithSeparator(std::string text, const std::string& sep)
{
    for (std::size_t i = text.find('.'); i != std::string::npos; i = text.find('.', i + sep.size())) text.replace(i, 1, sep);
    return text;
}

// What the window shows for the same texts: its input checks on all six
// fields (the computed one holds some earlier text) and the same run.
TRow WindowResult(const TMeasurement& m, const std::string& sep)
{
    const bool c = m.Mode == measure::TEntryMode::emCapacitance;
    const measure::TRecalcInput input = measure::RecalcInputOf(
        {c ? m.Texts[coCapacitance] : "1", c ? "1" : m.Texts[coInductance], m.Texts[coFrequency], m.Texts[coNotch],
         m.Texts[coImpedance], m.Texts[coCapacitorQ].empty() ? "1" : m.Texts[coCapacitorQ]},
        m.Circuit, m.Mode, sep);
    measure::TModuleValues values;
    const measure::TRecalcOutcome out = measure::Recalculate(input, values);
    TRow row(ResultColumns(false).size());
    for (int i = 0; i < coCount; ++i)
        if (!m.Texts[i].empty()) row[i] = m.Texts[i];
    row[coCircuit] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";
    if (out.FailedCheck) {
        row[coCount + 3] = "Falscher oder fehlender Eingabewert";
        return row;
    }
    if (out.ComponentText) row[c ? coInductance : coCapacitance] = out.ComponentText;
    row[coCount] = out.CircuitQText;
    if (!m.Texts[coCapacitorQ].empty()) row[coCount + 1] = out.CoilQText;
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
    const TResult result = Compute(batch[0], sep, std::nullopt);
    TRow expected = WindowResult(batch[0], sep);
    expected[coCount + 2] = c.Error[0] ? std::optional<std::string>(c.Error) : std::nullopt;
    EXPECT_EQ(result.Cells, expected);
    EXPECT_EQ(result.Failed, c.Error[0] != '\0');
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchRowTest, testing::Combine(testing::Values(
    TRowCase{"StartUp", {"parallel", "500", "", "7100", "40", "50", "2000"}, ""},
    TRowCase{"Series", {"S", "500", "", "7100", "40", "50", "2000"}, ""},
    TRowCase{"InductanceGiven", {"p", "", "1", "7100", "40", "50", "2000"}, ""},
    TRowCase{"SeriesInductance", {"Series", "", "10", "1000", "6.5", "75", "300"}, ""},
    TRowCase{"NoCapacitorQ", {"", "47", "", "14000", "40", "50", ""}, ""},
    TRowCase{"PoorCapacitor", {"", "500", "", "7100", "40", "50", "200"}, ""},
    TRowCase{"Missing", {"", "500", "", "7100", "0", "50", "2000"}, "missing"},
    TRowCase{"MissingZ", {"", "500", "", "7100", "40", "", ""}, "missing"},
    TRowCase{"NotANumber", {"", "500", "", "7100", "40", "5O", "2000"}, "not-a-number"},
    TRowCase{"DivisionByZero", {"", "500", "", "7100", "0.0", "50", "2000"}, "division-by-zero"},
    TRowCase{"ZeroZSeries", {"S", "500", "", "7100", "40", "0.0", ""}, "division-by-zero"},
    TRowCase{"Overflow", {"", "500", "", "7100", "763.7", "50", "2000"}, "overflow"},
    TRowCase{"InvalidOperation", {"", "1e300", "", "1e300", "40", "0.0", "2000"}, "invalid-operation"},
    TRowCase{"TextWithDelimitersAndQuotes", {"", "500", "", "7100", "4,0;\t\"x\"", "50", ""}, "not-a-number"}),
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
    TUsageCase{"UnknownColumn", "f_kHz;notch_dB;Z_ohm;C_pF;Farbe\n", "m.csv:1:5: unknown column 'Farbe'"},
    TUsageCase{"DuplicateColumn", "F_KHZ,notch_dB,f_khz\n", "m.csv:1:3: duplicate column 'f_khz'"},
    TUsageCase{"RequiredMissing", "f_kHz,notch_dB,C_pF\n", "m.csv:1:4: no column 'Z_ohm'"},
    TUsageCase{"NoComponentColumn", "f_kHz,notch_dB,Z_ohm\n", "m.csv:1:4: no column 'C_pF' or 'L_uH'"},
    TUsageCase{"Both", "f_kHz,notch_dB,Z_ohm,C_pF,L_uH\n7100,40,50,500,1\n", "m.csv:2:4: both C_pF and L_uH are given"},
    TUsageCase{"Neither", "f_kHz,notch_dB,Z_ohm,C_pF,L_uH\n\n7100,40,50,,\n", "m.csv:3:4: neither C_pF nor L_uH is given"},
    TUsageCase{"QuotedLineBreakCounts", "circuit,f_kHz,notch_dB,Z_ohm,C_pF\n\"a\nb\",7100,40,50,500\nX,1,1,1,1\n",
               "m.csv:2:1: circuit 'a\nb' is neither parallel (P) nor series (S)"},
    TUsageCase{"TooManyFields", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,500,9\n", "m.csv:2:5: more fields than the header has"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SniffDelimiter, TakesTheHeadersMostCommonOutsideQuotes)
{
    EXPECT_EQ(SniffDelimiter("a;b;c\n1,5;2,5;3"), ';');
    EXPECT_EQ(SniffDelimiter("a\tb,c\td"), '\t');
    EXPECT_EQ(SniffDelimiter("\"a;b;c\",d\n"), ',');
    EXPECT_EQ(SniffDelimiter("alone\n"), ',');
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
}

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

} // namespace
