// SPDX-License-Identifier: GPL-3.0-or-later
// A window of fixed size (the main window, the message boxes) on every desktop.
#pragma once

class QWidget;

// Call after the window has its flags and fixed size, before it is shown.
// The window refuses the maximised and full-screen states, however they are
// asked for, and stays at its size. Where the program draws the title bar
// itself (Wayland without server-side decorations), the bar is one of its own:
// the caption from its first letter, elided at its end, and a close button,
// never a maximise button or a resizing edge.
void SetUpFixedWindow(QWidget* window);
