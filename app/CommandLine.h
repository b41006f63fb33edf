// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version, answered without a
// display. Without arguments the calculator starts; Qt's own options
// (-platform, -style, ...) work as in every Qt program. Any other argument is
// an error: one line on stderr, exit status 2, and no window.
#pragma once

#include <optional>

// Runs before the application exists. Returns the exit status when the
// program ends here, or nothing when the calculator is to start.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);
