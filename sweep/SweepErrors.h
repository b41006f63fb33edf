// SPDX-License-Identifier: GPL-3.0-or-later
// Why a sweep gives no notch: the kind (its token in the command line's
// error column), the line at fault if one is, and the reason.
#pragma once

#include "NotchEstimate.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sweep {

enum class SweepErrorKind : unsigned char {
    BadSweep,           // the file cannot be read as a sweep of S21
    NoNotch,            // nothing below the reference, or a sweep that shows no notch
    Peak,               // a sweep that rises between its ends: no notch either, said so
    NotchOutsideSweep,  // the fitted notch lies outside the sweep or does not rise on both sides
    NotOneNotch,        // the residual of the fit is too large for one notch of this shape
};

constexpr std::string_view KindToken(SweepErrorKind kind)
{
    switch (kind) {
    case SweepErrorKind::BadSweep: return "bad-sweep";
    case SweepErrorKind::NoNotch:
    case SweepErrorKind::Peak: return "no-notch";
    case SweepErrorKind::NotchOutsideSweep: return "notch-outside-sweep";
    case SweepErrorKind::NotOneNotch: return "not-one-notch";
    }
    return "";
}

// what() is "FILE:LINE: reason" when one line is at fault, else "FILE: reason".
class SweepError : public std::runtime_error {
public:
    SweepError(SweepErrorKind kind, std::string_view file, long line, const std::string& reason,
               std::optional<NotchEstimate> estimate = std::nullopt)
        : std::runtime_error(Compose(file, line, reason)), kind_(kind), line_(line), reason_(reason), estimate_(estimate) {}

    SweepErrorKind Kind() const noexcept { return kind_; }
    long Line() const noexcept { return line_; }  // 0: no single line
    const std::string& Reason() const noexcept { return reason_; }
    // The notch the fit found before it refused the sweep, if it got that far.
    const std::optional<NotchEstimate>& Estimate() const noexcept { return estimate_; }

private:
    static std::string Compose(std::string_view file, long line, const std::string& reason)
    {
        std::string text(file);
        if (line > 0) text += ":" + std::to_string(line);
        return text + ": " + reason;
    }

    SweepErrorKind kind_;
    long line_;
    std::string reason_;
    std::optional<NotchEstimate> estimate_;
};

} // namespace sweep
