// SPDX-License-Identifier: GPL-3.0-or-later
// A title bar of the window's own, for where the program draws the title bar
// itself: the window's icon, its caption from the first letter (elided at its
// end) and a close button; a press on it moves the window, a double-click does
// nothing. It keeps the desktop's colours and font, as a compositor's would.
#pragma once

class QWidget;

// Makes the window frameless, puts the bar at its top and moves what the
// window held below it; a window of fixed size grows by the bar's height.
void AddTitleBar(QWidget* window);

// The bar's object name.
inline constexpr const char* kTitleBarName = "TitleBar";
