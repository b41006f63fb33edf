// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextToNumber.h"

#include "FloatEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <cstdint>
#include <string>

namespace measure {
namespace {

constexpr int kExponentReadLimit = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
