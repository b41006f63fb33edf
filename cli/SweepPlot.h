// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a sweep's notch as SVG: |S21| in dB against frequency, the
// sweep's points, the interpolated bottom, the half-power level and the two
// bandwidth edges, for people to check the fit by eye.
#pragma once

#include "NotchFit.h"
#include "SweepRows.h"
#include "Touchstone.h"

#include <string>

namespace cli {

// title: what the picture shows first (the file and both Q estimates); UTF-8, escaped here.
std::string SweepPlotSvg(const sweep::Sweep& sweep, const sweep::NotchFit& notch, const std::string& title);

// Writes the picture of a sweep's row to plotFile, its title naming the file
// and both Q estimates. Throws UsageError when the row has no notch to draw or
// the file cannot be written whole.
void WritePlot(const std::string& plotFile, const std::string& sweepFile, const SweepResult& row);

} // namespace cli
