// SPDX-License-Identifier: GPL-3.0-or-later
// Real parts that one notch of the model does not quite describe, from their
// impedances alone: for tests of what the fit can tell.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace synthetic {

// A chip inductor on the series fixture (shunted to ground, Z 50 Ω): L
// 3.9 nH with C for 12 GHz, its loss resistance growing as √f (skin
// effect, Q 40 at 12 GHz) and a capacitance across the coil that makes it
// self-resonate at 24 GHz. Its true f0 is where the shunt's reactance
// vanishes; its true Q there is (f0/2R)·dX/df, the series circuit's
// Q from the reactance's slope — both worked out from the impedance alone.
struct ChipInductor {
    static constexpr double kF0 = 12e9, kL = 3.9e-9, kQ = 40, kZ = 50, kSelf = 24e9;
    double C = 1 / std::pow(2 * std::numbers::pi * kF0, 2) / kL;
    double R0 = 2 * std::numbers::pi * kF0 * kL / kQ;
    double Cp = 1 / std::pow(2 * std::numbers::pi * kSelf, 2) / kL;

    std::complex<double> Shunt(double f) const
    {
        const double w = 2 * std::numbers::pi * f;
        const std::complex<double> coil(R0 * std::sqrt(f / kF0), w * kL);
        return 1.0 / (1.0 / coil + std::complex<double>(0, w * Cp)) + 1.0 / std::complex<double>(0, w * C);
    }
    std::complex<double> S21(double f) const { return 2.0 * Shunt(f) / (2.0 * Shunt(f) + kZ); }
    double TrueF0() const
    {
        double a = 1e9, b = 20e9;
        for (int i = 0; i < 200; ++i) (Shunt((a + b) / 2).imag() < 0 ? a : b) = (a + b) / 2;
        return (a + b) / 2;
    }
    double TrueQ() const
    {
        const double f = TrueF0(), h = f * 1e-6;
        return f / (2 * Shunt(f).real()) * (Shunt(f + h).imag() - Shunt(f - h).imag()) / (2 * h);
    }
    double W() const  // √(1 + N)·f0/Q
    {
        return std::sqrt(1 + kZ / (2 * Shunt(TrueF0()).real())) * TrueF0() / TrueQ();
    }
};

} // namespace synthetic
