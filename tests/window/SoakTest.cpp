// SPDX-License-Identifier: GPL-3.0-or-later
// A few thousand random user actions on the real window, with a fixed seed:
// typing, pasting anything, Tab, Shift+Tab, Enter, clicks on fields and radio
// controls, every box answered. After each action the window must be
// consistent with the arithmetic core.
#include "Application.h"
#include "BoxAnswerer.h"
#include "FormFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

// Runs a seeded loop of random actions and lets the window itself tell what happened. Each step
// notes the focus, performs one action, then sorts the outcome by the boxes recorded during it. A
// warning must put the focus back into the first failing field. Without a box, a step that left a
// field or changed a selection is recalculated by the core from the texts now in the window, and
// both captions must agree. The caption format is checked after every step, and the closing counts
// make sure that all three outcomes came up often enough.
class TSoakTest : public QObject {
    Q_OBJECT

    static constexpr int kActions = 3000;
    // Reaching the limit ends the loop without a failure, but the minimum counts at the end must
    // still be met.
    static constexpr qint64 kTimeLimitMs = 90'000;

    // The order matters: CurrentInput() fills the core's texts by this index, and the index from
    // FirstFailingField() is looked up here.
    const QStringList FFields{"AEdit1", "AEdit2", "AEdit3", "AEdit4", "AEdit5", "AEdit6"};
    const QStringList FRadios{"RadioButton1", "RadioButton2", "RadioGroup1Item0", "RadioGroup1Item1"};
    // Most pastes are ordinary measurements (the separator here is ","),
    // so that the window keeps coming back from bad texts.
    const QStringList FGoodPastes{"7100", "40", "50", "2000", "500", "1", "0,5", "6", "12,5", "3,3", "14000", "47"};
    // The loop does not assume that a text from this list is refused. It judges by the box that
    // appears, so a text the window accepts is compared with the core like a good one.
    const QStringList FBadPastes{"", "0", "00", ".", ",", "-", "-,", "0,0", "1e400", "1e4999", "5O", "763,7",
                                 "765,6", "1e-4000", "  12 ", "\t1", "99999999999999", "1.5", "1.500,5", "abc",
                                 "1E-9", "1e300", "+3", "1e", "Ä", QString(QChar(0)) + "1",
                                 "<a href=\"x\">7100</a>", QStringLiteral("<table><tr><td>").repeated(30) + "7100",
                                 QString::fromUcs4(U"7\U0001F6001"), QStringLiteral("12 ").repeated(2000),
                                 QString(60000, u'0') + "7100", QStringLiteral("7100\n").repeated(500)};

    // Takes a snapshot of the widgets, so it has to be called after the action. One radio control
    // of each pair is read and the other is taken as its opposite.
    measure::TRecalcInput CurrentInput(const TFormFixture& f) const
    {
        measure::TFieldTexts texts;
        for (int i = 0; i < measure::fdCount; ++i) texts[i] = f.Edit(qPrintable(FFields[i]))->text().toStdString();
        return measure::RecalcInputOf(
            std::move(texts),
            f.Control<QRadioButton>("RadioButton1")->isChecked() ? measure::TCircuit::ccParallel
                                                                 : measure::TCircuit::ccSeries,
            f.Control<QRadioButton>("RadioGroup1Item1")->isChecked() ? measure::TEntryMode::emInductance
                                                                     : measure::TEntryMode::emCapacitance,
            f.Form->DecimalSeparator().toStdString());
    }

private slots:
    void initTestCase() { SetUpApplication(); }

    void randomActionsKeepTheWindowConsistent()
    {
        TFormFixture f(QStringLiteral(","));
        TBoxAnswerer boxes;
        // The seed fixes the numbers, not their use: some draws happen only when a field has the
        // focus. One more draw, or a focus that lands elsewhere, changes all the actions after it.
        QRandomGenerator random(20261215);
        const QRegularExpression resultText(QStringLiteral(R"(^(-?\d+(,\d\d?)?|-?\d(,\d+)?E\d+|\?\?\?)$)"));
        QElapsedTimer clock;
        clock.start();
        int checkedResults = 0;
        int warnings = 0;
        int errors = 0;

        for (int step = 0; step < kActions && clock.elapsed() < kTimeLimitMs; ++step) {
            // Boxes grows over the whole run, so the old size marks where this step's boxes begin.
            const qsizetype boxesBefore = boxes.Boxes.size();
            // The focus can be missing for a moment while the window becomes active again after a
            // box, hence the wait.
            QTRY_VERIFY2(QApplication::focusWidget(), qPrintable(QStringLiteral("step %1: no focus").arg(step)));
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus->window() == f.Form.get(), qPrintable(QStringLiteral("step %1: focus outside").arg(step)));
            // Read before the action, which may move the focus. It is null on a radio control,
            // where there is no field to leave.
            auto* focusedField = qobject_cast<TAEdit*>(focus);
            bool cycleRan = false;
            QString action;

            // Of eight equal draws, typing and radio clicks get one each, while pastes, keys and
            // field clicks get two each.
            switch (random.bounded(8)) {
            case 0: {
                static const QString keys = QStringLiteral("0123456789.,:;-+e \b");
                const QChar key = keys[random.bounded(int(keys.size()))];
                action = QStringLiteral("type '%1'").arg(key);
                // Typing does not leave the field, so cycleRan stays false. A space can check a
                // focused radio control, and that result is not compared either.
                QTest::keyClicks(focus, QString(key));
                break;
            }
            case 1:
            case 2:
                if (focusedField) {
                    // Nonzero in three of four draws, so good texts outnumber bad ones three to
                    // one.
                    const QStringList& pastes = random.bounded(4) ? FGoodPastes : FBadPastes;
                    const QString text = pastes[random.bounded(int(pastes.size()))];
                    action = QStringLiteral("paste \"%1\"").arg(text);
                    TFormFixture::Paste(focusedField, text);
                }
                break;
            case 3:
            case 4: {
                // Each key has a chance of one third: Backtab at once, the other two by halving
                // the remaining two thirds.
                const Qt::Key key = random.bounded(3) == 0 ? Qt::Key_Backtab : (random.bounded(2) ? Qt::Key_Tab : Qt::Key_Return);
                action = QStringLiteral("key %1").arg(int(key));
                QTest::keyClick(focus, key);
                cycleRan = focusedField != nullptr;
                break;
            }
            case 5:
            case 6: {
                TAEdit* target = f.Edit(qPrintable(FFields[random.bounded(int(FFields.size()))]));
                action = QStringLiteral("click %1").arg(target->objectName());
                TFormFixture::ClickInto(target);
                // A click into the field that already has the focus is no exit and recalculates
                // nothing.
                cycleRan = focusedField != nullptr && focusedField != target;
                break;
            }
            default: {
                auto* radio = f.Control<QRadioButton>(qPrintable(FRadios[random.bounded(int(FRadios.size()))]));
                action = QStringLiteral("click %1").arg(radio->objectName());
                const bool wasChecked = radio->isChecked();
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
                // Coming from a field, the exit runs even if the control was already checked.
                // Coming from another control, only a changed selection does, so wasChecked has to
                // be read before the click.
                cycleRan = focusedField != nullptr || !wasChecked;
                break;
            }
            }
            const QString where = QStringLiteral("step %1: %2").arg(step).arg(action);
            QCoreApplication::processEvents();  // the window's reactivation after a box

            QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(where + ": a box was left open"));
            const auto newBoxes = boxes.Boxes.mid(boxesBefore);
            const bool warned = std::any_of(newBoxes.begin(), newBoxes.end(),
                                            [](const TBoxRecord& b) { return b.Icon == QMessageBox::Warning; });
            const bool failed = std::any_of(newBoxes.begin(), newBoxes.end(),
                                            [](const TBoxRecord& b) { return b.Icon == QMessageBox::Critical; });
            QVERIFY2(newBoxes.size() <= 1, qPrintable(where + ": more than one box for one action"));
            warnings += warned;
            errors += failed;

            const measure::TRecalcInput input = CurrentInput(f);
            if (warned) {
                // The focus is back in the first empty or "0" field.
                const auto failing = measure::FirstFailingField(input.Texts);
                QVERIFY2(failing, qPrintable(where));
                QTRY_COMPARE(TFormFixture::Focused(), FFields[*failing]);
            } else if (cycleRan && !failed) {
                measure::TModuleValues values;
                // The texts were read after the window's own run, so a second run on them must
                // give the same captions.
                const measure::TRecalcOutcome expected = measure::Recalculate(input, values);
                // The window showed no box, so the core must not fail on the same texts. A failed
                // check leaves the test here, before the optional texts are dereferenced.
                QVERIFY2(expected.Error == measure::TErrorKind::ekNone, qPrintable(where));
                QCOMPARE(f.Caption("Label5"), QString::fromStdString(*expected.CircuitQText));
                QCOMPARE(f.Caption("Label10"), QString::fromStdString(*expected.CoilQText));
                ++checkedResults;
            }
            for (const char* label : {"Label5", "Label10"}) {
                const QString text = f.Caption(label);
                QVERIFY2(text == "112" || text == "126" || resultText.match(text).hasMatch(),
                         qPrintable(where + ": " + label + " shows " + text));
            }
        }
        qInfo("%d results checked against the core, %d warnings, %d error reports, %lld ms", checkedResults,
              warnings, errors, clock.elapsed());
        // Without these minimums the test could pass after checking next to nothing, for example
        // with the window stuck on one bad text or the loop cut short by the time limit.
        QVERIFY(checkedResults > 100);
        QVERIFY(warnings > 10);
        QVERIFY(errors > 10);
    }
};

QTEST_MAIN(TSoakTest)
#include "SoakTest.moc"
