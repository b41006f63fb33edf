// SPDX-License-Identifier: GPL-3.0-or-later
// One output row per sweep file: the notch's frequency and depth texts go
// through exactly the batch's (and so the window's) arithmetic, then the
// bandwidth estimate follows.
#pragma once

#include "Columns.h"
#include "Measurements.h"
#include "NotchFit.h"
#include "Touchstone.h"

#include <optional>
#include <string>

namespace cli {

struct SweepOptions {
    Measurement Given;   // circuit, mode, C or L, Q_cap and Z (empty: the file's reference resistance), as read
    char Decimal = '.';
    std::optional<measure::Extended> NotchError;
    sweep::Reference Reference = sweep::Reference::Through;
    bool Transmission = false;
};

struct SweepResult {
    Row Cells;  // the columns of Schema::Sweep()
    // What a picture of the notch needs; both present when a notch was found.
    std::optional<sweep::Sweep> Sweep;
    std::optional<sweep::NotchFit> Notch;
};

// Reads the file and computes its row; never throws for a bad file: an
// unreadable or unusable file gives an error row (bad-sweep, no-notch,
// notch-outside-sweep) with its message "FILE:LINE: …" or "FILE: …".
SweepResult ComputeSweep(const std::string& fileName, const SweepOptions& options);

} // namespace cli
