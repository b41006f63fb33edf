// SPDX-License-Identifier: GPL-3.0-or-later
// The window never waits for a sweep: a large file is read and fitted while
// the calculator still takes keys, a second file replaces one still read, a
// FIFO or a device is refused at once, closing the window stops the work, a
// name that is not UTF-8 opens from the command line, and a file whose values
// the arithmetic cannot take is reported with its name.
#include "Application.h"
#include "BoxAnswerer.h"
#include "CommandLine.h"
#include "DroppedFiles.h"
#include "FormFixture.h"
#include "SweepFiles.h"
#include "SweepLoader.h"
#include "SyntheticSweep.h"

#include <QElapsedTimer>
#include <QTimer>

#include <sys/stat.h>

#include <fstream>
#include <vector>

namespace {

using synthetic::Circuit;
using synthetic::Fixture;

// A million points across 0.1–20 MHz (a 20 kHz step), about 60 MB: long
// enough to read and fit that the window's answers while it works are seen.
std::string LargeSweep(double f0Hz)
{
    const Circuit c = Circuit::Of(Fixture::Parallel, f0Hz, 220, 40);
    return synthetic::NanoVnaSaver(synthetic::SweepRange(c, 0.1e6, 20.1e6, 20.0));
}

std::string SmallSweep(double f0Hz)
{
    return synthetic::NanoVnaSaver(synthetic::Span(Circuit::Of(Fixture::Parallel, f0Hz, 220, 40), 8, 0.1, 101));
}

TSweepLoader* Loader(const TFormFixture& f) { return f.Form->findChild<TSweepLoader*>(); }
QWidget* SweepWindow(const TFormFixture& f) { return f.Form->findChild<QWidget*>(QStringLiteral("SweepWindow")); }
QString Verdict(const TFormFixture& f)
{
    QWidget* window = SweepWindow(f);
    return window ? window->findChild<QLabel*>(QStringLiteral("Verdict"))->text() : QString();
}

// The longest time the window's thread went without running its timer.
class TGapWatch : public QObject {
public:
    TGapWatch()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            Longest = std::max(Longest, FSince.restart());
            ++Ticks;
        });
        FSince.start();
        FTimer.start();
    }
    qint64 Longest = 0;  // ms
    int Ticks = 0;

private:
    QTimer FTimer;
    QElapsedTimer FSince;
};

constexpr int kLargeLoadMs = 120'000;  // a sanitizer build on two busy cores

} // namespace

class TSweepWorkerTest : public QObject {
    Q_OBJECT

    TSweepFiles FFiles;

private slots:
    void initTestCase()
    {
        SetUpApplication();
        QVERIFY(FFiles.IsValid());
        std::ofstream(FFiles.Path(QStringLiteral("large.s2p")).toStdString(), std::ios::binary) << LargeSweep(7.1e6);
    }

    // Typing goes on while a large sweep is read, its window says so, and the
    // notch arrives at the end. The longest pause of the window's own timer
    // is printed: BENCHMARKS.md keeps the figure.
    void theWindowAnswersWhileALargeSweepIsRead()
    {
        TFormFixture f;
        TBoxAnswerer boxes;
        TGapWatch watch;
        QElapsedTimer load;
        load.start();
        QVERIFY(DropFiles(f.Form.get(), {FFiles.Path(QStringLiteral("large.s2p"))}));
        QTRY_VERIFY(Loader(f) != nullptr && Loader(f)->Busy());
        TFormFixture::ClickInto(f.Edit("AEdit6"));
        f.Edit("AEdit6")->selectAll();
        QTest::keyClicks(f.Edit("AEdit6"), QStringLiteral("1234"));
        const bool typedWhileBusy = Loader(f)->Busy();
        QCOMPARE(f.Edit("AEdit6")->text(), QStringLiteral("1234"));
        QTRY_VERIFY_WITH_TIMEOUT(Verdict(f).contains(QStringLiteral("wird gelesen …")) || !Loader(f)->Busy(), kLargeLoadMs);
        const bool sawReading = Verdict(f) == QStringLiteral("„large.s2p“ wird gelesen …");
        QTRY_COMPARE_WITH_TIMEOUT(f.Edit("AEdit3")->text(), QStringLiteral("7100.00"), kLargeLoadMs);
        QVERIFY(boxes.Boxes.isEmpty());
        qInfo("a million points read and fitted in %lld ms; the window's timer paused at most %lld ms (%d ticks)",
              load.elapsed(), watch.Longest, watch.Ticks);
        if (!typedWhileBusy || !sawReading) QSKIP("the load ended before the keys were typed: nothing to tell");
    }

    // The newer file wins; the one still read is stopped and its result never shown.
    void aSecondFileReplacesOneStillRead()
    {
        TFormFixture f;
        TBoxAnswerer boxes;
        QVERIFY(DropFiles(f.Form.get(), {FFiles.Path(QStringLiteral("large.s2p"))}));
        QTRY_VERIFY(Loader(f) != nullptr && Loader(f)->Busy());
        QVERIFY(DropFiles(f.Form.get(), {FFiles.Write(QStringLiteral("small.s2p"), SmallSweep(3.5e6))}));
        QTRY_COMPARE_WITH_TIMEOUT(f.Edit("AEdit3")->text(), QStringLiteral("3500.00"), kLargeLoadMs);
        QTRY_VERIFY_WITH_TIMEOUT(Loader(f)->Idle(), kLargeLoadMs);
        QCoreApplication::processEvents();
        QCOMPARE(f.Edit("AEdit3")->text(), QStringLiteral("3500.00"));
        QVERIFY(SweepWindow(f)->windowTitle().contains(QStringLiteral("small.s2p")));
        QVERIFY(boxes.Boxes.isEmpty());
    }

    // Closing the window while a large file is read: the work stops, nothing
    // is left to call back into the window (a sanitizer build sees any).
    void closingTheWindowStopsALoad()
    {
        auto f = std::make_unique<TFormFixture>();
        QVERIFY(DropFiles(f->Form.get(), {FFiles.Path(QStringLiteral("large.s2p"))}));
        QTRY_VERIFY(Loader(*f) != nullptr && Loader(*f)->Busy());
        f.reset();
        QCoreApplication::processEvents();
    }

    // Nothing that is not a regular file is read: a FIFO would wait for ever
    // for a writer, a device would never end.
    void aFifoOrADeviceIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        const QString fifo = FFiles.Path(QStringLiteral("pipe.s2p"));
        ::mkfifo(fifo.toLocal8Bit().constData(), 0600);
        QTest::newRow("a FIFO no program writes") << fifo << "pipe.s2p";
        QTest::newRow("/dev/urandom") << "/dev/urandom" << "urandom";
        QTest::newRow("/dev/zero") << "/dev/zero" << "zero";
    }

    void aFifoOrADeviceIsRefusedAtOnce()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        TFormFixture f;
        TBoxAnswerer boxes;
        QVERIFY(DropFiles(f.Form.get(), {path}));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes.size(), 1, 20'000);
        QVERIFY2(boxes.Boxes[0].Text.startsWith(QStringLiteral("„%1“ lässt sich nicht lesen: ").arg(shown)),
                 qPrintable(boxes.Boxes[0].Text));
        QVERIFY(SweepWindow(f) == nullptr || !SweepWindow(f)->isVisible());
    }

    // A name whose bytes are no UTF-8 (Latin-1 "ü") opens as kalvora-cli opens it.
    void aNameThatIsNotUtf8OpensFromTheCommandLine()
    {
        const QByteArray name = QFile::encodeName(FFiles.Folder()) + "/Spule-\xfc.s2p";
        std::ofstream(name.toStdString(), std::ios::binary) << SmallSweep(7.1e6);
        QByteArray program("kalvora"), argument(name);
        std::vector<char*> argv{program.data(), argument.data(), nullptr};
        const TCommandLine commandLine = ReadCommandLine(2, argv.data());
        QVERIFY(!commandLine.ExitStatus);
        QCOMPARE(commandLine.SweepFile, name);
        TFormFixture f;
        TBoxAnswerer boxes;
        OpenSweepOnceShown(f.Form.get(), commandLine.SweepFile);
        QTRY_COMPARE(f.Edit("AEdit3")->text(), QStringLiteral("7100.00"));
        QVERIFY(boxes.Boxes.isEmpty());
    }

    // ... and dropped, as a file manager sends it: percent-encoded byte by byte.
    void aNameThatIsNotUtf8OpensWhenDropped()
    {
        const QByteArray name = QFile::encodeName(FFiles.Folder()) + "/Spule-\xfc-gezogen.s2p";
        std::ofstream(name.toStdString(), std::ios::binary) << SmallSweep(3.5e6);
        QMimeData mime;
        mime.setUrls({QUrl::fromEncoded("file://" + name.toPercentEncoding("/"))});
        TFormFixture f;
        TBoxAnswerer boxes;
        QVERIFY(DropMime(f.Form.get(), mime));
        QTRY_COMPARE(f.Edit("AEdit3")->text(), QStringLiteral("3500.00"));
        QVERIFY(boxes.Boxes.isEmpty());
    }

    // A file whose values the calculator's arithmetic cannot take (its
    // reference resistance 1e308 Ω becomes Z) is reported with its name and
    // values, once, and changes nothing; no bare "Überlauf" without a file.
    void anExtremeSweepIsReportedWithItsName()
    {
        std::string text = SmallSweep(7.1e6);
        text.replace(0, text.find('\n'), "# HZ S RI R 1e308");
        TFormFixture f;
        const QString before = f.Edit("AEdit3")->text();
        TBoxAnswerer boxes;
        QVERIFY(DropFiles(f.Form.get(), {FFiles.Write(QStringLiteral("extrem.s2p"), text)}));
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Text.simplified(), QStringLiteral("„extrem.s2p“: Mit f0 = 7100.00 kHz, Sperrtiefe 40.000 dB und Z = "
                                                     "1e+308 Ohm aus dem Sweep ergibt die Rechnung: Überlauf bei "
                                                     "Fließkommaoperation."));
        QCOMPARE(f.Edit("AEdit3")->text(), before);
        QVERIFY(SweepWindow(f) == nullptr || !SweepWindow(f)->isVisible());
    }
};

QTEST_MAIN(TSweepWorkerTest)
#include "SweepWorkerTest.moc"
