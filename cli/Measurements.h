// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements for the command line: read from a batch (a header row naming
// the columns) or given as options, and computed through measure_core exactly
// as the window computes them.
#pragma once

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
};

// A usage or input error; what() is one line, naming the file, line and column where there are any.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The measurements of a batch. Throws EUsage: no header, an unknown or
// duplicate column, a required column missing, a row with more fields than
// the header, an unknown circuit, a row giving both or neither of C and L.
std::vector<TMeasurement> ReadBatch(std::string_view text, const std::string& fileName);

// "parallel", "series", "P", "S" (any case) or empty (parallel); nothing for anything else.
std::optional<measure::TCircuit> CircuitOf(std::string_view text);

// The output: the input columns with the computed one filled in, then the results.
struct TResult {
    std::vector<std::optional<std::string>> Cells;  // in the order of ResultColumns(); nothing is empty
    bool Failed = false;                              // ended in a message, as the window would show one
};

std::vector<std::string> ResultColumns(bool withNotchError);

// Computes one measurement with the given decimal separator; with a notch
// error, also the circuit and coil Q at notch - error and notch + error.
TResult Compute(const TMeasurement& measurement, const std::string& separator,
                std::optional<measure::Extended> notchError);

} // namespace cli
