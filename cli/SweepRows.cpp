// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepRows.h"

#include "SweepErrors.h"
#include "SweepFile.h"
#include "SweepTexts.h"

namespace cli {
namespace {

TMeasurement MeasurementOf(const TSweepOptions& options)
{
    TMeasurement m;
    m.Circuit = options.Circuit;
    m.Mode = options.Mode;
    m.Texts[options.Mode == measure::TEntryMode::emCapacitance ? coCapacitance : coInductance] = options.Component;
    m.Texts[coCapacitorQ] = options.CapacitorQ;
    return m;
}

} // namespace

std::vector<std::string> SweepColumns(bool withNotchError)
{
    std::vector<std::string> columns{"sweep"};
    for (std::string& name : ResultColumns(withNotchError)) columns.push_back(std::move(name));
    for (const char* name : {"BW_kHz", "Q_bandwidth", "bandwidth_error"}) columns.emplace_back(name);
    return columns;
}

TSweepResult ComputeSweep(const std::string& fileName, const TSweepOptions& options)
{
    TMeasurement m = MeasurementOf(options);
    TSweepResult result;
    const std::size_t bandwidthAt = 1 + ResultColumns(options.NotchError.has_value()).size();
    try {
        sweep::Sweep sweep =
            sweep::ReadTouchstone(sweep::ReadSweepFile(fileName, fileName), fileName, {options.Transmission});
        sweep::NotchFit notch = sweep::FitNotch(sweep, options.Reference, fileName);
        m.Texts[coFrequency] = sweep::FrequencyKhzText(notch, options.Separator);
        m.Texts[coNotch] = sweep::DepthDbText(notch, options.Separator);
        m.Texts[coImpedance] = options.Impedance ? *options.Impedance
                                                 : sweep::ShortestText(sweep.ReferenceOhm, options.Separator);
        TResult batch = Compute(m, options.Separator, options.NotchError);
        result.Failed = batch.Failed;
        result.Cells.push_back(fileName);
        for (auto& cell : batch.Cells) result.Cells.push_back(std::move(cell));
        result.Cells.resize(bandwidthAt + 3);
        result.Cells[bandwidthAt] = sweep::BandwidthKhzText(notch, options.Separator);
        result.Cells[bandwidthAt + 1] = sweep::QText(notch.Q, options.Separator);
        result.Sweep = std::move(sweep);
        result.Notch = std::move(notch);
    } catch (const sweep::SweepError& error) {
        // An error row: the file, what was given, and why there is nothing else.
        result.Failed = true;
        result.Cells.assign(bandwidthAt + 3, std::nullopt);
        result.Cells[0] = fileName;
        const auto given = [&](TColumn column) {
            if (!m.Texts[column].empty()) result.Cells[1 + column] = m.Texts[column];
        };
        result.Cells[1 + coCircuit] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";
        given(coCapacitance);
        given(coInductance);
        given(coCapacitorQ);
        const std::size_t errorAt = 1 + coCount + 2;  // after Q_circuit and Q_coil
        result.Cells[errorAt] = std::string(KindToken(error.Kind()));
        result.Cells[errorAt + 1] = error.what();
    }
    return result;
}

} // namespace cli
