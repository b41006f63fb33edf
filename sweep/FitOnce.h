// SPDX-License-Identifier: GPL-3.0-or-later
// The fit of one notch to a sweep, before FitNotch asks what the data can
// tell (sweep/FitLimits.cpp): the same refusals, with the need for a point
// 3 dB below the through level as an option.
#pragma once

#include "NotchFit.h"

namespace sweep::detail {

NotchFit FitOnce(const Sweep& sweep, Reference reference, std::string_view fileName, StopRequest stop,
                 bool needDeepSample);

} // namespace sweep::detail
