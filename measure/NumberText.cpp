// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include "FloatEnvironment.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace measure {
namespace {

constexpr int kSignificantDigits = 18;  // the value is first taken to this many digits
constexpr int kPrecision = 10;          // no result shows more significant digits

constexpr std::uint32_t kBase = 1000000000;  // a limb holds nine decimal digits
// |value| = m * 2^b with m < 2^64 and b >= -16445 has at most 20 + 16445 * log10(5)
// < 11,520 digits (the denormals have the most: 2^-16445 = 5^16445 * 10^-16445);
// the largest finite value has 4,933.
constexpr std::size_t kMaxLimbs = 11520 / 9;
// The first digits the rounding looks at: 18 kept, the 19th, and whether any
// after it is non-zero. Three limbs hold 19 digits or more: the top one at
// least one, the others nine each.
constexpr int kLeadingLimbs = 3;

// The start of the exact decimal expansion of a finite, non-zero |value|:
// |value| = 0.D... * 10^Point, D without leading zeros.
struct TLeadingDigits {
    char Digits[9 * kLeadingLimbs] = {};
    int Count = 0;              // all digits, or the first 19 to 27 of them
    bool NonZeroAfter = false;  // a non-zero digit follows the first Count
    int Point = 0;
};

// A long double is m * 2^b with a 64-bit m, so it has a finite decimal expansion;
// it is built in a base-10^9 big integer, with multiplications by small factors only.
// Mantissa and exponent are read from the 80-bit encoding itself, so nothing
// here depends on the x87 precision or rounding in force.
TLeadingDigits ExactDigits(Extended magnitude)
{
    std::uint64_t m = 0;        // bytes 0-7: the 64-bit mantissa, integer bit included
    std::uint16_t signExp = 0;  // bytes 8-9: sign and 15-bit biased exponent
    std::memcpy(&m, &magnitude, sizeof m);
    std::memcpy(&signExp, reinterpret_cast<const unsigned char*>(&magnitude) + sizeof m, sizeof signExp);
    const int biased = signExp & 0x7FFF;
    int b = (biased == 0 ? 1 : biased) - 16383 - 63;  // a denormal has the smallest exponent
    if (m == 0) {  // not produced by arithmetic (an unnormal encoding), but read as zero
        TLeadingDigits zero;
        zero.Digits[0] = '0';
        zero.Count = zero.Point = 1;
        return zero;
    }
    const int zeros = std::countr_zero(m);  // m odd: a factor 2 left in m would cost a factor 5 below the point
    m >>= zeros;
    b += zeros;

    std::array<std::uint32_t, kMaxLimbs> limbs;  // little-endian; on the stack, as no allocation is needed
    std::size_t size = 0;
    for (; m != 0; m /= kBase) limbs[size++] = static_cast<std::uint32_t>(m % kBase);
    const auto multiply = [&limbs, &size](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t t = std::uint64_t{limbs[i]} * factor + carry;
            limbs[i] = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        for (; carry != 0; carry /= kBase) limbs[size++] = static_cast<std::uint32_t>(carry % kBase);
    };

    int lastExponent = 0;  // of the last digit: |value| = digits * 10^lastExponent
    if (b >= 0) {  // m * 2^b
        for (; b >= 28; b -= 28) multiply(1u << 28);
        if (b > 0) multiply(1u << b);
    } else {       // m * 2^b = m * 5^-b * 10^b
        lastExponent = b;
        int k = -b;
        for (; k >= 13; k -= 13) multiply(1220703125u);  // 5^13
        std::uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        multiply(rest);
    }

    TLeadingDigits lead;
    char* const first = lead.Digits;
    char* out = std::to_chars(first, first + 9, limbs[size - 1]).ptr;  // the top limb without leading zeros
    const std::size_t lowest = size > kLeadingLimbs ? size - kLeadingLimbs : 0;
    for (std::size_t i = size - 1; i-- > lowest; out += 9) {  // the others with their zeros in front:
        char padded[10];                                        // 10^9 + limb has ten digits, a 1 first
        std::to_chars(padded, padded + sizeof padded, kBase + limbs[i]);
        std::memcpy(out, padded + 1, 9);
    }
    lead.Count = static_cast<int>(out - first);
    lead.NonZeroAfter = std::any_of(limbs.begin(), limbs.begin() + lowest, [](std::uint32_t limb) { return limb != 0; });
    lead.Point = lead.Count + 9 * static_cast<int>(lowest) + lastExponent;
    return lead;
}

// Up to kSignificantDigits decimal digits, most significant first.
struct TDigits {
    char Text[kSignificantDigits] = {};
    int Size = 0;

    // Adds one unit in the last place; returns true when it carried out of the
    // first digit (the digits then read "1000...").
    bool Increment()
    {
        for (int i = Size - 1; i >= 0; --i) {
            if (Text[i] != '9') {
                ++Text[i];
                return false;
            }
            Text[i] = '0';
        }
        if (Size > 0) Text[0] = '1';
        return true;
    }
};

} // namespace

std::string FormatFixed(Extended value, int decimals, std::string_view separator)
{
    const TFloatEnvironment environment;
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    const bool negative = std::signbit(value);
    // The magnitude as 0.D * 10^point, D without leading zeros.
    TDigits d;
    int point = 0;
    if (value != 0) {
        const TLeadingDigits lead = ExactDigits(std::fabs(value));
        point = lead.Point;
        d.Size = std::min(lead.Count, kSignificantDigits);
        std::copy_n(lead.Digits, d.Size, d.Text);

        // Round to 18 significant digits, to nearest (ties to even).
        if (lead.Count > kSignificantDigits) {
            const char next = lead.Digits[kSignificantDigits];
            const bool beyondHalf = lead.NonZeroAfter || std::any_of(lead.Digits + kSignificantDigits + 1,
                                                                     lead.Digits + lead.Count,
                                                                     [](char c) { return c != '0'; });
            const bool odd = (d.Text[kSignificantDigits - 1] - '0') % 2 != 0;
            if (next > '5' || (next == '5' && (beyondHalf || odd))) {
                if (d.Increment()) ++point;
            }
        }
    }

    // Round half away from zero at `decimals` places, but keep at most 10 digits.
    const int keep = std::min(point + decimals, kPrecision);
    if (d.Size == 0 || keep < 0) {
        d.Size = 0;  // zero, or too small to reach the last decimal: an unsigned zero
    } else if (d.Size > keep) {
        const bool up = d.Text[keep] >= '5';
        d.Size = keep;
        if (up) {
            if (d.Size == 0) {
                d.Text[0] = '1';
                d.Size = 1;
                ++point;
            } else if (d.Increment()) {
                ++point;
            }
        }
    }
    while (d.Size > 0 && d.Text[d.Size - 1] == '0') --d.Size;  // none left when the value rounded to zero
    const bool showSign = negative && keep >= 0 && value != 0;
    const std::string_view digits(d.Text, d.Size);

    std::string text;  // most results fit in the string itself, without an allocation
    if (showSign) text += '-';
    if (!digits.empty() && point > kPrecision) {  // 10^10 and above: scientific
        text += digits[0];
        if (digits.size() > 1) text.append(separator).append(digits.substr(1));
        char exponent[8];
        text += 'E';
        text.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, point - 1).ptr);
        return text;
    }

    const auto digitAt = [&](int position) {  // position 0 is the first digit of D
        return position >= 0 && position < d.Size ? d.Text[position] : '0';
    };
    if (digits.empty() || point <= 0) {
        text += '0';
    } else {
        for (int i = 0; i < point; ++i) text += digitAt(i);
    }
    if (decimals > 0) {
        text.append(separator);
        for (int i = 0; i < decimals; ++i) text += digitAt(point + i);
    }
    return text;
}

} // namespace measure
