// SPDX-License-Identifier: GPL-3.0-or-later
// Text for a terminal: what a file holds must not move the cursor, clear the
// screen, hide itself or garble the line a person reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// Bytes that are not UTF-8 become U+FFFD; control characters (C0, DEL and C1)
// and characters that print nothing or only a blank a reader cannot tell from
// a space (no-break spaces, zero-width and bidirectional marks, the
// byte-order mark) are written as escapes: \t, \n, \r, \x1b, \u009b, \u00a0.
std::string Printable(std::string_view text);

// The columns a terminal gives a UTF-8 text: 2 for wide (East Asian) and
// emoji characters, 0 for combining marks, 1 for the others.
std::size_t DisplayWidth(std::string_view text);

} // namespace cli
