// SPDX-License-Identifier: GPL-3.0-or-later
// Text for a terminal: what a file holds must not move the cursor, clear the
// screen or garble the line a person reads.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Bytes that are not UTF-8 become U+FFFD; control characters (C0, DEL and C1)
// are written as escapes: \t, \n, \r, \x1b, \u009b.
std::string Printable(std::string_view text);

} // namespace cli
