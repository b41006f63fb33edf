// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli's batches: every row gives exactly what the window gives for the
// same texts, whatever the delimiter, quoting and separator; a row the tool
// cannot use is a row with its error; only input that cannot be read as a
// batch stops it, naming the file, line and column.
#include "Columns.h"
#include "DelimitedText.h"
#include "Measurements.h"
#include "Numbers.h"
#include "Output.h"
#include "Printable.h"

#include <gtest/gtest.h>

#include "TextInput.h"

#include <utf8cpp/utf8.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <sstream>

#ifdef __unix__
#include <sys/resource.h>
#endif

using namespace cli;

namespace {

// Short names for the case table below. WindowResult turns them back into the words the output
// writes: P gives "parallel", and the other value "series".
constexpr auto P = measure::TCircuit::ccParallel;
constexpr auto S = measure::TCircuit::ccSeries;

// The input columns in their order, as the cases give their texts.
constexpr std::array kInputs = {Col("circuit"), Col("C_pF"), Col("L_uH"), Col("f_kHz"), Col("notch_dB"), Col("Z_ohm"), Col("Q_cap")};

// A row's cells by name, the empty ones left out.
std::map<std::string, std::string> Named(const Row& row)
{
    // Only a cell that holds nothing is left out. One that holds an empty string would stay in the
    // map as "" and show up as a difference from WindowResult, which enters an input only when its
    // text is not empty.
    std::map<std::string, std::string> cells;
    for (Column column = 0; column < kColumns.size(); ++column)
        if (row[column]) cells[std::string(kColumns[column].Name)] = *row[column];
    return cells;
}

// One row of input with what it must lead to. The case states only the error token; the message
// and the computed values come from WindowResult, so they are not written out here. Each case
// fills exactly one of C_pF and L_uH, as WindowResult needs; a row with both or neither is tested
// in RowErrorTest.
struct RowCase {
    const char* Name;
    // The order is that of kInputs, entry by entry: BatchRowTest takes the header name for
    // Texts[i] from kInputs[i], and WindowResult addresses the texts by number (1 is C_pF, 2 is
    // L_uH, 6 is Q_cap). Reordering one without the others puts values under the wrong names.
    std::array<const char*, kInputs.size()> Texts;  // circuit, C_pF, L_uH, f_kHz, notch_dB, Z_ohm, Q_cap; "." for the separator
    measure::TCircuit Circuit;                      // what the circuit text names
    const char* Error;                              // the token, "" for none
};

// GoogleTest finds this function by the argument's type and prints the case's name in a failure;
// without it the struct would be shown as raw bytes. It has to stay in the namespace of the type.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.Name; }

// Writes a case's text with the separator under test: "6.5" with "," becomes "6,5". A text without
// a point, such as "1e300", comes back unchanged.
std::string WithSeparator(std::string text, const std::string& sep)
{
    // The search goes on behind the separator just written. With "." as the separator, a search
    // that started again at i would find the same point for ever.
    for (std::size_t i = text.find('.'); i != std::string::npos; i = text.find('.', i + sep.size())) text.replace(i, 1, sep);
    return text;
}

// What the window shows for the case's texts: its input checks on all six
// fields (the computed one holds some earlier text) and the same run.
std::map<std::string, std::string> WindowResult(const RowCase& c, const std::string& sep)
{
    std::array<std::string, kInputs.size()> t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = WithSeparator(c.Texts[i], sep);
    // The filled component decides the entry mode, the other one being the value to compute.
    // InductanceGiven has no C_pF and L_uH "1", so the mode is emInductance.
    const bool capacitance = !t[1].empty();
    const auto mode = capacitance ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
    // The input checks look at six fields, so the component to be computed gets "1", a text that
    // reads as a number. An empty Q_cap gets "1" as well, because a batch row may leave it out;
    // the coil Q that results from it is dropped further down.
    const measure::TRecalcInput input = measure::RecalcInputOf(
        {capacitance ? t[1] : "1", capacitance ? "1" : t[2], t[3], t[4], t[5], t[6].empty() ? "1" : t[6]}, c.Circuit, mode, sep);
    measure::TModuleValues values;
    const measure::TRecalcOutcome out = measure::Recalculate(input, values);
    std::map<std::string, std::string> row;
    // Starts at 1 because the circuit is not repeated as typed: the output names it in full, so
    // "S" and " series\t" both become "series". The other inputs are expected back exactly as
    // written, blanks included.
    for (std::size_t i = 1; i < t.size(); ++i)
        if (!t[i].empty()) row[std::string(kColumns[kInputs[i]].Name)] = t[i];
    row["circuit"] = c.Circuit == P ? "parallel" : "series";
    if (c.Error[0]) row["error"] = c.Error;
    // A failed check means that nothing was computed, so the row ends here with its inputs, the
    // token and one fixed message.
    if (out.FailedCheck) {
        row["message"] = "Falscher oder fehlender Eingabewert";
        return row;
    }
    // From here each value that the run did produce is expected, even if the run also ended in an
    // error. A row that fails halfway thus keeps the results it reached before that.
    if (out.ComponentText) row[capacitance ? "L_uH" : "C_pF"] = *out.ComponentText;
    if (out.CircuitQText) row["Q_circuit"] = *out.CircuitQText;
    // Without a Q_cap in the case, the run used the "1" filled in above. A coil Q computed from
    // that says nothing about the row, so no Q_coil is expected, as in NoCapacitorQ.
    if (!t[6].empty() && out.CoilQText) row["Q_coil"] = *out.CoilQText;
    // The batch writes the run's message as a sentence, with a full stop that ErrorMessage itself
    // does not carry.
    if (out.Error != measure::TErrorKind::ekNone) row["message"] = out.ErrorMessage + ".";
    return row;
}

// Builds one line of delimited text, ended by CR LF. Without quoteAll, QuotedField decides how
// each cell is written; with it each cell is put in quotes here, whatever it holds.
std::string Line(const std::vector<std::string>& cells, char delimiter, bool quoteAll)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line += delimiter;
        if (!quoteAll) {
            line += QuotedField(cells[i], delimiter);
            continue;
        }
        line += '"';
        // A quote inside a quoted field is written twice: the cell 4x"y becomes "4x""y". A single
        // one would end the field early.
        for (const char c : cells[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line + "\r\n";
}

// The parameters are the case, the decimal separator and the delimiter. They are combined freely,
// so 15 cases, 2 separators and 3 delimiters make 90 tests, among them a decimal comma in a
// comma-delimited text.
class BatchRowTest : public testing::TestWithParam<std::tuple<RowCase, std::string, char>> {};

TEST_P(BatchRowTest, GivesTheWindowsTexts)
{
    const auto& [c, sep, delimiter] = GetParam();
    std::vector<std::string> header, cells;
    // The header is taken from kColumns by way of kInputs, so it follows a renamed column by
    // itself. The cells are written fully quoted below; that keeps "6,5" one cell when the
    // delimiter is a comma too.
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        header.emplace_back(kColumns[kInputs[i]].Name);
        cells.push_back(WithSeparator(c.Texts[i], sep));
    }
    // Every field quoted, as some spreadsheets write them.
    const std::string text = Line(header, delimiter, false) + Line(cells, delimiter, true);

    // The separator is passed explicitly. Left open, it would follow from the delimiter (a
    // semicolon means the decimal comma, as NumberTest shows), and half of the combinations would
    // be read with the wrong mark.
    const std::vector<Measurement> batch = ReadBatch(text, "batch.csv", {sep[0]});
    ASSERT_EQ(batch.size(), 1u);
    // The reader must hand the texts on as written: " 500 " keeps its blanks. The circuit, entry
    // 0, is not compared here but by its full name in the finished row.
    for (std::size_t i = 1; i < kInputs.size(); ++i) EXPECT_EQ(batch[0][kInputs[i]], WithSeparator(c.Texts[i], sep)) << i;
    // No notch uncertainty is given, so the row has none of the columns for the ends of the range,
    // which WindowResult does not know either.
    const Row row = Compute(batch[0], sep[0], std::nullopt);
    EXPECT_EQ(Named(row), WindowResult(c, sep));
    EXPECT_EQ(row.Failed, c.Error[0] != '\0');
}

// Some texts are easy to misread: the Z of NotANumber is a five and the letter O, and an empty
// circuit text stands for parallel. In the last case one cell holds a semicolon, a tab and quotes,
// so it stays one field only through quoting and doubled quotes.
INSTANTIATE_TEST_SUITE_P(Rows, BatchRowTest, testing::Combine(testing::Values(
    RowCase{"StartUp", {"parallel", "500", "", "7100", "40", "50", "2000"}, P, ""},
    RowCase{"Series", {"S", "500", "", "7100", "40", "50", "2000"}, S, ""},
    RowCase{"InductanceGiven", {"p", "", "1", "7100", "40", "50", "2000"}, P, ""},
    RowCase{"SeriesInductance", {"Series", "", "10", "1000", "6.5", "75", "300"}, S, ""},
    RowCase{"NoCapacitorQ", {"", "47", "", "14000", "40", "50", ""}, P, ""},
    RowCase{"PoorCapacitor", {"", "500", "", "7100", "40", "50", "200"}, P, ""},
    RowCase{"Missing", {"", "500", "", "7100", "0", "50", "2000"}, P, "missing"},
    RowCase{"MissingZ", {"", "500", "", "7100", "40", "", ""}, P, "missing"},
    RowCase{"NotANumber", {"", "500", "", "7100", "40", "5O", "2000"}, P, "not-a-number"},
    RowCase{"ZeroZSeries", {"S", "500", "", "7100", "40", "0.0", ""}, S, "division-by-zero"},
    RowCase{"Overflow", {"", "500", "", "7100", "763.7", "50", "2000"}, P, "overflow"},
    RowCase{"InvalidOperation", {"", "1e300", "", "1e300", "40", "0.0", "2000"}, P, "invalid-operation"},
    RowCase{"BlanksAroundCircuit", {" series\t", "500", "", "7100", "40", "50", "2000"}, S, ""},
    RowCase{"BlanksAroundNumbers", {"", " 500 ", "", "7100 ", "40", "50", "2000"}, P, ""},
    RowCase{"TextWithDelimitersAndQuotes", {"", "500", "", "7100", "4x;\t\"x\"", "50", ""}, P, "not-a-number"}),
    testing::Values(std::string("."), std::string(",")), testing::Values(',', ';', '\t')),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs each name once,
        // so the marks are spelled out, the separator before the delimiter.
        // "StartUp_Comma_Semicolon" is the case with a decimal comma between semicolons.
        const char d = std::get<2>(info.param);
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == "." ? "_Point" : "_Comma")
               + (d == ',' ? "_Comma" : d == ';' ? "_Semicolon" : "_Tab");
    });

// Input that cannot be read as a batch stops it, naming where and why.
struct StopCase {
    const char* Name;
    // A C string, so a case's text ends at its first NUL. The UTF-16 inputs, which contain such
    // bytes, are std::string in ShapeCase.
    const char* Text;
    std::string Message;
    long SkipLines = 0;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.Name; }

class BatchStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(BatchStopTest, NamesFileLineAndColumn)
{
    try {
        // The result is not looked at, since the call has to throw. No separator is given, so the
        // options are the defaults except for the skipped lines.
        ReadBatch(GetParam().Text, "m.csv", {std::nullopt, GetParam().SkipLines});
        FAIL() << "no error";
    } catch (const UsageError& error) {
        // The whole message is compared, position included. The second number counts fields, not
        // characters: in "F_KHZ,notch_dB,f_khz" the repeated name is at 1:3.
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

// The text after the position, shared by the cases whose first row holds no known column name. A
// header with at least one known name gets the more exact "no column" message instead, as in
// RequiredMissing.
constexpr const char* kHeaderFirst = ": this row names none of the columns circuit, C_pF, L_uH, f_kHz, notch_dB, Z_ohm, Q_cap: "
                                     "the header row must be the first line (or give --skip-lines N for the lines before it)";

INSTANTIATE_TEST_SUITE_P(Batches, BatchStopTest, testing::Values(
    StopCase{"Empty", "", "m.csv:1:1: no header row"},
    StopCase{"OnlyABom", "\xEF\xBB\xBF\n\n", "m.csv:1:1: no header row"},
    StopCase{"SepLineAlone", "sep=;", "m.csv:1:1: no header row"},
    StopCase{"AllLinesSkipped", "f_kHz;notch_dB;Z_ohm;C_pF\n", "m.csv:3:1: no header row", 2},
    StopCase{"DuplicateColumn", "F_KHZ,notch_dB,f_khz\n", "m.csv:1:3: duplicate column 'f_khz'"},
    StopCase{"DuplicateUnknown", "Note,f_kHz,notch_dB,Z_ohm,C_pF,note\n", "m.csv:1:6: duplicate column 'note'"},
    StopCase{"RequiredMissing", "f_kHz,notch_dB,C_pF\n", "m.csv:1:4: no column 'Z_ohm'"},
    StopCase{"NoComponentColumn", "f_kHz,notch_dB,Z_ohm\n", "m.csv:1:4: no column 'C_pF' or 'L_uH'"},
    StopCase{"ClashWithOutput", "f_kHz,notch_dB,Z_ohm,C_pF,q_circuit\n", "m.csv:1:5: column 'q_circuit' is one the output writes"},
    StopCase{"ATitleAboveTheHeader", "Messreihe 3;;;\nf_kHz;notch_dB;Z_ohm;C_pF\n", std::string("m.csv:1:1") + kHeaderFirst},
    StopCase{"OnlyEmptyCells", ";;;\n", std::string("m.csv:1:1") + kHeaderFirst},
    StopCase{"UnclosedQuote", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,500\n7100,\"40,50,500\n7100,40,50,500\n",
             "m.csv:3:2: a quote opened here is never closed"},
    StopCase{"UnclosedQuoteInHeader", "f_kHz,\"notch_dB,Z_ohm,C_pF\n", "m.csv:1:2: a quote opened here is never closed"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A row the tool cannot use is a row: its token and a message naming where,
// and the rows after it are read.
struct RowErrorCase {
    const char* Name;
    // Each header has the order circuit, L_uH, f_kHz, notch_dB, Z_ohm, C_pF, because the test
    // appends the same good row to each case. A case with another order would put that row's
    // values in the wrong columns.
    std::string Text;  // the header and the row that fails; a good row follows
    const char* Error;
    std::string Message;
};

void PrintTo(const RowErrorCase& c, std::ostream* os) { *os << c.Name; }

class RowErrorTest : public testing::TestWithParam<RowErrorCase> {};

TEST_P(RowErrorTest, FailsTheRowAndGoesOn)
{
    const RowErrorCase& c = GetParam();
    // The good row gives L_uH 1 and leaves C_pF empty. It has neither a point nor a comma inside a
    // number, so it stays readable even after Ambiguous, where the file has shown both decimal
    // marks.
    const std::string text = c.Text + "P,1,7100,40,50,\n";
    const std::vector<Measurement> batch = ReadBatch(text, "m.csv");
    ASSERT_EQ(batch.size(), 2u);
    // An uncertainty of 1 dB is given on purpose: it asks for the ends of the range, and the
    // checks below make sure that a failed row fills neither the lower end nor range_error.
    const Row row = Compute(batch[0], '.', 1.0L);
    EXPECT_TRUE(row.Failed);
    EXPECT_EQ(row[Col("error")], c.Error);
    EXPECT_EQ(row[Col("message")], c.Message);
    EXPECT_EQ(row[Col("Q_circuit")], std::nullopt);
    EXPECT_EQ(row[Col("Q_circuit_min")], std::nullopt);
    EXPECT_EQ(row[Col("range_error")], std::nullopt);
    // The second row is computed on its own to show that the failure before it has left no trace.
    // It has no Q_cap, and its circuit Q is a different one from that of the 500 pF row in
    // NotchError.
    const Row next = Compute(batch[1], '.', std::nullopt);
    EXPECT_FALSE(next.Failed) << next[Col("message")].value_or("");
    EXPECT_EQ(next[Col("Q_circuit")], "222");
}

INSTANTIATE_TEST_SUITE_P(Rows, RowErrorTest, testing::Values(
    RowErrorCase{"UnknownCircuit", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\nX,1,7100,40,50,\n", "unknown-circuit",
                 "m.csv:2:1: circuit 'X' is neither parallel (P) nor series (S)"},
    RowErrorCase{"CircuitWithALineBreak", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n\"a\nb\",1,7100,40,50,\n", "unknown-circuit",
                 "m.csv:2:1: circuit 'a\nb' is neither parallel (P) nor series (S)"},
    RowErrorCase{"Both", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100,40,50,500\n", "both-components",
                 "m.csv:2:6: both C_pF and L_uH are given"},
    RowErrorCase{"Neither", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n\r\n\r\n,,7100,40,50,\n", "no-component",
                 "m.csv:4:6: neither C_pF nor L_uH is given"},
    RowErrorCase{"NotchBelowZero", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100,-40,50,\n", "not-a-notch",
                 "notch_dB '-40' is no notch: a notch is the attenuation at resonance, a number of dB above 0 (40, not -40)"},
    RowErrorCase{"NotchAtZero", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100,0.0,50,\n", "not-a-notch",
                 "notch_dB '0.0' is no notch: a notch is the attenuation at resonance, a number of dB above 0"},
    RowErrorCase{"NotchAtMinusZero", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100, -0 ,50,\n", "not-a-notch",
                 "notch_dB ' -0 ' is no notch: a notch is the attenuation at resonance, a number of dB above 0 (0, not -0)"},
    // Single precision holds nothing between 0 and 2^-149 dB; half of that, 2^-150 =
    // 7.0064923216e-46, and below round to 0 (the tie to even), just above it do not.
    RowErrorCase{"NotchTooSmallToHold", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100,1e-46,50,\n", "not-a-notch",
                 "notch_dB '1e-46' is too small to compute a Q from: held in single precision, as every depth is, a depth "
                 "of 2^-150 dB (7.00649e-46) or less is 0; any above it is computed with"},
    RowErrorCase{"NotchAtTheEdgeOfSingle", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100,7.00649232162408535e-46,50,\n",
                 "not-a-notch",
                 "notch_dB '7.00649232162408535e-46' is too small to compute a Q from: held in single precision, as every "
                 "depth is, a depth of 2^-150 dB (7.00649e-46) or less is 0; any above it is computed with"},
    RowErrorCase{"TinyNegativeNotch", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7100,-1e-46,50,\n", "not-a-notch",
                 "notch_dB '-1e-46' is no notch: a notch is the attenuation at resonance, a number of dB above 0 "
                 "(1e-46, not -1e-46)"},
    RowErrorCase{"OtherSeparator", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,\"14050,5\",40,50,\n", "not-a-number",
                 "'14050,5' ist kein gültiger Fließkommawert. (f_kHz is a number with --separator ,)"},
    RowErrorCase{"TextAfterAGroupedNumber", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,\"7,100x\",40,50,\n", "not-a-number",
                 "'7,100x' ist kein gültiger Fließkommawert."},
    RowErrorCase{"TwoDecimalMarksAfterGrouping", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,\"1,234.5.6\",40,50,\n", "not-a-number",
                 "'1,234.5.6' ist kein gültiger Fließkommawert."},
    RowErrorCase{"Ambiguous", "circuit,L_uH,f_kHz,notch_dB,Z_ohm,C_pF\n,1,7.100,\"40,5\",50,\n", "ambiguous-number",
                 "f_kHz '7.100' could be 7.1 or 7100: this file writes numbers with a decimal point and with a decimal comma"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Text as a spreadsheet or a shell writes it; the expected cells are the
// texts written here. Every case is also read one byte at a time, so that no
// shape depends on where a read ends.
struct ShapeCase {
    const char* Name;
    std::string Input;
    // The names of the columns that the tool does not know, in the order of the file. A nameless
    // column before a named one is among them as ""; nameless ones at the end of the header are
    // not.
    std::vector<std::string> Carried;            // names of the columns carried through
    // The seven inputs come first, in the order of kInputs wherever they stand in the file, then
    // the carried cells. A row can have more of these than Carried has names.
    std::vector<std::vector<std::string>> Rows;  // circuit, C_pF, L_uH, f_kHz, notch_dB, Z_ohm, Q_cap, carried...
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.Name; }

class BatchShapeTest : public testing::TestWithParam<std::tuple<ShapeCase, std::size_t>> {};

TEST_P(BatchShapeTest, ReadsTheCellsAsWritten)
{
    const auto& [c, readSize] = GetParam();
    // Input arrives in pieces of readSize bytes. With 1, the byte order mark, a CR LF pair, a
    // doubled quote and a UTF-16 unit are each split between two reads, so the reader has to keep
    // its state from one read to the next.
    BatchReader reader(testinput::InPieces(c.Input, readSize), "m.csv");
    // Asked before the first Next(), so the reader must know the header as soon as it has been
    // constructed.
    EXPECT_EQ(reader.CarriedColumns(), c.Carried);
    std::vector<std::vector<std::string>> rows;
    // Next() gives one measurement at a time and nothing once the input is used up. Rows with only
    // empty cells are passed over, so they do not end the loop.
    while (const auto m = reader.Next()) {
        std::vector<std::string> row;
        for (const Column column : kInputs) row.push_back((*m)[column]);
        // The carried cells are appended as they come, without cutting them to the header. In
        // FieldsBeyondTheHeader the first row ends in ";;Notiz;;" and keeps "" and "Notiz", while
        // the empty fields after the last text are dropped; a row shorter than the header is
        // filled up with "".
        row.insert(row.end(), m->Carried.begin(), m->Carried.end());
        rows.push_back(row);
    }
    EXPECT_EQ(rows, c.Rows);
}

// In SepLineOverridesTheHeader the header holds four commas and four semicolons, so counting would
// not settle the delimiter; the sep line does. The lone surrogate is given with its length because
// its first byte is NUL; it is read as U+FFFD. In the Windows-1252 cases the bytes are not valid
// UTF-8, and 0x80 becomes the euro sign.
INSTANTIATE_TEST_SUITE_P(Shapes, BatchShapeTest, testing::Combine(testing::Values(
    ShapeCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF" "circuit;C_pF;f_kHz;notch_dB;Z_ohm\r\nP;500;7100;40;50\r\n", {},
              {{"P", "500", "", "7100", "40", "50", ""}}},
    ShapeCase{"Utf16LittleEndian", testinput::Utf16(u"circuit\tL_uH\tf_kHz\tnotch_dB\tZ_ohm\tSpule\r\nS\t0,5\t7100\t40\t50\tµ \U0001F600\r\n", false),
              {"Spule"}, {{"S", "", "0,5", "7100", "40", "50", "", "µ \U0001F600"}}},
    ShapeCase{"Utf16BigEndian", testinput::Utf16(u"f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,\"5\u00B500\"\n", true), {},
              {{"", "5\u00B500", "", "7100", "40", "50", ""}}},
    ShapeCase{"Utf16LoneSurrogate", testinput::Utf16(u"f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,5", false) + std::string("\x00\xD8", 2), {},
              {{"", "5\xEF\xBF\xBD", "", "7100", "40", "50", ""}}},
    ShapeCase{"SepLineOverridesTheHeader", "sep=,\r\nf_kHz,notch_dB,Z_ohm,C_pF,a;b;c;d;e\r\n7100,40,50,500,x\r\n", {"a;b;c;d;e"},
              {{"", "500", "", "7100", "40", "50", "", "x"}}},
    ShapeCase{"CrLf", "f_kHz,notch_dB,Z_ohm,C_pF\r\n7100,40,50,500\r\n\r\n7000,30,50,400\r\n", {},
              {{"", "500", "", "7100", "40", "50", ""}, {"", "400", "", "7000", "30", "50", ""}}},
    ShapeCase{"LoneCr", "f_kHz,notch_dB,Z_ohm,C_pF\r7100,40,50,500\r7000,30,50,400", {},
              {{"", "500", "", "7100", "40", "50", ""}, {"", "400", "", "7000", "30", "50", ""}}},
    ShapeCase{"DoubledQuotes", "f_kHz;notch_dB;Z_ohm;C_pF;Note\n\"7100\";\"4\"\"0\";50;500;\"\"\"a\"\" \"\"\"\"\"\n", {"Note"},
              {{"", "500", "", "7100", "4\"0", "50", "", "\"a\" \"\""}}},
    ShapeCase{"QuotedLineBreaks", "f_kHz;notch_dB;Z_ohm;C_pF;Note\n7100;40;50;500;\"a\r\nb\rc\nd\"\n", {"Note"},
              {{"", "500", "", "7100", "40", "50", "", "a\r\nb\rc\nd"}}},
    ShapeCase{"EmptyRows", "f_kHz;notch_dB;Z_ohm;C_pF\n;;;\n7100;40;50;500\n\"\";\"\";;\n;\n", {},
              {{"", "500", "", "7100", "40", "50", ""}}},
    ShapeCase{"TrailingDelimiter", "f_kHz;notch_dB;Z_ohm;C_pF;;\n7100;40;50;500;;\n7000;30;50;400\n", {},
              {{"", "500", "", "7100", "40", "50", ""}, {"", "400", "", "7000", "30", "50", ""}}},
    ShapeCase{"UnknownColumnsInTheirOrder", "Messung,f_kHz,notch_dB,Datum,Z_ohm,C_pF,\n1,7100,40,2026-12-15,50,500,\n2,7000,30,,,400\n",
              {"Messung", "Datum"}, {{"", "500", "", "7100", "40", "50", "", "1", "2026-12-15"}, {"", "400", "", "7000", "30", "", "", "2", ""}}},
    ShapeCase{"BlanksAroundNames", " circuit \t;  L_uH ; f_kHz;notch_dB;Z_ohm \n S ; 1 ;7100;40;50\n", {},
              {{"S", "", " 1 ", "7100", "40", "50", ""}}},
    ShapeCase{"NamesInAnyCase", "CIRCUIT;c_pf;F_KHZ;Notch_dB;z_OHM;q_CAP\nS;500;7100;40;50;2000\n", {},
              {{"S", "500", "", "7100", "40", "50", "2000"}}},
    ShapeCase{"QuoteInAHeaderName", "Spule 3/4\";f_kHz;notch_dB;Z_ohm;C_pF\nT1;7100;40;50;500\n", {"Spule 3/4\""},
              {{"", "500", "", "7100", "40", "50", "", "T1"}}},
    ShapeCase{"SpacerColumnsWithoutNames", "f_kHz;notch_dB;Z_ohm;C_pF;;;Notiz\n7100;40;50;500;;x;gut\n", {"", "", "Notiz"},
              {{"", "500", "", "7100", "40", "50", "", "", "x", "gut"}}},
    ShapeCase{"FieldsBeyondTheHeader", "f_kHz;notch_dB;Z_ohm;C_pF\n7100;40;50;500;;Notiz;;\n7000;30;50;400;;\n", {},
              {{"", "500", "", "7100", "40", "50", "", "", "Notiz"}, {"", "400", "", "7000", "30", "50", ""}}},
    ShapeCase{"RowsShorterThanTheHeader", "f_kHz,notch_dB,Z_ohm,C_pF,Note,circuit\n7100,40,50,500\n7000,30\n", {"Note"},
              {{"", "500", "", "7100", "40", "50", "", ""}, {"", "", "", "7000", "30", "", "", ""}}},
    ShapeCase{"Windows1252Carried", "f_kHz,notch_dB,Z_ohm,C_pF,Bemerkung\n7100,40,50,500,Gr\xF6\xDF" "e \x80\n", {"Bemerkung"},
              {{"", "500", "", "7100", "40", "50", "", "Gr\u00F6\u00DFe \u20AC"}}},
    ShapeCase{"Windows1252InTheHeader", "f_kHz;notch_dB;Z_ohm;C_pF;Temp \xB0" "C\n7100;40;50;500;21\n", {"Temp \u00B0C"},
              {{"", "500", "", "7100", "40", "50", "", "21"}}}),
    testing::Values(std::size_t{65536}, std::size_t{1})),
    [](const auto& info) { return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 1 ? "_ByteByByte" : ""); });

// An endless line, or a quote never closed on an endless stream, ends in an
// error once the row is too long to be a measurement, not in all memory taken.
TEST(BatchReader, StopsAnEndlessRow)
{
    for (const std::string start : {"f_kHz,notch_dB,Z_ohm,C_pF", "f_kHz,notch_dB,Z_ohm,C_pF\n7100,\"", "f_kHz,notch_dB,Z_ohm,C_pF\n\n\n7100,"}) {
        // Counts the bytes handed out so far, first those of start, then the filler. It must live
        // outside the lambda, which is called anew for each read.
        std::size_t sent = 0;
        const auto endless = [&](char* buffer, std::size_t size) {
            // The part of start still to be sent, as far as it fits the buffer; the inner minimum
            // keeps the unsigned subtraction from wrapping once start is used up. With 25
            // characters and a buffer of 10, the calls copy 10, 10 and 5, and the third fills the
            // other 5 with 'x'.
            const std::size_t n = std::min(size, start.size() - std::min(sent, start.size()));
            std::copy_n(start.data() + std::min(sent, start.size()), n, buffer);
            std::fill(buffer + n, buffer + size, 'x');
            sent += size;
            // A plain runtime_error is not taken by the handler for UsageError below, so a reader
            // that goes on past its own limit fails the test instead of filling the memory.
            if (sent > 4 * kMaxRecordBytes) throw std::runtime_error("read on");  // the test's own limit
            // The buffer is reported as full each time, so the reader never sees an end of input.
            return size;
        };
        try {
            // Constructed inside the try, since the endless header is met while the header is
            // being read, before any call of Next().
            BatchReader batch(endless, "m.csv");
            while (batch.Next()) {
            }
            ADD_FAILURE() << "no error";
        } catch (const UsageError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("longer than 16 MiB"), std::string::npos) << what;
            EXPECT_EQ(what.rfind(start.find('\n') == std::string::npos ? "m.csv:1:1: " : start.back() == ',' ? "m.csv:4:1: " : "m.csv:2:1: ", 0), 0u) << what;
        }
    }
}

// A header of a hundred thousand columns: read when its names differ, and
// refused at the one that repeats an earlier name in another case when one does.
TEST(BatchReader, ChecksAWideHeaderForDuplicates)
{
    constexpr std::size_t kWidth = 100000;
    std::string header = "f_kHz,notch_dB,Z_ohm,C_pF";
    std::vector<std::string> carried;
    // Adds note4 to note99998, which makes 99,999 columns with the four named ones. Both texts
    // below add one more, so the last name is column 100,000.
    for (std::size_t i = 4; i + 1 < kWidth; ++i) {
        carried.push_back("note" + std::to_string(i));
        header += "," + carried.back();
    }
    {
        const std::string distinct = header + ",last\n7100,40,50,500\n";
        BatchReader batch(ReadFromText(distinct), "m.csv");
        carried.push_back("last");
        EXPECT_EQ(batch.CarriedColumns(), carried);
        const std::optional<Measurement> row = batch.Next();
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)[Col("f_kHz")], "7100");
    }
    const std::string repeated = header + ",NOTE77\n7100,40,50,500\n";
    try {
        BatchReader batch(ReadFromText(repeated), "m.csv");
        ADD_FAILURE() << "no error";
    } catch (const UsageError& error) {
        // The later of the two equal names is reported, in the spelling it has there: NOTE77 in
        // column 100,000, not note77 much further left.
        EXPECT_EQ(std::string(error.what()), "m.csv:1:" + std::to_string(kWidth) + ": duplicate column 'NOTE77'");
    }
}

// Numbers as spreadsheets write them: the file's decimal separator, grouping
// where it cannot be misread, and a cell that could be read two ways refused.
struct NumberCase {
    const char* Name;
    std::string Text;             // the batch, its first row the one looked at
    // Without a value the reader settles the decimal mark itself: a semicolon between the fields
    // means the comma, a comma or a tab means the point.
    std::optional<char> Separator;
    const char* Frequency;        // f_kHz as computed with, or nothing when the row fails
    const char* Error;            // the row's token, "" for none
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Name; }

class NumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsWhatTheSheetMeant)
{
    const NumberCase& c = GetParam();
    // A BatchReader and not ReadBatch, because the test needs Decimal(), the mark the reader has
    // settled on. Compute has to read the cells with that same mark.
    BatchReader reader(ReadFromText(c.Text), "m.csv", {c.Separator});
    const auto m = reader.Next();
    ASSERT_TRUE(m);
    const Row row = Compute(*m, reader.Decimal(), std::nullopt);
    EXPECT_EQ(row[Col("error")].value_or(""), c.Error) << row[Col("message")].value_or("");
    // A null pointer means that the cell is not compared. Some failing rows do state it: in
    // AMarkTwiceShowsNoDecimal the notch is no number, yet f_kHz has been read as 7100.
    if (c.Frequency) {
        EXPECT_EQ(row[Col("f_kHz")], c.Frequency);
    }
}

// Grouping is one to three digits, the first not 0, then groups of exactly three: "7.100" and
// "123.456,5" qualify, "1234.567", "0.100" and "71.00" do not. Such a cell becomes ambiguous when
// another cell uses the same mark as a decimal, as "40.5" or "4.050E1" does. "1.050,5" is no such
// sign, its point standing before the comma, and "7.100.000" cannot be a decimal because the mark
// comes twice.
INSTANTIATE_TEST_SUITE_P(Cells, NumberTest, testing::Values(
    NumberCase{"SemicolonMeansTheComma", "f_kHz;notch_dB;Z_ohm;L_uH\n7100;40,5;50;1\n", {}, "7100", ""},
    NumberCase{"CommaMeansThePoint", "f_kHz,notch_dB,Z_ohm,L_uH\n7100,40.5,50,1\n", {}, "7100", ""},
    NumberCase{"TabMeansThePoint", "f_kHz\tnotch_dB\tZ_ohm\tL_uH\n7100\t40,5\t50\t1\n", {}, nullptr, "not-a-number"},
    NumberCase{"GivenSeparatorWins", "f_kHz;notch_dB;Z_ohm;L_uH\n7100;40.5;50;1\n", '.', "7100", ""},
    NumberCase{"GermanGrouping", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;40;50;1\n", {}, "7100", ""},
    NumberCase{"GermanGroupingAndDecimals", "f_kHz;notch_dB;Z_ohm;L_uH\n14.050,50;40;50;1\n", {}, "14050,50", ""},
    NumberCase{"NinesGrouped", "f_kHz;notch_dB;Z_ohm;L_uH\n19.999,9;40;50;1\n", {}, "19999,9", ""},
    NumberCase{"GroupingDecimalsAndAnExponent", "f_kHz;notch_dB;Z_ohm;L_uH\n1.234,5E+1;40;50;1\n", {}, "1234,5E+1", ""},
    NumberCase{"GroupingDecimalsAndANegativeExponent", "f_kHz;notch_dB;Z_ohm;L_uH\n12.345,6E-1;40;50;1\n", {}, "12345,6E-1", ""},
    NumberCase{"AnExponentShowsTheDecimalMark", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;4.050E1;50;1\n", {}, nullptr, "ambiguous-number"},
    NumberCase{"ASignedExponentShowsTheDecimalMark", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;405.0E-1;50;1\n", {}, nullptr, "ambiguous-number"},
    NumberCase{"ALeadingMarkIsNoGrouping", "f_kHz;notch_dB;Z_ohm;L_uH\n.100;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"MarksCloserThanThreeDigitsAreNoGrouping", "f_kHz;notch_dB;Z_ohm;L_uH\n1.2.3;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"AMarkBeforeTheOtherGroups", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;40;1.050,5;1\n", {}, "7100", ""},
    NumberCase{"AMarkAfterTheOtherIsADecimal", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;1,2.345;50;1\n", {}, nullptr, "ambiguous-number"},
    NumberCase{"ThreeDigitsLeadTheGroups", "f_kHz;notch_dB;Z_ohm;L_uH\n123.456,5;40;50;1\n", {}, "123456,5", ""},
    NumberCase{"FourDigitsLeadNoGroups", "f_kHz;notch_dB;Z_ohm;L_uH\n1234.567;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"GroupsOfFourAreNone", "f_kHz;notch_dB;Z_ohm;L_uH\n1.2345678;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"AMarkTwiceShowsNoDecimal", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;4..5;50;1\n", {}, "7100", "not-a-number"},
    NumberCase{"EnglishGroupingAndDecimals", "f_kHz,notch_dB,Z_ohm,L_uH\n\"14,050.50\",40,50,1\n", {}, "14050.50", ""},
    NumberCase{"MillionsGrouped", "f_kHz,notch_dB,Z_ohm,L_uH\n\"1,234,567\",40,50,1\n", {}, "1234567", ""},
    NumberCase{"SignAndBlanksKept", "f_kHz;notch_dB;Z_ohm;L_uH\n +7.100 ;40;50;1\n", {}, " +7100 ", ""},
    NumberCase{"GroupsOfTwoAreNoGrouping", "f_kHz;notch_dB;Z_ohm;L_uH\n71.00;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"ALeadingZeroIsNoGrouping", "f_kHz;notch_dB;Z_ohm;L_uH\n0.100;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"GroupingWithAnExponentIsNone", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100E3;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"DecimalMarkTwiceIsNoNumber", "f_kHz;notch_dB;Z_ohm;L_uH\n7,100,5;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"GroupingAfterTheDecimalIsNone", "f_kHz;notch_dB;Z_ohm;L_uH\n7,100.500;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"AmbiguousGroupingWithBothMarks", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100;40.5;50;1\n", {}, nullptr, "ambiguous-number"},
    NumberCase{"AmbiguousDecimalWithBothMarks", "f_kHz,notch_dB,Z_ohm,L_uH\n7.100,\"40,5\",50,1\n", {}, nullptr, "ambiguous-number"},
    NumberCase{"EnglishSheetReadWithTheComma", "f_kHz,notch_dB,Z_ohm,L_uH\n\"7,100\",40.5,50,1\n", ',', nullptr, "ambiguous-number"},
    NumberCase{"TheCommaAloneIsTheDecimal", "f_kHz,notch_dB,Z_ohm,L_uH\n\"7,100\",40,50,1\n", ',', "7,100", ""},
    NumberCase{"TheOtherMarkAsDecimalIsNoNumber", "f_kHz;notch_dB;Z_ohm;L_uH\n7100;40.5;50;1\n7.100;40;50;1\n", {}, nullptr, "not-a-number"},
    NumberCase{"GroupedTwiceIsNeverAmbiguous", "f_kHz;notch_dB;Z_ohm;L_uH\n7.100.000;40.5;50;1\n", {}, "7100000", "not-a-number"}),
    [](const auto& info) { return std::string(info.param.Name); });

// What an earlier row shows holds for the rows after it.
TEST(NumberReader, RemembersTheFilesDecimalMarks)
{
    // Rows one and three are the same text. The first is read as 7100 with nothing to speak
    // against it; then "40.5" in row two shows a decimal point, and from there on "7.100" could be
    // either.
    const std::vector<Measurement> batch = ReadBatch("f_kHz;notch_dB;Z_ohm;L_uH\n7.100;40;50;1\n7100;40.5;50;1\n7.100;40;50;1\n", "m.csv");
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_FALSE(batch[0].Error);
    EXPECT_EQ(batch[0][Col("f_kHz")], "7100");
    // The error is already part of the measurement the reader returns, before any Compute. It has
    // to be there before the next two lines look into it.
    ASSERT_TRUE(batch[2].Error);
    EXPECT_EQ(batch[2].Error->Token, "ambiguous-number");
    EXPECT_EQ(batch[2].Error->Message, "f_kHz '7.100' could be 7,1 or 7100: this file writes numbers with a decimal point and with a decimal comma");
}

TEST(NotchError, GivesTheQAtBothEndsOfTheReading)
{
    // Built by hand, without a reader, so the cells not set here, L_uH among them, stay empty as
    // in a row that leaves them out.
    Measurement m;
    m[Col("C_pF")] = "500";
    m[Col("f_kHz")] = "7100";
    m[Col("notch_dB")] = "40";
    m[Col("Z_ohm")] = "50";
    m[Col("Q_cap")] = "2000";
    const Row row = Compute(m, '.', 1.0L);
    EXPECT_EQ(row[Col("Q_circuit")], "221");
    // The expected ends are rows of their own at 40 - 1 and 40 + 1 dB, computed without an
    // uncertainty. The min columns thus belong to the shallower notch and the max columns to the
    // deeper one, for the coil as for the circuit.
    Measurement low = m, high = m;
    low[Col("notch_dB")] = "39";
    high[Col("notch_dB")] = "41";
    EXPECT_EQ(row[Col("Q_circuit_min")], Compute(low, '.', std::nullopt)[Col("Q_circuit")]);
    EXPECT_EQ(row[Col("Q_circuit_max")], Compute(high, '.', std::nullopt)[Col("Q_circuit")]);
    EXPECT_EQ(row[Col("Q_coil_min")], Compute(low, '.', std::nullopt)[Col("Q_coil")]);
    EXPECT_EQ(row[Col("Q_coil_max")], Compute(high, '.', std::nullopt)[Col("Q_coil")]);
    EXPECT_EQ(row[Col("range_error")], std::nullopt);
    EXPECT_FALSE(row.Failed);
    // No uncertainty: both ends are the reading.
    const Row exact = Compute(m, '.', 0.0L);
    // An uncertainty of 0 is still an uncertainty: the range columns are filled, with the
    // reading's own value, whereas std::nullopt leaves them empty.
    EXPECT_EQ(exact[Col("Q_circuit_min")], "221");
    EXPECT_EQ(exact[Col("Q_circuit_max")], "221");
}

struct RangeCase {
    const char* Name;
    const char* Notch;
    // The half width of the range in dB: 40 with an error of 45 looks at -5 and 85.
    measure::Extended Error;
    const char* RangeError;       // the first failing end's token
    bool LowerGiven, UpperGiven;  // which ends give a circuit Q
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.Name; }

class NotchRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(NotchRangeTest, AnEndThatFailsSaysWhy)
{
    const RangeCase& c = GetParam();
    Measurement m;
    m[Col("C_pF")] = "500";
    m[Col("f_kHz")] = "7100";
    m[Col("notch_dB")] = c.Notch;
    m[Col("Z_ohm")] = "50";
    m[Col("Q_cap")] = "2000";
    // The other inputs are those of NotchError, so a notch of 40 by itself gives a circuit Q of
    // 221, and only the ends can fail.
    const Row row = Compute(m, '.', c.Error);
    EXPECT_EQ(row[Col("range_error")], c.RangeError);
    EXPECT_EQ(row[Col("Q_circuit_min")].has_value(), c.LowerGiven);
    EXPECT_EQ(row[Col("Q_circuit_max")].has_value(), c.UpperGiven);
    // One failing end is enough to mark the row as failed, even where the reading itself can be
    // computed, as at 40 dB.
    EXPECT_TRUE(row.Failed);
}

// The ends looked at are 763.1 and 764.1, 0 and 80, -5 and 85, 0 and 1, and -760 and 840 dB. In
// the last case both fail, and range_error keeps the token of the lower end. An end of exactly 0
// counts as no notch, just like one below it.
INSTANTIATE_TEST_SUITE_P(Ends, NotchRangeTest, testing::Values(
    RangeCase{"UpperEndOverflows", "763.6", 0.5L, "overflow", true, false},
    RangeCase{"LowerEndAtZero", "40", 40.0L, "not-a-notch", false, true},
    RangeCase{"LowerEndBelowZero", "40", 45.0L, "not-a-notch", false, true},
    RangeCase{"SmallNotch", "0.5", 0.5L, "not-a-notch", false, true},
    RangeCase{"BothEndsFailLowerFirst", "40", 800.0L, "not-a-notch", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The schema: each run's columns in their order, found by name.
TEST(Schema, NamesEachRunsColumns)
{
    // Carried columns come last, behind error and message, with a nameless one kept in its place.
    EXPECT_EQ(Schema::Batch(false, {"Notiz", ""}).Names(),
              (std::vector<std::string>{"circuit", "C_pF", "L_uH", "f_kHz", "notch_dB", "Z_ohm", "Q_cap", "Q_circuit", "Q_coil",
                                        "error", "message", "Notiz", ""}));
    EXPECT_EQ(Schema::Batch(true).Names().back(), "range_error");
    const std::vector<std::string> sweep = Schema::Sweep(false).Names();
    EXPECT_EQ(sweep.front(), "sweep");
    EXPECT_EQ(std::vector<std::string>(sweep.end() - 9, sweep.end()),
              (std::vector<std::string>{"BW_kHz", "Q_bandwidth", "Q_bandwidth_uncertainty", "fit_rms", "C_fit_pF", "L_fit_uH",
                                        "next_start_kHz", "next_stop_kHz", "next_points"}));
    // Names are found without regard to case, but otherwise letter for letter: "Q circuit" with a
    // blank is not Q_circuit.
    EXPECT_EQ(FindColumn("q_CIRCUIT"), Col("Q_circuit"));
    EXPECT_EQ(FindColumn("SWEEP"), Col("sweep"));  // the first, as the last
    EXPECT_EQ(FindColumn("l_FIT_uh"), Col("L_fit_uH"));
    EXPECT_EQ(FindColumn("Q circuit"), std::nullopt);
    Row row;
    row[Col("message")] = "m";
    // Three carried cells against two carried names, so the last one lies beyond the named
    // columns.
    row.Carried = {"a", "", "beyond"};
    const auto cells = Schema::Batch(false, {"Notiz", ""}).CellsOf(std::move(row));
    // Eleven fixed columns, two carried ones and one cell beyond them make 14. Cell 10 is
    // therefore the message and cell 13 "beyond"; a new fixed column moves all three numbers.
    ASSERT_EQ(cells.size(), 14u);
    EXPECT_EQ(cells[10], "m");
    EXPECT_EQ(cells[13], "beyond");
    // A row without its carried cells still has a cell for every column.
    EXPECT_EQ(Schema::Batch(true, {"a", "b"}).CellsOf(Row{}).size(), Schema::Batch(true, {"a", "b"}).Names().size());
}

TEST(WriteResults, WritesEachFormat)
{
    const std::vector<std::string> columns = {"C_pF", "message"};
    const std::vector<Cells> rows = {{"0,5", std::nullopt}, {"1\"2", "Überlauf bei Fließkommaoperation."}};
    std::ostringstream csv, tsv, json, table;
    WriteResults(csv, OutputFormat::Csv, columns, rows);
    WriteResults(tsv, OutputFormat::Tsv, columns, rows);
    WriteResults(json, OutputFormat::Json, columns, rows);
    WriteResults(table, OutputFormat::Table, columns, rows);
    // "0,5" needs quotes in csv, where the comma is the delimiter, but not in tsv. Both end their
    // lines with CR LF, JSON and the table with LF. A cell without a value is an empty field here,
    // null in JSON, and leaves no blanks at the end of a table line.
    EXPECT_EQ(csv.str(), "C_pF,message\r\n\"0,5\",\r\n\"1\"\"2\",Überlauf bei Fließkommaoperation.\r\n");
    EXPECT_EQ(tsv.str(), "C_pF\tmessage\r\n0,5\t\r\n\"1\"\"2\"\tÜberlauf bei Fließkommaoperation.\r\n");
    EXPECT_EQ(json.str(), "[\n  {\n    \"C_pF\": \"0,5\",\n    \"message\": null\n  },\n  {\n    \"C_pF\": \"1\\\"2\",\n"
                          "    \"message\": \"Überlauf bei Fließkommaoperation.\"\n  }\n]\n");
    EXPECT_EQ(table.str(), "C_pF  message\n0,5\n1\"2   Überlauf bei Fließkommaoperation.\n");
}

// Columns without a name, and cells beyond the named columns: csv and tsv
// write them in place, the table under an empty header, JSON as the array "".
TEST(WriteResults, WritesColumnsWithoutANameInEachFormat)
{
    const std::vector<std::string> columns = {"a", "", "b"};
    const std::vector<Cells> rows = {{"1", "x", "2"}, {"3", "", "4", "y", std::nullopt}};
    std::ostringstream csv, json, table;
    WriteResults(csv, OutputFormat::Csv, columns, rows);
    WriteResults(json, OutputFormat::Json, columns, rows);
    WriteResults(table, OutputFormat::Table, columns, rows);
    EXPECT_EQ(csv.str(), "a,,b\r\n1,x,2\r\n3,,4,y,\r\n");
    // A nameless column cannot be a member of its own, since two of them would repeat the key "".
    // Their cells are gathered in one array behind the named members, in the order of the row. The
    // array tells an empty text, "", from a cell without a value, null.
    EXPECT_EQ(json.str(), "[\n  {\n    \"a\": \"1\",\n    \"b\": \"2\",\n    \"\": [\"x\"]\n  },\n"
                          "  {\n    \"a\": \"3\",\n    \"b\": \"4\",\n    \"\": [\"\", \"y\", null]\n  }\n]\n");
    // The header of the nameless column is blank but as wide as its widest cell: one for a, two
    // blanks, one for the empty name and two more put b in the seventh place.
    EXPECT_EQ(table.str(), "a     b\n1  x  2\n3     4  y\n");
}

// Line breaks, control characters and bytes that are not UTF-8: the data
// formats carry the text (JSON as escapes), the table shows it; every
// format writes U+FFFD for a byte that is not UTF-8.
TEST(WriteResults, CarriesControlCharactersAndWritesOnlyUtf8)
{
    const std::vector<std::string> columns = {"Note", "x"};
    const std::vector<Cells> rows = {{"a\nb", "\x1b[2J\t\xFF"}, {"c\rd", std::nullopt}};
    std::ostringstream csv, tsv, json, table;
    WriteResults(csv, OutputFormat::Csv, columns, rows);
    WriteResults(tsv, OutputFormat::Tsv, columns, rows);
    WriteResults(json, OutputFormat::Json, columns, rows);
    WriteResults(table, OutputFormat::Table, columns, rows);
    // The escape character goes through as it is. A line break of either kind calls for quotes;
    // the tab does so only in tsv, where it is the delimiter.
    EXPECT_EQ(csv.str(), "Note,x\r\n\"a\nb\",\x1b[2J\t\xEF\xBF\xBD\r\n\"c\rd\",\r\n");
    EXPECT_EQ(tsv.str(), "Note\tx\r\n\"a\nb\"\t\"\x1b[2J\t\xEF\xBF\xBD\"\r\n\"c\rd\"\t\r\n");
    EXPECT_EQ(json.str(), "[\n  {\n    \"Note\": \"a\\nb\",\n    \"x\": \"\\u001b[2J\\t\xEF\xBF\xBD\"\n  },\n"
                          "  {\n    \"Note\": \"c\\rd\",\n    \"x\": null\n  }\n]\n");
    // The table writes visible escapes, so one row stays one line and the alignment counts what is
    // shown: "a\nb" takes four columns with its escape.
    EXPECT_EQ(table.str(), "Note  x\na\\nb  \\x1b[2J\\t\xEF\xBF\xBD\nc\\rd\n");
}

// Printable ASCII stands as it is in JSON, but the quote and the backslash; the
// characters on either side of that range are escaped or not as JSON says.
TEST(WriteResults, EscapesInJsonWhatJsonRequires)
{
    std::ostringstream json;
    // 0x7F lies above the printable range but may stand unescaped in JSON; 0x1F lies below it and
    // must be escaped.
    WriteResults(json, OutputFormat::Json, {"a", "b", "c", "d"}, {{" 7,1E-3~", "a\\b", "\x7f", "\x1f"}});
    EXPECT_EQ(json.str(), "[\n  {\n    \"a\": \" 7,1E-3~\",\n    \"b\": \"a\\\\b\",\n    \"c\": \"\x7f\",\n"
                          "    \"d\": \"\\u001f\"\n  }\n]\n");
}

TEST(WriteResults, AnEmptyBatchIsAnEmptyArray)
{
    std::ostringstream json;
    WriteResults(json, OutputFormat::Json, {"a"}, {});
    // The array is closed on the same line, without the line break that stands before the first
    // row of a filled one.
    EXPECT_EQ(json.str(), "[]\n");
}

// csv, tsv and json hand each row on as it comes; the table waits for all.
// Finishing early (the input failed) leaves whole rows and a closed array.
TEST(RowWriter, WritesEachRowAsItComesAndFinishesOnce)
{
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Tsv, OutputFormat::Json, OutputFormat::Table}) {
        StringSink sink;
        RowWriter writer(sink, format, {"f_kHz"});
        writer.Write({"7100"});
        const bool streams = format != OutputFormat::Table;
        // The table cannot write its first line before it knows the widest cell of each column, so
        // it holds the rows until Finish(). The other formats must have passed the row on already.
        EXPECT_EQ(sink.Text.find("7100") != std::string::npos, streams) << static_cast<int>(format);
        writer.Finish();
        const std::string once = sink.Text;
        // A second Finish() has to add nothing. In JSON another closing bracket would spoil the
        // text, and the table would be written twice.
        writer.Finish();
        EXPECT_EQ(sink.Text, once);
    }
}

// The table of many rows, held beyond a small bound in a temporary file, is
// the table their texts make: each column as wide as its widest cell (the
// wide character counts two), two blanks between columns, none at a line's end.
TEST(RowWriter, SpillsALongTableAndWritesItWhole)
{
    const std::vector<std::string> columns = {"n", "", "note", "f"};
    std::vector<Cells> rows;
    for (int i = 0; i < 60000; ++i) {  // 1.3 MB held: read back in more than one piece
        // Each seventh row has a note of 0 to 22 letters, each eleventh of the others a wide
        // character, the rest none. The widest cell is thus known only after a number of rows, and
        // bytes and columns differ.
        const std::string note = i % 7 == 0 ? std::string(i % 23, 'x') : i % 11 == 0 ? "\u4E2D" : "";
        Cells row = {std::to_string(i * 37 % 1000), std::nullopt, note, std::to_string(i)};
        if (i % 5 == 0) row.push_back("extra");  // a cell beyond the named columns
        rows.push_back(std::move(row));
    }
    // Enough for this data only: apart from the one wide character, three bytes long and two
    // columns wide, the texts are ASCII, where bytes and columns agree.
    const auto shownWidth = [](const std::string& text) { return text == "\u4E2D" ? std::size_t{2} : text.size(); };
    // One more than there are names, for the "extra" cells that stand beyond them.
    std::vector<std::size_t> widths(5, 0);
    // The header goes in as the first row, so its names count towards the widths like any cell.
    std::vector<std::vector<std::string>> texts = {{columns.begin(), columns.end()}};
    for (const Cells& row : rows) {
        texts.emplace_back();
        for (const auto& cell : row) texts.back().push_back(cell.value_or(""));
    }
    for (const auto& row : texts)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], shownWidth(row[i]));
    std::string expected;
    for (const auto& row : texts) {
        std::string line;
        // Each cell but the last is filled up to its column's width plus two. The n column is
        // three wide, so "37" is followed by three blanks; the nameless column is empty throughout
        // and adds just its two.
        for (std::size_t i = 0; i < row.size(); ++i)
            line += row[i] + (i + 1 < row.size() ? std::string(widths[i] - shownWidth(row[i]) + 2, ' ') : "");
        expected += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    // The output may not depend on how much is held in memory. A bound of 1 byte is smaller than a
    // single row, and the last is the named default size.
    for (const std::size_t bound : {std::size_t{100}, std::size_t{1}, kTableHeldBytes}) {
        StringSink sink;
        RowWriter writer(sink, OutputFormat::Table, columns, bound);
        for (const Cells& row : rows) writer.Write(row);
        // Even when rows have gone to the temporary file, the sink gets nothing before Finish().
        EXPECT_TRUE(sink.Text.empty());
        writer.Finish();
        EXPECT_EQ(sink.Text, expected) << "held " << bound;
    }
}

#ifdef __unix__
// A temporary file that cannot take the rows is a lost output, with the system's reason.
TEST(RowWriter, ReportsATableThatCannotBeSpilled)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The default action of SIGXFSZ ends the process, and the test program with it. The old
    // handler is kept to be put back afterwards.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit none = before;
    // Only the soft limit is lowered. A process without privileges can raise it again up to the
    // hard limit, which is what the restoring below relies on.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    std::string what;
    try {
        // The sink keeps its text in memory, so the file size limit can only strike the table's
        // temporary file.
        StringSink sink;
        RowWriter writer(sink, OutputFormat::Table, {"a"}, 10);
        for (int i = 0; i < 100000; ++i) writer.Write({"row " + std::to_string(i)});
        // Inside the try along with the writes: the failure may come with any row or only when the
        // table is completed, and either is accepted.
        writer.Finish();
    } catch (const OutputError& error) {
        what = error.what();
    }
    // Put back before the result is checked, since limit and signal handling belong to the whole
    // process and would affect the tests that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    EXPECT_EQ(what, std::string("the table's temporary file: ") + std::strerror(EFBIG));
}
#endif

// The table lines its columns up by the terminal's columns, not bytes or code points.
struct WidthCase {
    const char* Name;
    std::string Cell;
    // The whole table, header included, because the header line shows the width too: x is followed
    // by blanks up to the cell's width and two more.
    std::string Table;  // column "x" with the cell, then column "y" with "1"
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.Name; }

class TableWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(TableWidthTest, AlignsByDisplayWidth)
{
    std::ostringstream table;
    WriteResults(table, OutputFormat::Table, {"x", "y"}, {{GetParam().Cell, "1"}});
    EXPECT_EQ(table.str(), GetParam().Table);
}

INSTANTIATE_TEST_SUITE_P(Cells, TableWidthTest, testing::Values(
    WidthCase{"Ascii", "abc", "x    y\nabc  1\n"},
    WidthCase{"GermanQuotesAndEllipsis", "„Über … Fluß“", "x              y\n„Über … Fluß“  1\n"},
    WidthCase{"Combining", "U\u0308ber", "x     y\nU\u0308ber  1\n"},
    WidthCase{"Wide", "\u4E2D\u6587", "x     y\n\u4E2D\u6587  1\n"},
    WidthCase{"Emoji", "\U0001F600!", "x    y\n\U0001F600!  1\n"},
    WidthCase{"NoBreakSpaceShown", "a\u00A0b", "x         y\na\\u00a0b  1\n"},
    WidthCase{"ZeroWidthSpaceShown", "a\u200Bb", "x         y\na\\u200bb  1\n"},
    WidthCase{"TabShown", "a\tb", "x     y\na\\tb  1\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

#ifndef _WIN32
// Every code point takes the columns the C library's wcwidth() gives it in
// C.UTF-8, as a Linux terminal places it; one where wcwidth() knows none.
TEST(DisplayWidthTest, AgreesWithTheCLibraryOnEveryCodePoint)
{
    // Copied into a string at once, because a later setlocale() may overwrite the text its pointer
    // refers to.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    // wcwidth() answers for the current LC_CTYPE, so without this locale the comparison would mean
    // nothing and the test stops here.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    int differences = 0;
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if ((c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) continue;  // escaped, or no character
        const int columns = wcwidth(static_cast<wchar_t>(c));
        // wcwidth() gives -1 for a character it does not know; the cast would turn that into a
        // huge number, so it is replaced by 1 first.
        const std::size_t expected = columns < 0 ? 1 : static_cast<std::size_t>(columns);
        std::string text;
        utf8::append(c, std::back_inserter(text));
        // The count goes up with each difference, but only the first ten are printed. The
        // increment stands behind the &&, so code points that agree are not counted.
        if (DisplayWidth(text) != expected && ++differences <= 10)
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": " << DisplayWidth(text)
                          << " columns, wcwidth " << std::dec << columns;
    }
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(differences, 0);
}
#endif

// An empty spacer column takes no width of its own: two blanks, as between any two columns.
TEST(TableLayout, AnEmptyColumnIsTwoBlanks)
{
    std::ostringstream table;
    WriteResults(table, OutputFormat::Table, {"a", "", "b"}, {{"1", "", "2"}});
    // Two blanks on either side of a column of width 0 make the four between a and b.
    EXPECT_EQ(table.str(), "a    b\n1    2\n");
}

struct PrintableCase {
    const char* Name;
    // A std::string, so that a text can hold a NUL; NulAndDelete gives its length of 4 for that
    // reason.
    std::string Text;
    std::string Shown;
};

void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.Name; }

class PrintableTest : public testing::TestWithParam<PrintableCase> {};

// Printable is called directly here, apart from any table. The escapes are for the reader's eye
// and cannot be turned back with certainty, since a backslash in the text stays single, as Plain
// shows.
TEST_P(PrintableTest, ShowsWhatATerminalWouldObeyOrHide) { EXPECT_EQ(Printable(GetParam().Text), GetParam().Shown); }

// Tab and line breaks have their short escapes, other ASCII controls two hex digits, and
// characters beyond ASCII four. Bytes that are not UTF-8 are not escaped but replaced by U+FFFD,
// one for the two bytes of the cut sequence. The literal of C1Control is split so that the 2 is
// not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Texts, PrintableTest, testing::Values(
    PrintableCase{"Plain", "Spule µH 🙂 \\ '", "Spule µH 🙂 \\ '"},
    PrintableCase{"ClearScreen", "\x1b[2J", "\\x1b[2J"},
    PrintableCase{"TabAndLineBreaks", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
    PrintableCase{"NulAndDelete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
    PrintableCase{"C1Control", "\xC2\x9B" "2J", "\\u009b2J"},
    PrintableCase{"NoBreakSpaces", "1\u00A0000\u202F5", "1\\u00a0000\\u202f5"},
    PrintableCase{"BidiOverride", "a\u202Eb\u2066c", "a\\u202eb\\u2066c"},
    PrintableCase{"SoftHyphenAndByteOrderMark", "a\u00ADb\uFEFF", "a\\u00adb\\ufeff"},
    // The first and last of each run of such characters, with the characters beside them, which print.
    PrintableCase{"EachRunsEnds",
                  "~\u0080 \u009F\u00A0\u00A1 \u00AC\u00AD\u00AE \u061B\u061C\u061D \u180D\u180E\u180F \u1FFF\u2000\u200F\u2010 "
                  "\u2027\u2028\u202F\u2030 \u205E\u205F\u206F\u2070 \u2FFF\u3000\u3001 \uFEFE\uFEFF\uFF00",
                  "~\\u0080 \\u009f\\u00a0\u00A1 \u00AC\\u00ad\u00AE \u061B\\u061c\u061D \u180D\\u180e\u180F "
                  "\u1FFF\\u2000\\u200f\u2010 \u2027\\u2028\\u202f\u2030 \u205E\\u205f\\u206f\u2070 "
                  "\u2FFF\\u3000\u3001 \uFEFE\\ufeff\uFF00"},
    PrintableCase{"Latin1Byte", "Sp\xFCle", "Sp\xEF\xBF\xBDle"},
    PrintableCase{"CutSequence", "\xE2\x82", "\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
