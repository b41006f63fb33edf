// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepRows.h"

#include "SweepErrors.h"
#include "SweepTexts.h"

#include <fstream>
#include <sstream>

namespace cli {
namespace {

std::string ReadFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad())
        throw sweep::ESweepError(sweep::TSweepErrorKind::skBadSweep, fileName, 0, "cannot be read");
    return text.str();
}

} // namespace

SweepResult ComputeSweep(const std::string& fileName, const SweepOptions& options)
{
    Measurement m = options.Given;
    const std::string separator(1, options.Decimal);
    SweepResult result;
    Row& row = result.Cells;
    try {
        sweep::TSweep sweep = sweep::ReadTouchstone(ReadFile(fileName), fileName, {options.Transmission});
        sweep::TNotch notch = sweep::FindNotch(sweep, options.Reference, fileName);
        m[Col("f_kHz")] = sweep::FrequencyKhzText(notch, separator);
        m[Col("notch_dB")] = sweep::DepthDbText(notch, separator);
        if (m[Col("Z_ohm")].empty()) m[Col("Z_ohm")] = sweep::ShortestText(sweep.ReferenceOhm, separator);
        row = Compute(m, options.Decimal, options.NotchError);
        if (notch.Bandwidth) {
            row[Col("BW_kHz")] = sweep::BandwidthKhzText(*notch.Bandwidth, separator);
            row[Col("Q_bandwidth")] = sweep::BandwidthQText(*notch.Bandwidth, separator);
        } else {
            row[Col("bandwidth_error")] = std::string(KindToken(sweep::TSweepErrorKind::skBandwidthOutsideSweep));
        }
        result.Sweep = std::move(sweep);
        result.Notch = std::move(notch);
    } catch (const sweep::ESweepError& error) {
        // An error row: the file, what was given, and why there is nothing else.
        row = Row{};
        row.Failed = true;
        row[Col("circuit")] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";
        for (const Column given : {Col("C_pF"), Col("L_uH"), Col("Q_cap")})
            if (!m[given].empty()) row[given] = m[given];
        row[Col("error")] = std::string(KindToken(error.Kind()));
        row[Col("message")] = error.what();
    }
    row[Col("sweep")] = fileName;
    return result;
}

} // namespace cli
