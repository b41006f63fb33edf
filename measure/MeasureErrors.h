// SPDX-License-Identifier: GPL-3.0-or-later
// The errors that end a recalculation, with the texts the user sees.
// The error report adds the closing full stop; these texts carry none.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace measure {

enum class TErrorKind : unsigned char {
    ekNone,
    ekConvert,     // a field text that is not a number
    ekZeroDivide,  // x / 0 with x != 0
    ekOverflow,    // a result, or a store into float or double, beyond its range
    ekInvalidOp,   // 0 / 0 and the like
};

// The message is held once: a pasted field text may be megabytes long.
class EMeasureError : public std::exception {
public:
    TErrorKind Kind() const noexcept { return FKind; }
    // The whole message; what() stops at a NUL that a pasted field text may hold.
    const std::string& Message() const noexcept { return FMessage; }
    std::string TakeMessage() noexcept { return std::move(FMessage); }
    const char* what() const noexcept override { return FMessage.c_str(); }

protected:
    EMeasureError(TErrorKind kind, std::string message) : FKind(kind), FMessage(std::move(message)) {}

private:
    TErrorKind FKind;
    std::string FMessage;
};

class EConvertError : public EMeasureError {
public:
    // The field text goes into the message unchanged.
    explicit EConvertError(std::string_view fieldText) : EMeasureError(TErrorKind::ekConvert, Compose(fieldText)) {}

private:
    static std::string Compose(std::string_view fieldText)
    {
        constexpr std::string_view kRest = "' ist kein gültiger Fließkommawert";
        std::string message;
        message.reserve(fieldText.size() + 1 + kRest.size());
        return message.append("'").append(fieldText).append(kRest);
    }
};

class EZeroDivide : public EMeasureError {
public:
    EZeroDivide() : EMeasureError(TErrorKind::ekZeroDivide, "Fließkommadivision durch Null") {}
};

class EOverflow : public EMeasureError {
public:
    EOverflow() : EMeasureError(TErrorKind::ekOverflow, "Überlauf bei Fließkommaoperation") {}
};

class EInvalidOp : public EMeasureError {
public:
    EInvalidOp() : EMeasureError(TErrorKind::ekInvalidOp, "Fehler bei Fließkommaoperation") {}
};

} // namespace measure
