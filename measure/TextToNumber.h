// SPDX-License-Identifier: GPL-3.0-or-later
// Field text to number, in the one grammar the calculator accepts:
//   blanks* [+|-] digits* [separator digits*] [(E|e) [+|-] digits*] blanks*
// Blanks are spaces only. At least one digit or the separator must be there
// (a lone separator is zero). Exponent digits are read only while the exponent
// is below 500. The separator is the one passed in and no other; there are no
// group separators. Anything else raises EConvertError with the text unchanged.
#pragma once

#include "CheckedFloat.h"

#include <string_view>

namespace measure {

// The value correctly rounded to extended precision. Beyond the extended range
// is a conversion error; below it the value underflows to a signed zero.
Extended TextToExtended(std::string_view text, std::string_view separator);

} // namespace measure
