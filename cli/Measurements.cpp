// SPDX-License-Identifier: GPL-3.0-or-later
#include "Measurements.h"

#include "DelimitedText.h"
#include "MeasureErrors.h"
#include "TextToNumber.h"

#include <algorithm>
#include <charconv>
#include <cctype>

namespace cli {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string Where(const std::string& file, long line, std::size_t column)
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(column + 1) + ": ";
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

// A number as the shortest text that reads back to it, with the given
// separator, and always with one: an end at zero is "0.0", not the bare "0"
// that the input check refuses.
std::string NumberText(measure::Extended value, const std::string& separator)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    if (const auto point = text.find('.'); point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

} // namespace

std::optional<measure::TCircuit> CircuitOf(std::string_view text)
{
    const std::string word = Lower(text);
    if (word.empty() || word == "parallel" || word == "p") return measure::TCircuit::ccParallel;
    if (word == "series" || word == "s") return measure::TCircuit::ccSeries;
    return std::nullopt;
}

std::vector<TMeasurement> ReadBatch(std::string_view text, const std::string& fileName)
{
    const std::vector<TRecord> records = ReadRecords(text, SniffDelimiter(text));
    if (records.empty()) throw EUsage(Where(fileName, 1, 0) + "no header row");

    // Which column of the file holds which value.
    const TRecord& header = records.front();
    std::array<std::optional<std::size_t>, coCount> position;
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        const std::string name = Lower(header.Fields[i]);
        const auto known = std::find_if(kColumnNames.begin(), kColumnNames.end(),
                                        [&](std::string_view column) { return Lower(column) == name; });
        if (known == kColumnNames.end())
            throw EUsage(Where(fileName, header.Line, i) + "unknown column '" + header.Fields[i] + "'");
        auto& slot = position[known - kColumnNames.begin()];
        if (slot) throw EUsage(Where(fileName, header.Line, i) + "duplicate column '" + header.Fields[i] + "'");
        slot = i;
    }
    for (const TColumn required : {coFrequency, coNotch, coImpedance}) {
        if (!position[required])
            throw EUsage(Where(fileName, header.Line, header.Fields.size()) + "no column '"
                         + std::string(kColumnNames[required]) + "'");
    }
    if (!position[coCapacitance] && !position[coInductance])
        throw EUsage(Where(fileName, header.Line, header.Fields.size()) + "no column 'C_pF' or 'L_uH'");

    std::vector<TMeasurement> measurements;
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        if (record->Fields.size() > header.Fields.size())
            throw EUsage(Where(fileName, record->Line, header.Fields.size()) + "more fields than the header has");
        TMeasurement m;
        for (int column = 0; column < coCount; ++column) {
            if (position[column] && *position[column] < record->Fields.size())
                m.Texts[column] = record->Fields[*position[column]];
        }
        const auto circuit = CircuitOf(m.Texts[coCircuit]);
        if (!circuit)
            throw EUsage(Where(fileName, record->Line, *position[coCircuit]) + "circuit '" + m.Texts[coCircuit]
                         + "' is neither parallel (P) nor series (S)");
        m.Circuit = *circuit;
        const bool capacitance = !m.Texts[coCapacitance].empty();
        const bool inductance = !m.Texts[coInductance].empty();
        if (capacitance == inductance) {
            const std::size_t column = position[coCapacitance].value_or(*position[coInductance]);
            throw EUsage(Where(fileName, record->Line, column)
                         + (capacitance ? "both C_pF and L_uH are given" : "neither C_pF nor L_uH is given"));
        }
        m.Mode = capacitance ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
        measurements.push_back(std::move(m));
    }
    return measurements;
}

std::vector<std::string> ResultColumns(bool withNotchError)
{
    std::vector<std::string> columns(kColumnNames.begin(), kColumnNames.end());
    for (const char* name : {"Q_circuit", "Q_coil", "error", "message"}) columns.emplace_back(name);
    if (withNotchError)
        for (const char* name : {"Q_circuit_min", "Q_circuit_max", "Q_coil_min", "Q_coil_max"}) columns.emplace_back(name);
    return columns;
}

TResult Compute(const TMeasurement& m, const std::string& separator, std::optional<measure::Extended> notchError)
{
    TResult result;
    auto& cells = result.Cells;
    cells.resize(ResultColumns(notchError.has_value()).size());
    const auto cell = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text); };
    for (int column = 0; column < coCount; ++column) cells[column] = cell(m.Texts[column]);
    cells[coCircuit] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";

    const measure::TRecalcInput input = InputOf(m, separator);
    measure::TModuleValues values;
    const measure::TRecalcOutcome out = measure::Recalculate(input, values);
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
    if (out.ComponentText) cells[m.Mode == measure::TEntryMode::emCapacitance ? coInductance : coCapacitance] = *out.ComponentText;
    cells[qCircuit] = out.CircuitQText;
    cells[qCoil] = out.CoilQText;
    if (out.Error != measure::TErrorKind::ekNone) {
        result.Failed = true;
        cells[error] = ErrorToken(out.Error);
        cells[message] = measure::WithClosingFullStop(out.ErrorMessage);
    }

    if (notchError && out.CircuitQText) {  // the notch converted: its two ends
        const measure::Extended notch = measure::TextToExtended(m.Texts[coNotch], separator);
        for (const bool upper : {false, true}) {
            measure::TRecalcInput end = input;
            end.Texts[measure::fdNotch] = NumberText(upper ? notch + *notchError : notch - *notchError, separator);
            const measure::TRecalcOutcome endOut = measure::Recalculate(end, values);
            cells[message + 1 + upper] = endOut.CircuitQText;
            cells[message + 3 + upper] = endOut.CoilQText;
        }
    }
    return result;
}

} // namespace cli
