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

double SatterthwaiteDof(std::span<const double> g, std::span<const double> variance)
{
    double sum = 0, squares = 0;
    for (std::size_t j = 0; j < g.size() && j < variance.size(); ++j) {
        const double part = g[j] * variance[j];
        sum += part;
        squares += part * part;
    }
    if (!(squares > 0) || !std::isfinite(sum * sum / squares)) return std::numeric_limits<double>::infinity();
    return 2 * sum * sum / squares;
}

double RunInflation(std::span<const std::complex<double>> weightedResiduals)
{
    const std::size_t n = weightedResiduals.size();
    if (n < 3) return 1;
    double power = 0, lagged = 0;
    for (std::size_t i = 0; i < n; ++i) {
        power += std::norm(weightedResiduals[i]);
        if (i + 1 < n) lagged += (weightedResiduals[i] * std::conj(weightedResiduals[i + 1])).real();
    }
    if (!(power > 0) || !std::isfinite(power + lagged)) return 1;
    // Independent residuals of equal variance give ρ a standard error of
    // 1/√(2n) (two real components a point); two of them are chance.
    const double chance = 2 / std::sqrt(2.0 * static_cast<double>(n));
    // ρ near 1 (a misfit far above the noise) is held below 0.99: a factor of 199 at most.
    const double rho = std::clamp(lagged / power - chance, 0.0, 0.99);
    return (1 + rho) / (1 - rho);
}

} // namespace sweep
