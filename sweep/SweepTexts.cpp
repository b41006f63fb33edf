// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sweep {
namespace {

std::string WithSeparator(std::string text, const std::string& separator)
{
    if (const auto point = text.find('.'); point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

} // namespace

std::string FixedText(double value, int decimals, const std::string& separator)
{
    char buffer[400];  // the widest double in fixed notation, with its decimals
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return WithSeparator(std::string(buffer, ec == std::errc() ? end : buffer), separator);
}

std::string FrequencyKhzText(const NotchFit& fit, const std::string& separator)
{
    return FixedText(fit.F0Hz / 1000, 2, separator);
}

std::string DepthDbText(const NotchFit& fit, const std::string& separator)
{
    return FixedText(fit.DepthDb, 3, separator);
}

std::string BandwidthKhzText(const NotchFit& fit, const std::string& separator)
{
    return FixedText(fit.WidthHz() / 1000, 3, separator);
}

std::string QText(double q, const std::string& separator)
{
    return FixedText(q, q < 10 ? 1 : 0, separator);
}

std::string SignificantText(double value, int digits, const std::string& separator)
{
    // Fixed notation down to a millionth of a millionth of the unit; a smaller
    // value (a fit of an absurd circuit) in scientific notation.
    constexpr int kMostDecimals = 12;
    const int magnitude = value != 0 && std::isfinite(value) ? static_cast<int>(std::floor(std::log10(std::abs(value)))) : 0;
    const int decimals = std::max(0, digits - 1 - magnitude);
    if (decimals <= kMostDecimals) return FixedText(value, decimals, separator);
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    return WithSeparator(std::string(buffer, ec == std::errc() ? end : buffer), separator);
}

std::string ShortestText(double value, const std::string& separator)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return WithSeparator(std::string(buffer, ec == std::errc() ? end : buffer), separator);
}

} // namespace sweep
