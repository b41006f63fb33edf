// SPDX-License-Identifier: GPL-3.0-or-later
// Why a sweep gives no notch: the kind (its token in the command line's
// error column), the line at fault if one is, and the reason.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace sweep {

enum class TSweepErrorKind : unsigned char {
    skBadSweep,               // the file cannot be read as a sweep of S21
    skNoNotch,                // no point lies below the reference
    skNotchOutsideSweep,      // the lowest point is the first or the last
    skBandwidthOutsideSweep,  // the half-power level is not crossed on both sides
};

constexpr std::string_view KindToken(TSweepErrorKind kind)
{
    switch (kind) {
    case TSweepErrorKind::skBadSweep: return "bad-sweep";
    case TSweepErrorKind::skNoNotch: return "no-notch";
    case TSweepErrorKind::skNotchOutsideSweep: return "notch-outside-sweep";
    case TSweepErrorKind::skBandwidthOutsideSweep: return "bandwidth-outside-sweep";
    }
    return "";
}

// what() is "FILE:LINE: reason" when one line is at fault, else "FILE: reason".
class ESweepError : public std::runtime_error {
public:
    ESweepError(TSweepErrorKind kind, std::string_view file, long line, const std::string& reason)
        : std::runtime_error(Compose(file, line, reason)), FKind(kind), FLine(line), FReason(reason) {}

    TSweepErrorKind Kind() const noexcept { return FKind; }
    long Line() const noexcept { return FLine; }  // 0: no single line
    const std::string& Reason() const noexcept { return FReason; }

private:
    static std::string Compose(std::string_view file, long line, const std::string& reason)
    {
        std::string text(file);
        if (line > 0) text += ":" + std::to_string(line);
        return text + ": " + reason;
    }

    TSweepErrorKind FKind;
    long FLine;
    std::string FReason;
};

} // namespace sweep
