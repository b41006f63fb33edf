// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepPlot.h"

#include "SweepPicture.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace cli {

void WritePlot(const std::string& plotFile, const std::string& sweepFile, const SweepResult& row)
{
    const auto cell = [&](Column column) { return row.Cells[column].value_or("none"); };
    if (!row.Sweep || !row.Notch) throw UsageError("--plot: no notch to draw: " + cell(Col("message")));
    const std::string caption = "Q_circuit " + cell(Col("Q_circuit")) + " (from the depth), Q_bandwidth "
                                + cell(Col("Q_bandwidth")) + " ± " + cell(Col("Q_bandwidth_uncertainty"))
                                + " (from the notch's shape)";
    const std::string svg = sweep::NotchPictureSvg(*row.Sweep, *row.Notch, sweepFile, caption);

    const std::string part = plotFile + ".part";
    std::ofstream out(part, std::ios::binary);
    out << svg;
    out.close();
    std::error_code error;
    if (out) std::filesystem::rename(part, plotFile, error);
    if (!out || error) {
        std::filesystem::remove(part, error);
        throw UsageError("--plot: " + plotFile + ": cannot be written");
    }
}

} // namespace cli
