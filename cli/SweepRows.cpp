// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepRows.h"

#include "MeasureErrors.h"
#include "SweepErrors.h"
#include "SweepFile.h"
#include "SweepTexts.h"
#include "TextToNumber.h"

#include <cmath>

namespace cli {
namespace {

// The significant digits a fitted C or L shows: enough to tell a part of a
// few nH or pF from another at any frequency.
constexpr int kComponentDigits = 4;

// A fitted C in pF or L in µH; one beyond the range of a double is the
// arithmetic's overflow (NaN: its invalid operation).
std::string ComponentText(double value, const std::string& separator)
{
    if (std::isnan(value)) throw measure::EInvalidOp();
    if (!std::isfinite(value)) throw measure::EOverflow();
    return sweep::SignificantText(value, kComponentDigits, separator);
}

// A fitted value's text, or, when it is beyond what the arithmetic can show
// (an f0 of 1e-300 Hz, a Z of 1e308 Ω), nothing and the row's error, as a
// single measurement that overflows gets; the column names the place.
template <typename Format>
std::optional<std::string> FittedText(Row& row, Column column, Format format)
{
    try {
        return format();
    } catch (const measure::EMeasureError& error) {
        if (!row[Col("error")])
            Fail(row, ErrorToken(error.Kind()),
                 measure::WithClosingFullStop(error.Message()) + " (" + std::string(kColumns[column].Name) + ")");
        row.Failed = true;
        return std::nullopt;
    }
}

// The circuit that gives the fitted notch with the row's Z: C and L, so that a
// wrong typed component or Z shows beside the typed one.
void PutFittedComponents(Row& row, const sweep::NotchFit& fit, const Measurement& m, const std::string& separator)
{
    measure::Extended z = 0;
    try {
        z = measure::TextToExtended(m[Col("Z_ohm")], separator);
    } catch (const std::exception&) {
        return;  // the row's own message says why Z is no number
    }
    if (!(z > 0)) return;
    const sweep::Fixture fixture =
        m.Circuit == measure::TCircuit::ccParallel ? sweep::Fixture::Parallel : sweep::Fixture::Series;
    const sweep::Components fitted = sweep::ComponentsOf(fit, fixture, static_cast<double>(z));
    row[Col("C_fit_pF")] = FittedText(row, Col("C_fit_pF"), [&] { return ComponentText(fitted.CapacitanceF * 1e12, separator); });
    row[Col("L_fit_uH")] = FittedText(row, Col("L_fit_uH"), [&] { return ComponentText(fitted.InductanceH * 1e6, separator); });
}

} // namespace

SweepResult ComputeSweep(const std::string& fileName, const SweepOptions& options)
{
    Measurement m = options.Given;
    const std::string separator(1, options.Decimal);
    SweepResult result;
    Row& row = result.Cells;
    try {
        sweep::Sweep sweep =
            sweep::ReadTouchstone(sweep::ReadSweepFile(fileName, fileName), fileName, {options.Transmission});
        sweep::NotchFit fit = sweep::FitNotch(sweep, options.Reference, fileName);
        m[Col("f_kHz")] = sweep::FrequencyKhzText(fit, separator);
        m[Col("notch_dB")] = sweep::DepthDbText(fit, separator);
        if (m[Col("Z_ohm")].empty()) m[Col("Z_ohm")] = sweep::ShortestText(sweep.ReferenceOhm, separator);
        row = Compute(m, options.Decimal, options.NotchError);
        row[Col("BW_kHz")] = sweep::BandwidthKhzText(fit, separator);
        row[Col("Q_bandwidth")] = sweep::QText(fit.Q, separator);
        row[Col("Q_bandwidth_uncertainty")] = sweep::QText(fit.QHalfWidth95, separator);
        row[Col("fit_rms")] = sweep::FixedText(fit.ResidualRms, 6, separator);
        PutFittedComponents(row, fit, m, separator);
        result.Sweep = std::move(sweep);
        result.Notch = std::move(fit);
    } catch (const sweep::SweepError& error) {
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
