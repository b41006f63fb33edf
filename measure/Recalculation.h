// SPDX-License-Identifier: GPL-3.0-or-later
// One whole recalculation from the six field texts: the input checks, the
// conversions and the formulas in their fixed order. It tells what it wrote
// and where it stopped; a front end applies the writes and then reports the stop.
#pragma once

#include "MeasureErrors.h"
#include "NotchFormulas.h"

#include <array>
#include <optional>
#include <string>

namespace measure {

// The six number fields, in the order they are checked.
enum TField : unsigned char {
    fdCapacitance,  // AEdit1, C in pF
    fdInductance,   // AEdit2, L in µH
    fdFrequency,    // AEdit3, kHz
    fdNotch,        // AEdit4, dB
    fdImpedance,    // AEdit5, Z in ohm
    fdCapacitorQ,   // AEdit6, Q of the capacitor
    fdCount
};

enum class TEntryMode : unsigned char { emCapacitance, emInductance };  // which of C and L is typed

using TFieldTexts = std::array<std::string, fdCount>;  // UTF-8

struct TRecalcInput {
    TFieldTexts Texts;
    TEntryMode Mode = TEntryMode::emCapacitance;
    TCircuit Circuit = TCircuit::ccParallel;
    std::string Separator = ".";  // one character, UTF-8
    // Without a capacitor Q (a front end that may leave it out) its text is
    // neither checked nor converted, and the run ends after the circuit Q.
    bool WithCoilQ = true;
};

struct TRecalcOutcome {
    std::optional<TField> FailedCheck;         // the first empty or bare-"0" field; nothing was done
    TField ComponentField = fdInductance;      // the computed field: AEdit2 (C entry) or AEdit1 (L entry)
    std::optional<std::string> ComponentText;  // its new text
    std::optional<std::string> CircuitQText;   // for Label5
    std::optional<std::string> CoilQText;      // for Label10, "???" below 1
    TErrorKind Error = TErrorKind::ekNone;     // what ended the run early, if anything
    std::string ErrorMessage;                  // its text, without the closing full stop
    TTextSpan ErrorQuote;                      // where a conversion error quotes the field's text
};

// Where the six texts come from. The window's fields are checked as they
// stand. A measurement (a batch row, options, a sweep) gives only the entered
// component, so the computed one is not checked, and may leave the capacitor Q
// empty, which ends the run after the circuit Q.
enum class TTextSource : unsigned char { tsWindowFields, tsMeasurement };

// The one way from texts, circuit and entry mode to a recalculation's input.
TRecalcInput RecalcInputOf(TFieldTexts texts, TCircuit circuit, TEntryMode mode, std::string separator,
                           TTextSource source = TTextSource::tsWindowFields);

// The first field, in check order, whose text is empty or exactly "0";
// the capacitor Q only when it is used.
std::optional<TField> FirstFailingField(const TFieldTexts& texts, bool withCoilQ = true);

// Runs the checks and the steps; writes the module values as far as it gets.
// Never throws one of our errors: they end up in the outcome.
TRecalcOutcome Recalculate(const TRecalcInput& input, TModuleValues& values);

} // namespace measure
