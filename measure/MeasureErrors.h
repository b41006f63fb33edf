// SPDX-License-Identifier: GPL-3.0-or-later
// The errors that end a recalculation, with the texts the user sees.
// The error report adds the closing full stop; these texts carry none.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace measure {

// The warning for an empty field or one holding the bare "0" (no full stop).
inline constexpr std::string_view kInputErrorText = "Falscher oder fehlender Eingabewert";

// Where a field's text stands in a message, in bytes.
struct TTextSpan {
    std::size_t Start = 0;
    std::size_t Length = 0;
};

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
    // The field's text quoted in the message, if any (a front end may shorten it to fit).
    TTextSpan Quoted() const noexcept { return FQuoted; }
    const char* what() const noexcept override { return FMessage.c_str(); }

protected:
    EMeasureError(TErrorKind kind, std::string message, TTextSpan quoted = {})
        : FKind(kind), FMessage(std::move(message)), FQuoted(quoted) {}

private:
    TErrorKind FKind;
    std::string FMessage;
    TTextSpan FQuoted;
};

class EConvertError : public EMeasureError {
public:
    // The field text goes into the message unchanged.
    explicit EConvertError(std::string_view fieldText)
        : EMeasureError(TErrorKind::ekConvert, Compose(fieldText), {1, fieldText.size()}) {}

private:
    static std::string Compose(std::string_view fieldText)
    {
        constexpr std::string_view kRest = "' ist kein gültiger Fließkommawert";
        std::string message;
        message.reserve(fieldText.size() + 1 + kRest.size());
        return message.append("'").append(fieldText).append(kRest);
    }
};

// An error report closes a message with a full stop when its last character's
// code is above that of the full stop (in UTF-8 every byte of a character
// beyond ASCII is); all messages here end in a letter and get one.
inline bool NeedsClosingFullStop(std::string_view message)
{
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

inline std::string WithClosingFullStop(std::string message)
{
    if (NeedsClosingFullStop(message)) message += '.';
    return message;
}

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
