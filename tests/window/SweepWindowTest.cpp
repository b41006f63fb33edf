// SPDX-License-Identifier: GPL-3.0-or-later
// The window of an opened sweep: what it shows of a synthetic circuit of known
// R, L, C and Z (checked against the circuit, not against the fit), how its
// comparison follows the calculator, Esc, a newer sweep in its place, saving
// the picture and the row, and what a screen reader reads of its values.
#include "Application.h"
#include "BoxAnswerer.h"
#include "DroppedFiles.h"
#include "FormFixture.h"
#include "SweepFiles.h"
#include "SyntheticParts.h"
#include "SyntheticSweep.h"

#include <QAccessible>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

namespace {

using synthetic::Circuit;
using synthetic::Fixture;

// A value of the window as a number, whatever the decimal separator.
double Number(const QString& text) { return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

// Whether a value's text is the true value within a relative tolerance and
// the rounding of its last written decimal.
bool Near(const QString& text, double truth, double relative)
{
    const qsizetype separator = std::max(text.indexOf(QLatin1Char(',')), text.indexOf(QLatin1Char('.')));
    const int decimals = separator < 0 ? 0 : int(text.size() - separator - 1);
    return std::abs(Number(text) - truth) <= relative * truth + 0.5 * std::pow(10.0, -decimals);
}

// Answers the next file dialog as a user does: types the name and presses Enter.
class TFileDialogAnswerer : public QObject {
public:
    explicit TFileDialogAnswerer(QString path) : FPath(std::move(path))
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || Answered) return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) return;
            Answered = true;
            Suggested = name->text();
            // Typed whole, as a paste would: typing letter by letter opens the completer's list.
            name->setText(FPath);
            QTest::keyClick(name, Qt::Key_Return);
        });
        FTimer.start();
    }

    bool Answered = false;
    QString Suggested;  // the name the dialog offered

private:
    QString FPath;
    QTimer FTimer;
};

} // namespace

class TSweepWindowTest : public QObject {
    Q_OBJECT

    TSweepFiles FFiles;

    // A sweep of 101 points over ±8 notch widths, as a stock analyser is set.
    QString SweepOf(const Circuit& circuit, const QString& name = QStringLiteral("notch.s2p"))
    {
        return FFiles.Write(name, synthetic::NanoVnaSaver(synthetic::Span(circuit, 8, 0.1, 101)));
    }

    static QWidget* SweepWindow(const TFormFixture& f) { return f.Form->findChild<QWidget*>(QStringLiteral("SweepWindow")); }
    static QString Value(const TFormFixture& f, const char* name)
    {
        QWidget* window = SweepWindow(f);
        return window ? window->findChild<QLabel*>(QLatin1String(name))->text() : QString();
    }

    // The calculator set to the circuit as a user types it: circuit, C in pF, Z.
    static void TypeCircuit(TFormFixture& f, const Circuit& c, const QString& separator, double capacitancePf)
    {
        if (c.Kind == Fixture::Series) QTest::mouseClick(f.Control<QRadioButton>("RadioButton2"), Qt::LeftButton);
        TFormFixture::ClickInto(f.Edit("AEdit1"));
        TFormFixture::Paste(f.Edit("AEdit1"), QString::number(capacitancePf, 'f', 3).replace('.', separator));
        TFormFixture::ClickInto(f.Edit("AEdit5"));
        TFormFixture::Paste(f.Edit("AEdit5"), QString::number(c.Z));
        QTest::keyClick(f.Edit("AEdit5"), Qt::Key_Tab);
    }

private slots:
    void initTestCase()
    {
        SetUpApplication();
        QVERIFY(FFiles.IsValid());
    }

    // Tolerances: a clean sweep's fit is right to 2 ppm in f0, 0.05 dB in depth
    // and 0.5 % in Q; C and L follow from f0, Q and N to the same 0.5 %. The
    // calculator's Q-LC uses the typed C, here the true one, so it is the true Q
    // within the rounding of the depth text (1 ms dB: 0.01 %) and of its own text.
    void aSweepShowsTheCircuitsValues_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("depth");
        QTest::addColumn<QString>("separator");
        QTest::newRow("parallel, Q 220, 40 dB") << int(Fixture::Parallel) << 220.0 << 40.0 << ",";
        QTest::newRow("series, Q 150, 30 dB") << int(Fixture::Series) << 150.0 << 30.0 << ".";
        QTest::newRow("parallel, Q 45, 12 dB") << int(Fixture::Parallel) << 45.0 << 12.0 << ".";
    }

    void aSweepShowsTheCircuitsValues()
    {
        QFETCH(int, fixture);
        QFETCH(double, q);
        QFETCH(double, depth);
        QFETCH(QString, separator);
        const Circuit c = Circuit::Of(Fixture(fixture), 7.1e6, q, depth);
        TFormFixture f(separator);
        TypeCircuit(f, c, separator, c.CapacitanceF() * 1e12);
        TBoxAnswerer boxes;
        QVERIFY(DropFiles(f.Form.get(), {SweepOf(c)}));
        QTRY_VERIFY(SweepWindow(f) != nullptr && SweepWindow(f)->isVisible());
        QCOMPARE(SweepWindow(f)->windowTitle(), QStringLiteral("Sweep „notch.s2p“"));

        // The calculator took f0 and the depth, and keeps the focus.
        QTRY_COMPARE(f.Edit("AEdit3")->text(), QStringLiteral("7100") + separator + "00");
        QVERIFY(std::abs(Number(f.Edit("AEdit4")->text()) - depth) <= 0.05);
        QTRY_VERIFY(f.Form->isActiveWindow());

        QCOMPARE(Value(f, "FittedFrequency"), QStringLiteral("7100") + separator + "00");
        QVERIFY(Value(f, "FittedDepth").contains(separator));
        QVERIFY(std::abs(Number(Value(f, "FittedDepth")) - depth) <= 0.05);
        const QStringList qAndUncertainty = Value(f, "FittedQ").split(QStringLiteral(" ± "));
        QCOMPARE(qAndUncertainty.size(), 2);
        QVERIFY2(std::abs(Number(qAndUncertainty[0]) / q - 1) <= 0.005, qPrintable(Value(f, "FittedQ")));
        QVERIFY(Number(qAndUncertainty[1]) < 0.005 * q);
        // Q to its uncertainty's decimal place (a clean sweep: seven significant digits), with the separator.
        QVERIFY2(qAndUncertainty[1].contains(separator), qPrintable(Value(f, "FittedQ")));
        QCOMPARE(qAndUncertainty[0].section(separator, 1).size(), qAndUncertainty[1].section(separator, 1).size());
        QCOMPARE(qAndUncertainty[0].size(), 8);  // seven digits and the separator: 220,0000 or 45,00000
        QVERIFY2(Near(Value(f, "FittedCapacitance"), c.CapacitanceF() * 1e12, 0.005), qPrintable(Value(f, "FittedCapacitance")));
        QVERIFY2(Near(Value(f, "FittedInductance"), c.InductanceH * 1e6, 0.005), qPrintable(Value(f, "FittedInductance")));
        QVERIFY2(std::abs(Number(Value(f, "CalculatorQ")) / q - 1) <= 0.006, qPrintable(Value(f, "CalculatorQ")));
        QCOMPARE(Value(f, "CalculatorQ"), f.Caption("Label5"));
        QVERIFY(Number(Value(f, "FitResidual")) < 0.01);
        QCOMPARE(Value(f, "Verdict"), QStringLiteral("Beide Güten stimmen im Rahmen der Unsicherheit überein."));
        QVERIFY(boxes.Boxes.isEmpty());
    }

    // A wrong C typed into the calculator, then the other circuit: the
    // comparison follows each change, and names the C the sweep gives.
    void theComparisonFollowsTheCalculator()
    {
        const Circuit c = Circuit::Of(Fixture::Parallel, 7.1e6, 220, 40);
        TFormFixture f(QStringLiteral(","));
        TypeCircuit(f, c, QStringLiteral(","), c.CapacitanceF() * 1e12);
        QVERIFY(DropFiles(f.Form.get(), {SweepOf(c)}));
        QTRY_COMPARE(Value(f, "Verdict"), QStringLiteral("Beide Güten stimmen im Rahmen der Unsicherheit überein."));

        TypeCircuit(f, c, QStringLiteral(","), 2 * c.CapacitanceF() * 1e12);  // the C of another capacitor
        QTRY_VERIFY2(std::abs(Number(Value(f, "CalculatorQ")) / (2 * 220) - 1) <= 0.006, qPrintable(Value(f, "CalculatorQ")));
        QCOMPARE(Value(f, "CalculatorQ"), f.Caption("Label5"));
        const QString verdict = Value(f, "Verdict");
        const QString start = QStringLiteral("Die Güten weichen um mehr als die Unsicherheit voneinander ab: Bitte Z (50 Ohm) "
                                             "und das eingegebene C prüfen; mit diesem Z ergibt der Sweep C = ");
        QVERIFY2(verdict.startsWith(start) && verdict.endsWith(QStringLiteral(" pF.")), qPrintable(verdict));
        const QString fittedC = verdict.mid(start.size()).chopped(4);
        QVERIFY2(Near(fittedC, c.CapacitanceF() * 1e12, 0.005), qPrintable(fittedC));
        QCOMPARE(fittedC, Value(f, "FittedCapacitance"));

        // The same sweep read as a series circuit gives another C, and another Q-LC.
        const QString parallelQ = Value(f, "CalculatorQ");
        QTest::mouseClick(f.Control<QRadioButton>("RadioButton2"), Qt::LeftButton);
        QTRY_VERIFY(Value(f, "CalculatorQ") != parallelQ);
        QCOMPARE(Value(f, "CalculatorQ"), f.Caption("Label5"));
        QVERIFY(Value(f, "FittedCapacitance") != fittedC);
    }

    void escClosesItAndANewSweepTakesItsPlace()
    {
        TFormFixture f;
        QVERIFY(DropFiles(f.Form.get(), {SweepOf(Circuit::Of(Fixture::Parallel, 7.1e6, 220, 40), "erste.s2p")}));
        QTRY_VERIFY(SweepWindow(f) != nullptr && SweepWindow(f)->isVisible());
        QWidget* window = SweepWindow(f);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());

        QVERIFY(DropFiles(f.Form.get(), {SweepOf(Circuit::Of(Fixture::Parallel, 3.5e6, 120, 25), "zweite.s2p")}));
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Sweep „zweite.s2p“"));
        QCOMPARE(Value(f, "FittedFrequency"), QStringLiteral("3500.00"));
        QCOMPARE(f.Form->findChildren<QWidget*>(QStringLiteral("SweepWindow")).size(), 1);
    }

    void aLongFileNameIsShortenedInTheTitle()
    {
        TFormFixture f;
        const QString name = QString(60, QLatin1Char('a')) + QStringLiteral("-Ende.s2p");
        QVERIFY(DropFiles(f.Form.get(), {SweepOf(Circuit::Of(Fixture::Parallel, 7.1e6, 220, 40), name)}));
        QTRY_VERIFY(SweepWindow(f) != nullptr && SweepWindow(f)->isVisible());
        const QString title = SweepWindow(f)->windowTitle();
        QVERIFY2(title.startsWith(QStringLiteral("Sweep „aaaa")) && title.endsWith(QStringLiteral("-Ende.s2p“"))
                     && title.contains(QChar(0x2026)) && title.size() < 70,
                 qPrintable(title));
    }

    void aFileWithoutANotchOpensNoWindow()
    {
        TFormFixture f;
        TBoxAnswerer boxes;
        const QString flat = FFiles.Write(QStringLiteral("flach.s2p"), synthetic::NanoVnaSaver(synthetic::SweepRange(
                                                                   Circuit::Of(Fixture::Parallel, 7.1e6, 220, 0.001), 1e6, 2e6, 1e4)));
        QVERIFY(DropFiles(f.Form.get(), {flat}));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QVERIFY(boxes.Boxes[0].Text.startsWith(QStringLiteral("„flach.s2p“")));
        QVERIFY(SweepWindow(f) == nullptr);
    }

    void savesThePictureAndTheRow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::newRow("picture as SVG") << "SavePicture" << "bild.svg";
        QTest::newRow("picture as PNG") << "SavePicture" << "bild.png";
        QTest::newRow("picture named without its suffix") << "SavePicture" << "bild";
        QTest::newRow("row as CSV") << "SaveRow" << "werte.csv";
    }

    void savesThePictureAndTheRow()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        const Circuit c = Circuit::Of(Fixture::Parallel, 7.1e6, 220, 40);
        TFormFixture f(QStringLiteral(","));
        TypeCircuit(f, c, QStringLiteral(","), 498.138);
        const QString sweepFile = SweepOf(c);
        QVERIFY(DropFiles(f.Form.get(), {sweepFile}));
        QTRY_VERIFY(SweepWindow(f) != nullptr && SweepWindow(f)->isVisible());

        TFileDialogAnswerer answer(FFiles.Path(file));
        QTest::mouseClick(SweepWindow(f)->findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_VERIFY(answer.Answered);
        if (!file.contains(QLatin1Char('.'))) file += QStringLiteral(".svg");  // the kind the dialog offers first
        const QString path = FFiles.Path(file);
        QTRY_VERIFY(QFile::exists(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        if (file.endsWith(QStringLiteral(".svg"))) {
            QCOMPARE(answer.Suggested, QStringLiteral("notch.svg"));
            QVERIFY(bytes.startsWith("<?xml"));
            QVERIFY(bytes.contains("class=\"fit\""));
            QVERIFY(bytes.contains(">notch.s2p</text>"));
        } else if (file.endsWith(QStringLiteral(".png"))) {
            const QImage image = QImage::fromData(bytes, "PNG");
            QCOMPARE(image.size(), QSize(1720, 1080));  // the picture at twice its size
        } else {
            QCOMPARE(answer.Suggested, QStringLiteral("notch.csv"));
            const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[0], QStringLiteral("sweep;circuit;C_pF;f_kHz;notch_dB;Z_ohm;Q_circuit;BW_kHz;Q_bandwidth;"
                                              "Q_bandwidth_uncertainty;fit_rms;C_fit_pF;L_fit_uH"));
            const QStringList cells = lines[1].split(QLatin1Char(';'));
            QCOMPARE(cells.size(), 13);
            QCOMPARE(cells[0], sweepFile);
            QCOMPARE(cells.mid(1, 3), (QStringList{"parallel", "498,138", "7100,00"}));
            QCOMPARE(cells[5], QStringLiteral("50"));
            QCOMPARE(cells[6], f.Caption("Label5"));
            // The width at half power: f0·(1 + N)/Q of the true circuit.
            const double widthKhz = 7100.0 * std::pow(10.0, 40.0 / 20) / 220;
            QVERIFY2(std::abs(Number(cells[7]) / widthKhz - 1) <= 0.005, qPrintable(cells[7]));
            QCOMPARE(cells[8], Value(f, "FittedQ").section(QStringLiteral(" ± "), 0, 0));
            QCOMPARE(cells.last(), Value(f, "FittedInductance"));
        }
    }

    // A part that is not quite one notch (a chip inductor whose loss grows
    // with f, swept over ±5 notch widths): the window says so in its words.
    void aPartNotQuiteOneNotchIsSaidSo()
    {
        const synthetic::ChipInductor chip;
        const double f0 = chip.TrueF0(), w = chip.W();
        std::vector<synthetic::Point> points;
        for (int i = 0; i <= 100; ++i) {
            const double f = f0 - 5 * w + 10 * w * i / 100;
            points.push_back({f, {}, chip.S21(f)});
        }
        TFormFixture f;
        TBoxAnswerer boxes;
        QVERIFY(DropFiles(f.Form.get(), {FFiles.Write(QStringLiteral("chip.s2p"), synthetic::NanoVnaSaver(points))}));
        QTRY_VERIFY(SweepWindow(f) != nullptr && SweepWindow(f)->isVisible());
        QTRY_VERIFY2(Value(f, "Verdict").endsWith(QStringLiteral("Die Restabweichung verläuft in langen Bögen: Das Bauteil "
                                                                 "folgt nicht ganz einer einzelnen Kerbe dieser Form.")),
                     qPrintable(Value(f, "Verdict")));
        QVERIFY(boxes.Boxes.isEmpty());
    }

    // A screen reader reads each value with its label.
    void eachValueIsReadWithItsLabel()
    {
        TFormFixture f(QStringLiteral(","));
        QVERIFY(DropFiles(f.Form.get(), {SweepOf(Circuit::Of(Fixture::Parallel, 7.1e6, 220, 40))}));
        QTRY_VERIFY(SweepWindow(f) != nullptr && SweepWindow(f)->isVisible());
        const QList<std::pair<const char*, QString>> values{
            {"FittedFrequency", QStringLiteral("Resonanzfrequenz f0 [kHz]: 7100,00")},
            {"FittedDepth", QStringLiteral("Sperrtiefe [dB]: ") + Value(f, "FittedDepth")},
            {"FittedQ", QStringLiteral("Kreisgüte aus der Kurvenform: ") + Value(f, "FittedQ")},
            {"CalculatorQ", QStringLiteral("Kreisgüte Q-LC aus der Sperrtiefe: ") + f.Caption("Label5")},
            {"FittedCapacitance", QStringLiteral("C aus dem Sweep [pF]: ") + Value(f, "FittedCapacitance")},
            {"FittedInductance", QStringLiteral("L aus dem Sweep [µH]: ") + Value(f, "FittedInductance")},
            {"FitResidual", QStringLiteral("Restabweichung der Anpassung: ") + Value(f, "FitResidual")}};
        for (const auto& [name, spoken] : values) {
            QAccessibleInterface* value =
                QAccessible::queryAccessibleInterface(SweepWindow(f)->findChild<QLabel*>(QLatin1String(name)));
            QVERIFY(value != nullptr);
            QCOMPARE(value->text(QAccessible::Name), spoken);
        }
    }
};

QTEST_MAIN(TSweepWindowTest)
#include "SweepWindowTest.moc"
