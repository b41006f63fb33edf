// SPDX-License-Identifier: GPL-3.0-or-later
// One whole recalculation from six arbitrary texts, mode, circuit and
// separator: a result, a failed check or one of the four errors, with
// well-formed texts written in step order.
#include "FuzzInput.h"
#include "Recalculation.h"

#include <cstdlib>

namespace {

// Each run decodes one input, recalculates once and aborts on the first broken promise, which the
// fuzzer reports as a crash. Byte 0 gives mode, circuit and separator, and the bytes after it fill
// the field texts. The outcome is then judged in order: the error kind against its message, a
// failed check against the field it points to, and last the presence and grammar of the result
// texts.
void Require(bool condition)
{
    if (!condition) std::abort();
}

// A conversion message must quote one of the input texts unchanged; which field it came from is
// not checked.
bool IsKnownError(const measure::TRecalcOutcome& out, const measure::TFieldTexts& texts)
{
    using measure::TErrorKind;
    switch (out.Error) {
    case TErrorKind::ekConvert:
        for (const auto& text : texts)
            if (out.ErrorMessage == "'" + text + "' ist kein gültiger Fließkommawert") return true;
        return false;
    case TErrorKind::ekZeroDivide: return out.ErrorMessage == "Fließkommadivision durch Null";
    case TErrorKind::ekOverflow: return out.ErrorMessage == "Überlauf bei Fließkommaoperation";
    case TErrorKind::ekInvalidOp: return out.ErrorMessage == "Fehler bei Fließkommaoperation";
    case TErrorKind::ekNone: return out.ErrorMessage.empty();
    }
    return false;
}

bool IsResultText(const std::string& text, const std::string& sep)
{
    // The decimals follow the size of the value, which is not known here, so a text may fit with
    // 0, 1 or 2 of them.
    for (int decimals = 0; decimals <= 2; ++decimals)
        if (fuzz::IsNumberText(text, decimals, sep)) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    measure::TRecalcInput input;
    input.Mode = (data[0] & 1) ? measure::TEntryMode::emInductance : measure::TEntryMode::emCapacitance;
    input.Circuit = (data[0] & 2) ? measure::TCircuit::ccSeries : measure::TCircuit::ccParallel;
    input.Separator = fuzz::Separator(data[0] >> 2);
    // The six texts, split at '|'.
    std::size_t field = 0;
    for (std::size_t i = 1; i < size; ++i) {
        // In the last field a further '|' is ordinary text, which keeps the index below fdCount.
        if (data[i] == '|' && field + 1 < measure::fdCount)
            ++field;
        else
            input.Texts[field] += static_cast<char>(data[i]);
    }

    measure::TModuleValues values;
    const measure::TRecalcOutcome out = measure::Recalculate(input, values);
    Require(IsKnownError(out, input.Texts));
    if (out.FailedCheck) {
        Require(out.Error == measure::TErrorKind::ekNone);
        Require(!out.ComponentText && !out.CircuitQText && !out.CoilQText);
        const std::string& failed = input.Texts[*out.FailedCheck];
        // A text such as "00" must not end up here, only the empty one and the bare "0".
        Require(failed.empty() || failed == "0");
        return 0;
    }
    Require(!out.CircuitQText || out.ComponentText);  // written in step order
    Require(!out.CoilQText || out.CircuitQText);
    // An error may leave the earlier texts standing, but never the last one.
    Require(out.CoilQText.has_value() == (out.Error == measure::TErrorKind::ekNone));
    if (input.Separator == "-" || input.Separator == "E" || fuzz::IsDigit(input.Separator[0])) return 0;
    if (out.ComponentText) Require(IsResultText(*out.ComponentText, input.Separator));
    if (out.CircuitQText) Require(IsResultText(*out.CircuitQText, input.Separator));
    if (out.CoilQText) Require(*out.CoilQText == "???" || IsResultText(*out.CoilQText, input.Separator));
    return 0;
}
