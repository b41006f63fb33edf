// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextToNumber.h"

#include "FloatEnvironment.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace measure {
namespace {

constexpr int kExponentReadLimit = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Clinger's fast path (Clinger 1990, "How to read floating point numbers
// accurately"): when the significant digits, as an integer, and the power of
// ten are both exact in the 64-bit mantissa, the value is one multiplication
// or division of the two, which the x87 rounds correctly (64-bit precision,
// to nearest, as the guard sets it). An integer of at most 19 digits is below
// 10^19 < 2^64; 10^k = 5^k * 2^k is exact while 5^k < 2^64, that is up to k = 27.
// The products and quotients stay far inside the normal range.
constexpr int kFastDigits = 19;
constexpr int kFastPower = 27;
constexpr auto kPowersOfTen = [] {
    std::array<Extended, kFastPower + 1> powers{};
    powers[0] = 1;
    for (int k = 1; k <= kFastPower; ++k) powers[k] = powers[k - 1] * 10;  // each exact
    return powers;
}();

// The digits of whole and fraction without leading and trailing zeros, as an
// integer, and the power of ten of the last of them: value = Digits * 10^Power.
struct TShortDecimal {
    std::uint64_t Digits = 0;  // 0: the text is a zero
    std::int64_t Power = 0;
};

// Nothing when more than kFastDigits significant digits remain.
std::optional<TShortDecimal> ShortDecimal(std::string_view whole, std::string_view fraction, int exponent)
{
    const auto digitAt = [&](std::size_t i) { return i < whole.size() ? whole[i] : fraction[i - whole.size()]; };
    std::size_t first = 0;
    std::size_t end = whole.size() + fraction.size();
    while (first < end && digitAt(first) == '0') ++first;
    while (end > first && digitAt(end - 1) == '0') --end;
    if (end - first > kFastDigits) return std::nullopt;
    TShortDecimal decimal;
    for (std::size_t i = first; i < end; ++i) decimal.Digits = decimal.Digits * 10 + (digitAt(i) - '0');
    // The digit at index i stands for 10^(exponent + whole.size() - 1 - i).
    decimal.Power = std::int64_t{exponent} + static_cast<std::int64_t>(whole.size()) - static_cast<std::int64_t>(end);
    return decimal;
}

// The C form "[-]digits.digits e[-]digits" to the nearest extended value, or
// nothing when it lies beyond the normal extended range (either way).
// glibc's from_chars reads it independently of any locale and rounds
// correctly. MinGW's from_chars goes through double; there the C library's
// strtold (gdtoa, correctly rounded to 80 bits) reads it, with the decimal
// point that the C locale in force expects.
std::optional<Extended> ReadCanonical(std::string& canonical)
{
#if defined(__MINGW32__)
    const char point = *std::localeconv()->decimal_point;
    std::replace(canonical.begin(), canonical.end(), '.', point);
    errno = 0;
    char* end = nullptr;
    const Extended value = std::strtold(canonical.c_str(), &end);
    if (errno == ERANGE && (std::isinf(value) || std::fabs(value) < LDBL_MIN)) return std::nullopt;
    if (end != canonical.c_str() + canonical.size()) throw std::logic_error("canonical form not read whole");
    return value;
#else
    Extended value = 0;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (ec != std::errc() || end != canonical.data() + canonical.size()) throw std::logic_error("canonical form not read whole");
    return value;
#endif
}

} // namespace

Extended TextToExtended(std::string_view text, std::string_view separator)
{
    const TFloatEnvironment environment;
    const auto fail = [text]() -> Extended { throw EConvertError(text); };
    std::size_t pos = 0;
    const auto at = [&](char c) { return pos < text.size() && text[pos] == c; };
    const auto digitsFrom = [&]() {
        const std::size_t start = pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        return text.substr(start, pos - start);
    };

    while (at(' ')) ++pos;
    const bool negative = at('-');
    if (negative || at('+')) ++pos;

    const std::string_view intDigits = digitsFrom();
    std::string_view fracDigits;
    bool hasSeparator = false;
    if (!separator.empty() && text.substr(pos).starts_with(separator)) {
        hasSeparator = true;
        pos += separator.size();
        fracDigits = digitsFrom();
    }
    if (intDigits.empty() && !hasSeparator) return fail();

    int exponent = 0;
    if (at('E') || at('e')) {
        ++pos;
        const bool negativeExponent = at('-');
        if (negativeExponent || at('+')) ++pos;
        while (pos < text.size() && IsDigit(text[pos]) && exponent < kExponentReadLimit)
            exponent = exponent * 10 + (text[pos++] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    while (at(' ')) ++pos;
    if (pos != text.size()) return fail();

    if (const std::optional<TShortDecimal> decimal = ShortDecimal(intDigits, fracDigits, exponent)) {
        if (decimal->Digits == 0) return negative ? -0.0L : 0.0L;
        if (decimal->Power >= -kFastPower && decimal->Power <= kFastPower) {
            const auto digits = static_cast<Extended>(decimal->Digits);  // exact: below 2^64
            const Extended magnitude = decimal->Power >= 0 ? digits * kPowersOfTen[decimal->Power]
                                                           : digits / kPowersOfTen[-decimal->Power];
            return negative ? -magnitude : magnitude;
        }
    }

    std::string canonical(negative ? "-" : "");
    canonical.append(intDigits.empty() ? std::string_view("0") : intDigits);
    canonical.append(".").append(fracDigits).append("e").append(std::to_string(exponent));
    const std::optional<Extended> value = ReadCanonical(canonical);
    if (!value) {
        // Out of range one way or the other: the position of the first significant
        // digit tells which. Above the range the text is not a number we can hold.
        const std::size_t firstInt = intDigits.find_first_not_of('0');
        const std::int64_t magnitude = firstInt != std::string_view::npos
                                           ? static_cast<std::int64_t>(intDigits.size() - firstInt) + exponent
                                           : exponent - static_cast<std::int64_t>(fracDigits.find_first_not_of('0'));
        if (magnitude > 0) return fail();
        return negative ? -0.0L : 0.0L;
    }
    return *value;
}

} // namespace measure
