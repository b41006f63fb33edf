// SPDX-License-Identifier: GPL-3.0-or-later
// L/C-Kalvora: the notch-method Q meter for radio amateurs.
#include "Application.h"
#include "CommandLine.h"
#include "TForm10.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    const TCommandLine commandLine = ReadCommandLine(argc, argv);
    if (commandLine.ExitStatus) return *commandLine.ExitStatus;
    TFontConfigurationReader fontConfiguration;  // while Qt connects to the display
    QApplication application(argc, argv);
    fontConfiguration.Wait();  // before the first font
    SetUpApplication();
    TForm10 form;
    form.show();
    form.activateWindow();  // a window manager activates it anyway; without one, nothing would
    if (!commandLine.SweepFile.isEmpty()) OpenSweepOnceShown(&form, commandLine.SweepFile);
    return QApplication::exec();
}
