// SPDX-License-Identifier: GPL-3.0-or-later
// The Cramér–Rao bound of Q for one sweep of the accuracy grid: the smallest
// spread any unbiased fit can reach on these points with this noise. From
// the notch model alone (1/S21 = (1/K)·(1 + N/(1 + jQx)), K the cable), its
// derivatives taken numerically, and the trace noise as the synthetic sweeps
// draw it: a complex floor plus a gain ripple along |S21| and a phase noise
// across it. It shares no code with the fit.
#pragma once

#include "AccuracyCase.h"

#include <Eigen/Dense>

#include <array>
#include <cmath>
#include <complex>

namespace synthetic {

// The relative standard deviation of Q an efficient fit would reach.
inline double QBound(const AccuracyCase& c)
{
    const Circuit circuit = c.TheCircuit();
    const Cable cable = c.TheCable();
    const Noise noise;
    // f0, Q, N, then the cable's gain, phase and delay when it is fitted.
    const std::array<double, 6> truth{circuit.F0Hz, circuit.Q, 1 / circuit.Bottom() - 1,
                                      cable.Gain,   cable.PhaseRad, cable.DelayS};
    const int count = c.WithCable ? 6 : 3;
    const auto model = [&](const std::array<double, 6>& p, double f) {
        const double x = f / p[0] - p[0] / f;
        const Complex shape = Complex(1, p[1] * x) / Complex(1 + p[2], p[1] * x);
        return Cable{p[3], p[4], p[5]}.At(f) * shape;
    };
    const double floorVariance = std::pow(cable.Gain * std::pow(10.0, noise.FloorDb / 20), 2) / 2;
    const double phaseRad = noise.PhaseDeg * std::numbers::pi / 180;
    Eigen::MatrixXd information = Eigen::MatrixXd::Zero(count, count);
    for (const Point& point : Span(circuit, c.K, c.Shift, c.Points)) {
        const Complex s = model(truth, point.FHz);
        const Complex along = std::abs(s) > 0 ? s / std::abs(s) : Complex(1, 0);
        const Complex across = along * Complex(0, 1);
        Eigen::VectorXd dAlong(count), dAcross(count);
        for (int i = 0; i < count; ++i) {
            std::array<double, 6> up = truth, down = truth;
            const double h = std::abs(truth[i]) > 0 ? std::abs(truth[i]) * 1e-6 : 1e-9;
            up[i] += h;
            down[i] -= h;
            const Complex d = (model(up, point.FHz) - model(down, point.FHz)) / (2 * h);
            dAlong[i] = (d * std::conj(along)).real();
            dAcross[i] = (d * std::conj(across)).real();
        }
        information += dAlong * dAlong.transpose() / (floorVariance + std::norm(noise.Ripple * s))
                       + dAcross * dAcross.transpose() / (floorVariance + std::norm(phaseRad * s));
    }
    return std::sqrt(information.inverse()(1, 1)) / circuit.Q;
}

// The chance that an efficient fit's Q lies outside the tolerance.
inline double ChanceOutsideQTolerance(const AccuracyCase& c)
{
    return std::erfc(QTolerance(c) / QBound(c) / std::sqrt(2.0));
}

} // namespace synthetic
