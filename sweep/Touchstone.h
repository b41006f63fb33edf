// SPDX-License-Identifier: GPL-3.0-or-later
// The Touchstone reader (versions 1.x and 2.x): from a file's text to the
// complex S21 at each frequency. Time and memory are linear in the size of
// the text; numbers are read without regard to the locale.
#pragma once

#include "Cancellation.h"

#include <complex>
#include <string_view>
#include <vector>

namespace sweep {

struct Sweep {
    std::vector<double> FrequencyHz;         // strictly increasing, at least 3
    std::vector<std::complex<double>> S21;   // finite
    double ReferenceOhm = 50;                // the reference resistance (port 1's)
    int Ports = 2;

    double Power(std::size_t i) const { return std::norm(S21[i]); }  // |S21|²
};

struct ReadOptions {
    // A 1-port file's one parameter read as S21 (an exported transmission
    // trace); without it a 1-port file is refused. No effect on 2-port files.
    bool Transmission = false;
    // Looked at every few thousand lines; once requested, ReadTouchstone throws Cancelled.
    StopRequest Stop = {};
};

// fileName names the file in error messages and gives the port count by an
// .sNp extension. Throws SweepError (bad-sweep), or Cancelled when options.Stop is requested.
Sweep ReadTouchstone(std::string_view text, std::string_view fileName, ReadOptions options = {});

} // namespace sweep
