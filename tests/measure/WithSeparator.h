// SPDX-License-Identifier: GPL-3.0-or-later
// Test texts are written with "." and run with each decimal separator.
#pragma once

#include <string>

inline std::string WithSeparator(const std::string& text, const std::string& sep)
{
    std::string out;
    for (char c : text) out += c == '.' ? sep : std::string(1, c);
    return out;
}
