// SPDX-License-Identifier: GPL-3.0-or-later
// A Touchstone file dropped onto the window, or named on the command line:
// its fitted notch fills the frequency and the notch depth, the file's
// reference resistance fills Z (as kalvora-cli takes it), the window
// recalculates as when a field is left, and the sweep's own window shows the
// notch and its fit (SweepWindow.h). A 1-port file is a transmission trace.
// The file is read and fitted off the window's thread (SweepLoader.h).
#pragma once

#include <QByteArray>

class TForm10;

// Lets the window, and its number fields, take a dropped file: a drag that
// carries local files is accepted anywhere on the window (a field does not
// paste their names), and the drop reaches TForm10::SweepDropped once the
// drag has ended.
void AcceptSweepDrops(TForm10* form);

// Opens the file as if it had been dropped onto the window; its name as the
// system spells it (its bytes on Unix, which need not be UTF-8; UTF-8 on Windows).
void OpenSweepFile(TForm10* form, const QByteArray& systemPath);
