// SPDX-License-Identifier: GPL-3.0-or-later
// Ends a start-up benchmark: quits the application right after the watched
// widget has been painted in a state that counts as ready.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

class TQuitWhenPainted : public QObject {
public:
    explicit TQuitWhenPainted(QWidget* widget, std::function<bool()> ready = [] { return true; })
        : FWidget(widget), FReady(std::move(ready))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWidget && event->type() == QEvent::Paint && FReady())
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* FWidget;
    std::function<bool()> FReady;
};
