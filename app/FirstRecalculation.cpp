// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstRecalculation.h"

#include <QEvent>
#include <QWindow>

#include <utility>

TFirstRecalculation::TFirstRecalculation(QWidget* window, std::function<void()> run)
    : FWindow(window), FRun(std::move(run))
{
    FWindow->installEventFilter(this);
}

void TFirstRecalculation::RunIfOnScreen()
{
    if (FDone || FWindow->isMinimized() || !FWindow->isVisible()) return;
    FDone = true;
    FWindow->removeEventFilter(this);  // nothing of the window matters any more
    if (FWatchedExposures) FWatchedExposures->removeEventFilter(this);
    FRun();
}

// Sees the window's events before the window does: the results are in place
// before the activation hands the focus to the first control.
bool TFirstRecalculation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow) {
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:  // restored from minimised
            RunIfOnScreen();
            break;
        case QEvent::Show:  // the native window exists now: watch it being exposed
            if (!FWatchedExposures && FWindow->windowHandle()) {
                FWatchedExposures = FWindow->windowHandle();
                FWatchedExposures->installEventFilter(this);
            }
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::Expose && watched == FWatchedExposures && FWatchedExposures->isExposed()) {
        RunIfOnScreen();
    }
    return QObject::eventFilter(watched, event);
}
