// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes, any separator: the conversion returns a finite value or raises
// the conversion error with the text unchanged, nothing else. Oracle: a text
// that fits the grammar (checked here independently) converts to exactly the
// value strtold gives for its canonical C form; beyond the extended range it
// is a conversion error, below the normal range a zero of its sign.
#include "FuzzInput.h"
#include "TextToNumber.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// blanks* [+|-] digits* [sep digits*] [(E|e) [+|-] digits* (read while below 500)] blanks*
std::optional<std::string> CanonicalForm(std::string_view text, std::string_view sep)
{
    std::size_t i = 0;
    const auto at = [&](char c) { return i < text.size() && text[i] == c; };
    const auto digits = [&] {
        std::string out;
        while (i < text.size() && fuzz::IsDigit(text[i])) out += text[i++];
        return out;
    };
    while (at(' ')) ++i;
    std::string canonical = at('-') ? "-" : "";
    if (at('-') || at('+')) ++i;
    const std::string whole = digits();
    std::string fraction;
    bool separator = false;
    if (!sep.empty() && text.substr(i, sep.size()) == sep) {
        separator = true;
        i += sep.size();
        fraction = digits();
    }
    if (whole.empty() && !separator) return std::nullopt;
    long exponent = 0;
    bool negativeExponent = false;
    if (at('E') || at('e')) {
        ++i;
        negativeExponent = at('-');
        if (at('-') || at('+')) ++i;
        while (i < text.size() && fuzz::IsDigit(text[i]) && exponent < 500) exponent = exponent * 10 + (text[i++] - '0');
    }
    while (at(' ')) ++i;
    if (i != text.size()) return std::nullopt;
    canonical += (whole.empty() ? "0" : whole) + "." + fraction + "e" + (negativeExponent ? "-" : "") + std::to_string(exponent);
    return canonical;
}

void Require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string sep = fuzz::Separator(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<std::string> canonical = CanonicalForm(text, sep);

    std::optional<measure::Extended> value;
    try {
        value = measure::TextToExtended(text, sep);
        Require(std::isfinite(*value));
    } catch (const measure::EConvertError& error) {
        Require(error.Message() == "'" + text + "' ist kein gültiger Fließkommawert");
    }

    if (!canonical) {
        Require(!value);
        return 0;
    }
    errno = 0;
    const measure::Extended reference = std::strtold(canonical->c_str(), nullptr);
    if (errno == ERANGE && std::isinf(reference)) {
        Require(!value);  // beyond the extended range
    } else if (errno == ERANGE && std::fabs(reference) < LDBL_MIN) {
        Require(value && *value == 0 && std::signbit(*value) == ((*canonical)[0] == '-'));
    } else {
        Require(value && std::memcmp(&*value, &reference, 10) == 0);  // the very same extended value
    }
    return 0;
}
