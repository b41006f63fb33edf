// SPDX-License-Identifier: GPL-3.0-or-later
// The notch method: a parallel LC circuit in the series path, or a series LC
// circuit across the load, between a source and a load of impedance Z, gives a
// notch of depth dB at resonance. From it and C or L follow the other component,
// the circuit Q and the Q of the coil alone. Method: "Experimental Methods in RF
// Design" (EMRFD), ARRL, chapter 7.9, pp. 7.36-37.
//
// Every step computes in extended precision with the constants held at that
// precision, multiplies its factors in the order written, and rounds only where a
// value is stored at its width. A step that fails leaves the values written by
// the steps before it, and its own and later ones as they were.
#pragma once

#include "CheckedFloat.h"

#include <string>
#include <string_view>

namespace measure {

enum class TCircuit : unsigned char { ccParallel, ccSeries };

// The results of the last recalculation. They start at zero and are only ever
// overwritten, each by the step that computes it.
struct TModuleValues {
    double FreqHz = 0;    // resonance frequency, Hz
    double CapFarad = 0;  // capacitance, F
    double IndHenry = 0;  // inductance, H
    float NotchDb = 0;    // notch depth, dB
    float ZOhm = 0;       // source and load impedance, ohm
    float QCircuit = 0;   // circuit Q ("Q-LC")
    float QCoil = 0;      // coil Q, capacitor losses taken out
};

inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
inline constexpr Extended kFourPi = 4 * kPi;  // one constant, exactly four times kPi
inline constexpr Extended kLn10 = 2.30258509299404568401799145468436421L;
inline constexpr Extended kPico = 1e-12L;
inline constexpr Extended kMicro = 1e-6L;
inline constexpr Extended kTwentieth = 0.05L;  // dB to a voltage ratio: 10^(dB/20)
inline constexpr Extended kHundredPicofarad = 1e-10L;  // F; thresholds of the pF decimals
inline constexpr Extended kTenPicofarad = 1e-11L;      // F; double thresholds decide wrongly

// FreqHz = kHz * 1000.
void ScaleFrequency(TModuleValues& values, Extended kiloHertz);

// C given in pF: CapFarad, then IndHenry = 1 / (f * f * 4 * pi * pi * C); returns the L text in µH.
std::string EnterCapacitance(TModuleValues& values, Extended picoFarad, std::string_view separator);

// L given in µH: IndHenry, then CapFarad = 1 / (f * f * 4 * pi * pi * L); returns the C text in pF.
std::string EnterInductance(TModuleValues& values, Extended microHenry, std::string_view separator);

// The text of a capacitance in pF; its decimals follow the stored value in F.
std::string PicofaradText(double capFarad, std::string_view separator);

// The text of an inductance in µH; its decimals follow the unrounded µH value.
std::string MicrohenryText(double indHenry, std::string_view separator);

// NotchFactor = 10^(dB / 20) - 1, as e^(ln 10 * dB * 0.05) - 1: the notch's voltage ratio minus one.
double NotchFactorOf(float notchDb);

// Parallel: Q = Z / (pi * f * L) * NotchFactor.  Series: Q = 4pi * f * L / Z * NotchFactor.
// Sets QCircuit and returns its text.
std::string ComputeCircuitQ(TModuleValues& values, TCircuit circuit, double notchFactor,
                            std::string_view separator);

// QCoil = 1 / (1 / QCircuit - 1 / QCap); returns its text, or "???" when it is not at least 1.
std::string ComputeCoilQ(TModuleValues& values, double capacitorQ, std::string_view separator);

} // namespace measure
