// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs for the readers' tests: a text handed over in pieces of a given size,
// and UTF-16 as spreadsheets write it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace testinput {

// A read function that hands the text over at most chunk bytes at a time
// (the text must outlive it).
inline auto InPieces(std::string_view text, std::size_t chunk)
{
    return [text, chunk](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min({size, chunk, text.size()});
        std::copy_n(text.begin(), n, buffer);
        text.remove_prefix(n);
        return n;
    };
}

// UTF-16 with its byte-order mark.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace testinput
