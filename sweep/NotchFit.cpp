// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchFit.h"

#include "FitOnce.h"
#include "Interval.h"
#include "SweepErrors.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace sweep {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// The thresholds that tell a notch from other responses.
//
// A sample must lie 3 dB below the through level: an attenuator or a flat
// through whose trace noise a tiny notch could fit has none, and a notch of
// 6 dB or more sampled at all has several.
constexpr double kLowestSampleBelowThrough = 0.5;  // |S21/K|²
constexpr std::string_view kNoSampleBelowThrough =
    "no point lies 3 dB below the through level: the sweep shows no notch";
// With K fitted, a long sweep is asked the same after the fit of its subset,
// against the subset's K, and refused there if its lowest point lies more
// than 1 dB above the 3 dB mark: the last passes on all points start from
// the subset's least squares and move K by its noise (a part in 10^3 or
// less), never by the 12 % in gain that 1 dB of power would take.
constexpr double kSubsetThroughMargin = 1.2589;  // 10^(1/10), 1 dB in |S21|²
// The fitted curve must rise from its floor to halfway (in dB) to the
// through level on both sides within the sweep, at x = ±√(1 + N)/Q, that is
// f0 ± W/2 with W = √(1 + N)·f0/Q: the span that shows both sides of the
// floor. A curve that does not on either side is flat within the sweep.
// A residual RMS above 10 % of the notch's own size K·N/(1 + N) is no notch
// of this shape: an analyser's trace noise (−70 dB floor, 0.2 % ripple)
// leaves well under 1 % of a 6 dB notch, a second filter section leaves
// tens of percent.
constexpr double kMostResidual = 0.10;
// |S21| of one notch only rises from its floor towards both ends of the
// sweep, so a point 3 dB above both ends shows a resonance that passes
// rather than stops (a band-pass filter, a transmission peak), whatever
// through level a fit would choose for it.
constexpr double kPeakAboveEnds = 2;  // |S21|² over the higher end's

double Wrapped(double angle)
{
    angle = std::remainder(angle, 2 * kPi);
    return angle <= -kPi ? angle + 2 * kPi : angle;
}

// Which parameters the fit moves besides f0, Q and N.
struct Layout {
    bool FitGain = false;
    bool FitPhase = false;  // phase and delay
    int Count() const { return 3 + (FitGain ? 1 : 0) + (FitPhase ? 2 : 0); }
    int Gain() const { return 3; }
    int Phase() const { return FitGain ? 4 : 3; }
    int Delay() const { return Phase() + 1; }
};

// The parameters: ρ = f0/fm, ln Q, ln N, [ln k], [φ', θ] with frequencies as
// ν = f/fm and K = k·e^(−j(φ' + θ(ν − 1))), so that all are near 1 in size.
struct Model {
    double Rho = 1, Q = 1, N = 1, Gain = 1, Phase = 0, Theta = 0;

    Complex Through(double nu) const { return std::polar(Gain, -(Phase + Theta * (nu - 1))); }
    Complex Shape(double nu) const
    {
        const Complex w(0, Q * (nu / Rho - Rho / nu));
        return (1.0 + w) / (1.0 + N + w);
    }
};

// The points the fit works on: all of the sweep's, read in place, or a
// subset's, kept here. ν is worked out at each use rather than stored:
// 10^7 points would take 80 MB for it (240 MB with a copy of S21), and
// freeing that much when the fit is stopped takes milliseconds of its own.
struct Data {
    std::span<const double> F;  // Hz
    std::span<const Complex> S;
    double Fm = 1;  // the sweep's middle frequency: ν = f/fm
    std::vector<double> KeptF;  // a subset's frequencies and S21, which F and S view
    std::vector<Complex> KeptS;
    std::vector<double> InverseSigma;
    StopRequest Stop;  // looked at within every pass over the points

    std::size_t Size() const { return F.size(); }
    double Nu(std::size_t i) const { return F[i] / Fm; }
};

// The most parameters: f0, Q, N, k, φ, τ.
constexpr int kMostParameters = 6;
using Normal = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, kMostParameters, kMostParameters>;
using Step = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, kMostParameters, 1>;
// A residual the fit follows all but entirely tells nothing of the noise;
// the least part of it a noise estimate counts on.
constexpr double kLeastKept = 0.02;

// The model at ν, written out in real arithmetic: the shape
// (1 + jw)/(1 + N + jw) = ((1 + N + w²) + jNw)/((1 + N)² + w²), w = Qx.
struct Point {
    double W, A, InverseD;  // w, 1 + N, 1/((1 + N)² + w²)
    Complex K, Shape;       // the through level and the shape

    Point(const Model& m, double nu, bool turns)
    {
        W = m.Q * (nu / m.Rho - m.Rho / nu);
        A = 1 + m.N;
        InverseD = 1 / (A * A + W * W);
        Shape = Complex((A + W * W) * InverseD, m.N * W * InverseD);
        if (turns) {
            const double angle = m.Phase + m.Theta * (nu - 1);
            K = Complex(m.Gain * std::cos(angle), -m.Gain * std::sin(angle));
        } else {
            K = m.Gain;
        }
    }
    Complex Value() const { return K * Shape; }
};

// The weighted residual of one point and its derivatives by the layout's parameters.
Complex Linearised(const Model& m, Layout layout, double nu, double weight, Complex measured, Complex* d)
{
    const Point point(m, nu, layout.FitPhase);
    const Complex k = point.K * weight;
    const Complex model = k * point.Shape;
    // N/(1 + N + jw)² = N·((1 + N)² − w² − 2j(1 + N)w)/((1 + N)² + w²)².
    const double a = point.A, w = point.W, inv2 = point.InverseD * point.InverseD;
    const Complex g = k * Complex(m.N * (a * a - w * w) * inv2, -2 * m.N * a * w * inv2);  // k·dS/d(jw)
    d[0] = g * Complex(0, -m.Q * (nu / (m.Rho * m.Rho) + 1 / nu));
    d[1] = g * Complex(0, w);
    d[2] = -g * Complex(1, w);
    if (layout.FitGain) d[layout.Gain()] = model;
    if (layout.FitPhase) {
        d[layout.Phase()] = Complex(model.imag(), -model.real());
        d[layout.Delay()] = d[layout.Phase()] * (nu - 1);
    }
    return model - measured * weight;
}

class Residuals {
public:
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    Residuals(const Data& data, Layout layout, Model fixed) : data_(data), layout_(layout), fixed_(fixed) {}

    int inputs() const { return layout_.Count(); }
    int values() const { return static_cast<int>(2 * data_.Size()); }

    Model ModelOf(const Eigen::VectorXd& p) const
    {
        Model m = fixed_;
        m.Rho = p[0];
        m.Q = std::exp(p[1]);
        m.N = std::exp(p[2]);
        if (layout_.FitGain) m.Gain = std::exp(p[layout_.Gain()]);
        if (layout_.FitPhase) {
            m.Phase = p[layout_.Phase()];
            m.Theta = p[layout_.Delay()];
        }
        return m;
    }

    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& fvec) const
    {
        const Model m = ModelOf(p);
        for (std::size_t i = 0; i < data_.Size(); ++i) {
            data_.Stop.ThrowIfRequestedAt(i);
            const Complex r = (Point(m, data_.Nu(i), layout_.FitPhase).Value() - data_.S[i]) * data_.InverseSigma[i];
            fvec[2 * i] = r.real();
            fvec[2 * i + 1] = r.imag();
        }
        return 0;
    }

    int df(const Eigen::VectorXd& p, Eigen::MatrixXd& jac) const
    {
        const Model m = ModelOf(p);
        Complex d[kMostParameters];
        for (std::size_t i = 0; i < data_.Size(); ++i) {
            data_.Stop.ThrowIfRequestedAt(i);
            Linearised(m, layout_, data_.Nu(i), data_.InverseSigma[i], data_.S[i], d);
            for (int column = 0; column < layout_.Count(); ++column) {
                jac(2 * i, column) = d[column].real();
                jac(2 * i + 1, column) = d[column].imag();
            }
        }
        return 0;
    }

private:
    const Data& data_;
    Layout layout_;
    Model fixed_;
};

Eigen::VectorXd ParametersOf(const Model& m, Layout layout)
{
    Eigen::VectorXd p(layout.Count());
    p[0] = m.Rho;
    p[1] = std::log(m.Q);
    p[2] = std::log(m.N);
    if (layout.FitGain) p[layout.Gain()] = std::log(m.Gain);
    if (layout.FitPhase) {
        p[layout.Phase()] = m.Phase;
        p[layout.Delay()] = m.Theta;
    }
    return p;
}

// The linear first guess for data divided by the through level: with
// a = (1 + N)/Q and b = 1/Q, x·(1 − S) = −j·a·S + j·b holds at every point
// for the right f0. Each trial f0 is a two-column weighted least-squares
// problem; each point weighted by 1/|x − j·a| for the noise the equation
// multiplies.
struct Guess {
    double Rho = 1, A = 0, B = 0, Residual = std::numeric_limits<double>::infinity();
};

Guess SolveAt(double rho, double aWeight, const std::vector<double>& nu, const std::vector<Complex>& s)
{
    double s11 = 0, s12 = 0, s22 = 0, r1 = 0, r2 = 0, yy = 0;
    for (std::size_t i = 0; i < nu.size(); ++i) {
        const double x = nu[i] / rho - rho / nu[i];
        const double w = 1 / (x * x + aWeight * aWeight);
        const double sr = s[i].real(), si = s[i].imag();
        // Rows [si, 0]·(a, b) = x(1 − sr) and [−sr, 1]·(a, b) = −x·si.
        const double y1 = x * (1 - sr), y2 = -x * si;
        s11 += w * (si * si + sr * sr);
        s12 += w * -sr;
        s22 += w;
        r1 += w * (si * y1 - sr * y2);
        r2 += w * y2;
        yy += w * (y1 * y1 + y2 * y2);
    }
    Guess g;
    g.Rho = rho;
    const double det = s11 * s22 - s12 * s12;
    if (!(det > 0) || !std::isfinite(det)) return g;
    g.A = (r1 * s22 - s12 * r2) / det;
    g.B = (s11 * r2 - s12 * r1) / det;
    const double residual = yy - (g.A * r1 + g.B * r2);  // the least sum of squares
    g.Residual = std::isfinite(residual) ? residual : std::numeric_limits<double>::infinity();
    return g;
}

template <typename Solve>
auto SearchF0(double from, double to, Solve solve)
{
    constexpr int kGrid = 24;
    decltype(solve(from)) best;
    int bestAt = 0;
    for (int k = 0; k <= kGrid; ++k) {
        const auto g = solve(from + (to - from) * k / kGrid);
        if (g.Residual < best.Residual) {
            best = g;
            bestAt = k;
        }
    }
    // Golden section within the grid cells on both sides of the best.
    double lo = from + (to - from) * std::max(bestAt - 1, 0) / kGrid;
    double hi = from + (to - from) * std::min(bestAt + 1, kGrid) / kGrid;
    constexpr double kRatio = 0.6180339887498949;
    double c = hi - kRatio * (hi - lo), d = lo + kRatio * (hi - lo);
    auto gc = solve(c), gd = solve(d);
    double rc = c, rd = d, rbest = from + (to - from) * bestAt / kGrid;
    for (int i = 0; i < 40; ++i) {
        if (gc.Residual < gd.Residual) {
            hi = d;
            d = c;
            gd = gc;
            c = hi - kRatio * (hi - lo);
            gc = solve(c);
        } else {
            lo = c;
            c = d;
            gc = gd;
            d = lo + kRatio * (hi - lo);
            gd = solve(d);
        }
    }
    rc = c;
    rd = d;
    if (gc.Residual < best.Residual) {
        best = gc;
        rbest = rc;
    }
    if (gd.Residual < best.Residual) {
        best = gd;
        rbest = rd;
    }
    return std::make_pair(best, rbest);
}

// With the through level unknown: S·a − c − j·x·K0 = −j·x·S, linear in a,
// the complex K0 and c = K0·b, for data whose delay is taken out.
struct FreeGuess {
    double A = 0;
    Complex K0, C;
    double Residual = std::numeric_limits<double>::infinity();
};

FreeGuess SolveFreeAt(double rho, double aWeight, const std::vector<double>& nu, const std::vector<Complex>& s)
{
    // Rows, for u = (a, Re K0, Im K0, Re c, Im c): [sr, 0, x, −1, 0]·u = x·si and
    // [si, −x, 0, 0, −1]·u = −x·sr; the normal equations need these sums only.
    double pp = 0, xsi = 0, xsr = 0, sr1 = 0, si1 = 0, xx = 0, x1 = 0, one = 0, xxsr = 0, xxsi = 0, yy = 0;
    for (std::size_t i = 0; i < nu.size(); ++i) {
        const double x = nu[i] / rho - rho / nu[i];
        const double w = 1 / (x * x + aWeight * aWeight);
        const double sr = s[i].real(), si = s[i].imag();
        const double power = sr * sr + si * si;
        pp += w * power;
        xsi += w * x * si;
        xsr += w * x * sr;
        sr1 += w * sr;
        si1 += w * si;
        xx += w * x * x;
        x1 += w * x;
        one += w;
        xxsr += w * x * x * sr;
        xxsi += w * x * x * si;
        yy += w * x * x * power;
    }
    Eigen::Matrix<double, 5, 5> normal;
    normal << pp, -xsi, xsr, -sr1, -si1,
              -xsi, xx, 0, 0, x1,
              xsr, 0, xx, -x1, 0,
              -sr1, 0, -x1, one, 0,
              -si1, x1, 0, 0, one;
    const Eigen::Matrix<double, 5, 1> rhs{0, xxsr, xxsi, -xsi, xsr};
    FreeGuess g;
    const Eigen::LDLT<Eigen::Matrix<double, 5, 5>> ldlt(normal);
    if (ldlt.info() != Eigen::Success) return g;
    const Eigen::Matrix<double, 5, 1> u = ldlt.solve(rhs);
    if (!u.allFinite()) return g;
    g.A = u[0];
    g.K0 = {u[1], u[2]};
    g.C = {u[3], u[4]};
    const double residual = yy - u.dot(rhs);  // the least sum of squares
    g.Residual = std::isfinite(residual) ? residual : std::numeric_limits<double>::infinity();
    return g;
}

// f0, Q and N guessed from data divided by the through level guessed.
Model GuessShape(const std::vector<double>& nu, const std::vector<Complex>& s, Model model, bool freeGain)
{
    const std::size_t n = nu.size();
    std::size_t m = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (std::norm(s[i]) < std::norm(s[m])) m = i;
    const double lowest = std::max(std::abs(s[m]), 1e-12);
    // The half-power width of the samples, at least a step: a = (1 + N)/Q in x.
    const double half = (1 + lowest * lowest) / 2;
    std::size_t lo = m, hi = m;
    while (lo > 0 && std::norm(s[lo - 1]) < half) --lo;
    while (hi + 1 < n && std::norm(s[hi + 1]) < half) ++hi;
    const double width = nu[std::min(hi + 1, n - 1)] - nu[lo > 0 ? lo - 1 : 0];
    double aWeight = std::max(width / 2, 1e-9) / nu[m];
    const double from = nu[m >= 2 ? m - 2 : 0];
    const double to = nu[std::min(m + 2, n - 1)];
    Guess g;
    if (freeGain) {
        FreeGuess free;
        double rho = nu[m];
        for (int pass = 0; pass < 3; ++pass) {
            const auto [best, at] = SearchF0(from, to, [&](double r) { return SolveFreeAt(r, aWeight, nu, s); });
            if (!(best.A > 0) || !std::isfinite(best.A)) break;
            free = best;
            rho = at;
            aWeight = best.A;
        }
        const double b = std::abs(free.K0) > 0 ? (free.C / free.K0).real() : 0;
        if (free.A > 0 && b > 0 && free.A > b && std::isfinite(free.A / b) && std::abs(free.K0) > 0) {
            // The through level found is K0 times the one guessed.
            model.Gain *= std::abs(free.K0);
            model.Phase -= std::arg(free.K0);
            model.Rho = rho;
            model.Q = std::clamp(1 / b, 1e-3, 1e9);
            model.N = std::clamp(free.A / b - 1, 1e-6, 1e9);
            return model;
        }
    }
    for (int pass = 0; pass < 3; ++pass) {
        g = SearchF0(from, to, [&](double r) { return SolveAt(r, aWeight, nu, s); }).first;
        if (!(g.A > 0) || !std::isfinite(g.A)) break;
        aWeight = g.A;
    }
    const double fallbackN = std::max(1 / lowest - 1, 0.05);
    model.Rho = g.Residual < std::numeric_limits<double>::infinity() ? g.Rho : nu[m];
    if (g.B > 0 && g.A > g.B && std::isfinite(g.A / g.B)) {
        model.Q = 1 / g.B;
        model.N = g.A / g.B - 1;
    } else {
        model.N = fallbackN;
        model.Q = (1 + model.N) / aWeight;
    }
    model.Q = std::clamp(model.Q, 1e-3, 1e9);
    model.N = std::clamp(model.N, 1e-6, 1e9);
    return model;
}

// K's phase and delay from the phase's slope between neighbouring points,
// weighted by the power (the floor, where the phase turns fast, counts little).
void GuessPhase(const Data& data, Model& model)
{
    const std::size_t n = data.Size();
    const std::span<const Complex> s = data.S;
    double turn = 0, span = 0;
    double angle = n > 0 ? std::arg(s[0]) : 0;  // each point's phase found once, carried to the next pair
    for (std::size_t i = 0; i + 1 < n; ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        const double w = std::min(std::norm(s[i]), std::norm(s[i + 1]));
        const double next = std::arg(s[i + 1]);
        turn += w * Wrapped(next - angle);
        angle = next;
        span += w * (data.Nu(i + 1) - data.Nu(i));
    }
    model.Theta = span > 0 && std::isfinite(turn / span) ? -turn / span : 0;
    Complex sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        sum += std::norm(s[i]) * s[i] * std::polar(1.0, model.Theta * (data.Nu(i) - 1));
    }
    model.Phase = std::isfinite(std::arg(sum)) ? -std::arg(sum) : 0;
}

// K's delay, searched over four turns of phase across the sweep either side
// of the slope's: a low Q or a narrow span puts the notch's own phase turn
// (up to half a turn each way) over the whole sweep, which the slope takes
// for delay. Each trial delay is taken out and scored by the linear
// guess's residual; the search narrows around the best three times, each
// time weighting the points by the notch's width it found.
double GuessDelay(const std::vector<double>& allNu, const std::vector<Complex>& allS, double theta0)
{
    // At most about 500 points: every k-th and the lowest's neighbours.
    std::size_t m = 0;
    for (std::size_t i = 1; i < allNu.size(); ++i)
        if (std::norm(allS[i]) < std::norm(allS[m])) m = i;
    constexpr std::size_t kMost = 500;
    const std::size_t stride = (allNu.size() + kMost - 1) / kMost;
    std::vector<double> nu;
    std::vector<Complex> s;
    for (std::size_t i = 0; i < allNu.size(); ++i) {
        if (i % stride != 0 && (i + 2 < m || i > m + 2)) continue;
        if (i == m) m = nu.size();
        nu.push_back(allNu[i]);
        s.push_back(allS[i]);
    }
    const std::size_t n = nu.size();
    const double from = nu[m >= 2 ? m - 2 : 0];
    const double to = nu[std::min(m + 2, n - 1)];
    double aWeight = std::max((to - from) / 2, 1e-9) / nu[m];
    double reach = 8 * kPi / (nu.back() - nu.front());
    std::vector<Complex> turned(n), step(n);
    double best = theta0;
    for (int round = 0; round < 3; ++round) {
        const int steps = round == 0 ? 64 : 8;  // each side
        const double centre = best, by = reach / steps;
        for (std::size_t i = 0; i < n; ++i) {
            turned[i] = s[i] * std::polar(1.0, (centre - reach) * (nu[i] - 1));
            step[i] = std::polar(1.0, by * (nu[i] - 1));
        }
        double bestResidual = std::numeric_limits<double>::infinity(), bestA = 0;
        for (int t = -steps; t <= steps; ++t) {
            const double theta = centre + by * t;
            for (int k = 0; k <= 8; ++k) {
                const FreeGuess g = SolveFreeAt(from + (to - from) * k / 8, aWeight, nu, turned);
                if (g.Residual < bestResidual && g.A > 0) {
                    bestResidual = g.Residual;
                    best = theta;
                    bestA = g.A;
                }
            }
            for (std::size_t i = 0; i < n; ++i) turned[i] *= step[i];
        }
        if (bestA > 0 && std::isfinite(bestA)) aWeight = bestA;
        reach = 2 * by;
    }
    return best;
}

// At most a few thousand points for the first guess: every k-th point and
// all around the lowest.
void Subset(const Data& data, std::vector<double>& nu, std::vector<Complex>& s, const Model& through)
{
    const std::size_t n = data.Size();
    constexpr std::size_t kMost = 2000;
    std::size_t m = 0;
    for (std::size_t i = 1; i < n; ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        if (std::norm(data.S[i]) < std::norm(data.S[m])) m = i;
    }
    const std::size_t stride = (n + kMost - 1) / kMost;
    for (std::size_t i = 0; i < n; ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        if (i % stride != 0 && (i + 50 < m || i > m + 50)) continue;
        nu.push_back(data.Nu(i));
        s.push_back(data.S[i] / through.Through(data.Nu(i)));
    }
}

// One pass over all points: the sum of the squared weighted residuals and
// the normal equations JᵀJ and Jᵀr of the layout's parameters. The Jacobian
// itself (2n × p) is never stored.
double Accumulate(const Data& data, const Model& m, Layout layout, Normal& normal, Step& gradient)
{
    const int count = layout.Count();
    double jj[kMostParameters][kMostParameters] = {};
    double jr[kMostParameters] = {};
    double sum = 0;
    Complex d[kMostParameters];
    for (std::size_t i = 0; i < data.Size(); ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        const Complex r = Linearised(m, layout, data.Nu(i), data.InverseSigma[i], data.S[i], d);
        sum += std::norm(r);
        for (int u = 0; u < count; ++u) {
            for (int v = u; v < count; ++v) jj[u][v] += d[u].real() * d[v].real() + d[u].imag() * d[v].imag();
            jr[u] += d[u].real() * r.real() + d[u].imag() * r.imag();
        }
    }
    normal.resize(count, count);
    gradient.resize(count);
    for (int u = 0; u < count; ++u) {
        for (int v = u; v < count; ++v) normal(u, v) = normal(v, u) = jj[u][v];
        gradient[u] = jr[u];
    }
    return sum;
}

// A change of χ² the noise cannot tell: a tenth of s², the χ² by which a fit
// one third of a standard error away (in the direction the data fix best)
// is worse. A notch's last passes start at the subset's least squares and
// take two or three steps, the last of them gaining a few tenths at most.
constexpr double kTellableDecrease = 0.1;
// Steps and refused trial steps together, each a pass over all points.
constexpr int kMostPolishSteps = 50;

// Levenberg–Marquardt steps on the normal equations from a point already
// near the least squares (the fit of a subset of the points): each step one
// pass over the points, p × p systems solved by Eigen. Leaves the normal
// equations at the point returned in `normal`, for the covariance.
Eigen::VectorXd Polish(const Residuals& residuals, const Data& data, Layout layout, Eigen::VectorXd p, Normal& normal)
{
    Step gradient;
    double cost = Accumulate(data, residuals.ModelOf(p), layout, normal, gradient);
    if (!std::isfinite(cost)) return p;
    // The cost is χ² of the weighted residuals; s² = cost/(2n − p) is the
    // noise's own measure of it.
    const double dof = std::max(static_cast<double>(2 * data.Size()) - layout.Count(), 1.0);
    double lambda = 1e-4;
    Normal trialNormal;
    Step trialGradient;
    for (int step = 0; step < kMostPolishSteps; ++step) {
        const double tellable = kTellableDecrease * cost / dof;
        Normal damped = normal;
        damped.diagonal() += lambda * normal.diagonal().cwiseMax(1e-300);
        const Step delta = damped.ldlt().solve(-gradient);
        if (!delta.allFinite()) break;
        // The decrease the linearised model expects: a step that expects
        // less than the noise can tell moves the parameters by a small part
        // of their uncertainty.
        const double expected = -(2 * delta.dot(gradient) + delta.dot(normal * delta));
        if (!(expected > tellable)) break;
        const Eigen::VectorXd trial = p + delta;
        const double trialCost = Accumulate(data, residuals.ModelOf(trial), layout, trialNormal, trialGradient);
        if (std::isfinite(trialCost) && trialCost <= cost) {
            const double gained = cost - trialCost;
            p = trial;
            cost = trialCost;
            normal = trialNormal;
            gradient = trialGradient;
            lambda = std::max(lambda / 10, 1e-12);
            // A step taken that gained less than the noise can tell: the
            // next would gain less still near the least squares, and a trace
            // with no notch only crawls along a valley the data do not shape.
            if (gained < tellable) break;
        } else {
            lambda *= 10;
            if (lambda > 1e10) break;
        }
    }
    return p;
}

// Each point's leverage under the present weights, h = jᵀ(JᵀJ)⁻¹j summed over
// its real and imaginary rows: the part of its own noise the fit follows
// (all of them sum to the number of parameters). The one point on a deep
// floor of a coarse sweep has h near 1, and its residual says little of the
// noise there.
std::vector<double> Leverages(const Data& data, const Model& m, Layout layout)
{
    const int count = layout.Count();
    Normal normal;
    Step gradient;
    Accumulate(data, m, layout, normal, gradient);
    const Normal inverse = normal.ldlt().solve(Normal::Identity(count, count));
    std::vector<double> leverages(data.Size());
    Complex d[kMostParameters];
    Step re(count), im(count);
    for (std::size_t i = 0; i < data.Size(); ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        Linearised(m, layout, data.Nu(i), data.InverseSigma[i], data.S[i], d);
        for (int u = 0; u < count; ++u) {
            re[u] = d[u].real();
            im[u] = d[u].imag();
        }
        leverages[i] = re.dot(inverse * re) + im.dot(inverse * im);
    }
    return leverages;
}

// σ² = σ_floor² + (ε·|model|)², per real component, fitted to the squared
// residuals weighted by the present σ⁴ (each squared residual scatters by its
// variance). A residual the fit has partly followed is scaled up by
// 1/(1 − h/2), which makes its square a fair measure of σ², and counts for
// less by that factor: without it the few points of a floor, which the fit
// follows closely, make the floor's noise look smaller than it is and get
// too much weight. Over all points of a long sweep (after the passes on its
// subset) each leverage is tiny, and finding them would cost as much as the fit.
TraceNoise Reweight(const Model& m, Layout layout, Data& data, bool withLeverages)
{
    const std::size_t n = data.Size();
    const std::vector<double> leverages = withLeverages ? Leverages(data, m, layout) : std::vector<double>();
    double s00 = 0, s01 = 0, s11 = 0, r0 = 0, r1 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        const Complex model = Point(m, data.Nu(i), layout.FitPhase).Value();
        const double power = std::norm(model);
        const double kept = withLeverages ? std::clamp(1 - leverages[i] / 2, kLeastKept, 1.0) : 1.0;
        const double half = std::norm(model - data.S[i]) / 2 / kept;
        const double v = 1 / (data.InverseSigma[i] * data.InverseSigma[i]);
        const double w = kept / (v * v);
        s00 += w;
        s01 += w * power;
        s11 += w * power * power;
        r0 += w * half;
        r1 += w * power * half;
        data.InverseSigma[i] = power;  // until the new σ is known
    }
    const double least = 1e-24 * m.Gain * m.Gain;
    double floor2 = 0, ratio2 = 0;
    const double det = s00 * s11 - s01 * s01;
    if (det > 0 && std::isfinite(det)) {
        floor2 = (r0 * s11 - s01 * r1) / det;
        ratio2 = (s00 * r1 - s01 * r0) / det;
    }
    if (!(floor2 > 0 && ratio2 > 0 && std::isfinite(floor2 + ratio2))) {
        // One of the two alone: the one the joint fit left above 0.
        if (ratio2 > 0 && std::isfinite(ratio2) && s11 > 0) {
            floor2 = 0;
            ratio2 = r1 / s11;
        } else {
            floor2 = s00 > 0 ? r0 / s00 : 0;
            ratio2 = 0;
        }
    }
    floor2 = std::max(std::isfinite(floor2) ? floor2 : 0, least);
    ratio2 = std::isfinite(ratio2) ? std::max(ratio2, 0.0) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        data.InverseSigma[i] = 1 / std::sqrt(floor2 + ratio2 * data.InverseSigma[i]);
    }
    return {std::sqrt(floor2), std::sqrt(ratio2)};
}

Eigen::VectorXd Minimise(Residuals residuals, Eigen::VectorXd p)
{
    Eigen::LevenbergMarquardt<Residuals> lm(residuals);
    lm.parameters.maxfev = 200;
    lm.parameters.ftol = 1e-12;
    lm.parameters.xtol = 1e-12;
    lm.minimize(p);
    return p;
}

// The half-width of Q's 95 % interval: from the covariance s²·(JᵀJ)⁻¹ of
// ln Q, but with Student's t in place of the normal's 1.96 and widened by
// the residuals' run along the sweep.
//
// The weights are the noise the fit estimated, and on a coarse sweep Q rests
// on the few points near the floor, whose noise only those few residuals
// tell: the variance of Q is then known to a handful of degrees of freedom,
// not to 2n − p. Written as Σ c_i·σ_i² (c_i what point i's noise variance
// adds to Q's), it is A·σ_floor² + B·ε² with A = Σ c_i, B = Σ c_i·|S_i|²,
// and σ_floor², ε² are the linear fit of the squared residuals Reweight
// makes: a sum of those residuals, whose degrees of freedom Satterthwaite's
// rule counts. A model that misses the sweep (a coil whose resistance grows
// with frequency) leaves residuals that follow each other from point to
// point, which independent noise does not; their correlation widens the
// interval as it widens a mean's.
double QHalfWidth95(const Data& data, const Model& m, Layout layout, const Normal& normal, double s2,
                    const TraceNoise& noise, bool fewPoints)
{
    const int count = layout.Count();
    const Normal inverse = normal.ldlt().solve(Normal::Identity(count, count));
    const Step u = inverse.col(1);  // ln Q's row of (JᵀJ)⁻¹
    const double variance = std::max(s2 * inverse(1, 1), 0.0);  // of ln Q
    RunInflation run;
    if (!fewPoints) {
        // A long sweep (more than 4000 points) has a hundred or more near
        // f0 even over ±20·W, and the floor's noise known to hundreds of
        // degrees of freedom: t is the normal's to within 1 %. A few
        // thousand pairs of neighbours tell the run; a pass over all points
        // would cost a tenth of the fit.
        constexpr std::size_t kPairs = 2000;
        const std::size_t stride = std::max<std::size_t>(1, data.Size() / kPairs);
        const auto weighted = [&](std::size_t i) {
            return (Point(m, data.Nu(i), layout.FitPhase).Value() - data.S[i]) * data.InverseSigma[i];
        };
        for (std::size_t i = 0; i + 1 < data.Size(); i += stride) run.AddPair(weighted(i), weighted(i + 1));
        return StudentT95(std::numeric_limits<double>::infinity()) * m.Q * std::sqrt(variance * run.Factor());
    }
    const std::vector<double> leverages = Leverages(data, m, layout);
    // One pass, nothing stored per point: the sums below give A and B,
    // Reweight's normal equations M and, for g_j = w_j·(α + β·|S_j|²),
    // Σ g_j·σ_j² and Σ (g_j·σ_j²)² once α and β are known.
    double a = 0, b = 0;                                        // A, B
    double s00 = 0, s01 = 0, s11 = 0;                           // M = Σ w·(1, p; p, p²), p = |S|²
    double v0 = 0, v1 = 0, q0 = 0, q1 = 0, q2 = 0;              // Σ wσ²·(1, p), Σ (wσ²)²·(1, p, p²)
    Complex d[kMostParameters];
    for (std::size_t i = 0; i < data.Size(); ++i) {
        data.Stop.ThrowIfRequestedAt(i);
        const double inverseSigma = data.InverseSigma[i];
        const Complex weighted = Linearised(m, layout, data.Nu(i), inverseSigma, data.S[i], d);
        run.Add(weighted);
        double re = 0, im = 0;
        for (int c = 0; c < count; ++c) {
            re += u[c] * d[c].real();
            im += u[c] * d[c].imag();
        }
        const double sigma2 = 1 / (inverseSigma * inverseSigma);
        const double power = std::norm(weighted / inverseSigma + data.S[i]);  // |model|²
        const double contribution = (re * re + im * im) / sigma2;
        a += contribution;
        b += contribution * power;
        const double kept = std::clamp(1 - leverages[i] / 2, kLeastKept, 1.0);
        const double w = kept / (sigma2 * sigma2), ws = w * sigma2;
        s00 += w;
        s01 += w * power;
        s11 += w * power * power;
        v0 += ws;
        v1 += ws * power;
        q0 += ws * ws;
        q1 += ws * ws * power;
        q2 += ws * ws * power * power;
    }
    // (α, β) = (A, B)·M⁻¹, or with one of the noise's terms left at 0 the other's alone.
    const double det = s00 * s11 - s01 * s01;
    const bool both = noise.Floor > 0 && noise.Ratio > 0 && det > 0 && std::isfinite(det);
    const double alpha = both ? (a * s11 - b * s01) / det : noise.Ratio > 0 ? 0 : a / s00;
    const double beta = both ? (b * s00 - a * s01) / det : noise.Ratio > 0 ? b / s11 : 0;
    // Satterthwaite: 2·(Σ g·σ²)²/Σ (g·σ²)², each half squared residual having two degrees of freedom.
    const double sum = alpha * v0 + beta * v1;
    const double squares = alpha * alpha * q0 + 2 * alpha * beta * q1 + beta * beta * q2;
    const double dof = squares > 0 ? 2 * sum * sum / squares : std::numeric_limits<double>::infinity();
    return StudentT95(dof) * m.Q * std::sqrt(variance * run.Factor());
}

[[noreturn]] void Fail(SweepErrorKind kind, std::string_view file, const std::string& reason,
                       std::optional<NotchEstimate> estimate = std::nullopt)
{
    throw SweepError(kind, file, 0, reason, estimate);
}

std::string Percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g %%", value * 100);
    return text;
}

} // namespace

Complex ThroughLevel::At(double fHz) const { return std::polar(Gain, -(PhaseRad + 2 * kPi * fHz * DelayS)); }

Complex NotchFit::S21At(double fHz) const
{
    const Complex w(0, Q * (fHz / F0Hz - F0Hz / fHz));
    return Through.At(fHz) * (1.0 + w) / (1.0 + N + w);
}

double NotchFit::FloorPower() const
{
    const double floor = Through.Gain / (1 + N);
    return floor * floor;
}

// The fit itself. needDeepSample: refuse a sweep no point of which lies
// 3 dB below the through level (FitNotch asks again without, for a shallow
// notch the phase shows).
NotchFit detail::FitOnce(const Sweep& sweep, Reference reference, std::string_view fileName, StopRequest stop,
                 bool needDeepSample)
{
    const std::size_t n = sweep.FrequencyHz.size();
    if (n < 3 || sweep.S21.size() != n) Fail(SweepErrorKind::BadSweep, fileName, "a sweep needs at least 3 points");
    const double first = sweep.FrequencyHz.front(), last = sweep.FrequencyHz.back();
    if (!(first > 0)) Fail(SweepErrorKind::BadSweep, fileName, "a notch is fitted to frequencies above 0 Hz only");
    stop.ThrowIfRequested();
    double lowest = std::abs(sweep.S21[0]), highest = lowest;
    for (std::size_t i = 0; i < n; ++i) {
        stop.ThrowIfRequestedAt(i);
        lowest = std::min(lowest, std::abs(sweep.S21[i]));
        highest = std::max(highest, std::abs(sweep.S21[i]));
    }
    if (!(highest > 0)) Fail(SweepErrorKind::NoNotch, fileName, "|S21| is 0 at every point");
    if (highest * highest > kPeakAboveEnds * std::max(std::norm(sweep.S21.front()), std::norm(sweep.S21.back())))
        Fail(SweepErrorKind::Peak, fileName,
             "a point lies 3 dB above both ends of the sweep: it shows a peak, not a notch");

    Layout layout;
    Model start;
    if (reference == Reference::Through) {
        if (!(lowest < 1))
            Fail(SweepErrorKind::NoNotch, fileName,
                 std::string("no point lies below |S21| = 1 (0 dB)")
                     + (lowest > 1 ? ": the sweep lies above 0 dB; --reference fit fits the through level "
                                     "(a gain or loss outside the calibration)"
                                   : ""));
    } else if (reference == Reference::Ends) {
        start.Gain = (std::abs(sweep.S21.front()) + std::abs(sweep.S21.back())) / 2;
        if (!(lowest < start.Gain))
            Fail(SweepErrorKind::NoNotch, fileName, "no point lies below the mean |S21| of the first and last point");
        layout.FitPhase = true;
    }
    // With |K| known (1, or the ends'), whether a point lies 3 dB below it
    // needs no fit: a flat trace is refused before the fit's passes, with
    // the words the fit would end in.
    if (needDeepSample && reference != Reference::Fit
        && !(lowest * lowest <= kLowestSampleBelowThrough * start.Gain * start.Gain))
        Fail(SweepErrorKind::NoNotch, fileName, std::string(kNoSampleBelowThrough));
    if (reference == Reference::Fit) {
        start.Gain = highest;
        layout.FitGain = layout.FitPhase = true;
    }
    if (2 * n < static_cast<std::size_t>(layout.Count()) + 2)
        Fail(SweepErrorKind::BadSweep, fileName,
             "a fit of the through level needs at least 4 points, this sweep has " + std::to_string(n));

    // Frequencies relative to the middle of the sweep.
    const double fm = std::sqrt(first) * std::sqrt(last);
    Data data;
    data.Stop = stop;
    data.F = sweep.FrequencyHz;
    data.S = sweep.S21;
    data.Fm = fm;
    if (layout.FitPhase) GuessPhase(data, start);
    {
        std::vector<double> nu;
        std::vector<Complex> s;
        Subset(data, nu, s, start);
        if (layout.FitPhase) {
            // s is the data over K with its delay: put the delay back and search it.
            for (std::size_t i = 0; i < nu.size(); ++i) s[i] *= std::polar(1.0, -start.Theta * (nu[i] - 1));
            const double theta = GuessDelay(nu, s, start.Theta);
            for (std::size_t i = 0; i < nu.size(); ++i) s[i] *= std::polar(1.0, theta * (nu[i] - 1));
            start.Theta = theta;
        }
        stop.ThrowIfRequested();
        const double fixedGain = start.Gain;
        start = GuessShape(nu, s, start, layout.FitPhase);
        if (!layout.FitGain) start.Gain = fixedGain;
    }
    stop.ThrowIfRequested();

    // Weights: first an analyser's usual noise, then the data's own, three
    // times. A long sweep takes its first passes on a few thousand of its
    // points (every k-th and all around the lowest), its last on all.
    const auto initialWeights = [&](Data& d) {
        // Grown point by point: filling 80 MB at once would hold a stop up for tens of milliseconds.
        d.InverseSigma.clear();
        d.InverseSigma.reserve(d.Size());
        for (std::size_t i = 0; i < d.Size(); ++i) {
            stop.ThrowIfRequestedAt(i);
            d.InverseSigma.push_back(1 / std::sqrt(1e-8 * highest * highest + 1e-6 * std::norm(d.S[i])));
        }
    };
    constexpr std::size_t kCoarse = 4000;
    Eigen::VectorXd p = ParametersOf(start, layout);
    const Residuals residuals(data, layout, start);
    Normal normal;
    TraceNoise noise;  // the data's own, once reweighted
    if (n > kCoarse) {
        Data coarse;
        coarse.Stop = stop;
        std::size_t lowestAt = 0;
        for (std::size_t i = 1; i < n; ++i) {
            stop.ThrowIfRequestedAt(i);
            if (std::norm(data.S[i]) < std::norm(data.S[lowestAt])) lowestAt = i;
        }
        const std::size_t stride = (n + kCoarse / 2 - 1) / (kCoarse / 2);
        for (std::size_t i = 0; i < n; ++i) {
            stop.ThrowIfRequestedAt(i);
            if (i % stride != 0 && (i + 100 < lowestAt || i > lowestAt + 100)) continue;
            coarse.KeptF.push_back(data.F[i]);
            coarse.KeptS.push_back(data.S[i]);
        }
        coarse.F = coarse.KeptF;
        coarse.S = coarse.KeptS;
        coarse.Fm = fm;
        initialWeights(coarse);
        const Residuals few(coarse, layout, start);
        p = Minimise(few, p);
        for (int pass = 0; pass < 2; ++pass) {
            noise = Reweight(few.ModelOf(p), layout, coarse, true);
            p = Minimise(few, p);
        }
        const double subsetGain = few.ModelOf(p).Gain;
        if (needDeepSample && layout.FitGain
            && !(lowest * lowest <= kSubsetThroughMargin * kLowestSampleBelowThrough * subsetGain * subsetGain))
            Fail(SweepErrorKind::NoNotch, fileName, std::string(kNoSampleBelowThrough));
        stop.ThrowIfRequested();
        initialWeights(data);  // only now: a sweep refused above never needs them
        // The last pass on all points, from the subset's least squares:
        // a few steps on the normal equations.
        noise = Reweight(residuals.ModelOf(p), layout, data, false);
        p = Polish(residuals, data, layout, p, normal);
    } else {
        initialWeights(data);
        p = Minimise(residuals, p);
        for (int pass = 0; pass < 3; ++pass) {
            noise = Reweight(residuals.ModelOf(p), layout, data, true);
            p = Minimise(residuals, p);
        }
        Step gradient;
        Accumulate(data, residuals.ModelOf(p), layout, normal, gradient);
    }
    const Model m = residuals.ModelOf(p);

    // s² of the weighted residuals, which scales the covariance (JᵀJ)⁻¹ of Q's interval, and the residual
    // relative to the through level; the lowest point below it.
    const int count = layout.Count();
    double weighted = 0, sum = 0;
    double lowestBelowThrough = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        stop.ThrowIfRequestedAt(i);
        const Point point(m, data.Nu(i), layout.FitPhase);
        const Complex error = point.K * point.Shape - data.S[i];
        sum += std::norm(error);
        weighted += std::norm(error) * data.InverseSigma[i] * data.InverseSigma[i];
        lowestBelowThrough = std::min(lowestBelowThrough, std::norm(data.S[i]) / std::norm(point.K));
    }
    const double dof = static_cast<double>(2 * n) - count;
    const double s2 = weighted / dof;

    NotchFit fit;
    fit.F0Hz = m.Rho * fm;
    fit.Q = m.Q;
    fit.N = m.N;
    fit.Through.Gain = m.Gain;
    fit.Through.DelayS = m.Theta / (2 * kPi * fm);
    fit.Through.PhaseRad = Wrapped(m.Phase - m.Theta);
    fit.DepthDb = 20 * std::log10(1 + m.N);
    const double c = (1 + m.N) / m.Q;
    const double root = std::sqrt(1 + c * c / 4);
    fit.LowHz = fit.F0Hz * (root - c / 2);
    fit.HighHz = fit.F0Hz * (root + c / 2);
    fit.QHalfWidth95 = QHalfWidth95(data, m, layout, normal, s2, noise, n <= kCoarse);
    fit.ResidualRms = std::sqrt(sum / static_cast<double>(n)) / m.Gain;
    // Relative to the through level, as a sweep to plan would be measured.
    fit.Noise = {noise.Floor / m.Gain, noise.Ratio};
    // A refusal carries the notch when the sweep told its f0 and width: a
    // notch no wider than ten sweeps and no narrower than a ten-thousandth of
    // one, within a span of the sweep's ends (a notch beside the sweep, one
    // too coarse or too wide for it, can be swept again). A sweep that shows
    // no notch tells no width.
    const auto refuse = [&](SweepErrorKind kind, const std::string& reason) {
        // W = √(1 + N)·f0/Q, the width the sweep to plan is counted in.
        const double span = last - first, width = std::sqrt(1 + fit.N) * fit.F0Hz / fit.Q;
        const bool told = kind != SweepErrorKind::NoNotch && std::isfinite(fit.F0Hz) && std::isfinite(fit.Q)
                          && fit.Q > 0 && std::isfinite(fit.N) && fit.N > 0 && std::isfinite(width)
                          && width <= 10 * span && width >= 1e-4 * span && fit.F0Hz > first - span
                          && fit.F0Hz < last + span;
        Fail(kind, fileName, reason, told ? std::optional(fit.Estimate()) : std::nullopt);
    };

    const bool finite = std::isfinite(fit.F0Hz) && std::isfinite(fit.Q) && std::isfinite(fit.N)
                        && std::isfinite(fit.DepthDb) && std::isfinite(fit.LowHz) && std::isfinite(fit.HighHz)
                        && std::isfinite(fit.QHalfWidth95) && std::isfinite(fit.ResidualRms)
                        && std::isfinite(fit.Through.Gain) && std::isfinite(fit.Through.PhaseRad)
                        && std::isfinite(fit.Through.DelayS) && fit.Through.Gain > 0 && fit.WidthHz() > 0;
    if (!finite) refuse(SweepErrorKind::NotOneNotch, "the fit finds no notch of this shape");

    // The sweep must show the notch.
    if (needDeepSample && !(lowestBelowThrough <= kLowestSampleBelowThrough))
        refuse(SweepErrorKind::NoNotch, std::string(kNoSampleBelowThrough));
    // A sweep that dips but follows no single notch (two sections, a peak
    // beside the dip) is told so before asking where the fitted curve rises.
    const double size = m.N / (1 + m.N);
    if (fit.ResidualRms > kMostResidual * size)
        refuse(SweepErrorKind::NotOneNotch,
             "the residual of the fit is " + Percent(fit.ResidualRms / size)
                 + " of the notch's size (at most " + Percent(kMostResidual)
                 + "): the sweep is not one notch of this shape"
                 + (reference == Reference::Through && highest > 1
                        ? "; it rises above 0 dB: --reference fit fits the through level"
                        : ""));
    const double halfway = 1 / (1 + m.N);  // |S21/K|² halfway in dB from the floor to the through level
    const bool risesBelow = std::norm(m.Shape(data.Nu(0))) >= halfway && fit.F0Hz > first;
    const bool risesAbove = std::norm(m.Shape(data.Nu(n - 1))) >= halfway && fit.F0Hz < last;
    // A sweep 3 dB below a known through level within a notch no wider than
    // ten sweeps is a zoom onto its floor, not a flat response (whose fit is
    // a notch of a very low Q, far wider): it is told the span to sweep.
    // With the level fitted, the floor alone leaves it anywhere above.
    const bool zoom = reference != Reference::Fit && std::sqrt(1 + fit.N) * fit.F0Hz / fit.Q <= 10 * (last - first);
    if (!risesBelow && !risesAbove && zoom && lowestBelowThrough <= kLowestSampleBelowThrough && fit.F0Hz > first
        && fit.F0Hz < last)
        refuse(SweepErrorKind::NotchOutsideSweep,
               "the sweep lies within the notch's floor: it does not rise halfway (in dB) to the through level on "
               "either side");
    if (!risesBelow && !risesAbove)
        refuse(SweepErrorKind::NoNotch,
             "the sweep shows no notch: the fitted curve does not rise from a floor on either side within the sweep");
    if (!(fit.F0Hz > first && fit.F0Hz < last))
        refuse(SweepErrorKind::NotchOutsideSweep, "the fitted notch lies outside the sweep");
    if (!risesBelow || !risesAbove)
        refuse(SweepErrorKind::NotchOutsideSweep,
             std::string("the notch does not rise halfway (in dB) to the through level ")
                 + (risesBelow ? "above" : "below") + " its floor within the sweep");
    return fit;
}

Components ComponentsOf(const NotchFit& fit, Fixture fixture, double zOhm)
{
    const double w0 = 2 * kPi * fit.F0Hz;
    Components c;
    if (fixture == Fixture::Parallel) {
        c.ResistanceOhm = 2 * zOhm * fit.N;
        c.InductanceH = c.ResistanceOhm / (w0 * fit.Q);
    } else {
        c.ResistanceOhm = zOhm / (2 * fit.N);
        c.InductanceH = fit.Q * c.ResistanceOhm / w0;
    }
    c.CapacitanceF = 1 / (w0 * w0 * c.InductanceH);
    return c;
}

namespace detail {

void ResidualsAndJacobian(const Sweep& sweep, bool fitGain, bool fitPhase, const std::vector<double>& p,
                          std::vector<double>& residuals, std::vector<double>& jacobian)
{
    Data data;
    data.F = sweep.FrequencyHz;
    data.S = sweep.S21;
    data.Fm = std::sqrt(sweep.FrequencyHz.front()) * std::sqrt(sweep.FrequencyHz.back());
    data.InverseSigma.assign(sweep.S21.size(), 1.0);
    Layout layout;
    layout.FitGain = fitGain;
    layout.FitPhase = fitPhase;
    const Residuals functor(data, layout, Model{});
    const Eigen::VectorXd parameters = Eigen::Map<const Eigen::VectorXd>(p.data(), static_cast<Eigen::Index>(p.size()));
    Eigen::VectorXd values(functor.values());
    Eigen::MatrixXd derivatives(functor.values(), functor.inputs());
    functor(parameters, values);
    functor.df(parameters, derivatives);
    residuals.assign(values.data(), values.data() + values.size());
    jacobian.resize(static_cast<std::size_t>(derivatives.size()));
    for (Eigen::Index row = 0; row < derivatives.rows(); ++row)
        for (Eigen::Index column = 0; column < derivatives.cols(); ++column)
            jacobian[static_cast<std::size_t>(row * derivatives.cols() + column)] = derivatives(row, column);
}

} // namespace detail

} // namespace sweep
