// SPDX-License-Identifier: GPL-3.0-or-later
// A reading moved by its uncertainty, as the ends of an uncertain notch need
// it: the sum and its text are computed in our floating-point environment.
#pragma once

#include "CheckedFloat.h"

#include <string>
#include <string_view>

namespace measure {

struct TShiftedNumber {
    Extended Value = 0;
    std::string Text;  // the shortest text that reads back to Value, always with the separator ("0.0", not "0")
};

// The number in text plus shift. Throws EConvertError for a text that is no
// number and EOverflow for a sum beyond the extended range.
TShiftedNumber ShiftedNumber(std::string_view text, std::string_view separator, Extended shift);

} // namespace measure
