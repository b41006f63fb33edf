// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the modal message boxes that a test action opens: records caption,
// text and icon of each, then presses OK, as a user would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QtTest>

struct TBoxRecord {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon;
    Qt::TextFormat Format;
    QRect Geometry;      // the box on the screen
    QRect OkGeometry;    // its OK button, within the box
    QPalette Palette;
};

class TBoxAnswerer : public QObject {
public:
    TBoxAnswerer()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, &TBoxAnswerer::Answer);
        FTimer.start();
    }

    QList<TBoxRecord> Boxes;

private:
    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Only a box on the screen has its final size: while it is being shown
        // (its size is set as it shows) it may already count as visible.
        if (box == nullptr || !box->isVisible() || FAnswering) return;
        if (box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) return;
        FAnswering = true;
        // A box that is still up after its OK was clicked (a busy X server may
        // not have made it ready for input yet) is clicked again, not counted again.
        if (box == FLast) {
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            FAnswering = false;
            return;
        }
        FLast = box;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        Boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat(), box->frameGeometry(),
                      QRect(ok->mapTo(box, QPoint(0, 0)), ok->size()), box->palette()});
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        FAnswering = false;
    }

    QTimer FTimer;
    QPointer<QMessageBox> FLast;
    bool FAnswering = false;
};
