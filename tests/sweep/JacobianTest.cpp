// SPDX-License-Identifier: GPL-3.0-or-later
// The derivatives the fit's solver is given, checked against central
// differences of its own residuals, for each set of parameters it moves
// (the notch alone; with the through level's phase and delay; with its gain
// too) and at points off the truth, where a slip in one term shows.
#include "FitOnce.h"
#include "SweepOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct LayoutCase {
    const char* Name;
    bool FitGain, FitPhase;
    std::vector<double> P;  // f0/fm, ln Q, ln N[, ln k][, φ', θ]
};

class JacobianTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(JacobianTest, MatchesCentralDifferences)
{
    const LayoutCase c = GetParam();
    const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 120, 30);
    const sweep::Sweep sweep = synthetic::SweepOf(synthetic::Span(circuit, 4, 0.1, 61));
    std::vector<double> residuals, jacobian;
    sweep::detail::ResidualsAndJacobian(sweep, c.FitGain, c.FitPhase, c.P, residuals, jacobian);
    const std::size_t rows = residuals.size(), columns = c.P.size();
    ASSERT_EQ(jacobian.size(), rows * columns);
    for (std::size_t column = 0; column < columns; ++column) {
        // A step of 1e-6 of the parameter's size: the difference's truncation
        // error (h²·f‴/6) and its rounding (ε·|r|/h) both stay near 1e-9 of a
        // derivative of order 1 to 100.
        const double h = 1e-6 * std::max(1.0, std::abs(c.P[column]));
        std::vector<double> up = c.P, down = c.P, rUp, rDown, unused;
        up[column] += h;
        down[column] -= h;
        sweep::detail::ResidualsAndJacobian(sweep, c.FitGain, c.FitPhase, up, rUp, unused);
        sweep::detail::ResidualsAndJacobian(sweep, c.FitGain, c.FitPhase, down, rDown, unused);
        double largest = 0;
        for (std::size_t row = 0; row < rows; ++row) largest = std::max(largest, std::abs(jacobian[row * columns + column]));
        for (std::size_t row = 0; row < rows; ++row) {
            const double numeric = (rUp[row] - rDown[row]) / (2 * h);
            EXPECT_NEAR(jacobian[row * columns + column], numeric, 1e-6 * largest + 1e-9)
                << "parameter " << column << ", row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JacobianTest,
    testing::Values(LayoutCase{"Notch", false, false, {1.0004, std::log(130.0), std::log(25.0)}},
                    LayoutCase{"PhaseAndDelay", false, true, {0.9995, std::log(110.0), std::log(35.0), 0.7, -3.1}},
                    LayoutCase{"GainPhaseAndDelay", true, true,
                               {1.0003, std::log(125.0), std::log(28.0), std::log(0.8), -0.4, 5.2}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
