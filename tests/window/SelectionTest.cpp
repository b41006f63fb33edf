// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the fixture (parallel or series) and the entry mode (C or L),
// by mouse and by the arrow keys.
#include "Application.h"
#include "BoxAnswerer.h"
#include "FormFixture.h"

// Drives the form with synthetic clicks and key presses and reads the outcome back from field
// texts, captions, read-only flags and the focus. A click on a radio control first makes the
// focused field run its exit. Only if that succeeds does the control become checked and the
// results change, with Label5 as circuit Q and Label10 as coil Q. Each test builds its own
// TFormFixture, so it starts from the start-up values, where Label5 is 221. A TBoxAnswerer has to
// exist before the action that raises a box, since its Boxes list is what the tests count.
class TSelectionTest : public QObject {
    Q_OBJECT

    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

private slots:
    void initTestCase() { SetUpApplication(); }

    void seriesSwapsPictureAndFormula()
    {
        TFormFixture f;
        TBoxAnswerer boxes;
        Click(f.Control("RadioButton2"));
        QVERIFY(f.Control<QRadioButton>("RadioButton2")->isChecked());
        QVERIFY(!f.Control<QRadioButton>("RadioButton1")->isChecked());
        QCOMPARE(f.Caption("Label5"), QStringLiteral("178"));
        QCOMPARE(f.Caption("Label10"), QStringLiteral("195"));
        // The pictures are swapped by position, not by visibility: the one in use sits at y 12,
        // the other is moved to y 1000.
        QCOMPARE(f.Control("Image2")->y(), 12);
        QCOMPARE(f.Control("Image1")->y(), 1000);

        Click(f.Control("RadioButton1"));
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));
        QCOMPARE(f.Control("Image1")->y(), 12);
        QCOMPARE(f.Control("Image2")->y(), 1000);
        QVERIFY(boxes.Boxes.isEmpty());
    }

    // C 500 gives L 1.00; entering L gives C 502; back to C keeps 502: the values drift.
    void entryModeSwitchesTheComputedField()
    {
        TFormFixture f;
        TAEdit* c = f.Edit("AEdit1");
        TAEdit* l = f.Edit("AEdit2");
        Click(f.Control("RadioGroup1Item1"));
        QVERIFY(c->isReadOnly());
        QVERIFY(!l->isReadOnly());
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("AEdit2"));
        // The whole text is selected, so the first key typed replaces the old value.
        QCOMPARE(l->selectedText(), l->text());
        // The drift comes from rounding. At 7.1 MHz, 500 pF needs 1.005 µH, which the field shows
        // as 1.00, and exactly 1.00 µH needs 502 pF.
        QCOMPARE(c->text(), QStringLiteral("502"));
        QCOMPARE(f.Caption("Label5"), QStringLiteral("222"));
        QCOMPARE(f.Caption("Label10"), QStringLiteral("250"));

        Click(f.Control("RadioGroup1Item0"));  // leaves AEdit2 first: one more run in L mode
        QVERIFY(l->isReadOnly());
        QVERIFY(!c->isReadOnly());
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("AEdit1"));
        QCOMPARE(c->text(), QStringLiteral("502"));
        QCOMPARE(l->text(), QStringLiteral("1.00"));
        QCOMPARE(f.Caption("Label5"), QStringLiteral("222"));
        // Both field texts and Label5 read the same as in L mode, so the step from 250 to 249 is
        // the sign that the C mode handler recalculated.
        QCOMPARE(f.Caption("Label10"), QStringLiteral("249"));
    }

    void typingIntoTheComputedFieldDoesNotLast()
    {
        TFormFixture f;
        TAEdit* l = f.Edit("AEdit2");
        TFormFixture::ClickInto(l);
        // C mode is checked from the start but its handler has not run yet, so the L field still
        // accepts typing.
        QVERIFY(!l->isReadOnly());
        // End drops the selection and puts the cursor last, so the 7 is appended and not typed
        // over the text. Tab then runs the exit, which computes L from C again.
        QTest::keyClick(l, Qt::Key_End);
        QTest::keyClicks(l, "7");
        QCOMPARE(l->text(), QStringLiteral("1.007"));
        QTest::keyClick(l, Qt::Key_Tab);
        QCOMPARE(l->text(), QStringLiteral("1.00"));
    }

    void aClickOnTheCheckedItemRunsNoHandler()
    {
        TFormFixture f;
        Click(f.Control("RadioGroup1Item0"));
        QVERIFY(!f.Edit("AEdit2")->isReadOnly());  // the handler would have made it read-only
    }

    void aFailedExitDropsTheClick()
    {
        TFormFixture f;
        TAEdit* capQ = f.Edit("AEdit6");
        auto* series = f.Control<QRadioButton>("RadioButton2");
        TFormFixture::ClickInto(capQ);
        TFormFixture::Paste(capQ, QString());

        TBoxAnswerer boxes;
        Click(series);
        // QTRY_COMPARE keeps the event loop running until the count fits, so the box may also open
        // after the click has returned.
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Falscher oder fehlender Eingabewert"));
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("AEdit6"));
        QVERIFY(!series->isChecked());
        // A dropped click must not leave the button drawn as pressed, which isChecked() alone
        // would not show.
        QVERIFY(!series->isDown());
        QCOMPARE(f.Control("Image1")->y(), 12);
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));

        // The next good click works as usual.
        QTest::keyClicks(capQ, "100");  // below the series circuit Q
        Click(series);
        QVERIFY(series->isChecked());
        QCOMPARE(f.Caption("Label5"), QStringLiteral("178"));
        // The coil Q comes from the difference of the reciprocals. 1/178 - 1/100 is negative, so
        // there is no value to show, while 1/178 - 1/2000 gives the usual 195. The next check
        // shows that this case raises no box.
        QCOMPARE(f.Caption("Label10"), QStringLiteral("???"));
        QCOMPARE(boxes.Boxes.size(), 1);
    }

    // Under X11 the box takes the release of a dropped click: the next press
    // must not wait for it, or the good click after it loses its own release.
    void aDroppedPressWithoutReleaseLeavesTheNextClickWhole()
    {
        TFormFixture f;
        TAEdit* capQ = f.Edit("AEdit6");
        auto* series = f.Control<QRadioButton>("RadioButton2");
        TFormFixture::ClickInto(capQ);
        TFormFixture::Paste(capQ, QString());

        TBoxAnswerer boxes;
        // A press without its release stands for the click whose release went to the box. The full
        // click further down must then check the button by itself.
        QTest::mousePress(series, Qt::LeftButton, {}, QPoint(8, series->height() / 2));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("AEdit6"));
        QVERIFY(!series->isChecked());

        QTest::keyClicks(capQ, "2000");
        Click(series);
        QVERIFY(series->isChecked());
        QCOMPARE(f.Caption("Label5"), QStringLiteral("178"));
        QCOMPARE(boxes.Boxes.size(), 1);
    }

    void aClickWhoseExitEndsInAnErrorShowsOneBox()
    {
        TFormFixture f;
        TAEdit* z = f.Edit("AEdit5");
        auto* series = f.Control<QRadioButton>("RadioButton2");
        TFormFixture::ClickInto(z);
        // The second character is the letter O. The text is not empty, so it gets past the check
        // for missing input and fails in the conversion, with another box and another focus result
        // than an empty field.
        TFormFixture::Paste(z, QStringLiteral("5O"));

        TBoxAnswerer boxes;
        Click(series);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("'5O' ist kein gültiger Fließkommawert."));
        QTRY_COMPARE(TFormFixture::Focused(), QStringLiteral("RadioButton2"));  // the focus move completes
        QVERIFY(!series->isChecked());                                          // the click does not
        QVERIFY(!series->isDown());
        // Gives queued events time to run, so that a late second box would be counted.
        QTest::qWait(20);
        QCOMPARE(boxes.Boxes.size(), 1);

        // Nothing is left over: the next click on it checks it.
        TFormFixture::ClickInto(z);
        TFormFixture::Paste(z, QStringLiteral("50"));
        Click(series);
        QVERIFY(series->isChecked());
        QCOMPARE(f.Caption("Label5"), QStringLiteral("178"));
    }

    void arrowKeysMoveAmongTheControlsOfTheirParent_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("circuitQ");  // a radio control reached this way is checked
        QTest::newRow("parallel, Left") << "RadioButton1" << Qt::Key_Left << "RadioButton2" << "178";
        QTest::newRow("parallel, Up") << "RadioButton1" << Qt::Key_Up << "RadioButton2" << "178";
        QTest::newRow("parallel, Right") << "RadioButton1" << Qt::Key_Right << "AEdit1" << "221";
        QTest::newRow("parallel, Down") << "RadioButton1" << Qt::Key_Down << "AEdit1" << "221";
        QTest::newRow("series, Right") << "RadioButton2" << Qt::Key_Right << "RadioButton1" << "221";
        // Setting the focus does not check a radio control. The circuit is therefore still
        // parallel here, and moving on to a field leaves 221.
        QTest::newRow("series, Left wraps") << "RadioButton2" << Qt::Key_Left << "AEdit2" << "221";
        // "L in µH" checked by the arrow runs its handler, which gives the L field the focus
        QTest::newRow("C item, Right") << "RadioGroup1Item0" << Qt::Key_Right << "AEdit2" << "222";
        // Right and Left both land on Item1, and 222 in place of 221 shows that the L mode
        // calculation ran.
        QTest::newRow("C item, Left wraps") << "RadioGroup1Item0" << Qt::Key_Left << "AEdit2" << "222";
    }

    void arrowKeysMoveAmongTheControlsOfTheirParent()
    {
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        QFETCH(QString, circuitQ);
        TFormFixture f;
        TBoxAnswerer boxes;
        // The temporary byte array lives until the end of this statement, so the pointer is good
        // for the lookup only and must not be stored.
        QWidget* start = f.Control(from.toLatin1().constData());
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, key);
        QCOMPARE(TFormFixture::Focused(), to);
        // A field reached by an arrow key has its whole text selected. Which of the two checks
        // applies depends on where the focus ended up.
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QCOMPARE(edit->selectedText(), edit->text());
        if (auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget())) QVERIFY(radio->isChecked());
        QCOMPARE(f.Caption("Label5"), circuitQ);
        QVERIFY(boxes.Boxes.isEmpty());
    }
};

QTEST_MAIN(TSelectionTest)
#include "SelectionTest.moc"
