// The errors that end a recalculation, with the texts the user sees.
// The error report adds the closing full stop; these texts carry none.
#pragma once

#include <stdexcept>
#include <string>

namespace measure {

enum class TErrorKind : unsigned char {
    ekNone,
    ekConvert,     // a field text that is not a number
    ekZeroDivide,  // x / 0 with x != 0
    ekOverflow,    // a result, or a store into float or double, beyond its range
    ekInvalidOp,   // 0 / 0 and the like
};

class EMeasureError : public std::runtime_error {
public:
    TErrorKind Kind() const noexcept { return FKind; }
    // The whole message; what() stops at a NUL that a pasted field text may hold.
    const std::string& Message() const noexcept { return FMessage; }

protected:
    EMeasureError(TErrorKind kind, const std::string& message)
        : std::runtime_error(message), FKind(kind), FMessage(message) {}

private:
    TErrorKind FKind;
    std::string FMessage;
};

class EConvertError : public EMeasureError {
public:
    // The field text goes into the message unchanged.
    explicit EConvertError(const std::string& fieldText)
        : EMeasureError(TErrorKind::ekConvert, "'" + fieldText + "' ist kein gültiger Fließkommawert") {}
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
