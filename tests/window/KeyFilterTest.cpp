// SPDX-License-Identifier: GPL-3.0-or-later
// What typing does in the number fields: digits and one decimal separator get
// through, Enter walks the window like Tab, the separator follows the locale.
#include "Application.h"
#include "BoxAnswerer.h"
#include "FormFixture.h"

#include <QLocale>

// Drives the number fields with synthetic key presses in a shown window, then compares the text,
// focus, captions and message boxes that result. Rows from a _data slot feed the slot of the same
// name, and each run builds its own window, so typed text does not carry over. The default locale
// and the clipboard outlive a window, so cleanup() resets them. Filter tests pin the separator
// through TFormFixture; the locale tests build TForm10 directly, after setting the default locale
// it is to read.
class TKeyFilterTest : public QObject {
    Q_OBJECT

    static void Retype(QLineEdit* field, const QString& text)
    {
        // Focus gained for the Tab reason makes QLineEdit select its whole text, so the single
        // Backspace that follows empties the field whatever its length.
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Backspace);  // the whole text is selected
        QTest::keyClicks(field, text);
    }

private slots:
    void initTestCase() { SetUpApplication(); }
    void cleanup()
    {
        // Runs after every data row, a failed one included; otherwise a German default could leak
        // into the next test.
        QLocale::setDefault(QLocale::c());
        QApplication::clipboard()->clear();
    }

    void separatorsTypeTheLocalesOnce_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        for (const QString& sep : {QStringLiteral(","), QStringLiteral(".")}) {
            const QByteArray tag = sep == "," ? "comma: " : "point: ";
            QTest::newRow(tag + "12.") << sep << "12." << "12" + sep;
            QTest::newRow(tag + "12.;") << sep << "12.;" << "12" + sep;
            // With a comma as separator, the colon becomes the comma, and the typed comma at the
            // end is dropped because the field already has one: "1:5," ends as "1,5".
            QTest::newRow(tag + "1:5,") << sep << "1:5," << "1" + sep + "5";
            QTest::newRow(tag + ";") << sep << ";" << sep;
            QTest::newRow(tag + "signs, letters, blanks") << sep << "-1+2e3 4E" << "1234";
            // keyClicks turns \b into a Backspace key: 1, 2, delete the 2, then 3 leaves "13".
            QTest::newRow(tag + "backspace") << sep << "12\b3" << "13";
        }
    }

    void separatorsTypeTheLocalesOnce()
    {
        QFETCH(QString, separator);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TFormFixture f(separator);
        TAEdit* notch = f.Edit("AEdit4");
        Retype(notch, typed);
        QCOMPARE(notch->text(), shown);
    }

    void aSeparatorOverASelectedSeparatorIsSwallowed()
    {
        TFormFixture f(QStringLiteral(","));
        TAEdit* notch = f.Edit("AEdit4");
        Retype(notch, "1,5");
        notch->selectAll();
        // The selection includes the existing comma, so a key let through would replace all of
        // "1,5" with a lone separator. The field must stay untouched instead.
        QTest::keyClick(notch, Qt::Key_Period);
        QCOMPARE(notch->text(), QStringLiteral("1,5"));
    }

    void escapeAndClipboardKeysDoNothing_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers() << "40";
        QTest::newRow("Ctrl+V") << Qt::Key_V << Qt::KeyboardModifiers(Qt::ControlModifier) << "40";
        QTest::newRow("Ctrl+X") << Qt::Key_X << Qt::KeyboardModifiers(Qt::ControlModifier) << "40";
        // The counterpart to the rows above: this paste replaces the selected "40" and is not
        // filtered, so even the letter x arrives.
        QTest::newRow("Shift+Insert pastes") << Qt::Key_Insert << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                             << "x9";
    }

    void escapeAndClipboardKeysDoNothing()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        TFormFixture f;
        TAEdit* notch = f.Edit("AEdit4");
        // Selects the "40", so a Ctrl+V or Ctrl+X that did work would show up as a changed text.
        notch->setFocus(Qt::TabFocusReason);
        QApplication::clipboard()->setText(QStringLiteral("x9"));
        QTest::keyClick(notch, key, modifiers);
        QCOMPARE(notch->text(), text);
        QVERIFY(notch->hasFocus());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x9"));  // Ctrl+C and Ctrl+X copy nothing
    }

    void enterMovesOnAndRecalculatesOnce()
    {
        TFormFixture f;
        TBoxAnswerer boxes;
        TAEdit* z = f.Edit("AEdit5");
        Retype(z, "25");
        QTest::keyClick(z, Qt::Key_Return);
        QCOMPARE(TFormFixture::Focused(), QStringLiteral("RadioButton1"));  // AEdit6 is passed over
        QCOMPARE(z->text(), QStringLiteral("25"));
        QCOMPARE(f.Caption("Label5"), QStringLiteral("110"));
        QVERIFY(boxes.Boxes.isEmpty());
    }

    void aReadOnlyFieldIgnoresBackspace()
    {
        TFormFixture f;
        // A radio button reacts only on its mark and caption, so the click goes near the left
        // edge; the middle may be blank beside a short caption.
        QTest::mouseClick(f.Control("RadioGroup1Item1"), Qt::LeftButton, {}, QPoint(8, 8));
        TAEdit* c = f.Edit("AEdit1");
        QVERIFY(c->isReadOnly());
        c->setFocus(Qt::TabFocusReason);
        // End drops any selection and puts the cursor behind the last digit, where an effective
        // Backspace would turn "502" into "50".
        QTest::keyClick(c, Qt::Key_End);
        QTest::keyClick(c, Qt::Key_Backspace);
        QCOMPARE(c->text(), QStringLiteral("502"));
    }

    void theSeparatorComesFromTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ",";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << ".";
    }

    void theSeparatorComesFromTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, separator);
        QLocale::setDefault(locale);
        TForm10 form;  // reads the user's locale, no seam
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.DecimalSeparator(), separator);
        QCOMPARE(form.findChild<TAEdit*>("AEdit2")->text(), "1" + separator + "00");
    }

    void aLocaleChangeIsReadAgain()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TForm10 form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TAEdit* freq = form.findChild<TAEdit*>("AEdit3");
        Retype(freq, "7100.0");
        QCOMPARE(freq->text(), QStringLiteral("7100,0"));

        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The test sends the event to the application itself. sendEvent returns only after
        // delivery, so the new separator can be checked at once.
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(qApp, &change);
        QCOMPARE(form.DecimalSeparator(), QStringLiteral("."));
        QCOMPARE(freq->text(), QStringLiteral("7100,0"));  // texts are not converted

        TBoxAnswerer boxes;
        // Leaving the field has its text checked against the new separator: the comma kept from
        // the German locale is now invalid, and the message quotes it unchanged.
        QTest::keyClick(freq, Qt::Key_Tab);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("'7100,0' ist kein gültiger Fließkommawert."));
    }

    void aSeparatorOfMoreThanOneCharacterFallsBackToThePoint()
    {
        TFormFixture f(QStringLiteral("<>"));
        QCOMPARE(f.Form->DecimalSeparator(), QStringLiteral("."));
        QCOMPARE(f.Edit("AEdit2")->text(), QStringLiteral("1.00"));
        // An empty separator is treated like one that is too long.
        f.Form->SetSeparatorSource([] { return QString(); });
        QCOMPARE(f.Form->DecimalSeparator(), QStringLiteral("."));
    }
};

QTEST_MAIN(TKeyFilterTest)
#include "KeyFilterTest.moc"
