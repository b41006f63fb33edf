// SPDX-License-Identifier: GPL-3.0-or-later
#include "Measurements.h"

#include "MeasureErrors.h"
#include "ShiftedNumber.h"
#include "TextToNumber.h"

#include <algorithm>
#include <unordered_set>

namespace cli {

// Turns a batch of delimited text into measurements, and a measurement into an output row. The
// BatchReader constructor consumes the header and maps its names to field positions; Next relies
// on that map to build one Measurement per record, and ReadNumbers then settles the decimal marks.
// Compute hands the texts to measure::Recalculate and puts the resulting texts into the row. A
// problem with one row travels in Measurement::Error, where the first one found stays, and Compute
// turns it into a failed row without calculating. A problem with the batch itself is thrown as
// UsageError.
const char* ErrorToken(measure::TErrorKind kind)
{
    switch (kind) {
    case measure::TErrorKind::ekNone: return "";
    case measure::TErrorKind::ekConvert: return "not-a-number";
    case measure::TErrorKind::ekZeroDivide: return "division-by-zero";
    case measure::TErrorKind::ekOverflow: return "overflow";
    case measure::TErrorKind::ekInvalidOp: return "invalid-operation";
    }
    // Reached by a value outside the listed kinds. With no default label, a compiler can warn when
    // a kind is added without a token.
    return "";
}

namespace {

// Copies the cells instead of moving them: Compute still needs them for its messages and for the
// two notch ends.
measure::TRecalcInput InputOf(const Measurement& m, const std::string& separator)
{
    measure::TFieldTexts texts;
    texts[measure::fdCapacitance] = m[Col("C_pF")];
    texts[measure::fdInductance] = m[Col("L_uH")];
    texts[measure::fdFrequency] = m[Col("f_kHz")];
    texts[measure::fdNotch] = m[Col("notch_dB")];
    texts[measure::fdImpedance] = m[Col("Z_ohm")];
    texts[measure::fdCapacitorQ] = m[Col("Q_cap")];
    return measure::RecalcInputOf(std::move(texts), m.Circuit, m.Mode, separator, measure::TTextSource::tsMeasurement);
}

// A depth is held in single precision, as the window holds it: one above 0 but
// no more than half the smallest single, 2^-150 dB, rounds to 0 there, and no Q
// follows from it. Any depth above that is held (as 2^-149 dB at the least) and
// computed with.
constexpr measure::Extended kDepthHeldAsZeroDb = 0x1p-150L;

// A notch is an attenuation: above 0 dB. The message for one that is not, or
// for one too shallow to be held (positive: its text reads above 0).
std::string NotANotch(const std::string& text, bool positive)
{
    if (positive)
        return "notch_dB '" + text + "' is too small to compute a Q from: held in single precision, as every depth is,"
               " a depth of 2^-150 dB (7.00649e-46) or less is 0; any above it is computed with";
    std::string message = "notch_dB '" + text + "' is no notch: a notch is the attenuation at resonance, a number of dB above 0";
    const std::string_view trimmed = TrimBlanks(text);
    // Suggests the value without its sign: for '-32.5' the message ends in " (32.5, not -32.5)".
    // The test for empty guards the look at the first character.
    if (!trimmed.empty() && trimmed[0] == '-') message += " (" + std::string(trimmed.substr(1)) + ", not " + std::string(trimmed) + ")";
    return message;
}

} // namespace

// Leaves the other cells alone, so results written before the failure stay in the row. A second
// call replaces the first token and message.
void Fail(Row& row, std::string token, std::string message)
{
    row.Failed = true;
    row[Col("error")] = std::move(token);
    row[Col("message")] = std::move(message);
}

// Empty has to count as parallel: without a circuit column, Next passes an empty text for every
// row.
std::optional<measure::TCircuit> CircuitOf(std::string_view text)
{
    const std::string word = LowerAscii(text);
    if (word.empty() || word == "parallel" || word == "p") return measure::TCircuit::ccParallel;
    if (word == "series" || word == "s") return measure::TCircuit::ccSeries;
    return std::nullopt;
}

void ReadNumbers(Measurement& m, NumberReader& numbers)
{
    // All cells are learned before one is read, as a later column can decide about an earlier one.
    // With the point as separator, C_pF '7.100' alone reads as 7.1; if f_kHz is '14,5', the comma
    // is shown as a decimal mark too and '7.100' is refused.
    for (const Column column : kNumberColumns) numbers.Learn(m[column]);
    for (const Column column : kNumberColumns) {
        NumberReader::Reading reading = numbers.Read(m[column]);
        // An error set earlier, such as an unknown circuit, is kept, and of several ambiguous
        // cells the first in kNumberColumns order is reported.
        if (reading.Ambiguity && !m.Error)
            m.Error = RowError{"ambiguous-number", std::string(kColumns[column].Name) + " " + *reading.Ambiguity};
        // Without a Text the cell needs no change and stays as it was read.
        if (!reading.Ambiguity && reading.Text) m[column] = std::move(*reading.Text);
    }
}

BatchReader::BatchReader(ReadFunction read, std::string fileName, BatchOptions options)
    : records_(std::move(read), options.SkipLines), fileName_(std::move(fileName))
{
    const std::optional<Record> header = NextRecord();
    if (!header) throw UsageError(Where(1 + options.SkipLines, 0) + "no header row");
    // Asked for after the header has been read, since the delimiter is found from the text itself.
    // This replaces the point the member starts with.
    numbers_ = NumberReader(options.Separator.value_or(records_.Delimiter() == ';' ? ',' : '.'));
    std::vector<std::string> names;
    for (const std::string& field : header->Fields) names.emplace_back(TrimBlanks(field));
    while (!names.empty() && names.back().empty()) names.pop_back();  // a trailing delimiter
    // Counted after the unnamed columns at the end are dropped: 'circuit;f_kHz;;' gives 2. Unnamed
    // columns between named ones still count. Next treats the fields from here on as extra.
    width_ = names.size();

    bool namesAny = false;
    // Names as compared, ASCII lower case: one look-up per column, so that a
    // header of a million columns is checked in a moment.
    std::unordered_set<std::string> seen;
    seen.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Comes before the duplicate check, because several columns may lack a name. carried_ and
        // carriedNames_ grow together, so that the same index in both means the same column.
        if (name.empty()) {  // a spacer column, or one without a title: carried
            carried_.push_back(i);
            carriedNames_.emplace_back();
            continue;
        }
        if (!seen.insert(LowerAscii(name)).second)
            throw UsageError(Where(header->Line, i) + "duplicate column '" + name + "'");
        const std::optional<Column> known = FindColumn(name);
        // Input columns get a position; names that are unknown or belong to the sweep-file group
        // are carried through. A name from the remaining groups is refused, as the output would
        // write it as well.
        if (known && kColumns[*known].Group == ColumnGroup::Input) {
            position_[*known] = i;
            namesAny = true;
        } else if (known && kColumns[*known].Group != ColumnGroup::SweepFile) {
            throw UsageError(Where(header->Line, i) + "column '" + name + "' is one the output writes");
        } else {
            carried_.push_back(i);
            carriedNames_.push_back(name);
        }
    }
    // Tested before the required columns, so that a title line above the header brings the hint
    // about --skip-lines and not a complaint about a missing f_kHz.
    if (!namesAny)
        throw UsageError(Where(header->Line, 0) + "this row names none of the columns circuit, C_pF, L_uH, f_kHz, "
                         "notch_dB, Z_ohm, Q_cap: the header row must be the first line (or give --skip-lines N "
                         "for the lines before it)");
    // circuit and Q_cap may be absent. The position given is one past the last name: with four
    // names it is column 5.
    for (const Column required : {Col("f_kHz"), Col("notch_dB"), Col("Z_ohm")})
        if (!position_[required])
            throw UsageError(Where(header->Line, width_) + "no column '" + std::string(kColumns[required].Name) + "'");
    // One of the two is enough here; which of them a row fills is checked in Next.
    if (!position_[Col("C_pF")] && !position_[Col("L_uH")])
        throw UsageError(Where(header->Line, width_) + "no column 'C_pF' or 'L_uH'");
}

std::string BatchReader::Where(long line, std::size_t column) const
{
    return fileName_ + ":" + std::to_string(line) + ":" + std::to_string(column + 1) + ": ";
}

// The constructor and Next both read through here, so a record that cannot be read is reported
// with its position in either case.
std::optional<Record> BatchReader::NextRecord()
{
    try {
        return records_.Next();
    } catch (const RecordError& error) {
        throw UsageError(Where(error.Line, error.Field) + error.what());
    }
}

std::optional<Measurement> BatchReader::Next()
{
    std::optional<Record> record;
    do {  // rows of empty cells, as a spreadsheet exports empty rows, are blank lines
        // A cell of blanks is not empty, so a row of such cells is not skipped.
        record = NextRecord();
        if (!record) return std::nullopt;
    } while (std::all_of(record->Fields.begin(), record->Fields.end(), [](const std::string& f) { return f.empty(); }));
    auto& fields = record->Fields;
    // Moves the field out, so it may be asked for once per index; the header puts each index
    // either in position_ or in carried_. A row shorter than the header gives empty cells for the
    // rest.
    const auto cellAt = [&](std::size_t i) { return i < fields.size() ? std::move(fields[i]) : std::string(); };

    Measurement m;
    for (Column column = kFirstInput; column < kFirstInput + kInputCount; ++column)  // moved straight in: the numbers are most of the row
        if (position_[column]) m[column] = cellAt(*position_[column]);
    m.Carried.reserve(carried_.size());
    for (const std::size_t i : carried_) m.Carried.push_back(cellAt(i));
    // Fields past the header's last name: carried as columns without a name, up to the last that holds anything.
    std::size_t end = fields.size();
    while (end > width_ && fields[end - 1].empty()) --end;
    // With a header width of 3 and the fields a, b, c, '', x, '' the end is 5, and '' and x are
    // carried. Carried can therefore be longer than CarriedColumns.
    for (std::size_t i = width_; i < end; ++i) m.Carried.push_back(std::move(fields[i]));

    const Column circuitColumn = Col("circuit");
    m[circuitColumn] = std::string(TrimBlanks(m[circuitColumn]));
    const auto circuit = CircuitOf(m[circuitColumn]);
    if (circuit) {
        m.Circuit = *circuit;
    } else {
        // The position can be dereferenced: without a circuit column the text is empty, which
        // CircuitOf accepts, so this branch implies the column exists.
        m.Error = RowError{"unknown-circuit", Where(record->Line, *position_[circuitColumn]) + "circuit '"
                                                  + m[circuitColumn] + "' is neither parallel (P) nor series (S)"};
    }
    const bool capacitance = !m[Col("C_pF")].empty();
    const bool inductance = !m[Col("L_uH")].empty();
    // Equal means both are given or neither is. A circuit error found before is kept.
    if (capacitance == inductance && !m.Error) {
        // The constructor made sure that at least one of the two columns exists, so the second
        // look-up holds a value when the first does not.
        const std::size_t column = position_[Col("C_pF")] ? *position_[Col("C_pF")] : *position_[Col("L_uH")];
        m.Error = capacitance ? RowError{"both-components", Where(record->Line, column) + "both C_pF and L_uH are given"}
                              : RowError{"no-component", Where(record->Line, column) + "neither C_pF nor L_uH is given"};
    }
    // With both given this says capacitance, but Compute returns on the error before it uses the
    // mode.
    m.Mode = capacitance ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
    // Runs for a row already in error too, so that its cells still count towards the decimal marks
    // the file shows.
    ReadNumbers(m, numbers_);
    return m;
}

// A UsageError part-way loses the measurements collected so far; a caller that loops over Next
// keeps those it already has.
std::vector<Measurement> ReadBatch(std::string_view text, const std::string& fileName, BatchOptions options)
{
    BatchReader reader(ReadFromText(text), fileName, options);
    std::vector<Measurement> measurements;
    while (auto m = reader.Next()) measurements.push_back(std::move(*m));
    return measurements;
}

Row Compute(const Measurement& m, char decimal, std::optional<measure::Extended> notchError)
{
    Row row;
    // Empty cells are left unset in the row instead of being set to an empty text.
    for (Column column = kFirstInput; column < kFirstInput + kInputCount; ++column)
        if (!m[column].empty()) row[column] = m[column];
    // Replaces the text as read by the full word: 'P' or an empty cell is written as 'parallel'.
    row[Col("circuit")] = m.Circuit == measure::TCircuit::ccParallel ? "parallel" : "series";
    row.Carried = m.Carried;
    if (m.Error) {
        Fail(row, m.Error->Token, m.Error->Message);
        return row;
    }

    const std::string separator(1, decimal);
    const measure::TRecalcInput input = InputOf(m, separator);
    measure::TModuleValues values;
    values.NotchDb = 1;  // stays above 0 unless the run converts the notch
    measure::TRecalcOutcome out = measure::Recalculate(input, values);  // its texts are moved into the cells
    if (out.FailedCheck) {
        Fail(row, "missing", std::string(measure::kInputErrorText));
        return row;
    }
    // Comes before the look at out.Error, so a depth of -3 is reported as not-a-notch even if the
    // run ended in another error. The component found is still written, to the column of the one
    // not given, but no Q is.
    if (values.NotchDb <= 0) {  // whatever the run went on to do with it
        if (out.ComponentText)
            row[m.Mode == measure::TEntryMode::emCapacitance ? Col("L_uH") : Col("C_pF")] = std::move(*out.ComponentText);
        // The run read the text, so it reads again, the same way.
        const bool positive = measure::TextToExtended(m[Col("notch_dB")], separator) > 0;
        // '1e-50' reads above 0 in extended precision but is 0 as a single, so it gets the message
        // about being too small; '0' and '-3' get the other one.
        Fail(row, "not-a-notch", NotANotch(m[Col("notch_dB")], positive));
        return row;
    }
    if (out.ComponentText)
        row[m.Mode == measure::TEntryMode::emCapacitance ? Col("L_uH") : Col("C_pF")] = std::move(*out.ComponentText);
    row[Col("Q_circuit")] = std::move(out.CircuitQText);
    row[Col("Q_coil")] = std::move(out.CoilQText);
    // Comes after the texts are stored, so whatever the run produced before its error stays in the
    // row.
    if (out.Error != measure::TErrorKind::ekNone) {
        std::string message = measure::WithClosingFullStop(out.ErrorMessage);
        if (out.Error == measure::TErrorKind::ekConvert) {
            const NumberReader numbers(decimal);
            // Names the first cell that would convert with the other separator: with the point,
            // f_kHz '14,5' adds '(f_kHz is a number with --separator ,)'.
            for (const Column column : kNumberColumns)
                if (numbers.IsNumberWithTheOther(m[column])) {
                    const char other = decimal == ',' ? '.' : ',';
                    message += " (" + std::string(kColumns[column].Name) + " is a number with --separator " + other + ")";
                    break;
                }
        }
        Fail(row, ErrorToken(out.Error), std::move(message));
    }

    if (notchError && row[Col("Q_circuit")]) {  // the notch converted: its two ends
        static constexpr std::array<Column, 2> kCircuitQ = {Col("Q_circuit_min"), Col("Q_circuit_max")};
        static constexpr std::array<Column, 2> kCoilQ = {Col("Q_coil_min"), Col("Q_coil_max")};
        std::optional<std::string> rangeError;
        // The lower end goes first, and a token is kept only while none is set, so the lower end's
        // error wins. The flag also indexes the min and max columns.
        for (const bool upper : {false, true}) {
            const char* token = nullptr;
            try {
                const measure::TShiftedNumber end =
                    measure::ShiftedNumber(m[Col("notch_dB")], separator, upper ? *notchError : -*notchError);
                // A notch of 0.5 dB with an error of 1 has its lower end at -0.5 and gets
                // not-a-notch; the upper end, 1.5, is still computed.
                if (end.Value <= 0) {
                    token = "not-a-notch";
                } else {
                    measure::TRecalcInput endInput = input;
                    endInput.Texts[measure::fdNotch] = end.Text;
                    const measure::TRecalcOutcome endOut = measure::Recalculate(endInput, values);
                    row[kCircuitQ[upper]] = endOut.CircuitQText;
                    row[kCoilQ[upper]] = endOut.CoilQText;
                    if (endOut.Error != measure::TErrorKind::ekNone) token = ErrorToken(endOut.Error);
                }
            } catch (const measure::EMeasureError& error) {
                token = ErrorToken(error.Kind());
            }
            if (token && !rangeError) rangeError = token;
        }
        if (rangeError) {
            // Fails the row through range_error alone: the main results and the error column stay
            // as they are.
            row[Col("range_error")] = rangeError;
            row.Failed = true;
        }
    }
    return row;
}

} // namespace cli
