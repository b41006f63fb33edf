// SPDX-License-Identifier: GPL-3.0-or-later
// Any long double and decimal count: the text follows the number-text grammar,
// and reading it back gives the value rounded as the rules say.
#include "FuzzInput.h"
#include "NumberText.h"
#include "TextToNumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 11) return 0;
    measure::Extended value = 0;
    std::memcpy(&value, data, 10);
    // Only values the arithmetic can produce: finite, in canonical encoding.
    if (!std::isfinite(value) || std::fpclassify(value) == FP_NAN) return 0;
    if (value != value * 1 || std::isnan(value * 1)) return 0;
    const int decimals = data[10] % 3;
    const std::string sep = fuzz::Separator(size > 11 ? data[11] : 0);
    if (sep == "-" || sep == "E" || fuzz::IsDigit(sep[0])) return 0;  // would make the text ambiguous

    const std::string text = measure::FormatFixed(value, decimals, sep);
    if (!fuzz::IsNumberText(text, decimals, sep)) std::abort();

    // Read back: within half a unit of the last kept digit (decimals, or the
    // tenth significant digit), and a sign only on a negative value.
    const measure::Extended back = measure::TextToExtended(text, sep);
    if (std::signbit(back) && !std::signbit(value)) std::abort();
    const measure::Extended magnitude = std::fabs(value);
    if (magnitude == 0) return back == 0 ? 0 : (std::abort(), 0);
    const int point = static_cast<int>(std::floor(std::log10(magnitude))) + 1;  // digits before the point
    const int keep = std::min(point + decimals, 10);
    const measure::Extended unit = std::pow(10.0L, static_cast<measure::Extended>(point - keep));
    const measure::Extended slack = unit * 0.5000001L + magnitude * 1e-17L;
    if (std::fabs(back - value) > slack) std::abort();
    return 0;
}
