// SPDX-License-Identifier: GPL-3.0-or-later
// --plot: the picture of a sweep's notch and its fit (drawn by sweep/'s
// NotchPictureSvg, as the window draws it), written to a file.
#pragma once

#include "SweepRows.h"

#include <string>
#include <vector>

namespace cli {

// Writes the picture of a sweep's row to plotFile, its title naming the file
// and both Q estimates, as sweep::WriteFileWhole writes a file: whole or not at
// all, a device or FIFO in place. Throws UsageError when the row has no notch
// to draw or the file cannot be written, with the system's reason.
void WritePlot(const std::string& plotFile, const std::string& sweepFile, const SweepResult& row);

// Throws UsageError, before anything is read or written, when plotFile is one
// of the inputs under any name (a slip of "--plot notch.s2p" for "notch.svg"),
// or the regular file standard output goes to (/dev/stdout > rows.csv).
void RefusePlotOverInput(const std::string& plotFile, const std::vector<std::string>& inputs);

} // namespace cli
