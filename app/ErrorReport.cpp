#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

QString WithClosingFullStop(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowErrorReport(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    WithClosingFullStop(message), QMessageBox::Ok, parent);
    box.exec();
}
