// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include "FloatEnvironment.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace measure {
namespace {

constexpr int kSignificantDigits = 18;  // the value is first taken to this many digits
constexpr int kPrecision = 10;          // no result shows more significant digits

// The exact decimal digits of a finite, non-zero |value|, most significant first,
// and the decimal exponent of the last digit: |value| = digits * 10^lastExponent.
// A long double is m * 2^b with a 64-bit m, so it has a finite decimal expansion;
// it is built in a base-10^9 big integer, with multiplications by small factors only.
// Mantissa and exponent are read from the 80-bit encoding itself, so nothing
// here depends on the x87 precision or rounding in force.
std::string ExactDigits(Extended magnitude, int& lastExponent)
{
    std::uint64_t m = 0;        // bytes 0-7: the 64-bit mantissa, integer bit included
    std::uint16_t signExp = 0;  // bytes 8-9: sign and 15-bit biased exponent
    std::memcpy(&m, &magnitude, sizeof m);
    std::memcpy(&signExp, reinterpret_cast<const unsigned char*>(&magnitude) + sizeof m, sizeof signExp);
    const int biased = signExp & 0x7FFF;
    int b = (biased == 0 ? 1 : biased) - 16383 - 63;  // a denormal has the smallest exponent
    lastExponent = 0;
    if (m == 0) return "0";
    while ((m & 1) == 0 && b < 0) {
        m >>= 1;
        ++b;
    }

    constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs;  // little-endian
    for (; m != 0; m /= kBase) limbs.push_back(static_cast<std::uint32_t>(m % kBase));
    const auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t t = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        for (; carry != 0; carry /= kBase) limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
    };

    if (b >= 0) {  // m * 2^b
        for (; b >= 28; b -= 28) multiply(1u << 28);
        if (b > 0) multiply(1u << b);
        lastExponent = 0;
    } else {       // m * 2^b = m * 5^-b * 10^b
        lastExponent = b;
        int k = -b;
        for (; k >= 13; k -= 13) multiply(1220703125u);  // 5^13
        std::uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        multiply(rest);
    }

    std::string digits = std::to_string(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
        const std::string chunk = std::to_string(*it);
        digits.append(9 - chunk.size(), '0').append(chunk);
    }
    return digits;
}

// Adds one unit in the last place of a digit string; returns true when it
// carried out of the first digit (the string then reads "1000...").
bool Increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return true;
}

} // namespace

std::string FormatFixed(Extended value, int decimals, std::string_view separator)
{
    const TFloatEnvironment environment;
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    const bool negative = std::signbit(value);
    // The magnitude as 0.D * 10^point, D without leading zeros.
    std::string d;
    int point = 0;
    if (value != 0) {
        int lastExponent = 0;
        d = ExactDigits(std::fabs(value), lastExponent);
        point = static_cast<int>(d.size()) + lastExponent;

        // Round to 18 significant digits, to nearest (ties to even).
        if (d.size() > kSignificantDigits) {
            const char next = d[kSignificantDigits];
            const bool beyondHalf = d.find_first_not_of('0', kSignificantDigits + 1) != std::string::npos;
            const bool odd = (d[kSignificantDigits - 1] - '0') % 2 != 0;
            d.resize(kSignificantDigits);
            if (next > '5' || (next == '5' && (beyondHalf || odd))) {
                if (Increment(d)) ++point;
            }
        }
    }

    // Round half away from zero at `decimals` places, but keep at most 10 digits.
    const int keep = std::min(point + decimals, kPrecision);
    if (d.empty() || keep < 0) {
        d.clear();  // zero, or too small to reach the last decimal: an unsigned zero
    } else if (static_cast<int>(d.size()) > keep) {
        const bool up = d[keep] >= '5';
        d.resize(keep);
        if (up) {
            if (d.empty()) {
                d = "1";
                ++point;
            } else if (Increment(d)) {
                ++point;
            }
        }
    }
    d.erase(d.find_last_not_of('0') + 1);  // "" when the value rounded to zero
    const bool showSign = negative && keep >= 0 && value != 0;

    std::string text = showSign ? "-" : "";
    if (!d.empty() && point > kPrecision) {  // 10^10 and above: scientific
        text += d[0];
        if (d.size() > 1) text.append(separator).append(d, 1);
        return text + "E" + std::to_string(point - 1);
    }

    const auto digitAt = [&](int position) {  // position 0 is the first digit of D
        return position >= 0 && position < static_cast<int>(d.size()) ? d[position] : '0';
    };
    if (d.empty() || point <= 0) {
        text += '0';
    } else {
        for (int i = 0; i < point; ++i) text += digitAt(i);
    }
    if (decimals > 0) {
        text.append(separator);
        for (int i = 0; i < decimals; ++i) text += d.empty() ? '0' : digitAt(point + i);
    }
    return text;
}

} // namespace measure
