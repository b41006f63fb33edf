// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

#if defined(KALVORA_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

TFontConfigurationReader::TFontConfigurationReader()
{
#if defined(KALVORA_FONTCONFIG)
    // fontconfig keeps one configuration for the process; Qt's font database
    // takes the one read here (FcInit leaves a configuration in place as it is).
    FReader = std::thread([] { FcInit(); });
#endif
}

void SetUpApplication()
{
    // The window is laid out for the classic Windows dialog font; the form
    // names Liberation Sans, which has close metrics, so that the family is
    // found at once (a missing family costs Qt a fallback search through
    // every installed font). The controls are sized to it: a wider font
    // (DejaVu Sans, Noto Sans) would cut texts or push them under their
    // neighbours. Where the system has none, the program's own copy is used;
    // registering it costs start-up time, so only then. (The list of families
    // is read at the first font anyway; QFontDatabase::hasFamily would also
    // resolve aliases, a cost of its own.)
    const QString design = QLatin1String(kDesignFamily);
    if (!QFontDatabase::families().contains(design)) {
        for (const char* style : {"Regular", "Bold"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-%1.ttf").arg(QLatin1String(style)));
    }
    // The desktop names and groups the program by its desktop entry, whose
    // Name is "L/C-Kalvora". No display name is set: Qt would append it to
    // every window title, and the titles are exactly the window's own.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tamvelk.Kalvora"));
    // The sizes a taskbar or window switcher takes from the window; menus and
    // launchers find the larger ones through the desktop entry. QIcon decodes
    // every file it is given at once, so the list stays short.
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/kalvora-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}
