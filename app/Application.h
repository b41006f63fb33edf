// SPDX-License-Identifier: GPL-3.0-or-later
// What the program sets up for the whole application before its window:
// the font the form is designed with, the desktop entry that names the program
// "L/C-Kalvora" in the taskbar, and the icon.
#pragma once

#include <thread>

// Reads the system's font configuration (fontconfig's files and its cache of
// every installed font: a third of the work before the window is painted) on
// a thread of its own, begun before the application exists, so that it is
// done while Qt connects to the display. Wait() before the first font.
class TFontConfigurationReader {
public:
    TFontConfigurationReader();
    ~TFontConfigurationReader() { Wait(); }
    TFontConfigurationReader(const TFontConfigurationReader&) = delete;
    TFontConfigurationReader& operator=(const TFontConfigurationReader&) = delete;

    void Wait()
    {
        if (FReader.joinable()) FReader.join();
    }

private:
    std::thread FReader;
};

// The family the window is drawn in, as TForm10.ui names it.
inline constexpr char kDesignFamily[] = "Liberation Sans";

void SetUpApplication();
