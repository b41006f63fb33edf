// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements for the command line: read from a batch (a header row naming
// the columns) or given as options, and computed through measure_core exactly
// as the window computes them.
#pragma once

#include "DelimitedText.h"
#include "Recalculation.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum TColumn { coCircuit, coCapacitance, coInductance, coFrequency, coNotch, coImpedance, coCapacitorQ, coCount };

// Column names as a header row gives them (matched ignoring case) and as the output writes them.
inline constexpr std::array<std::string_view, coCount> kColumnNames = {"circuit", "C_pF",     "L_uH", "f_kHz",
                                                                        "notch_dB", "Z_ohm", "Q_cap"};

// One measurement: the texts as given, absent columns empty.
struct TMeasurement {
    std::array<std::string, coCount> Texts;
    measure::TCircuit Circuit = measure::TCircuit::ccParallel;
    measure::TEntryMode Mode = measure::TEntryMode::emCapacitance;  // which of C and L is given
    std::vector<std::string> Carried;  // the cells of the columns the tool does not know, in their order
};

// A usage or input error; what() is one line, naming the file, line and column where there are any.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The measurements of a batch, read as the text arrives. Throws EUsage: no
// header, a duplicate column or one the output writes itself, a required
// column missing, a row with more fields than the header, an unknown circuit,
// a row giving both or neither of C and L, a quote never closed. Rows whose
// cells are all empty are skipped; blanks around the header names and the
// circuit are not part of them; empty header names at the end are ignored.
class TBatchReader {
public:
    TBatchReader(TReadFunction read, std::string fileName);  // reads the header row
    // The header names of the columns carried through unchanged, in their order.
    const std::vector<std::string>& CarriedColumns() const { return FCarriedColumns; }
    std::optional<TMeasurement> Next();

private:
    std::optional<TRecord> NextRecord();
    std::string Where(long line, std::size_t column) const;

    TRecordReader FRecords;
    std::string FFileName;
    std::size_t FWidth = 0;  // the header's columns
    std::array<std::optional<std::size_t>, coCount> FPosition;  // which of the file's columns holds which value
    std::vector<std::size_t> FCarried;
    std::vector<std::string> FCarriedColumns;
};

// A whole batch from a text.
std::vector<TMeasurement> ReadBatch(std::string_view text, const std::string& fileName);

// "parallel", "series", "P", "S" (any case) or empty (parallel); nothing for anything else.
std::optional<measure::TCircuit> CircuitOf(std::string_view text);

// The output: the input columns with the computed one filled in, then the results.
struct TResult {
    std::vector<std::optional<std::string>> Cells;  // in the order of ResultColumns(); nothing is empty
    bool Failed = false;                              // ended in a message, as the window would show one
};

// The columns Compute() fills: the input columns, Q_circuit, Q_coil, error,
// message; with a notch error, the Q at its two ends and range_error.
std::vector<std::string> ResultColumns(bool withNotchError);

// Computes one measurement with the given decimal separator; with a notch
// error, also the circuit and coil Q at notch - error and notch + error, each
// end through the whole arithmetic. An end that fails, or is no notch (at or
// below 0 dB), puts its token in range_error (the lower end's first) and
// fails the row.
TResult Compute(const TMeasurement& measurement, const std::string& separator,
                std::optional<measure::Extended> notchError);

} // namespace cli
