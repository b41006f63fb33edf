// SPDX-License-Identifier: GPL-3.0-or-later
// The first recalculation: the start-up values are computed once, when the
// window first becomes active, before the first control gets the focus. Some
// desktops show a new window without activating it, so the first time the
// window is on the screen counts too, whichever comes first: the window never
// shows the placeholders beside computed fields. A window started minimised
// computes when restored. Later activations (a box closed, back from another
// application, restored) do nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class TFirstRecalculation : public QObject {
public:
    // Watches window; runs run once, at the first of the moments above.
    TFirstRecalculation(QWidget* window, std::function<void()> run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunIfOnScreen();

    QWidget* const FWindow;
    const std::function<void()> FRun;
    QPointer<QWindow> FWatchedExposures;  // the native window, while its exposures matter
    bool FDone = false;
};
