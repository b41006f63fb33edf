// SPDX-License-Identifier: GPL-3.0-or-later
#include "DroppedClick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

TDroppedClick::TDroppedClick(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void TDroppedClick::Drop(QWidget* target)
{
    FRefusedTarget = target;
    QTimer::singleShot(0, this, [this] { FRefusedTarget = nullptr; });
}

bool TDroppedClick::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!watched->isWidgetType()) break;
        // Every new press starts afresh: a release the desktop never delivered
        // (the box took it) must not cost the next good click its release.
        const QPointer<QWidget> refused = std::exchange(FRefusedTarget, nullptr);
        FSwallowRelease = nullptr;
        if (refused && watched == refused) {
            FSwallowRelease = refused;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (FSwallowRelease && watched == FSwallowRelease) {
            FSwallowRelease = nullptr;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
