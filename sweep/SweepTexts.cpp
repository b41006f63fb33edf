// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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

QTexts QText(double q, double halfWidth95, const std::string& separator)
{
    // Two digits of an uncertainty tell its size to 5 % or better; a third
    // would be noise of the noise estimate.
    constexpr int kHalfWidthDigits = 2;
    // More than seven digits of Q tell nothing a sweep's ten-digit numbers could
    // hold up even without noise (the fit's clean accuracy is a part in 10^5 or better).
    constexpr int kMostQDigits = 7;
    const auto magnitude = [](double value) { return static_cast<int>(std::floor(std::log10(std::abs(value)))); };
    const bool told = halfWidth95 > 0 && std::isfinite(halfWidth95);
    int decimals = told ? kHalfWidthDigits - 1 - magnitude(halfWidth95) : std::numeric_limits<int>::max();
    // 0.0996 to three decimals is 0.100: three digits; one decimal fewer gives two.
    if (told && std::round(halfWidth95 * std::pow(10.0, decimals)) >= std::pow(10.0, kHalfWidthDigits)) --decimals;
    if (q != 0 && std::isfinite(q)) decimals = std::min(decimals, kMostQDigits - 1 - magnitude(q));
    if (decimals == std::numeric_limits<int>::max()) decimals = 0;  // no Q and no width to go by
    if (decimals >= 0) return {FixedText(q, decimals, separator), FixedText(halfWidth95, decimals, separator)};
    // Rounded to tens or more: Q 1234 ± 234 is 1230 ± 230.
    const double unit = std::pow(10.0, -decimals);
    return {FixedText(std::round(q / unit) * unit, 0, separator), FixedText(std::round(halfWidth95 / unit) * unit, 0, separator)};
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
