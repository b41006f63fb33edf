// SPDX-License-Identifier: GPL-3.0-or-later
// Sweeps of notch fixtures of known R, L, C and Z, computed from the circuit
// through the exact impedances (not through the reader or the fit), with
// cables and trace noise as analysers have them, and written as the
// analysers people use write them.
#pragma once

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace synthetic {

using Complex = std::complex<double>;

enum class Fixture {
    Parallel,  // a parallel RLC in the series path: S21 = 2Z / (2Z + Zp)
    Series,    // a series RLC shunted to ground: S21 = 2Zs / (2Zs + Z)
};

struct Circuit {
    Fixture Kind = Fixture::Parallel;
    double F0Hz = 7.1e6;
    double InductanceH = 1e-6;
    double Q = 200;  // unloaded: R / (ω0 L) in parallel, ω0 L / R in series
    double Z = 50;

    // The circuit of the fixture that gives this Q and this notch depth.
    static Circuit Of(Fixture fixture, double f0Hz, double q, double depthDb, double z = 50)
    {
        const double a = std::pow(10.0, -depthDb / 20);
        const double w0 = 2 * std::numbers::pi * f0Hz;
        const double r = fixture == Fixture::Parallel ? 2 * z * (1 / a - 1) : z * a / (2 * (1 - a));
        const double l = fixture == Fixture::Parallel ? r / (q * w0) : q * r / w0;
        return {fixture, f0Hz, l, q, z};
    }

    double Omega0() const { return 2 * std::numbers::pi * F0Hz; }
    double CapacitanceF() const { return 1 / (Omega0() * Omega0() * InductanceH); }
    double Resistance() const
    {
        return Kind == Fixture::Parallel ? Q * Omega0() * InductanceH : Omega0() * InductanceH / Q;
    }
    // |S21| at resonance.
    double Bottom() const
    {
        const double r = Resistance();
        return Kind == Fixture::Parallel ? 2 * Z / (2 * Z + r) : 2 * r / (2 * r + Z);
    }
    double DepthDb() const { return -20 * std::log10(Bottom()); }
    // The half-power width, where |S21|² is midway between 1 and its floor: f0 / (Q·|S21(f0)|).
    double BandwidthHz() const { return F0Hz / (Q * Bottom()); }
    // W = √(1 + N)·f0/Q, about the width a plot in dB shows.
    double PlotWidthHz() const { return std::sqrt(1 / Bottom()) * F0Hz / Q; }

    Complex S21(double fHz) const
    {
        const double w = 2 * std::numbers::pi * fHz;
        const Complex jwl(0, w * InductanceH);
        const Complex jwc(0, w * CapacitanceF());
        const double r = Resistance();
        if (Kind == Fixture::Parallel) {
            const Complex zp = 1.0 / (1.0 / r + 1.0 / jwl + jwc);
            return 2 * Z / (2 * Z + zp);
        }
        const Complex zs = r + jwl + 1.0 / jwc;
        return 2.0 * zs / (2.0 * zs + Z);
    }
    // What a two-port of one series or one shunt element reflects.
    Complex S11(double fHz) const { return Kind == Fixture::Parallel ? 1.0 - S21(fHz) : S21(fHz) - 1.0; }
};

struct Point {
    double FHz;
    Complex S11, S21;
};

// perBandwidth points across the half-power bandwidth, spanning ±spanWidths
// bandwidths around f0, offset by a fraction of a step so that no point sits on f0.
inline std::vector<Point> Sweep(const Circuit& c, double perBandwidth, double spanWidths = 3, double offset = 0.37,
                                double gain = 1)
{
    const double step = c.BandwidthHz() / perBandwidth;
    const int half = static_cast<int>(std::ceil(spanWidths * perBandwidth));
    std::vector<Point> points;
    for (int i = -half; i <= half; ++i) {
        const double f = c.F0Hz + (i + offset) * step;
        points.push_back({f, gain * c.S11(f), gain * c.S21(f)});
    }
    return points;
}

// From fromHz to toHz in steps of stepHz, as an analyser is set.
inline std::vector<Point> SweepRange(const Circuit& c, double fromHz, double toHz, double stepHz)
{
    std::vector<Point> points;
    for (int i = 0; fromHz + i * stepHz <= toHz * (1 + 1e-12); ++i) {
        const double f = fromHz + i * stepHz;
        points.push_back({f, c.S11(f), c.S21(f)});
    }
    return points;
}

// `count` points from f0 − k·W to f0 + k·W, the whole moved by shift·k·W;
// a span that would reach below f0/50 (a low Q, a deep notch) starts there.
inline std::vector<Point> Span(const Circuit& c, double k, double shift, int count)
{
    const double w = c.PlotWidthHz();
    const double from = std::max(c.F0Hz + (shift - 1) * k * w, c.F0Hz / 50);
    const double to = c.F0Hz + (shift + 1) * k * w;
    return SweepRange(c, from, to, (to - from) / (count - 1));
}

// Cables outside the calibration: S21 times K = gain·e^(−j(phase + 2πfτ)).
struct Cable {
    double Gain = 1;
    double PhaseRad = 0;
    double DelayS = 0;
    Complex At(double fHz) const
    {
        return std::polar(Gain, -(PhaseRad + 2 * std::numbers::pi * fHz * DelayS));
    }
};

// An analyser's trace noise: a complex floor (its RMS in dB relative to the
// through level), a gain ripple (relative RMS) and a phase noise (RMS degrees).
struct Noise {
    double FloorDb = -70;
    double Ripple = 0.002;
    double PhaseDeg = 0.1;
};

inline std::vector<Point> Measured(std::vector<Point> points, const Cable& cable, const Noise* noise,
                                   unsigned seed = 1)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> gauss;
    for (Point& p : points) {
        const Complex k = cable.At(p.FHz);
        p.S21 *= k;
        p.S11 *= k;
        if (noise) {
            const double floor = cable.Gain * std::pow(10.0, noise->FloorDb / 20) / std::sqrt(2.0);
            const double gain = 1 + noise->Ripple * gauss(random);
            const double phase = noise->PhaseDeg * std::numbers::pi / 180 * gauss(random);
            p.S21 = p.S21 * std::polar(gain, phase) + floor * Complex(gauss(random), gauss(random));
        }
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
inline std::string NanoVnaSaver(const std::vector<Point>& points)
{
    std::string text = "# HZ S RI R 50\n";
    for (const auto& p : points)
        text += Format("%.0f %.9f %.9f %.9f %.9f 0.0 0.0 0.0 0.0\n", p.FHz, p.S11.real(), p.S11.imag(), p.S21.real(),
                       p.S21.imag());
    return text;
}

// The NanoVNA-D firmware's SD-card files: a comment line, CRLF, six decimals.
inline std::string NanoVnaSdCard(const std::vector<Point>& points)
{
    std::string text = "!File created by NanoVNA\r\n# Hz S RI R 50\r\n";
    for (const auto& p : points)
        text += Format("%.0f %.6f %.6f %.6f %.6f 0 0 0 0\r\n", p.FHz, p.S11.real(), p.S11.imag(), p.S21.real(),
                       p.S21.imag());
    return text;
}

// LibreVNA: GHz, RI, a reference written with twelve decimals, all four parameters.
inline std::string LibreVna(const std::vector<Point>& points)
{
    std::string text = "# GHZ S RI R 50.000000000000\n";
    for (const auto& p : points)
        text += Format("%.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n", p.FHz / 1e9, p.S11.real(),
                       p.S11.imag(), p.S21.real(), p.S21.imag(), p.S21.real(), p.S21.imag(), p.S11.real(), p.S11.imag());
    return text;
}

inline double Degrees(Complex s) { return std::arg(s) * 180 / std::numbers::pi; }

// Touchstone 2.0 in MA with 12_21 order; S12 written as 0 so that a reader
// taking the wrong one finds no notch.
inline std::string Version2(const std::vector<Point>& points)
{
    std::string text = "! a sweep written by the test\n[Version] 2.0\n# MHz S MA R 50\n[Number of Ports] 2\n"
                       "[Two-Port Data Order] 12_21\n[Number of Frequencies] "
                       + std::to_string(points.size()) + "\n[Reference] 50 50\n"
                       + "[Network Data]\n";
    for (const auto& p : points)
        text += Format("%.12g %.9g %.6f 0 0 %.9g %.6f %.9g %.6f\n", p.FHz / 1e6, std::abs(p.S11), Degrees(p.S11),
                       std::abs(p.S21), Degrees(p.S21), std::abs(p.S11), Degrees(p.S11));
    return text + "[End]\n";
}

// Version 1 in dB with kHz, each 2-port point over two lines (N11 N21 / N12 N22).
inline std::string DecibelTwoLines(const std::vector<Point>& points)
{
    std::string text = "# khz s db r 75\n";
    for (const auto& p : points) {
        const double s21 = 20 * std::log10(std::abs(p.S21));
        const double s11 = 20 * std::log10(std::abs(p.S11));
        text += Format("%.9f %.9f %.6f %.9f %.6f\n  %.9f %.6f %.9f %.6f ! S12 S22\n", p.FHz / 1e3, s11,
                       Degrees(p.S11), s21, Degrees(p.S21), s21, Degrees(p.S21), s11, Degrees(p.S11));
    }
    return text;
}

// A 1-port transmission trace: MHz, MA, one parameter per line.
inline std::string OnePort(const std::vector<Point>& points)
{
    std::string text = "# MHz S MA R 50\n";
    for (const auto& p : points) text += Format("%.12g %.9g %.6f\n", p.FHz / 1e6, std::abs(p.S21), Degrees(p.S21));
    return text;
}

enum class Numbers { RI, MA, DB };
enum class Unit { Hz, kHz, MHz, GHz };

// A 2-port file in any format and unit, with ten significant digits as
// bench analysers export them.
inline std::string Touchstone(const std::vector<Point>& points, Numbers numbers, Unit unit)
{
    static const char* const kUnits[] = {"Hz", "kHz", "MHz", "GHz"};
    static const char* const kNumbers[] = {"RI", "MA", "DB"};
    const double scale = std::pow(1000.0, static_cast<int>(unit));
    std::string text = Format("# %s S %s R 50\n", kUnits[static_cast<int>(unit)], kNumbers[static_cast<int>(numbers)]);
    const auto pair = [&](Complex s) {
        switch (numbers) {
        case Numbers::RI: return Format(" %.10g %.10g", s.real(), s.imag());
        case Numbers::MA: return Format(" %.10g %.10g", std::abs(s), Degrees(s));
        case Numbers::DB: return Format(" %.10g %.10g", 20 * std::log10(std::abs(s)), Degrees(s));
        }
        return std::string();
    };
    for (const auto& p : points)
        text += Format("%.15g", p.FHz / scale) + pair(p.S11) + pair(p.S21) + pair(p.S21) + pair(p.S11) + "\n";
    return text;
}

} // namespace synthetic
