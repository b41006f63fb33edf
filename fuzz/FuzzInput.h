// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the fuzz targets: a separator chosen from the input, and the
// grammar every result text must follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// One byte picks the decimal separator: the two usual ones, a multi-byte one,
// or any other single byte.
inline std::string Separator(std::uint8_t choice)
{
    switch (choice % 4) {
    case 0: return ".";
    case 1: return ",";
    case 2: return "\u066B";  // ARABIC DECIMAL SEPARATOR, two bytes in UTF-8
    default: return std::string(1, static_cast<char>(choice / 4 + 32));
    }
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fixed: -?D+(sep D{decimals})?  Scientific: -?D(sep D{1,9})?E D+ (no leading zero).
// At most 10 significant digits either way.
inline bool IsNumberText(std::string_view text, int decimals, std::string_view sep)
{
    std::size_t pos = 0;
    if (pos < text.size() && text[pos] == '-') ++pos;
    const std::size_t intStart = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const std::size_t intDigits = pos - intStart;
    if (intDigits == 0) return false;
    const std::size_t e = text.find('E');
    if (e != std::string_view::npos) {  // scientific
        if (intDigits != 1 || text[intStart] == '0') return false;
        if (text.substr(pos, sep.size()) == sep) {
            pos += sep.size();
            const std::size_t start = pos;
            while (pos < text.size() && IsDigit(text[pos])) ++pos;
            if (pos == start || pos - start > 9 || text[pos - 1] == '0') return false;
        }
        if (pos != e || e + 1 >= text.size() || text[e + 1] == '0') return false;
        for (std::size_t i = e + 1; i < text.size(); ++i)
            if (!IsDigit(text[i])) return false;
        return true;
    }
    if (intDigits > 1 && text[intStart] == '0') return false;
    if (intDigits > 10) return false;
    if (decimals > 0) {
        if (text.substr(pos, sep.size()) != sep) return false;
        pos += sep.size();
        for (int i = 0; i < decimals; ++i, ++pos)
            if (pos >= text.size() || !IsDigit(text[pos])) return false;
    }
    return pos == text.size();
}

} // namespace fuzz
