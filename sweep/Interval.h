// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of Q's interval: how sure the noise estimate a fit weighted
// its points by is, and how much the residuals' run along the sweep says the
// model misses. Plain numbers in, plain numbers out: nothing of the fit.
#pragma once

#include <complex>
#include <span>

namespace sweep {

// Student's t for the two-sided 95 % interval with `dof` degrees of freedom
// (fractional ones too; below 1 counted as 1): 12.71 at 1, 2.571 at 5,
// 1.96 for many.
double StudentT95(double dof);

// The degrees of freedom of an estimate Σ g_j·h_j of a variance
// (Welch–Satterthwaite), each h_j the half of a complex residual's squared
// size (two real components, of variance `variance[j]` each): 2·(Σ g·v)²/Σ (g·v)².
double SatterthwaiteDof(std::span<const double> g, std::span<const double> variance);

// The factor by which the variance of a fitted parameter grows when the
// weighted residuals are not independent from point to point: (1 + ρ)/(1 − ρ)
// for their correlation ρ between neighbouring points, counted only beyond
// the two standard errors (1/√(2n) each) that independent residuals show by
// chance. 1 for residuals that follow no run.
double RunInflation(std::span<const std::complex<double>> weightedResiduals);

} // namespace sweep
