// SPDX-License-Identifier: GPL-3.0-or-later
#include "Printable.h"

#include "Text.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <utility>

namespace cli {
namespace {

using Range = std::pair<char32_t, char32_t>;

// Printed as nothing, or as a blank that is no space. Each table is sorted.
constexpr std::array<Range, 9> kInvisible = {{
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF},
}};

#include "DisplayWidths.inc"

// Ranges sorted and apart: the last that starts at or before c holds it, or none does.
template <std::size_t N>
bool In(const std::array<Range, N>& ranges, char32_t c)
{
    // Finds the first range that starts after c, so the one before it is the only candidate. For
    // U+200B in kInvisible that is the range from 0x2028, and the one before, 0x2000 to 0x200F,
    // holds it.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                        [](char32_t value, const Range& r) { return value < r.first; });
    // A c below the first range, such as 'A' in kInvisible, has no range before it; the test
    // against begin() must come first, or std::prev would step outside the array.
    return after != ranges.begin() && c <= std::prev(after)->second;
}

} // namespace

std::string Printable(std::string_view text)
{
    // utf8::unchecked::next tests neither the bytes nor the end, so both loops here may only walk
    // text already made valid.
    const std::string valid = ValidUtf8(text);
    std::string printable;
    printable.reserve(valid.size());
    for (auto it = valid.begin(); it != valid.end();) {
        const auto start = it;
        const char32_t c = utf8::unchecked::next(it);
        char escape[12];
        if (c == '\t') {
            printable += "\\t";
        } else if (c == '\n') {
            printable += "\\n";
        } else if (c == '\r') {
            printable += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            printable += escape;
        } else if ((c >= 0x80 && c < 0xA0) || In(kInvisible, c)) {
            // Six characters at most, as the last invisible range ends at 0xFEFF; a higher range
            // would give longer escapes.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            printable += escape;
        } else {
            printable.append(start, it);
        }
    }
    return printable;
}

// RowWriter pads by the unsigned difference of two such widths, so a cell must measure the same
// each time.
std::size_t DisplayWidth(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return text.size();
    const std::string valid = ValidUtf8(text);
    std::size_t width = 0;
    for (auto it = valid.begin(); it != valid.end();) {
        const char32_t c = utf8::unchecked::next(it);
        width += In(kZeroWidth, c) ? 0 : In(kWide, c) ? 2 : 1;
    }
    return width;
}

} // namespace cli
