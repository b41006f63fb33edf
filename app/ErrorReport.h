// The application's report of an error that ended a handler: a modal box with
// the application's name as caption, the error icon and OK.
#pragma once

#include <QString>

class QWidget;

// The message as the report shows it: a full stop is appended when the last
// character's code is above that of the full stop.
QString WithClosingFullStop(const QString& message);

void ShowErrorReport(QWidget* parent, const QString& message);
