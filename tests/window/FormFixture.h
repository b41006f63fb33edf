// SPDX-License-Identifier: GPL-3.0-or-later
// A shown and activated main window with a pinned decimal separator.
#pragma once

#include "AEdit.h"
#include "TForm10.h"

#include <QClipboard>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include <memory>

class TFormFixture {
public:
    explicit TFormFixture(const QString& separator = QStringLiteral("."))
    {
        Form = std::make_unique<TForm10>();
        Form->SetSeparatorSource([separator] { return separator; });
        Form->show();
        Form->activateWindow();
        // A QVERIFY here would only leave the constructor; without an active window no test can go on.
        if (!QTest::qWaitForWindowActive(Form.get())) qFatal("the main window did not become active");
    }

    template <typename T = QWidget>
    T* Control(const char* name) const
    {
        T* control = Form->findChild<T*>(QString::fromLatin1(name));
        if (!control) qFatal("no control %s", name);
        return control;
    }

    TAEdit* Edit(const char* name) const { return Control<TAEdit>(name); }
    QString Caption(const char* label) const { return Control<QLabel>(label)->text(); }

    // The control that has the keyboard focus, by its object name.
    static QString Focused()
    {
        const QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }

    // A click into a field, the way a user clicks: at the middle.
    static void ClickInto(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // Replaces a field's text the way a user does: select all, then paste.
    static void Paste(QWidget* field, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    }

    std::unique_ptr<TForm10> Form;
};
