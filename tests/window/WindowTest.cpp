// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user meets it: start-up values, the keyboard cycle,
// the input warning and the error report, and the one-time activation.
#include "BoxAnswerer.h"
#include "Application.h"
#include "FormFixture.h"

#include <QClipboard>

// Drives the calculator form with simulated keys and clicks and reads the outcome back from
// captions, focus, selection and recorded message boxes. Each test builds a form of its own, so no
// field value carries over, while the clipboard outlives the form and is emptied after each test.
// A slot ending in _data feeds its rows to the slot of the same name without that ending. Two
// kinds of refusal are kept apart: a failed input check gives a warning and holds the focus, while
// a conversion or arithmetic error gives a critical box and lets the focus move on.
class TWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplication(); }
    void cleanup() { QApplication::clipboard()->clear(); }

    void startUpShowsTheComputedValues()
    {
        TFormFixture f;
        QCOMPARE(f.Edit("AEdit2")->text(), QStringLiteral("1.00"));
        // The two results of the start-up values; later tests take 221 and 248 as the sign that
        // nothing was recalculated.
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));
        QCOMPARE(f.Caption("Label10"), QStringLiteral("248"));
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("RadioButton1"));
        QVERIFY(f.Control<QRadioButton>("RadioButton1")->isChecked());
        QVERIFY(f.Control<QRadioButton>("RadioGroup1Item0")->isChecked());
        QVERIFY(!f.Edit("AEdit1")->isReadOnly());
        QVERIFY(!f.Edit("AEdit2")->isReadOnly());
        QCOMPARE(f.Control("Image1")->y(), 12);
    }

    void theWindowIsFixed()
    {
        TFormFixture f;
        QCOMPARE(f.Form->size(), QSize(329, 330));
        // Equal minimum and maximum sizes are what keep the user from resizing the window; the
        // maximise button needs its own check below.
        QCOMPARE(f.Form->minimumSize(), f.Form->maximumSize());
        QVERIFY(!(f.Form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.Form->windowTitle(),
                 QStringLiteral("L/C Gütmessung") + QString(49, u' ') + QStringLiteral("Tamvelk"));
        QCOMPARE(f.Control<QLabel>("Label8")->text().size(), 165);
    }

    void tabWalksTheKeyboardCycle_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QStringList>("visits");
        // The focus starts on RadioButton1, so the first Tab lands on AEdit1. The cycle has seven
        // stops, and the eighth press shows that it wraps. AEdit6 is not among them.
        QTest::newRow("Tab") << Qt::Key_Tab
                             << QStringList{"AEdit1", "RadioGroup1Item0", "AEdit2", "AEdit3", "AEdit4", "AEdit5",
                                            "RadioButton1", "AEdit1"};
        // The exact reverse of the Tab row: from RadioButton1 back to AEdit5, down to AEdit1, then
        // round again.
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab
                                   << QStringList{"AEdit5", "AEdit4", "AEdit3", "AEdit2", "RadioGroup1Item0",
                                                  "AEdit1", "RadioButton1", "AEdit5"};
    }

    void tabWalksTheKeyboardCycle()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QStringList, visits);
        TFormFixture f;
        TBoxAnswerer boxes;
        for (const QString& expected : visits) {
            // The key goes to whatever holds the focus, so each step starts where the last one
            // landed, and a wrong stop fails at its own place in the list.
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(TFormFixture::Focused(), expected);
            if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                QCOMPARE(edit->selectedText(), edit->text());  // keyboard focus selects the whole text
        }
        // Leaving unchanged fields must pass the check silently all the way round.
        QVERIFY(boxes.Boxes.isEmpty());
    }

    void aClickPlacesTheCaret()
    {
        TFormFixture f;
        TAEdit* q = f.Edit("AEdit6");  // not a tab stop, but a click reaches it
        TFormFixture::ClickInto(q);
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("AEdit6"));
        QVERIFY(!q->hasSelectedText());
    }

    void aFailedCheckKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("click into another field") << "click";
    }

    void aFailedCheckKeepsTheFocus()
    {
        QFETCH(QString, how);
        TFormFixture f;
        TAEdit* notch = f.Edit("AEdit4");
        TFormFixture::ClickInto(notch);
        // End makes the start independent of where the click put the caret: two Backspaces then
        // empty "40", and the typed "0" stands alone.
        QTest::keyClick(notch, Qt::Key_End);
        QTest::keyClick(notch, Qt::Key_Backspace);
        QTest::keyClick(notch, Qt::Key_Backspace);
        QTest::keyClicks(notch, "0");
        QCOMPARE(notch->text(), QStringLiteral("0"));  // the bare "0" fails like an empty field

        // The answerer has to exist before the move that raises the box, or nothing would record
        // and answer it.
        TBoxAnswerer boxes;
        if (how == "Tab") QTest::keyClick(notch, Qt::Key_Tab);
        if (how == "Enter") QTest::keyClick(notch, Qt::Key_Return);
        if (how == "click") TFormFixture::ClickInto(f.Edit("AEdit3"));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("Info"));
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Falscher oder fehlender Eingabewert"));
        QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Warning);
        // The focus returns only once the box is gone, hence the retry. The field is then wholly
        // selected even if the user left it by a click, and the correction below relies on that.
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("AEdit4"));
        QCOMPARE(notch->selectedText(), QStringLiteral("0"));
        // A refused entry reaches neither the result nor the stored values: the depth stays at 40
        // dB although the field reads "0".
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));
        QCOMPARE(f.Form->ModuleValues().NotchDb, 40.0f);
        // Gives a second box time to appear, since handing the focus back must not run the check
        // again and report the same entry twice.
        QTest::qWait(50);
        QCOMPARE(boxes.Boxes.size(), 1);

        // Fixing the field (typing over the selection) lets the next move through.
        QTest::keyClicks(notch, "6");
        QTest::keyClick(notch, Qt::Key_Tab);
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("AEdit5"));
        // The smaller depth shows that the recalculation ran: 10^(6/20) − 1 is about 1 against 99
        // for 40 dB, and 221 / 99 is about 2.2.
        QCOMPARE(f.Caption("Label5"), QStringLiteral("2.2"));
        QCOMPARE(boxes.Boxes.size(), 1);
    }

    // The move that ran into the error report completes when the box closes:
    // a field reached by the keyboard is wholly selected, so typing replaces
    // its text; one reached by a click has the caret where the click put it.
    void theFieldReachedAfterAnErrorReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Tab") << "Tab" << "30";
        QTest::newRow("Enter") << "Enter" << "30";
        QTest::newRow("click left of the text") << "click" << "3040";
    }

    void theFieldReachedAfterAnErrorReport()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        TFormFixture f;
        TAEdit* freq = f.Edit("AEdit3");
        TAEdit* notch = f.Edit("AEdit4");
        TFormFixture::ClickInto(freq);
        TFormFixture::Paste(freq, QStringLiteral("abc"));

        TBoxAnswerer boxes;
        if (how == "Tab") QTest::keyClick(freq, Qt::Key_Tab);
        if (how == "Enter") QTest::keyClick(freq, Qt::Key_Return);
        // Three pixels from the left edge lies before the first digit of "40", so the typed "30"
        // goes in front and gives "3040". After a keyboard move the selected "40" is replaced
        // instead.
        if (how == "click") QTest::mouseClick(notch, Qt::LeftButton, {}, QPoint(3, notch->height() / 2));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("'abc' ist kein gültiger Fließkommawert."));
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("AEdit4"));
        // If the field were selected anew between the two keys, the "0" would replace the "3" and
        // the text would end as "0".
        QTest::keyClicks(notch, "3");
        QTest::keyClicks(notch, "0");
        QCOMPARE(notch->text(), typed);
    }

    // A refused Tab also remembers the control it was heading for; that is
    // forgotten at once, so a later click there is a whole click.
    void aClickAfterARefusedTabPlacesTheCaret()
    {
        TFormFixture f;
        TAEdit* notch = f.Edit("AEdit4");
        TAEdit* z = f.Edit("AEdit5");
        // The tab reason makes the field select its text as a real keyboard move does, so a single
        // Backspace empties it and the next Tab is refused.
        notch->setFocus(Qt::TabFocusReason);
        QTest::keyClick(notch, Qt::Key_Backspace);  // the whole text was selected

        TBoxAnswerer boxes;
        QTest::keyClick(notch, Qt::Key_Tab);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("AEdit4"));
        // The field is valid again, so the click below may leave it without a second box.
        QTest::keyClicks(notch, "40");
        // The caret still stands behind "50"; finding it at 0 after the click proves that the
        // click placed it.
        QCOMPARE(z->cursorPosition(), 2);
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));  // a user clicks into the window once it is back
        QCoreApplication::processEvents();  // and the click comes through the event loop
        QTest::mouseClick(z, Qt::LeftButton, {}, QPoint(3, z->height() / 2));  // left of "50"
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("AEdit5"));
        QCOMPARE(z->cursorPosition(), 0);
        QVERIFY(!z->hasSelectedText());
        QCOMPARE(boxes.Boxes.size(), 1);
    }

    // Typing hardly reaches two failing fields at once; set directly, the first in check order wins.
    void theFirstFailingFieldInOrderGetsTheFocus()
    {
        TFormFixture f;
        // Both fields now fail, yet a single box appears and AEdit1 gets the focus, because the
        // check stops at the first failure.
        f.Edit("AEdit3")->setText(QString());
        f.Edit("AEdit1")->setText(QStringLiteral("0"));
        TBoxAnswerer boxes;
        QTest::mouseClick(f.Control("RadioButton2"), Qt::LeftButton, {}, QPoint(8, 8));  // its handler recalculates
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Falscher oder fehlender Eingabewert"));
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("AEdit1"));
        QCOMPARE(f.Edit("AEdit1")->selectedText(), QStringLiteral("0"));
        QVERIFY(f.Control<QRadioButton>("RadioButton2")->isChecked());  // the switch stays made
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));
    }

    void theErrorReportShowsWhatEndedTheCycle_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("circuitQ");
        QTest::addColumn<QString>("coilQ");
        QTest::addColumn<QString>("focusAfter");
        // The text ends in the letter O, not a zero, so the conversion fails before any result is
        // written.
        QTest::newRow("not a number") << "." << "AEdit5" << "5O" << "'5O' ist kein gültiger Fließkommawert."
                                      << "221" << "248" << "RadioButton1";
        // With a comma as separator the point is no decimal sign, so "40.5" is refused rather than
        // read as 40.5 or 405.
        QTest::newRow("other separator") << "," << "AEdit4" << "40.5"
                                         << "'40.5' ist kein gültiger Fließkommawert." << "221" << "248"
                                         << "AEdit5";
        // The results are written one after the other: the circuit's Q is already "0,0" when the
        // division fails, and the coil's Q keeps its old 248.
        QTest::newRow("Z of zero") << "," << "AEdit5" << "0,0" << "Fließkommadivision durch Null."
                                   << "0,0" << "248" << "RadioButton1";
        QTest::newRow("overflow") << "." << "AEdit4" << "763.7" << "Überlauf bei Fließkommaoperation."
                                  << "221" << "248" << "AEdit5";
    }

    void theErrorReportShowsWhatEndedTheCycle()
    {
        QFETCH(QString, separator);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, circuitQ);
        QFETCH(QString, coilQ);
        QFETCH(QString, focusAfter);
        TFormFixture f(separator);
        TAEdit* edit = f.Edit(field.toLatin1().constData());
        QTest::keyClick(f.Control("RadioButton1"), Qt::Key_Tab);
        TFormFixture::ClickInto(edit);
        TFormFixture::Paste(edit, text);
        // Makes sure the field took the pasted text unchanged; otherwise the message below would
        // be about some other input.
        QCOMPARE(edit->text(), text);

        TBoxAnswerer boxes;
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("L/C-Kalvora"));
        QCOMPARE(boxes.Boxes[0].Text, message);
        QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(f.Caption("Label5"), circuitQ);
        QCOMPARE(f.Caption("Label10"), coilQ);
        QTRY_COMPARE(TFormFixture::Focused(), focusAfter);  // the move that ran the cycle completes
        // The faulty text stays in the field although the focus has moved on.
        QCOMPARE(edit->text(), text);
    }

    void activationRecalculatesOnlyOnce()
    {
        TFormFixture f;
        TAEdit* notch = f.Edit("AEdit4");
        TFormFixture::ClickInto(notch);
        QTest::keyClick(notch, Qt::Key_Backspace);  // "4", not left yet
        // Another window has to take the activation first, or the form would stay active and
        // activating it below would test nothing.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("AEdit4"));
        // The field reads "4" while the result still belongs to 40 dB; a recalculation from either
        // event would have changed the caption.
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));  // neither the activation nor the exit ran
    }

    void aMinimisedStartRecalculatesWhenRestored()
    {
        // Built without the fixture, because this test has to decide how the form is first shown.
        TForm10 form;
        // Fixes the separator before the form is shown, so the run does not depend on the system's
        // locale.
        form.SetSeparatorSource([] { return QStringLiteral("."); });
        form.showMinimized();
        QTest::qWait(50);
        // 112 is the caption before the first recalculation. It must outlast the minimised start
        // and become 221 only when the window is activated.
        QCOMPARE(form.findChild<QLabel*>("Label5")->text(), QStringLiteral("112"));
        form.showNormal();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.findChild<QLabel*>("Label5")->text(), QStringLiteral("221"));
        QCOMPARE(QApplication::focusWidget(), form.findChild<QWidget*>("RadioButton1"));
    }
};

// Supplies main with a QApplication. The class declares Q_OBJECT in a .cpp file, so its moc output
// has to be included after it, or the program would not link.
QTEST_MAIN(TWindowTest)
#include "WindowTest.moc"
