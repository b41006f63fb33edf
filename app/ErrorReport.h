// SPDX-License-Identifier: GPL-3.0-or-later
// The application's report of an error that ended a handler: a modal box
// captioned "L/C-Kalvora", with the error icon and OK. Its text is plain text,
// never guessed to be rich text, and the box always fits the screen.
#pragma once

#include <QString>

class QWidget;

// A message in three parts, as the report shows it (its closing full stop
// included); the middle one (a field's text quoted in it) may be shortened in
// its middle, with an ellipsis, where the whole would not fit the screen. The
// other two are always shown whole.
struct TReportText {
    QString Before;
    QString Shortenable;
    QString After;
};

void ShowErrorReport(QWidget* parent, const TReportText& text);

// The text cut to about `keep` UTF-16 units, its start and end kept, an
// ellipsis between; a character outside the 16-bit range is never split.
QString ShortenedInTheMiddle(const QString& text, qsizetype keep);
