// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recalculation.h"

#include "FloatEnvironment.h"
#include "TextToNumber.h"

#include <utility>

namespace measure {

// The comparison is exact, so texts such as "0.0" or " 0" pass here and go on to the conversion.
std::optional<TField> FirstFailingField(const TFieldTexts& texts, bool withCoilQ)
{
    // fdCapacitorQ serves as the exclusive bound, which drops only that field because it is the
    // last one before fdCount.
    const int checked = withCoilQ ? fdCount : fdCapacitorQ;
    for (int i = 0; i < checked; ++i) {
        if (texts[i].empty() || texts[i] == "0") return static_cast<TField>(i);
    }
    return std::nullopt;
}

TRecalcInput RecalcInputOf(TFieldTexts texts, TCircuit circuit, TEntryMode mode, std::string separator,
                           TTextSource source)
{
    TRecalcInput input{std::move(texts), mode, circuit, std::move(separator)};
    if (source == TTextSource::tsMeasurement) {
        // The window never leaves the computed field empty; its text is only
        // checked for being empty or "0", then overwritten. This stands for it.
        input.Texts[mode == TEntryMode::emCapacitance ? fdInductance : fdCapacitance] = "computed";
        // An empty capacitor Q turns the coil Q off, while a "0" leaves it on and is then refused
        // by FirstFailingField.
        input.WithCoilQ = !input.Texts[fdCapacitorQ].empty();
    }
    return input;
}

TRecalcOutcome Recalculate(const TRecalcInput& input, TModuleValues& values)
{
    // Declared first so that it stays in force through every conversion and formula below.
    const TFloatEnvironment environment;
    TRecalcOutcome outcome;
    outcome.ComponentField = input.Mode == TEntryMode::emCapacitance ? fdInductance : fdCapacitance;
    outcome.FailedCheck = FirstFailingField(input.Texts, input.WithCoilQ);
    // Returns before any module value is written.
    if (outcome.FailedCheck) return outcome;

    const std::string_view sep = input.Separator;
    const auto number = [&](TField field) { return TextToExtended(input.Texts[field], sep); };
    try {
        // Each text is converted just before its use, so the first bad one in this order is
        // reported. An unreadable notch, for instance, still leaves ComponentText set.
        ScaleFrequency(values, number(fdFrequency));
        if (input.Mode == TEntryMode::emCapacitance)
            outcome.ComponentText = EnterCapacitance(values, number(fdCapacitance), sep);
        else
            outcome.ComponentText = EnterInductance(values, number(fdInductance), sep);
        values.NotchDb = checked::StoreSingle(number(fdNotch));
        values.ZOhm = checked::StoreSingle(number(fdImpedance));
        // Takes the stored NotchDb rather than the converted number, so the store has to come
        // first.
        const double notchFactor = NotchFactorOf(values.NotchDb);
        outcome.CircuitQText = ComputeCircuitQ(values, input.Circuit, notchFactor, sep);
        if (!input.WithCoilQ) return outcome;
        const double capacitorQ = checked::StoreDouble(number(fdCapacitorQ));
        outcome.CoilQText = ComputeCoilQ(values, capacitorQ, sep);
    } catch (EMeasureError& error) {
        // Texts set before the throw stay in the outcome beside the error.
        outcome.Error = error.Kind();
        outcome.ErrorQuote = error.Quoted();
        outcome.ErrorMessage = error.TakeMessage();  // a pasted megabyte is not copied again
    }
    return outcome;
}

} // namespace measure
