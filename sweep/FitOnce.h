// SPDX-License-Identifier: GPL-3.0-or-later
// The fit of one notch to a sweep, before FitNotch asks what the data can
// tell (sweep/FitLimits.cpp): the same refusals, with the need for a point
// 3 dB below the through level as an option.
#pragma once

#include "NotchFit.h"

#include <vector>

namespace sweep::detail {

NotchFit FitOnce(const Sweep& sweep, Reference reference, std::string_view fileName, StopRequest stop,
                 bool needDeepSample);

// For the tests of the solver's derivatives: the residuals (real and
// imaginary part of model − S21 at each point, unit weights) of the
// parameters p = (f0/fm, ln Q, ln N[, ln k][, φ', θ]), fm the sweep's
// geometric middle, and the analytic Jacobian the solver is given, row-major
// (2·points × parameters). With fitGain the gain is a parameter, with
// fitPhase the phase and delay are.
void ResidualsAndJacobian(const Sweep& sweep, bool fitGain, bool fitPhase, const std::vector<double>& p,
                          std::vector<double>& residuals, std::vector<double>& jacobian);

} // namespace sweep::detail
