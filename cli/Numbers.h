// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as spreadsheets write them. A file has one decimal separator; the
// other mark may group the thousands (14.050,50 with the decimal comma,
// 14,050.50 with the point: groups of exactly three digits), and such a cell
// is read without it. A cell whose one mark could be either (7.100, 7,100) is
// read as the file's numbers say; when the file's numbers show both marks as
// decimal separators it is refused, naming both readings, never computed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

class NumberReader {
public:
    explicit NumberReader(char decimal);  // '.' or ','
    char Decimal() const { return decimal_; }

    // Takes note of the decimal separator a number cell shows (1.5, 0,25,
    // 14.050,5); call it for every number cell of a row before reading any.
    void Learn(std::string_view cell);

    struct Reading {
        std::optional<std::string> Text;       // without grouping; nothing: the cell as it is
        std::optional<std::string> Ambiguity;  // why it is refused: both readings
    };
    Reading Read(std::string_view cell) const;

    // Whether the cell, no number with this decimal separator, is one with the other.
    bool IsNumberWithTheOther(std::string_view cell) const;

private:
    bool Shows(char mark) const { return shown_[mark == ',']; }
    char decimal_;
    char other_;
    std::array<bool, 2> shown_{};  // the point, the comma: seen as a decimal separator
};

} // namespace cli
