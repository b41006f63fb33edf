// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShiftedNumber.h"

#include "FloatEnvironment.h"
#include "TextToNumber.h"

#include <charconv>

namespace measure {

TShiftedNumber ShiftedNumber(std::string_view text, std::string_view separator, Extended shift)
{
    const TFloatEnvironment environment;
    TShiftedNumber shifted;
    shifted.Value = checked::Add(TextToExtended(text, separator), shift);
    char buffer[64];
    // Without a precision argument, to_chars gives the shortest text that reads back exactly, with
    // "." in any locale.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, shifted.Value);
    shifted.Text.assign(buffer, ec == std::errc() ? end : buffer);
    // A bare "0" is what the input check refuses as an empty field.
    if (shifted.Text.find_first_of(".e") == std::string::npos) shifted.Text += ".0";
    // Comes after the test for ".", which would otherwise turn "2,5" into "2,5.0". A form like
    // "1e+30" has no point to replace.
    if (const auto point = shifted.Text.find('.'); point != std::string::npos)
        shifted.Text.replace(point, 1, separator);
    return shifted;
}

} // namespace measure
