// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepRows.h"

#include "MeasureErrors.h"
#include "NextSweep.h"
#include "SweepErrors.h"
#include "SweepFile.h"
#include "SweepTexts.h"
#include "TextToNumber.h"

#include <cmath>
#include <limits>
#include <new>

namespace cli {
namespace {

// A fitted C in pF or L in µH; one beyond the range of a double is the
// arithmetic's overflow (NaN: its invalid operation).
std::string ComponentText(double value, const std::string& separator)
{
    if (std::isnan(value)) throw measure::EInvalidOp();
    if (!std::isfinite(value)) throw measure::EOverflow();
    return sweep::ComponentText(value, separator);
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

// The sweep the information bound recommends for this notch: this sweep's
// points, or a stock analyser's where it had fewer.
void PutNextSweep(Row& row, const sweep::NotchEstimate& notch, std::size_t points, sweep::Reference reference,
                  const std::string& separator)
{
    constexpr int kDecimals = 3;  // kHz to the hertz, as analysers set a sweep
    const int count = static_cast<int>(std::min<std::size_t>(points, std::numeric_limits<int>::max()));
    const sweep::SweepPlan plan = sweep::RecommendedSweep(notch, count, reference);
    if (!(std::isfinite(plan.StartHz) && std::isfinite(plan.StopHz) && plan.StopHz > plan.StartHz)) return;
    row[Col("next_start_kHz")] = sweep::FixedText(plan.StartHz / 1000, kDecimals, separator);
    row[Col("next_stop_kHz")] = sweep::FixedText(plan.StopHz / 1000, kDecimals, separator);
    row[Col("next_points")] = std::to_string(plan.Points);
}

// An error row: the file, what was given, and why there is nothing else; the
// sweep to make next where the fit told the notch.
Row ErrorRow(const Measurement& m, const sweep::SweepError& error, std::size_t points, sweep::Reference reference,
             const std::string& separator)
{
    Row row;
    row.Failed = true;
    row[Col("circuit")] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";
    for (const Column given : {Col("C_pF"), Col("L_uH"), Col("Q_cap")})
        if (!m[given].empty()) row[given] = m[given];
    row[Col("error")] = std::string(KindToken(error.Kind()));
    row[Col("message")] = error.what();
    if (error.Estimate()) PutNextSweep(row, *error.Estimate(), points, reference, separator);
    return row;
}

} // namespace

SweepResult ComputeSweep(const std::string& fileName, const SweepOptions& options)
{
    Measurement m = options.Given;
    const std::string separator(1, options.Decimal);
    SweepResult result;
    Row& row = result.Cells;
    std::size_t points = 0;
    try {
        sweep::Sweep sweep =
            sweep::ReadTouchstone(sweep::ReadSweepFile(fileName, fileName), fileName, {options.Transmission});
        points = sweep.FrequencyHz.size();
        sweep::NotchFit fit = sweep::FitNotch(sweep, options.Reference, fileName);
        m[Col("f_kHz")] = sweep::FrequencyKhzText(fit, separator);
        m[Col("notch_dB")] = sweep::DepthDbText(fit, separator);
        if (m[Col("Z_ohm")].empty()) m[Col("Z_ohm")] = sweep::ShortestText(sweep.ReferenceOhm, separator);
        row = Compute(m, options.Decimal, options.NotchError);
        row[Col("BW_kHz")] = sweep::BandwidthKhzText(fit, separator);
        sweep::QTexts q = sweep::QText(fit.Q, fit.QHalfWidth95, separator);
        row[Col("Q_bandwidth")] = std::move(q.Q);
        row[Col("Q_bandwidth_uncertainty")] = std::move(q.HalfWidth);
        row[Col("fit_rms")] = sweep::FixedText(fit.ResidualRms, 6, separator);
        PutFittedComponents(row, fit, m, separator);
        PutNextSweep(row, fit.Estimate(), points, options.Reference, separator);
        // A fit over part of the sweep says so, after any word of the calculation's own.
        if (!fit.Note.empty()) {
            std::optional<std::string>& message = row[Col("message")];
            message = message && !message->empty() ? *message + "; " + fit.Note : fit.Note;
        }
        result.Sweep = std::move(sweep);
        result.Notch = std::move(fit);
    } catch (const sweep::SweepError& error) {
        row = ErrorRow(m, error, points, options.Reference, separator);
    } catch (const std::bad_alloc&) {
        // A file too large for the memory there is: its row says so, the others go on.
        row = ErrorRow(m,
                       sweep::SweepError(sweep::SweepErrorKind::BadSweep, fileName, 0,
                                         std::string(sweep::kCannotBeRead) + "there is not enough memory for it"),
                       0, options.Reference, separator);
    }
    row[Col("sweep")] = fileName;
    return result;
}

} // namespace cli
