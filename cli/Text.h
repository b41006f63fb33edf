// SPDX-License-Identifier: GPL-3.0-or-later
// Small text jobs of the command line, each done in one place: blanks around a
// cell, case-blind names, a text in memory as input, and UTF-8 that is valid.
// sweep/ keeps its own trimming for Touchstone lines: its blank set (any ASCII
// white space) is that format's, and sweep/ may include nothing of cli/.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cli {

// Reads up to size bytes into buffer; 0 at the end of the input. May throw.
using ReadFunction = std::function<std::size_t(char* buffer, std::size_t size)>;

// Without the spaces and tabs a spreadsheet cell may carry around a name.
std::string_view TrimBlanks(std::string_view text);

// ASCII letters in lower case; every other byte as it is.
std::string LowerAscii(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A read function over a text in memory (the text must outlive it).
ReadFunction ReadFromText(std::string_view text);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

} // namespace cli
