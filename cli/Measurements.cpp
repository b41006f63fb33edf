// SPDX-License-Identifier: GPL-3.0-or-later
#include "Measurements.h"

#include "DelimitedText.h"
#include "MeasureErrors.h"
#include "ShiftedNumber.h"
#include "TextToNumber.h"

#include <algorithm>
#include <cctype>

namespace cli {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Without the blanks a spreadsheet cell may carry around a name.
std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

const char* ErrorToken(measure::TErrorKind kind)
{
    switch (kind) {
    case measure::TErrorKind::ekNone: return "";
    case measure::TErrorKind::ekConvert: return "not-a-number";
    case measure::TErrorKind::ekZeroDivide: return "division-by-zero";
    case measure::TErrorKind::ekOverflow: return "overflow";
    case measure::TErrorKind::ekInvalidOp: return "invalid-operation";
    }
    return "";
}

measure::TRecalcInput InputOf(const TMeasurement& m, const std::string& separator)
{
    measure::TFieldTexts texts;
    texts[measure::fdCapacitance] = m.Texts[coCapacitance];
    texts[measure::fdInductance] = m.Texts[coInductance];
    texts[measure::fdFrequency] = m.Texts[coFrequency];
    texts[measure::fdNotch] = m.Texts[coNotch];
    texts[measure::fdImpedance] = m.Texts[coImpedance];
    texts[measure::fdCapacitorQ] = m.Texts[coCapacitorQ];
    return measure::RecalcInputOf(std::move(texts), m.Circuit, m.Mode, separator, measure::TTextSource::tsMeasurement);
}

} // namespace

std::optional<measure::TCircuit> CircuitOf(std::string_view text)
{
    const std::string word = Lower(text);
    if (word.empty() || word == "parallel" || word == "p") return measure::TCircuit::ccParallel;
    if (word == "series" || word == "s") return measure::TCircuit::ccSeries;
    return std::nullopt;
}

TBatchReader::TBatchReader(TReadFunction read, std::string fileName)
    : FRecords(std::move(read)), FFileName(std::move(fileName))
{
    const std::optional<TRecord> header = NextRecord();
    if (!header) throw EUsage(Where(1, 0) + "no header row");
    std::vector<std::string> names;
    for (const std::string& field : header->Fields) names.push_back(Trimmed(field));
    while (!names.empty() && names.back().empty()) names.pop_back();  // a trailing delimiter
    FWidth = names.size();

    const std::vector<std::string> written = ResultColumns(true);
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = Lower(names[i]);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            throw EUsage(Where(header->Line, i) + "duplicate column '" + names[i] + "'");
        seen.push_back(name);
        const auto known = std::find_if(kColumnNames.begin(), kColumnNames.end(),
                                        [&](std::string_view column) { return Lower(column) == name; });
        if (known != kColumnNames.end()) {
            FPosition[known - kColumnNames.begin()] = i;
        } else if (std::any_of(written.begin(), written.end(), [&](const std::string& column) { return Lower(column) == name; })) {
            throw EUsage(Where(header->Line, i) + "column '" + names[i] + "' is one the output writes");
        } else {
            FCarried.push_back(i);
            FCarriedColumns.push_back(names[i]);
        }
    }
    for (const TColumn required : {coFrequency, coNotch, coImpedance}) {
        if (!FPosition[required])
            throw EUsage(Where(header->Line, FWidth) + "no column '" + std::string(kColumnNames[required]) + "'");
    }
    if (!FPosition[coCapacitance] && !FPosition[coInductance])
        throw EUsage(Where(header->Line, FWidth) + "no column 'C_pF' or 'L_uH'");
}

std::string TBatchReader::Where(long line, std::size_t column) const
{
    return FFileName + ":" + std::to_string(line) + ":" + std::to_string(column + 1) + ": ";
}

std::optional<TRecord> TBatchReader::NextRecord()
{
    try {
        return FRecords.Next();
    } catch (const ERecordError& error) {
        throw EUsage(Where(error.Line, error.Field) + error.what());
    }
}

std::optional<TMeasurement> TBatchReader::Next()
{
    std::optional<TRecord> record;
    do {  // rows of empty cells, as a spreadsheet exports empty rows, are blank lines
        record = NextRecord();
        if (!record) return std::nullopt;
    } while (std::all_of(record->Fields.begin(), record->Fields.end(), [](const std::string& f) { return f.empty(); }));

    for (std::size_t i = FWidth; i < record->Fields.size(); ++i)
        if (!record->Fields[i].empty()) throw EUsage(Where(record->Line, i) + "more fields than the header has");
    const auto cellAt = [&](std::size_t i) { return i < record->Fields.size() ? std::move(record->Fields[i]) : std::string(); };

    TMeasurement m;
    for (int column = 0; column < coCount; ++column)  // moved straight in: the numbers are most of the row
        if (FPosition[column] && *FPosition[column] < record->Fields.size())
            m.Texts[column] = std::move(record->Fields[*FPosition[column]]);
    for (const std::size_t i : FCarried) m.Carried.push_back(cellAt(i));

    m.Texts[coCircuit] = Trimmed(m.Texts[coCircuit]);
    const auto circuit = CircuitOf(m.Texts[coCircuit]);
    if (!circuit)
        throw EUsage(Where(record->Line, *FPosition[coCircuit]) + "circuit '" + m.Texts[coCircuit]
                     + "' is neither parallel (P) nor series (S)");
    m.Circuit = *circuit;
    const bool capacitance = !m.Texts[coCapacitance].empty();
    const bool inductance = !m.Texts[coInductance].empty();
    if (capacitance == inductance) {
        const std::size_t column = FPosition[coCapacitance] ? *FPosition[coCapacitance] : *FPosition[coInductance];
        throw EUsage(Where(record->Line, column)
                     + (capacitance ? "both C_pF and L_uH are given" : "neither C_pF nor L_uH is given"));
    }
    m.Mode = capacitance ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
    return m;
}

std::vector<TMeasurement> ReadBatch(std::string_view text, const std::string& fileName)
{
    TBatchReader reader(
        [text](char* buffer, std::size_t size) mutable {
            const std::size_t n = std::min(size, text.size());
            std::copy_n(text.begin(), n, buffer);
            text.remove_prefix(n);
            return n;
        },
        fileName);
    std::vector<TMeasurement> measurements;
    while (auto m = reader.Next()) measurements.push_back(std::move(*m));
    return measurements;
}

std::vector<std::string> ResultColumns(bool withNotchError)
{
    std::vector<std::string> columns(kColumnNames.begin(), kColumnNames.end());
    for (const char* name : {"Q_circuit", "Q_coil", "error", "message"}) columns.emplace_back(name);
    if (withNotchError)
        for (const char* name : {"Q_circuit_min", "Q_circuit_max", "Q_coil_min", "Q_coil_max", "range_error"})
            columns.emplace_back(name);
    return columns;
}

TResult Compute(const TMeasurement& m, const std::string& separator, std::optional<measure::Extended> notchError)
{
    TResult result;
    auto& cells = result.Cells;
    static const std::size_t kWidth = ResultColumns(false).size();
    static const std::size_t kWidthWithNotchError = ResultColumns(true).size();
    cells.resize(notchError ? kWidthWithNotchError : kWidth);
    for (int column = 0; column < coCount; ++column)
        if (!m.Texts[column].empty()) cells[column] = m.Texts[column];
    cells[coCircuit] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";

    const measure::TRecalcInput input = InputOf(m, separator);
    measure::TModuleValues values;
    measure::TRecalcOutcome out = measure::Recalculate(input, values);  // its texts are moved into the cells
    const std::size_t qCircuit = coCount;
    const std::size_t qCoil = qCircuit + 1;
    const std::size_t error = qCircuit + 2;
    const std::size_t message = qCircuit + 3;
    if (out.FailedCheck) {
        result.Failed = true;
        cells[error] = "missing";
        cells[message] = std::string(measure::kInputErrorText);
        return result;
    }
    if (out.ComponentText)
        cells[m.Mode == measure::TEntryMode::emCapacitance ? coInductance : coCapacitance] = std::move(*out.ComponentText);
    cells[qCircuit] = std::move(out.CircuitQText);
    cells[qCoil] = std::move(out.CoilQText);
    if (out.Error != measure::TErrorKind::ekNone) {
        result.Failed = true;
        cells[error] = ErrorToken(out.Error);
        cells[message] = measure::WithClosingFullStop(out.ErrorMessage);
    }

    if (notchError && cells[qCircuit]) {  // the notch converted: its two ends
        std::optional<std::string> rangeError;
        for (const bool upper : {false, true}) {
            const char* token = nullptr;
            try {
                const measure::TShiftedNumber end = measure::ShiftedNumber(m.Texts[coNotch], separator, upper ? *notchError : -*notchError);
                if (end.Value <= 0) {
                    token = "not-a-notch";
                } else {
                    measure::TRecalcInput endInput = input;
                    endInput.Texts[measure::fdNotch] = end.Text;
                    const measure::TRecalcOutcome endOut = measure::Recalculate(endInput, values);
                    cells[message + 1 + upper] = endOut.CircuitQText;
                    cells[message + 3 + upper] = endOut.CoilQText;
                    if (endOut.Error != measure::TErrorKind::ekNone) token = ErrorToken(endOut.Error);
                }
            } catch (const measure::EMeasureError& error) {
                token = ErrorToken(error.Kind());
            }
            if (token && !rangeError) rangeError = token;
        }
        if (rangeError) {
            cells[message + 5] = rangeError;
            result.Failed = true;
        }
    }
    return result;
}

} // namespace cli
