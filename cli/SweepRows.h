// SPDX-License-Identifier: GPL-3.0-or-later
// One output row per sweep file: the notch's frequency and depth texts go
// through exactly the batch's (and so the window's) arithmetic, then the
// bandwidth estimate follows.
#pragma once

#include "Measurements.h"
#include "NotchFit.h"
#include "Output.h"
#include "Touchstone.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct TSweepOptions {
    measure::TCircuit Circuit = measure::TCircuit::ccParallel;
    measure::TEntryMode Mode = measure::TEntryMode::emCapacitance;
    std::string Component;                  // the text of C in pF or L in µH, as Mode says
    std::string CapacitorQ;                 // may be empty
    std::optional<std::string> Impedance;   // else the file's reference resistance
    std::string Separator = ".";
    std::optional<measure::Extended> NotchError;
    sweep::Reference Reference = sweep::Reference::Through;
    bool Transmission = false;
};

struct TSweepResult {
    TRow Cells;           // in the order of SweepColumns()
    bool Failed = false;  // an error row, or the arithmetic ended in a message
    // What a picture of the notch needs; both present when a notch was found.
    std::optional<sweep::Sweep> Sweep;
    std::optional<sweep::NotchFit> Notch;
};

// sweep, the batch's columns, then BW_kHz, Q_bandwidth, bandwidth_error.
std::vector<std::string> SweepColumns(bool withNotchError);

// Reads the file and computes its row; never throws for a bad file: an
// unreadable or unusable file gives an error row (bad-sweep, no-notch,
// notch-outside-sweep) with its message "FILE:LINE: …" or "FILE: …".
TSweepResult ComputeSweep(const std::string& fileName, const TSweepOptions& options);

} // namespace cli
