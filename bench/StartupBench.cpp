// SPDX-License-Identifier: GPL-3.0-or-later
// Starts like the program (same set-up, same window, same first recalculation)
// and exits as soon as the window has been painted with the computed values
// (settled), or with --first-paint as soon as it has been painted at all.
#include "Application.h"
#include "QuitWhenPainted.h"
#include "TForm10.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    TFontConfigurationReader fontConfiguration;  // while Qt connects to the display
    QApplication application(argc, argv);
    fontConfiguration.Wait();  // before the first font
    SetUpApplication();
    TForm10 form;
    auto* coilQ = form.findChild<QLabel*>(QStringLiteral("Label10"));
    const bool firstPaint = QCoreApplication::arguments().contains(QLatin1String("--first-paint"));
    TQuitWhenPainted quit(coilQ, [coilQ, firstPaint] {
        return firstPaint || coilQ->text() != QLatin1String("126");  // not the placeholder
    });
    form.show();
    form.activateWindow();
    return QApplication::exec();
}
