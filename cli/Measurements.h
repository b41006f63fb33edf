// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements for the command line: read from a batch (a header row naming
// the columns) or given as options, and computed through measure_core exactly
// as the window computes them.
#pragma once

#include "Columns.h"
#include "DelimitedText.h"
#include "Numbers.h"
#include "Recalculation.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Why a row cannot be computed: its error token and message.
struct RowError {
    std::string Token;
    std::string Message;
};

// The input columns stand together in kColumns.
inline constexpr Column kFirstInput = Col("circuit");
inline constexpr std::size_t kInputCount = Col("Q_cap") - kFirstInput + 1;
static_assert([] {
    for (Column column = 0; column < kColumns.size(); ++column)
        if ((kColumns[column].Group == ColumnGroup::Input) != (column >= kFirstInput && column < kFirstInput + kInputCount)) return false;
    return true;
}());

// One measurement: the texts of the input columns as read (absent ones empty).
struct Measurement {
    std::array<std::string, kInputCount> Texts;  // in the order of the input columns
    measure::TCircuit Circuit = measure::TCircuit::ccParallel;
    measure::TEntryMode Mode = measure::TEntryMode::emCapacitance;  // which of C and L is given
    std::vector<std::string> Carried;  // the cells of the columns the tool does not know, in their order
    std::optional<RowError> Error;     // a cell the tool cannot use

    std::string& operator[](Column column) { return Texts.at(column - kFirstInput); }
    const std::string& operator[](Column column) const { return Texts.at(column - kFirstInput); }
};

// The input columns that hold numbers, in the order the window checks them.
inline constexpr std::array kNumberColumns = {Col("C_pF"), Col("L_uH"), Col("f_kHz"), Col("notch_dB"), Col("Z_ohm"), Col("Q_cap")};

// A usage error, or input that cannot be read at all; what() is one line,
// naming the file, line and column where there are any.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BatchOptions {
    std::optional<char> Separator;  // else the file's: the comma in ;-delimited text, else the point
    long SkipLines = 0;             // lines before the header row
};

// The measurements of a batch, read as the text arrives. Throws UsageError
// only when the input cannot be read as a batch: no header, a header that
// names a column twice or names one the output writes, or lacks a required
// one; a quote never closed; a row beyond the size limit; a failed read. A
// row the tool cannot use is a measurement with its Error. Rows whose cells
// are all empty are skipped; blanks around the header names and the circuit
// are not part of them.
class BatchReader {
public:
    BatchReader(ReadFunction read, std::string fileName, BatchOptions options = {});  // reads the header row
    // The header names of the columns carried through unchanged, in their
    // order: "" for a column without a name.
    const std::vector<std::string>& CarriedColumns() const { return carriedNames_; }
    char Decimal() const { return numbers_.Decimal(); }
    std::optional<Measurement> Next();

private:
    std::optional<Record> NextRecord();
    std::string Where(long line, std::size_t column) const;

    RecordReader records_;
    std::string fileName_;
    NumberReader numbers_{'.'};
    std::array<std::optional<std::size_t>, kColumns.size()> position_;  // which of the file's fields holds which column
    std::vector<std::size_t> carried_;
    std::vector<std::string> carriedNames_;
    std::size_t width_ = 0;  // the header's fields up to its last name
};

// A whole batch from a text.
std::vector<Measurement> ReadBatch(std::string_view text, const std::string& fileName, BatchOptions options = {});

// "parallel", "series", "P", "S" (any case) or empty (parallel); nothing for anything else.
std::optional<measure::TCircuit> CircuitOf(std::string_view text);

// The number cells read as numbers: grouping taken out, or the row's Error
// when a cell could be read two ways. Learns from the cells first.
void ReadNumbers(Measurement& m, NumberReader& numbers);

// Computes one measurement with the given decimal separator; with a notch
// error, also the circuit and coil Q at notch - error and notch + error, each
// end through the whole arithmetic. A notch at or below 0 dB is the row's
// error not-a-notch; an end that fails, or is no notch, puts its token in
// range_error (the lower end's first) and fails the row. Fills the input,
// result and (with a notch error) notch-range columns; carries the rest.
Row Compute(const Measurement& measurement, char decimal, std::optional<measure::Extended> notchError);

// The error column's token of an arithmetic error ("overflow", ...).
const char* ErrorToken(measure::TErrorKind kind);

// Ends the row in an error: its token and message, and the row fails.
void Fail(Row& row, std::string token, std::string message);

} // namespace cli
