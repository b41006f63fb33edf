// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in two kinds of the window's controls, chosen in
// the form by a property of their own (set before any screen reader can ask):
// - a group box with "listsOnlyChildrenInView" lists only the controls that lie
//   in its area: the two circuit pictures share one place, and the other
//   circuit's picture is moved out of view; it is no part of the window;
// - a label with "announcesItsText" offers its text as text, so that a changed
//   result can be announced as changed text (QAccessibleTextUpdateEvent),
//   which is what a screen reader reads out.
#pragma once

// Before the first such control is built.
void InstallAccessibleViews();
