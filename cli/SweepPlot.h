// SPDX-License-Identifier: GPL-3.0-or-later
// --plot: the picture of a sweep's notch and its fit (drawn by sweep/'s
// NotchPictureSvg, as the window draws it), written to a file.
#pragma once

#include "SweepRows.h"

#include <string>

namespace cli {

// Writes the picture of a sweep's row to plotFile, its title naming the file
// and both Q estimates. The file is written whole or not at all: the picture
// goes to a file beside it, which then takes its name. Throws UsageError when
// the row has no notch to draw or the file cannot be written.
void WritePlot(const std::string& plotFile, const std::string& sweepFile, const SweepResult& row);

} // namespace cli
