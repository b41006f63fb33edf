// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <iterator>

namespace cli {

// Byte-level helpers that keep no state: trimming and reading work on views of the caller's text,
// while lower-casing and UTF-8 repair return new strings.
std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Without a copy: a header's every name is compared with each known column's.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first because std::equal would otherwise read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

ReadFunction ReadFromText(std::string_view text)
{
    // The captured view shrinks with each call: 5 bytes read 3 at a time give 3, 2, then 0.
    return [text](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, text.size());
        std::copy_n(text.begin(), n, buffer);
        text.remove_prefix(n);
        return n;
    };
}

bool IsValidUtf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

std::string ValidUtf8(std::string_view text)
{
    std::string valid;
    // Only a first guess: U+FFFD takes three bytes, so the result can outgrow the input.
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    return valid;
}

} // namespace cli
