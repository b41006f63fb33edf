// SPDX-License-Identifier: GPL-3.0-or-later
#include "Numbers.h"

#include "MeasureErrors.h"
#include "TextToNumber.h"

#include <algorithm>

namespace cli {
namespace {

// Decides what the points and commas in a number cell mean. ShapeOf splits a cell into sign,
// mantissa and exponent, and IsGrouped tests whether a mark could separate thousands. Learn uses
// both to note which marks the cells show as decimal separators, and Read uses those notes to
// strip the grouping or refuse a cell that reads two ways. Learning has to come first, since Read
// judges by what has been noted up to then. Text that is not shaped like a number passes through
// unchanged.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cell in the shape of a number: blanks, sign, digits and marks, exponent, blanks.
struct Shape {
    std::string_view Before;    // blanks and sign
    std::string_view Mantissa;  // digits, points and commas
    std::string_view After;     // exponent and blanks
    bool Exponent = false;
};

// Checks the characters and their order, not the value: '1.2,3.4' has a shape, '12 pF' has none.
// The parts are views into the cell and last no longer than it does.
std::optional<Shape> ShapeOf(std::string_view cell)
{
    Shape shape;
    std::size_t i = 0;
    while (i < cell.size() && cell[i] == ' ') ++i;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < cell.size() && (IsDigit(cell[i]) || cell[i] == '.' || cell[i] == ',')) ++i;
    if (i == start) return std::nullopt;
    shape.Before = cell.substr(0, start);
    shape.Mantissa = cell.substr(start, i - start);
    shape.After = cell.substr(i);
    std::size_t j = i;
    if (j < cell.size() && (cell[j] == 'E' || cell[j] == 'e')) {
        // Set by the letter alone, with or without digits after it; whether the text converts is
        // left to the conversion.
        shape.Exponent = true;
        ++j;
        if (j < cell.size() && (cell[j] == '+' || cell[j] == '-')) ++j;
        while (j < cell.size() && IsDigit(cell[j])) ++j;
    }
    while (j < cell.size() && cell[j] == ' ') ++j;
    if (j != cell.size()) return std::nullopt;
    return shape;
}

bool HasMark(std::string_view cell)
{
    return std::any_of(cell.begin(), cell.end(), [](char c) { return c == '.' || c == ','; });
}

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// Digits grouped by mark: 1 to 3 digits (not led by a 0), then groups of three.
bool IsGrouped(std::string_view digits, char mark)
{
    // A leading 0 rules grouping out, so '0.250' can only be a decimal and Learn counts it as one.
    const std::size_t first = digits.find(mark);
    // Before the first mark there are only digits: a mantissa holds digits and the two marks, and the decimal one is cut off.
    if (first == std::string_view::npos || first == 0 || first > 3 || digits[0] == '0') return false;
    // Each step covers a mark and three digits. '14,050,100' has marks at 2 and 6 and passes;
    // '1,0500' fails at 5, where a digit stands instead of a mark.
    for (std::size_t at = first; at < digits.size(); at += 4)
        if (digits[at] != mark || digits.size() - at < 4 || !AllDigits(digits.substr(at + 1, 3))) return false;
    return (digits.size() - first) % 4 == 0;
}

std::string Without(std::string_view text, char mark)
{
    std::string out;
    for (const char c : text)
        if (c != mark) out += c;
    return out;
}

bool Converts(std::string_view text, char decimal)
{
    try {
        measure::TextToExtended(text, std::string_view(&decimal, 1));
        return true;
    } catch (const measure::EMeasureError&) {
        return false;
    }
}

} // namespace

NumberReader::NumberReader(char decimal) : decimal_(decimal), other_(decimal == ',' ? '.' : ',') {}

void NumberReader::Learn(std::string_view cell)
{
    if (!HasMark(cell)) return;
    const auto shape = ShapeOf(cell);
    if (!shape) return;
    const std::string_view m = shape->Mantissa;
    for (const char mark : {'.', ','}) {
        const char other = mark == '.' ? ',' : '.';
        const std::size_t at = m.find(mark);
        // A mark that occurs twice cannot be the decimal separator, so it shows nothing.
        if (at == std::string_view::npos || m.find(mark, at + 1) != std::string_view::npos) continue;
        if (m.find(other, at) != std::string_view::npos) continue;  // the other mark after it: it groups
        // Once, last, and where no grouping mark could stand.
        const bool otherBefore = m.find(other) != std::string_view::npos;
        // '14.050,5' shows the comma, '1.5' the point and '7.100E3' the point, as a grouped number
        // takes no exponent here. '7.100' alone shows nothing. What has been shown is never taken
        // back, so it holds for all later rows.
        if (otherBefore || shape->Exponent || !IsGrouped(m, mark)) shown_[mark == ','] = true;
    }
}

NumberReader::Reading NumberReader::Read(std::string_view cell) const
{
    Reading reading;
    if (!HasMark(cell)) return reading;
    const auto shape = ShapeOf(cell);
    if (!shape) return reading;
    const std::string_view m = shape->Mantissa;
    const auto decimals = std::count(m.begin(), m.end(), decimal_);
    const auto groups = std::count(m.begin(), m.end(), other_);
    const auto ambiguous = [&](char mark) {
        // The decimal reading, written with the output's separator, and the grouped one.
        const std::size_t at = m.find(mark);
        std::string fraction(m.substr(at + 1));
        // Drops the zeros at the end: '7.100' is offered as 7.1. For '7.000' nothing is left, and
        // the reading is 7 without a mark.
        fraction.erase(fraction.find_last_not_of('0') + 1);
        const std::string asDecimal = std::string(m.substr(0, at)) + (fraction.empty() ? "" : decimal_ + fraction);
        reading.Ambiguity = "'" + std::string(cell) + "' could be " + asDecimal + " or " + Without(m, mark)
                            + ": this file writes numbers with a decimal point and with a decimal comma";
    };
    if (groups == 0) {
        // Without a sign of the other mark as decimal separator, '7.100' is simply read with this
        // reader's own.
        if (decimals == 1 && !shape->Exponent && IsGrouped(m, decimal_) && Shows(other_)) ambiguous(decimal_);
        return reading;
    }
    const std::size_t decimalAt = m.find(decimal_);
    const std::string_view whole = m.substr(0, decimalAt == std::string_view::npos ? m.size() : decimalAt);
    // Grouping is looked for before the decimal mark: in '14,050.50' the whole part is '14,050'.
    // If that part is not properly grouped the cell is left as it is.
    if (decimals > 1 || !IsGrouped(whole, other_)) return reading;
    if (decimals == 0) {
        if (shape->Exponent) return reading;
        // One group, as in '7,100', could be a decimal. Two, as in '1,234,567', can only be
        // thousands and need no such check.
        if (groups == 1 && Shows(other_)) {
            ambiguous(other_);
            return reading;
        }
    }
    // '-14,050.50' becomes '-14050.50'; sign, blanks and exponent are put back as they stood.
    reading.Text = std::string(shape->Before) + Without(m, other_) + std::string(shape->After);
    return reading;
}

bool NumberReader::IsNumberWithTheOther(std::string_view cell) const
{
    // The cell goes through Read before the trial, so one that is merely grouped counts as a
    // number with this separator and gives false.
    if (cell.find(other_) == std::string_view::npos || Converts(Read(cell).Text.value_or(std::string(cell)), decimal_)) return false;
    // A new reader has learned nothing, so it cannot refuse the cell as ambiguous.
    const NumberReader other(other_);
    return Converts(other.Read(cell).Text.value_or(std::string(cell)), other_);
}

} // namespace cli
