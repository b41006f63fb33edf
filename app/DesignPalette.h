// SPDX-License-Identifier: GPL-3.0-or-later
// The window is a designed surface: white window, green result panel, red and
// blue result texts, black on white fields. The colours its form does not set
// itself are pinned too, so that a dark or high-contrast desktop scheme cannot
// mix its colours into the design (white text on the white window, black
// values on a dark field). Windows of their own (message boxes, menus) keep
// the system's colours.
#pragma once

class QWidget;

// Every colour role of every group of `form`'s palette: its form's own where
// it sets one, the design's light scheme everywhere else.
void PinDesignPalette(QWidget* form);
