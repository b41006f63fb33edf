// SPDX-License-Identifier: GPL-3.0-or-later
// Sweeps of notch fixtures with a known circuit Q, computed from the circuit
// (not from the reader or the notch finder), and written as the analysers
// people use write them.
#pragma once

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace synthetic {

using Complex = std::complex<double>;

enum class TFixture {
    fxParallel,  // a parallel RLC in the series path: S21 = 2Z / (2Z + Zp)
    fxSeries,    // a series RLC shunted to ground: S21 = 2Zs / (2Zs + Z)
};

struct TCircuit {
    TFixture Fixture = TFixture::fxParallel;
    double F0Hz = 7.1e6;
    double InductanceH = 1e-6;
    double Q = 200;  // unloaded: R / (ω0 L) in parallel, ω0 L / R in series
    double Z = 50;

    // The circuit of the fixture that gives this Q and this notch depth.
    static TCircuit Of(TFixture fixture, double f0Hz, double q, double depthDb, double z = 50)
    {
        const double a = std::pow(10.0, -depthDb / 20);
        const double w0 = 2 * std::numbers::pi * f0Hz;
        const double r = fixture == TFixture::fxParallel ? 2 * z * (1 / a - 1) : z * a / (2 * (1 - a));
        const double l = fixture == TFixture::fxParallel ? r / (q * w0) : q * r / w0;
        return {fixture, f0Hz, l, q, z};
    }

    double Omega0() const { return 2 * std::numbers::pi * F0Hz; }
    double CapacitanceF() const { return 1 / (Omega0() * Omega0() * InductanceH); }
    double Resistance() const
    {
        return Fixture == TFixture::fxParallel ? Q * Omega0() * InductanceH : Omega0() * InductanceH / Q;
    }
    // |S21| at resonance.
    double Bottom() const
    {
        const double r = Resistance();
        return Fixture == TFixture::fxParallel ? 2 * Z / (2 * Z + r) : 2 * r / (2 * r + Z);
    }
    double DepthDb() const { return -20 * std::log10(Bottom()); }
    // The width at (1 + P0)/2, from Q = f0 / (BW · |S21(f0)|).
    double BandwidthHz() const { return F0Hz / (Q * Bottom()); }

    Complex S21(double fHz) const
    {
        const double w = 2 * std::numbers::pi * fHz;
        const Complex jwl(0, w * InductanceH);
        const Complex jwc(0, w * CapacitanceF());
        const double r = Resistance();
        if (Fixture == TFixture::fxParallel) {
            const Complex zp = 1.0 / (1.0 / r + 1.0 / jwl + jwc);
            return 2 * Z / (2 * Z + zp);
        }
        const Complex zs = r + jwl + 1.0 / jwc;
        return 2.0 * zs / (2.0 * zs + Z);
    }
    // What a two-port of one series or one shunt element reflects.
    Complex S11(double fHz) const { return Fixture == TFixture::fxParallel ? 1.0 - S21(fHz) : S21(fHz) - 1.0; }
};

struct TPoint {
    double FHz;
    Complex S11, S21;
};

// perBandwidth points across the bandwidth, spanning ±spanWidths bandwidths
// around f0, offset by a fraction of a step so that no point sits on f0.
inline std::vector<TPoint> Sweep(const TCircuit& c, double perBandwidth, double spanWidths = 3, double offset = 0.37,
                                 double gain = 1)
{
    const double step = c.BandwidthHz() / perBandwidth;
    const int half = static_cast<int>(std::ceil(spanWidths * perBandwidth));
    std::vector<TPoint> points;
    for (int i = -half; i <= half; ++i) {
        const double f = c.F0Hz + (i + offset) * step;
        points.push_back({f, gain * c.S11(f), gain * c.S21(f)});
    }
    return points;
}

// From fromHz to toHz in steps of stepHz, as an analyser is set.
inline std::vector<TPoint> SweepRange(const TCircuit& c, double fromHz, double toHz, double stepHz)
{
    std::vector<TPoint> points;
    for (int i = 0; fromHz + i * stepHz <= toHz * (1 + 1e-12); ++i) {
        const double f = fromHz + i * stepHz;
        points.push_back({f, c.S11(f), c.S21(f)});
    }
    return points;
}

inline std::string Format(const char* format, auto... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// NanoVNA-Saver: Hz as integers, RI, S11 S21 then zeros for S12 S22.
inline std::string NanoVnaSaver(const std::vector<TPoint>& points)
{
    std::string text = "# HZ S RI R 50\n";
    for (const auto& p : points)
        text += Format("%.0f %.9f %.9f %.9f %.9f 0.0 0.0 0.0 0.0\n", p.FHz, p.S11.real(), p.S11.imag(), p.S21.real(),
                       p.S21.imag());
    return text;
}

// The NanoVNA-D firmware's SD-card files: a comment line, CRLF, six decimals.
inline std::string NanoVnaSdCard(const std::vector<TPoint>& points)
{
    std::string text = "!File created by NanoVNA\r\n# Hz S RI R 50\r\n";
    for (const auto& p : points)
        text += Format("%.0f %.6f %.6f %.6f %.6f 0 0 0 0\r\n", p.FHz, p.S11.real(), p.S11.imag(), p.S21.real(),
                       p.S21.imag());
    return text;
}

// LibreVNA: GHz, RI, a reference written with twelve decimals, all four parameters.
inline std::string LibreVna(const std::vector<TPoint>& points)
{
    std::string text = "# GHZ S RI R 50.000000000000\n";
    for (const auto& p : points)
        text += Format("%.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n", p.FHz / 1e9, p.S11.real(),
                       p.S11.imag(), p.S21.real(), p.S21.imag(), p.S21.real(), p.S21.imag(), p.S11.real(), p.S11.imag());
    return text;
}

// Touchstone 2.0 in MA with 12_21 order; S12 written as 0 so that a reader
// taking the wrong one finds no notch.
inline std::string Version2(const std::vector<TPoint>& points)
{
    std::string text = "! a sweep written by the test\n[Version] 2.0\n# MHz S MA R 50\n[Number of Ports] 2\n"
                       "[Two-Port Data Order] 12_21\n[Number of Frequencies] "
                       + std::to_string(points.size()) + "\n[Reference] 50 50\n"
                       + "[Network Data]\n";
    for (const auto& p : points)
        text += Format("%.9f %.9f %.6f 0 0 %.9f %.6f %.9f %.6f\n", p.FHz / 1e6, std::abs(p.S11),
                       std::arg(p.S11) * 180 / std::numbers::pi, std::abs(p.S21),
                       std::arg(p.S21) * 180 / std::numbers::pi, std::abs(p.S11),
                       std::arg(p.S11) * 180 / std::numbers::pi);
    return text + "[End]\n";
}

// Version 1 in dB with kHz, each 2-port point over two lines (N11 N21 / N12 N22).
inline std::string DecibelTwoLines(const std::vector<TPoint>& points)
{
    std::string text = "# khz s db r 75\n";
    for (const auto& p : points) {
        const double s21 = 20 * std::log10(std::abs(p.S21));
        const double s11 = 20 * std::log10(std::abs(p.S11));
        text += Format("%.6f %.9f 0 %.9f 0\n  %.9f 0 %.9f 0 ! S12 S22\n", p.FHz / 1e3, s11, s21, s21, s11);
    }
    return text;
}

// A 1-port transmission trace: MHz, MA, one parameter per line.
inline std::string OnePort(const std::vector<TPoint>& points)
{
    std::string text = "# MHz S MA R 50\n";
    for (const auto& p : points)
        text += Format("%.9f %.9f %.6f\n", p.FHz / 1e6, std::abs(p.S21), std::arg(p.S21) * 180 / std::numbers::pi);
    return text;
}

} // namespace synthetic
