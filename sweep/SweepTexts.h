// SPDX-License-Identifier: GPL-3.0-or-later
// The notch's numbers as texts, rounded as printf's %.Nf rounds (exactly,
// half to even on ties of the binary value) but without regard to the locale,
// with the given decimal separator.
#pragma once

#include "NotchFit.h"

#include <string>

namespace sweep {

std::string FixedText(double value, int decimals, const std::string& separator);

std::string FrequencyKhzText(const NotchFit& fit, const std::string& separator);  // 2 decimals
std::string DepthDbText(const NotchFit& fit, const std::string& separator);       // 3 decimals
std::string BandwidthKhzText(const NotchFit& fit, const std::string& separator);  // 3 decimals
// The fitted Q and its 95 % half-width, with the digits the half-width
// needs: the half-width to two significant digits, Q to the same decimal
// place ("221.04" and "0.23", "0.800" and "0.012", "1230" and "230"). A
// half-width far below Q's own size (a sweep without noise) is cut at the
// place that gives Q seven significant digits ("221.0000" and "0.0000").
struct QTexts {
    std::string Q, HalfWidth;
};
QTexts QText(double q, double halfWidth95, const std::string& separator);
// At least `digits` significant digits ("0.003800", "502.5", "1245"): the
// fitted C and L, whose size is anything. Below 1e-12 in scientific notation.
std::string SignificantText(double value, int digits, const std::string& separator);
// A fitted C (pF) or L (µH), finite, with the significant digits that tell
// a part of a few nH or pF from another at any frequency.
constexpr int kComponentDigits = 4;
inline std::string ComponentText(double value, const std::string& separator)
{
    return SignificantText(value, kComponentDigits, separator);
}
// The shortest text that reads back to the value ("50", "50.5").
std::string ShortestText(double value, const std::string& separator);

} // namespace sweep
