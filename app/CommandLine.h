// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version, answered without a
// display, and one sweep file to open in the window. Without arguments the
// calculator starts as it is; Qt's own options (-platform, -style, ...) work
// as in every Qt program. Any other argument is an error: one line on stderr,
// exit status 2, and no window.
#pragma once

#include <QByteArray>

#include <optional>

class TForm10;

struct TCommandLine {
    std::optional<int> ExitStatus;  // the program ends here with this status
    QByteArray SweepFile;           // a Touchstone file to open in the window, as the system spells
                                    // its absolute name (SystemPaths.h), or none
};

// Runs before the application exists (or beside one that does).
TCommandLine ReadCommandLine(int argc, char* argv[]);

// Opens the sweep file named on the command line as if it had been dropped
// onto the window, once the window is on the screen with its first results:
// a bad file is reported over the window, as a bad dropped file is.
void OpenSweepOnceShown(TForm10* form, const QByteArray& file);
