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

// Printed as nothing, or as a blank that is no space.
constexpr std::array<Range, 9> kInvisible = {{
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF},
}};

// Combining marks (the blocks of them): no column of their own.
constexpr std::array<Range, 9> kCombining = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
}};

// Wide: East Asian wide and full-width forms, and the emoji blocks.
constexpr std::array<Range, 14> kWide = {{
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1FAFF}, {0x20000, 0x3FFFD},
}};

template <std::size_t N>
bool In(const std::array<Range, N>& ranges, char32_t c)
{
    return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) { return c >= r.first && c <= r.second; });
}

} // namespace

std::string Printable(std::string_view text)
{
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
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            printable += escape;
        } else {
            printable.append(start, it);
        }
    }
    return printable;
}

std::size_t DisplayWidth(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return text.size();
    const std::string valid = ValidUtf8(text);
    std::size_t width = 0;
    for (auto it = valid.begin(); it != valid.end();) {
        const char32_t c = utf8::unchecked::next(it);
        width += In(kCombining, c) ? 0 : In(kWide, c) ? 2 : 1;
    }
    return width;
}

} // namespace cli
