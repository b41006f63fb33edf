// SPDX-License-Identifier: GPL-3.0-or-later
// `kalvora FILE`: the arguments read as the program reads them and the window
// shown as main() shows it. The file opens as the same file dropped onto the
// window does: its notch fills the frequency and the notch depth and the window
// recalculates; a bad file is reported in the same words and changes nothing;
// a 1-port file is taken as the transmission trace without a question.
#include "Application.h"
#include "BoxAnswerer.h"
#include "CommandLine.h"
#include "FormFixture.h"
#include "SweepFiles.h"
#include "SyntheticSweep.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <vector>

class TSweepArgumentTest : public QObject {
    Q_OBJECT

    TSweepFiles FFiles;

    static QStringList Everything(const TForm10& form)
    {
        QStringList all;
        for (const char* edit : {"AEdit1", "AEdit2", "AEdit3", "AEdit4", "AEdit5", "AEdit6"})
            all << form.findChild<QLineEdit*>(QLatin1String(edit))->text();
        for (const char* label : {"Label5", "Label10"}) all << form.findChild<QLabel*>(QLatin1String(label))->text();
        return all;
    }

    // What main() does with its arguments, up to the event loop (the test's own).
    static std::unique_ptr<TForm10> Start(const QStringList& arguments, const QString& separator)
    {
        std::vector<QByteArray> bytes;
        for (const QString& argument : QStringList{QStringLiteral("kalvora")} + arguments)
            bytes.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const TCommandLine commandLine = ReadCommandLine(int(bytes.size()), argv.data());
        if (commandLine.ExitStatus) qFatal("the command line ended the program with status %d", *commandLine.ExitStatus);

        auto form = std::make_unique<TForm10>();
        form->SetSeparatorSource([separator] { return separator; });
        form->show();
        form->activateWindow();
        if (!commandLine.SweepFile.isEmpty()) OpenSweepOnceShown(form.get(), commandLine.SweepFile);
        return form;
    }

    // A parallel circuit of L = 1 µH and Q = 221 at 7.1 MHz in a 50 ohm
    // fixture, swept in 10 kHz steps.
    static std::vector<synthetic::Point> Points()
    {
        const synthetic::Circuit circuit{synthetic::Fixture::Parallel, 7.1e6, 1e-6, 221, 50};
        return synthetic::SweepRange(circuit, 4.1e6, 10.1e6, 10e3);
    }

    // The same sweep exported as a transmission trace alone: a 1-port file
    // whose one parameter is S21.
    static std::string TransmissionTrace(bool version2)
    {
        const auto points = Points();
        std::string text = version2 ? "[Version] 2.0\n# HZ S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] "
                                          + std::to_string(points.size()) + "\n[Network Data]\n"
                                    : "! S21 of the notch fixture\n# HZ S RI R 50\n";
        for (const auto& p : points) text += synthetic::Format("%.0f %.9f %.9f\n", p.FHz, p.S21.real(), p.S21.imag());
        if (version2) text += "[End]\n";
        return text;
    }

private slots:
    void initTestCase()
    {
        SetUpApplication();
        QVERIFY(FFiles.IsValid());
    }

    void aSweepFileFillsTheNotchAndRecalculates_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("separator");
        const QString twoPort = FFiles.Write(QStringLiteral("notch.s2p"), synthetic::NanoVnaSaver(Points()));
        FFiles.Write(QStringLiteral("trace.s1p"), TransmissionTrace(false));
        FFiles.Write(QStringLiteral("trace.ts"), TransmissionTrace(true));
        QTest::newRow("a 2-port file, its whole path") << twoPort << ",";
        QTest::newRow("a 1-port transmission trace, a name in the current folder") << "trace.s1p" << ".";
        QTest::newRow("a version 2 transmission trace (.ts)") << "trace.ts" << ",";
    }

    void aSweepFileFillsTheNotchAndRecalculates()
    {
        QFETCH(QString, argument);
        QFETCH(QString, separator);
        const QString before = QDir::currentPath();
        QDir::setCurrent(FFiles.Folder());

        // What the user would get by typing the circuit's f0 and depth (7100.00
        // kHz; 20·log10(1 + R/(2Z)) with R = Q·ω0·L = 9859 ohm: 39.964 dB) and
        // leaving the field.
        TFormFixture typed(separator);
        TFormFixture::ClickInto(typed.Edit("AEdit3"));
        TFormFixture::Paste(typed.Edit("AEdit3"), "7100" + separator + "00");
        TFormFixture::ClickInto(typed.Edit("AEdit4"));
        TFormFixture::Paste(typed.Edit("AEdit4"), "39" + separator + "964");
        QTest::keyClick(typed.Edit("AEdit4"), Qt::Key_Tab);
        const QStringList expected = Everything(*typed.Form);
        typed.Form.reset();

        TBoxAnswerer boxes;
        const auto form = Start({argument}, separator);
        QDir::setCurrent(before);
        QTRY_COMPARE(form->findChild<QLineEdit*>(QStringLiteral("AEdit3"))->text(), "7100" + separator + "00");
        QTRY_COMPARE(Everything(*form), expected);
        QVERIFY(boxes.Boxes.isEmpty());
        // ... and the sweep's own window opens beside it, as for a drop.
        QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("SweepWindow")) != nullptr
                    && form->findChild<QWidget*>(QStringLiteral("SweepWindow"))->isVisible());
    }

    void aBadFileIsReportedAsADroppedOneIs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        const QString flat = FFiles.Write(QStringLiteral("flach.s2p"), "# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n"
                                                                "3 0 0 1 0 0 0 0 0\n");
        const QString html = FFiles.Write(QStringLiteral("seite.s2p"), "<html><body>Not found</body></html>\n");
        QTest::newRow("no notch") << flat
                                  << "„flach.s2p“ enthält keine Kerbe: Der Sweep fällt nirgends deutlich unter den Bezugspegel und steigt wieder an.";
        QTest::newRow("a web page")
            << html << "„seite.s2p“ ist keine lesbare Touchstone-Datei mit S21 (Zeile 1): '<html><body>Not' is not a number.";
        QTest::newRow("a file that is not there") << FFiles.Path(QStringLiteral("weg.s2p"))
                                                  << "„weg.s2p“ lässt sich nicht lesen: No such file or directory.";
        QTest::newRow("a folder") << FFiles.Folder() << "„" + QFileInfo(FFiles.Folder()).fileName() + "“ lässt sich nicht lesen: Is a directory.";
    }

    void aBadFileIsReportedAsADroppedOneIs()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        const QStringList startUp = Everything(*TFormFixture(QStringLiteral(",")).Form);

        TBoxAnswerer boxes;
        const auto form = Start({path}, QStringLiteral(","));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("L/C-Kalvora"));
        QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(boxes.Boxes[0].Text.remove(QLatin1Char('\n')), text);
        QTRY_VERIFY(form->isActiveWindow());
        QCOMPARE(Everything(*form), startUp);  // the start-up results, computed before the box
    }
};

QTEST_MAIN(TSweepArgumentTest)
#include "SweepArgumentTest.moc"
