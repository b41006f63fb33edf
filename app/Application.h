// What the program sets up for the whole application before its window:
// the title "L/C-Kalvora" (taskbar, error reports) and the icon.
#pragma once

void SetUpApplication();
