// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepPlot.h"

#include "OutputFile.h"
#include "SweepPicture.h"
#include "SystemFiles.h"

namespace cli {

void WritePlot(const std::string& plotFile, const std::string& sweepFile, const SweepResult& row)
{
    const auto cell = [&](Column column) { return row.Cells[column].value_or("none"); };
    // ComputeSweep sets Sweep and Notch together, after the last step that can fail; a row without
    // them has its reason in the message cell, or "none" when that is empty.
    if (!row.Sweep || !row.Notch) throw UsageError("--plot: no notch to draw: " + cell(Col("message")));
    const std::string caption = "Q_circuit " + cell(Col("Q_circuit")) + " (from the depth), Q_bandwidth "
                                + cell(Col("Q_bandwidth")) + " ± " + cell(Col("Q_bandwidth_uncertainty"))
                                + " (from the notch's shape)";
    // The whole picture is made in memory before the file is touched, so a failure while drawing
    // leaves an existing plotFile as it was.
    const std::string svg = sweep::NotchPictureSvg(*row.Sweep, *row.Notch, sweepFile, caption);
    try {
        sweep::WriteFileWhole(plotFile, svg);
    } catch (const sweep::WriteError& error) {
        throw UsageError(std::string("--plot: ") + error.what());
    }
}

void RefusePlotOverInput(const std::string& plotFile, const std::vector<std::string>& inputs)
{
    // SameFileAs gives the matching input, whose own spelling goes into the message since it can
    // differ from plotFile's.
    if (const std::string* input = sweep::SameFileAs(plotFile, inputs))
        throw UsageError("--plot: " + plotFile + " is the sweep file " + *input
                         + ": the picture would replace the measurement (did you mean a name ending in .svg?)");
    if (IsStandardOutputFile(plotFile))
        throw UsageError("--plot: " + plotFile + " is the file the rows go to: the picture would replace them");
}

} // namespace cli
