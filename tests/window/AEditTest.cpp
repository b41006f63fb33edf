// SPDX-License-Identifier: GPL-3.0-or-later
// TAEdit on its own: alignment, and when it reports that the user left it.
#include "AEdit.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class TAEditTest : public QObject {
    Q_OBJECT

private slots:
    void aFieldCentresItsTextAndTakesItsAlignmentByName()
    {
        TAEdit edit;
        QCOMPARE(edit.Alignment(), TAEdit::eaCenter);
        QCOMPARE(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // A stored form names the value; a value out of range leaves the field as it is.
        QVERIFY(edit.setProperty("Alignment", QStringLiteral("eaRight")));
        QCOMPARE(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        edit.SetAlignment(TAEdit::TAlign(3));
        QCOMPARE(edit.Alignment(), TAEdit::eaRight);
        QCOMPARE(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    void settingTheAlignmentKeepsFocusAndSelection_data()
    {
        QTest::addColumn<TAEdit::TAlign>("value");
        QTest::addColumn<Qt::Alignment>("expected");
        QTest::newRow("same value") << TAEdit::eaCenter << Qt::Alignment(Qt::AlignHCenter);
        QTest::newRow("right") << TAEdit::eaRight << Qt::Alignment(Qt::AlignRight);
        QTest::newRow("left") << TAEdit::eaLeft << Qt::Alignment(Qt::AlignLeft);
    }

    void settingTheAlignmentKeepsFocusAndSelection()
    {
        QFETCH(TAEdit::TAlign, value);
        QFETCH(Qt::Alignment, expected);
        QWidget window;
        auto* edit = new TAEdit(&window);
        edit->setText(QStringLiteral("12345"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->setSelection(1, 2);
        edit->setProperty("Alignment", QVariant::fromValue(value));  // through the property, as a form does
        QCOMPARE(edit->Alignment(), value);
        QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, expected);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectionStart(), 1);
        QCOMPARE(edit->selectedText(), QStringLiteral("23"));
    }

    // Exit fires when the focus really moves to another control of the window:
    // Tab or a click, but not a message box, another window or a popup.
    void exitFiresOnlyForRealMoves()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new TAEdit;
        auto* second = new TAEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QSignalSpy exits(first, &TAEdit::Exit);
        QSignalSpy secondExits(second, &TAEdit::Exit);

        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(exits.size(), 1);
        QVERIFY(second->hasFocus());
        QCOMPARE(second->selectedText(), second->text());

        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->hasFocus());
        QCOMPARE(secondExits.size(), 1);  // a click away is an exit too
        QCOMPARE(secondExits[0][1].value<Qt::FocusReason>(), Qt::MouseFocusReason);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(exits.size(), 1);  // leaving for another window is no exit

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(first->hasFocus());
        QTimer::singleShot(50, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        QMessageBox::information(&window, QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(exits.size(), 1);  // nor is a message box
    }
};

QTEST_MAIN(TAEditTest)
#include "AEditTest.moc"
