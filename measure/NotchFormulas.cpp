// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchFormulas.h"

#include "FloatEnvironment.h"
#include "NumberText.h"

namespace measure {

using checked::Div;
using checked::Mul;

namespace {

// 1 / (f * f * 4 * pi * pi * x): the resonance condition solved for the other component.
Extended ResonantPartner(double freqHz, double component)
{
    // A zero frequency or component makes this zero, and Div raises EZeroDivide. With 1e6 Hz and
    // 1e-10 F it is about 3948, so the partner is about 2.533e-4 H.
    const Extended denominator = Mul(Mul(Mul(Mul(Mul(freqHz, freqHz), 4), kPi), kPi), component);
    return Div(1, denominator);
}

// The choice is made before rounding, so 9.96 keeps its one decimal and reads "10.0" with a point
// as separator.
int DecimalsForQ(float q) { return q < 10 ? 1 : 0; }

} // namespace

// Has to run before EnterCapacitance or EnterInductance, which read FreqHz. On overflow
// StoreDouble throws before the assignment, and the old frequency stays.
void ScaleFrequency(TModuleValues& values, Extended kiloHertz)
{
    const TFloatEnvironment environment;
    values.FreqHz = checked::StoreDouble(Mul(kiloHertz, 1000));
}

std::string MicrohenryText(double indHenry, std::string_view separator)
{
    const TFloatEnvironment environment;
    const Extended microHenry = Mul(indHenry, 1e6L);
    const int decimals = microHenry < 10 ? 2 : microHenry < 100 ? 1 : 0;
    return FormatFixed(microHenry, decimals, separator);
}

std::string PicofaradText(double capFarad, std::string_view separator)
{
    const TFloatEnvironment environment;
    // Compared in farads, before scaling: 4.7e-11 lies between the two limits and gets one
    // decimal, "47.0".
    const int decimals = capFarad < kTenPicofarad ? 2 : capFarad < kHundredPicofarad ? 1 : 0;
    return FormatFixed(Mul(capFarad, 1e12L), decimals, separator);
}

std::string EnterCapacitance(TModuleValues& values, Extended picoFarad, std::string_view separator)
{
    const TFloatEnvironment environment;
    values.CapFarad = checked::StoreDouble(Mul(picoFarad, kPico));
    // Works from the stored double, not from the extended product. If this throws, CapFarad is
    // already new while IndHenry is still the old value.
    values.IndHenry = checked::StoreDouble(ResonantPartner(values.FreqHz, values.CapFarad));
    return MicrohenryText(values.IndHenry, separator);
}

std::string EnterInductance(TModuleValues& values, Extended microHenry, std::string_view separator)
{
    const TFloatEnvironment environment;
    values.IndHenry = checked::StoreDouble(Mul(microHenry, kMicro));
    values.CapFarad = checked::StoreDouble(ResonantPartner(values.FreqHz, values.IndHenry));
    return PicofaradText(values.CapFarad, separator);
}

double NotchFactorOf(float notchDb)
{
    const TFloatEnvironment environment;
    // For 20 dB the exponent is ln 10 and the ratio 10, so the factor is 9; 0 dB gives 0.
    const Extended ratio = checked::Exp(Mul(Mul(kLn10, notchDb), kTwentieth));
    return checked::StoreDouble(checked::Sub(ratio, 1));
}

std::string ComputeCircuitQ(TModuleValues& values, TCircuit circuit, double notchFactor,
                            std::string_view separator)
{
    const TFloatEnvironment environment;
    Extended q = 0;
    switch (circuit) {
    case TCircuit::ccParallel:
        // With Z = 50, f = 1e6, L = 1e-6 and factor 9: 50 / 3.1416 * 9 is about 143. The series
        // formula gives about 2.26 for the same values.
        q = Mul(Div(values.ZOhm, Mul(Mul(kPi, values.FreqHz), values.IndHenry)), notchFactor);
        break;
    case TCircuit::ccSeries:
        q = Mul(Div(Mul(Mul(kFourPi, values.FreqHz), values.IndHenry), values.ZOhm), notchFactor);
        break;
    }
    values.QCircuit = checked::StoreSingle(q);
    // Formats the stored float, the same value ComputeCoilQ reads later.
    return FormatFixed(values.QCircuit, DecimalsForQ(values.QCircuit), separator);
}

std::string ComputeCoilQ(TModuleValues& values, double capacitorQ, std::string_view separator)
{
    const TFloatEnvironment environment;
    const Extended lossDifference = checked::Sub(Div(1, values.QCircuit), Div(1, capacitorQ));
    values.QCoil = checked::StoreSingle(Div(1, lossDifference));
    const std::string text = FormatFixed(values.QCoil, DecimalsForQ(values.QCoil), separator);
    // Below 1 (or negative: a capacitor Q under the circuit Q) the coil Q means nothing.
    return values.QCoil >= 1 ? text : "???";
}

} // namespace measure
