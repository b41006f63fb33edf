// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears: every number field is named after its label or
// radio item, and the two results say what they show and their value.
#include "Application.h"
#include "FormFixture.h"

#include <QAccessible>

// Asks Qt's accessibility interface for names, roles and values, so the expectations are checked
// against what assistive technology receives. The application is set up once, while each test run
// builds its own TFormFixture, so a radio button clicked in one run leaves the next unaffected.
class TAccessibilityTest : public QObject {
    Q_OBJECT

    static QString Name(QWidget* widget)
    {
        // A widget without an interface yields an empty name, which fails the comparison instead
        // of crashing.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

private slots:
    void initTestCase() { SetUpApplication(); }

    void fieldsAreNamedAfterTheirLabels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("AEdit1") << "AEdit1" << "C in pF";
        QTest::newRow("AEdit2") << "AEdit2" << "L in µH";
        QTest::newRow("AEdit3") << "AEdit3" << "Frequenz[kHz]";
        QTest::newRow("AEdit4") << "AEdit4" << "Sperrtiefe[db]";
        QTest::newRow("AEdit5") << "AEdit5" << "Z [Ohm]";
        QTest::newRow("AEdit6") << "AEdit6" << "Q-Cap";
    }

    void fieldsAreNamedAfterTheirLabels()
    {
        QFETCH(QString, field);
        QFETCH(QString, name);
        TFormFixture f;
        TAEdit* edit = f.Edit(field.toLatin1().constData());
        QCOMPARE(Name(edit), name);
        // Needs no null check: a null interface gives an empty name, and the QCOMPARE above has
        // then already left the test.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Value), edit->text());
    }

    void resultsSayWhatTheyShow()
    {
        TFormFixture f;
        QCOMPARE(Name(f.Control("Label5")), QStringLiteral("Resultierende Kreisgüte Q-LC: 221"));
        QCOMPARE(Name(f.Control("Label10")), QStringLiteral("Spulengüte: 248"));
        // Both results change with this click (221 to 178, 248 to 195), so a name composed once at
        // start-up would fail below.
        QTest::mouseClick(f.Control("RadioButton2"), Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(Name(f.Control("Label5")), QStringLiteral("Resultierende Kreisgüte Q-LC: 178"));
        QCOMPARE(Name(f.Control("Label10")), QStringLiteral("Spulengüte: 195"));
    }
};

QTEST_MAIN(TAccessibilityTest)
#include "AccessibilityTest.moc"
