// SPDX-License-Identifier: GPL-3.0-or-later
// What the program sets up for the whole application before its window:
// the font the form is designed with, the desktop entry that names the program
// "L/C-Kalvora" in the taskbar, and the icon.
#pragma once

void SetUpApplication();
