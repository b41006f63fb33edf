#include "Application.h"

#include <QApplication>
#include <QIcon>

void SetUpApplication()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("L/C-Kalvora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tamvelk.Kalvora"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kalvora-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}
