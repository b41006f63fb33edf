// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a swept notch as SVG, for people to check the fit by eye:
// |S21| in dB relative to the through level against frequency, the sweep's
// points, the fitted curve through them, f0 and the fitted notch's width at
// half power. Drawn here once for kalvora-cli --plot and the window alike.
#pragma once

#include "NotchFit.h"
#include "Touchstone.h"

#include <string>

namespace sweep {

// fileName is shortened in its middle when long and need not be UTF-8;
// caption (UTF-8) follows it in the title: both Q, say.
std::string NotchPictureSvg(const Sweep& sweep, const NotchFit& fit, const std::string& fileName,
                            const std::string& caption);

} // namespace sweep
