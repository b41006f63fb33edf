// SPDX-License-Identifier: GPL-3.0-or-later
// A Touchstone file dropped onto the window, through real drag-enter, drag-move
// and drop events carrying file URLs: its notch fills the frequency and the
// notch depth and the window recalculates as when a field is left; a file
// without a usable notch, or more than one, is reported and changes nothing.
#include "Application.h"
#include "BoxAnswerer.h"
#include "DroppedFiles.h"
#include "FormFixture.h"
#include "SweepFiles.h"
#include "SyntheticSweep.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>

class TSweepDropTest : public QObject {
    Q_OBJECT

    TSweepFiles FFiles;

    static QStringList Everything(const TFormFixture& f)
    {
        QStringList all;
        for (const char* edit : {"AEdit1", "AEdit2", "AEdit3", "AEdit4", "AEdit5", "AEdit6"}) all << f.Edit(edit)->text();
        all << f.Caption("Label5") << f.Caption("Label10");
        all << QString::number(f.Control<QRadioButton>("RadioButton1")->isChecked())
            << QString::number(f.Control<QRadioButton>("RadioGroup1Item0")->isChecked());
        return all;
    }

    // A parallel circuit of L = 1 µH and Q = 221 at 7.1 MHz in a 50 ohm
    // fixture, swept in 10 kHz steps as NanoVNA-Saver writes it.
    std::string Notch() const
    {
        const synthetic::Circuit circuit{synthetic::Fixture::Parallel, 7.1e6, 1e-6, 221, 50};
        return synthetic::NanoVnaSaver(synthetic::SweepRange(circuit, 4.1e6, 10.1e6, 10e3));
    }

private slots:
    void initTestCase()
    {
        SetUpApplication();
        QVERIFY(FFiles.IsValid());
    }

    void aDroppedSweepFillsTheNotchAndRecalculates_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("series");
        QTest::newRow("onto the window") << "TForm10" << "," << false;
        QTest::newRow("onto the C field") << "AEdit1" << "." << false;
        QTest::newRow("onto the notch field, series circuit") << "AEdit4" << "," << true;
    }

    void aDroppedSweepFillsTheNotchAndRecalculates()
    {
        QFETCH(QString, target);
        QFETCH(QString, separator);
        QFETCH(bool, series);
        const QString path = FFiles.Write(QStringLiteral("notch.s2p"), Notch());

        // What the user would get by typing the circuit's f0 and depth (7100.00
        // kHz; 20·log10(1 + R/(2Z)) with R = Q·ω0·L = 9859 ohm: 39.964 dB) and
        // leaving the field.
        TFormFixture typed(separator);
        if (series) QTest::mouseClick(typed.Control<QRadioButton>("RadioButton2"), Qt::LeftButton);
        TFormFixture::ClickInto(typed.Edit("AEdit3"));
        TFormFixture::Paste(typed.Edit("AEdit3"), "7100" + separator + "00");
        TFormFixture::ClickInto(typed.Edit("AEdit4"));
        TFormFixture::Paste(typed.Edit("AEdit4"), "39" + separator + "964");
        QTest::keyClick(typed.Edit("AEdit4"), Qt::Key_Tab);
        const QStringList expected = Everything(typed);
        typed.Form.reset();

        TFormFixture f(separator);
        if (series) QTest::mouseClick(f.Control<QRadioButton>("RadioButton2"), Qt::LeftButton);
        TBoxAnswerer boxes;
        QWidget* onto = target == "TForm10" ? f.Form.get() : f.Control<QWidget>(target.toLatin1().constData());
        QVERIFY(DropFiles(onto, {path}));
        QTRY_COMPARE(f.Edit("AEdit3")->text(), "7100" + separator + "00");
        QCOMPARE(f.Edit("AEdit4")->text(), "39" + separator + "964");
        QTRY_COMPARE(Everything(f), expected);
        QVERIFY(boxes.Boxes.isEmpty());
    }

    void aFileWithoutAUsableNotchIsReported_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("text");
        const QString flat = FFiles.Write(QStringLiteral("flach.s2p"), "# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n"
                                                                "3 0 0 1 0 0 0 0 0\n");
        // The notch's circuit swept up to its f0 only.
        const synthetic::Circuit circuit{synthetic::Fixture::Parallel, 7.1e6, 1e-6, 221, 50};
        const QString edge = FFiles.Write(QStringLiteral("rand.s2p"),
                                   synthetic::NanoVnaSaver(synthetic::SweepRange(circuit, 4.1e6, 7.1e6, 10e3)));
        const QString typo = FFiles.Write(QStringLiteral("tippfehler.s2p"), "# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n");
        const QString html = FFiles.Write(QStringLiteral("seite.s2p"), "<html><body>Not found</body></html>\n");
        // A transmission peak, 10 dB over its ends.
        const QString peak = FFiles.Write(QStringLiteral("spitze.s2p"), "# KHZ S DB\n1 0 0 -20 0 0 0 0 0\n2 0 0 -10 0 0 0 0 0\n"
                                                                    "3 0 0 -20 0 0 0 0 0\n");
        QTest::newRow("no notch") << QStringList{flat}
                                  << "„flach.s2p“ enthält keine Kerbe: Der Sweep fällt nirgends deutlich unter den Bezugspegel und steigt wieder an.";
        QTest::newRow("a peak") << QStringList{peak}
                                << "„spitze.s2p“ enthält keine Kerbe, sondern eine Spitze: Der Sweep steigt zwischen seinen Enden "
                                   "um mehr als 3 dB über beide an.";
        QTest::newRow("notch at the edge")
            << QStringList{edge} << "„rand.s2p“: Die Kerbe liegt nicht ganz im Sweep, sie steigt nicht auf beiden Seiten wieder an.";
        QTest::newRow("a typo") << QStringList{typo}
                                << "„tippfehler.s2p“ ist keine lesbare Touchstone-Datei mit S21 (Zeile 3): 'O.5' is not a number.";
        QTest::newRow("a web page")
            << QStringList{html} << "„seite.s2p“ ist keine lesbare Touchstone-Datei mit S21 (Zeile 1): '<html><body>Not' is not a number.";
        QTest::newRow("a file that is gone") << QStringList{FFiles.Path(QStringLiteral("weg.s2p"))}
                                             << "„weg.s2p“ lässt sich nicht lesen: No such file or directory.";
        QTest::newRow("two files") << QStringList{flat, edge} << "Bitte nur eine Touchstone-Datei ablegen, nicht 2.";
    }

    void aFileWithoutAUsableNotchIsReported()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, text);
        TFormFixture f(QStringLiteral(","));
        const QStringList before = Everything(f);
        TBoxAnswerer boxes;
        QVERIFY(DropFiles(f.Form.get(), files));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("L/C-Kalvora"));
        QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(boxes.Boxes[0].Text.remove(QLatin1Char('\n')), text);
        QCOMPARE(Everything(f), before);
        QTRY_VERIFY(f.Form->isActiveWindow());
    }

    // A drag of text, not of files, is the fields' own business as before.
    void aDragOfTextIsNotTaken()
    {
        TFormFixture f;
        QMimeData mime;
        mime.setText(QStringLiteral("7100"));
        QDragEnterEvent enter(f.Form->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.Form.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }
};

QTEST_MAIN(TSweepDropTest)
#include "SweepDropTest.moc"
