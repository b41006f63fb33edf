// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of Q's interval: how sure the noise estimate a fit weighted
// its points by is, and how much the residuals' run along the sweep says the
// model misses. Plain numbers in, plain numbers out: nothing of the fit.
#pragma once

#include <complex>
#include <cstddef>

namespace sweep {

// Student's t for the two-sided 95 % interval with `dof` degrees of freedom
// (fractional ones too; below 1 counted as 1): 12.71 at 1, 2.571 at 5,
// 1.96 for many.
double StudentT95(double dof);

// The factor by which the variance of a fitted parameter grows when the
// weighted residuals are not independent from point to point: (1 + ρ)/(1 − ρ)
// for their correlation ρ between neighbouring points, counted only beyond
// the two standard errors (1/√(2n) each) that independent residuals show by
// chance. 1 for residuals that follow no run. Given the residuals in the
// sweep's order, one at a time: a long sweep's are never stored.
class RunInflation {
public:
    void Add(std::complex<double> weightedResidual);
    // Or neighbours two at a time: a long sweep's correlation from a few thousand pairs.
    void AddPair(std::complex<double> first, std::complex<double> second);
    double Factor() const;

private:
    std::complex<double> previous_;
    double power_ = 0, lagged_ = 0;
    std::size_t count_ = 0;
};

} // namespace sweep
