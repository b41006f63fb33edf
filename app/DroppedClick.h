// SPDX-License-Identifier: GPL-3.0-or-later
// The dropped click. Qt gives the focus on a mouse press before it delivers
// the press, so a click on a control can make a number field run its exit
// check first. When that check ends in a message box, the click is dropped:
// the press and its release never reach the control, which is neither checked
// nor left pressed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class TDroppedClick : public QObject {
public:
    // Watches the whole application: presses can reach any widget.
    explicit TDroppedClick(QObject* parent = nullptr);

    // Swallows the press being dispatched now if it is aimed at target, and its
    // release. Forgotten once the current event is done: only that press can be meant.
    void Drop(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FRefusedTarget;   // the control whose press is to be swallowed
    QPointer<QWidget> FSwallowRelease;  // whose release belongs to a swallowed press
};
