// SPDX-License-Identifier: GPL-3.0-or-later
// Result texts: fixed-point with 0, 1 or 2 decimals at 10 significant digits,
// scientific from 1E10 up, written with the given decimal separator.
#pragma once

#include "CheckedFloat.h"

#include <string>
#include <string_view>

namespace measure {

// Examples with "." as separator: (2.25, 1) -> "2.3"; (220.5, 0) -> "221";
// (123456789.123, 2) -> "123456789.10"; (1.5e12, 0) -> "1.5E12".
std::string FormatFixed(Extended value, int decimals, std::string_view separator);

} // namespace measure
