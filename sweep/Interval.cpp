// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sweep {
namespace {

// The regularised incomplete beta function I_x(a, b) by its continued
// fraction (modified Lentz), for the x where the fraction converges fast,
// and by the symmetry I_x(a, b) = 1 − I_(1−x)(b, a) elsewhere.
double BetaFraction(double a, double b, double x)
{
    constexpr double kTiny = 1e-300;
    constexpr double kPrecision = 1e-15;  // a double's, nearly
    constexpr int kMostTerms = 300;       // far more than t's quantiles need (a few dozen)
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::abs(d) < kTiny ? kTiny : d);
    double h = d;
    for (int m = 1; m <= kMostTerms; ++m) {
        const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1 + even * d;
        c = 1 + even / c;
        d = 1 / (std::abs(d) < kTiny ? kTiny : d);
        c = std::abs(c) < kTiny ? kTiny : c;
        h *= d * c;
        const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + odd * d;
        c = 1 + odd / c;
        d = 1 / (std::abs(d) < kTiny ? kTiny : d);
        c = std::abs(c) < kTiny ? kTiny : c;
        const double step = d * c;
        h *= step;
        if (std::abs(step - 1) < kPrecision) break;
    }
    return h;
}

double IncompleteBeta(double a, double b, double x)
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

// P(|T| > t) for Student's t with ν degrees of freedom.
double TwoSidedTail(double t, double dof) { return IncompleteBeta(dof / 2, 0.5, dof / (dof + t * t)); }

} // namespace

double StudentT95(double dof)
{
    constexpr double kNormal = 1.959963984540054;  // the normal's 97.5 % point, t's limit
    // Beyond 10^7 degrees of freedom t differs from the normal's by less than 10^−7.
    if (!(dof < 1e7)) return kNormal;
    dof = std::max(dof, 1.0);
    // The tail falls as t grows: bisect between the normal's point and one
    // beyond t at 1 degree of freedom (12.71).
    double lo = kNormal, hi = 13;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (TwoSidedTail(mid, dof) > 0.05 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

void RunInflation::Add(std::complex<double> weightedResidual)
{
    power_ += std::norm(weightedResidual);
    if (count_ > 0) lagged_ += (previous_ * std::conj(weightedResidual)).real();
    previous_ = weightedResidual;
    ++count_;
}

void RunInflation::AddPair(std::complex<double> first, std::complex<double> second)
{
    power_ += (std::norm(first) + std::norm(second)) / 2;
    lagged_ += (first * std::conj(second)).real();
    ++count_;
}

double RunInflation::Factor() const
{
    if (count_ < 3 || !(power_ > 0) || !std::isfinite(power_ + lagged_)) return 1;
    // Independent residuals of equal variance give ρ a standard error of
    // 1/√(2n) (two real components a point); two of them are chance.
    const double chance = 2 / std::sqrt(2.0 * static_cast<double>(count_));
    // ρ near 1 (a misfit far above the noise) is held at 0.99: a factor of 199 at most.
    const double rho = std::clamp(lagged_ / power_ - chance, 0.0, 0.99);
    return (1 + rho) / (1 - rho);
}

} // namespace sweep
