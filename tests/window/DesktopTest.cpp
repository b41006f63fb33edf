// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop sees of the window (run on xcb under openbox, and on Wayland):
// the titles exactly as the program sets them, on the X server itself; a
// window that the desktop shows without activating it still shows results;
// the window and its boxes keep their size whoever asks to maximise them; and
// where the program draws the title bar itself, the bar shows the caption from
// its start and offers nothing but closing.
#include "Application.h"
#include "DroppedFiles.h"
#include "ErrorReport.h"
#include "TitleBar.h"
#include "FormFixture.h"
#include "SyntheticSweep.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <fstream>

namespace {

// A window's title as the X server holds it: _NET_WM_NAME (what current
// window managers show) and WM_NAME (the old one), read with xprop.
QStringList XTitles(const QWidget* window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    if (!xprop.waitForFinished(10'000)) return {QStringLiteral("<xprop did not answer>")};
    QStringList titles;
    for (const QString& line : QString::fromUtf8(xprop.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype open = line.indexOf(u'"');
        titles << (open < 0 ? line : line.mid(open + 1, line.lastIndexOf(u'"') - open - 1));
    }
    return titles;
}

// Reads the X titles of each message box once it is on the screen, then presses OK.
class TBoxTitleReader : public QObject {
public:
    TBoxTitleReader()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->windowHandle() || !box->windowHandle()->isExposed() || FBusy) return;
            FBusy = true;
            if (box != FLast) Titles << XTitles(box);
            FLast = box;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            FBusy = false;
        });
        FTimer.start();
    }
    QList<QStringList> Titles;

private:
    QTimer FTimer;
    QPointer<QMessageBox> FLast;
    bool FBusy = false;
};

const QString MainCaption = QStringLiteral("L/C Gütmessung") + QString(49, u' ') + QStringLiteral("Tamvelk");

bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Waits until the desktop has answered everything the program asked of it
// before: a window shown now is exposed only after the desktop has handled the
// earlier requests and sent their answers. Twice, so that what the program did
// with those answers has reached the desktop as well.
bool RoundTripWithDesktop()
{
    for (int i = 0; i < 2; ++i) {
        QWindow probe;
        probe.setFlags(Qt::Tool | Qt::FramelessWindowHint);
        probe.resize(8, 8);
        probe.show();
        if (!QTest::qWaitForWindowExposed(&probe, 10'000)) return false;
    }
    return true;
}

// Waits until the desktop has answered the window's last frame. Qt 6.4's
// Wayland client destroys a frame callback both on the thread that receives
// it and, without a lock, when the window is hidden: hiding a window while its
// frame callback comes in aborts in wl_proxy_unref. An update requested now is
// delivered only once that callback has come back; when it paints nothing,
// none is pending.
void SettleFrames(QWidget* window)
{
    class TFrames : public QObject {
    public:
        explicit TFrames(QWidget* window) : FWindow(window) {}
        bool Updated = false;
        bool Painted = false;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest && object == FWindow->windowHandle()) Updated = true;
            auto* widget = qobject_cast<QWidget*>(object);
            if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == FWindow) Painted = true;
            return false;
        }

    private:
        QWidget* FWindow;
    } frames(window);
    if (window->windowHandle() == nullptr || !window->isVisible()) return;
    qApp->installEventFilter(&frames);
    for (int round = 0; round < 20; ++round) {
        frames.Updated = frames.Painted = false;
        window->windowHandle()->requestUpdate();
        if (!QTest::qWaitFor([&] { return frames.Updated; }, 10'000)) {
            qWarning("no update came for %s", qPrintable(window->objectName()));
            break;
        }
        if (!frames.Painted) break;
    }
    qApp->removeEventFilter(&frames);
}

// Hides a shown window, its frames settled, before it is destroyed.
class THiddenBeforeDestroyed {
public:
    explicit THiddenBeforeDestroyed(QWidget* window) : FWindow(window) {}
    ~THiddenBeforeDestroyed()
    {
        SettleFrames(FWindow);
        FWindow->hide();
    }
    THiddenBeforeDestroyed(const THiddenBeforeDestroyed&) = delete;
    THiddenBeforeDestroyed& operator=(const THiddenBeforeDestroyed&) = delete;

private:
    QWidget* FWindow;
};

// A maximise request, the way named: from the program, from the window
// manager (wmctrl, on X11), or a double-click on the program's own title bar.
// Empty when it was made, else why it could not be made here.
QString RequestMaximise(QWidget* window, const QString& how)
{
    if (how == QLatin1String("program: maximised")) {
        window->showMaximized();
    } else if (how == QLatin1String("program: full screen")) {
        window->showFullScreen();
    } else if (how == QLatin1String("program: window states")) {
        window->windowHandle()->setWindowStates(Qt::WindowMaximized);
    } else if (how == QLatin1String("window manager")) {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return QStringLiteral("wmctrl needs X11");
        QProcess wmctrl;
        wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window->winId()),
                                                QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
        if (!wmctrl.waitForFinished(10'000) || wmctrl.exitCode() != 0) return QStringLiteral("wmctrl failed");
    } else if (how == QLatin1String("title bar: double-click")) {
        auto* bar = window->findChild<QWidget*>(QString::fromLatin1(kTitleBarName));
        if (bar == nullptr) return QStringLiteral("the desktop draws the title bar");
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    }
    return {};
}

// Counts the paintings of a widget.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

void AddMaximiseRequests()
{
    QTest::addColumn<QString>("how");
    for (const char* how : {"program: maximised", "program: full screen", "program: window states", "window manager",
                            "title bar: double-click"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

// A desktop that never activates the window: the activation is swallowed
// before the window sees it (the offscreen platform activates every window it shows).
class TNoActivation : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::WindowActivate || QObject::eventFilter(watched, event);
    }
};

} // namespace

class TDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetUpApplication();
        // A blinking cursor paints twice a second; on Wayland each paint is a
        // frame whose callback may come in while a window is hidden (above).
        if (IsWayland()) QApplication::setCursorFlashTime(0);
    }

    void titlesAreExactlyTheWindowsOwn()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("reads the titles from the X server");
        TFormFixture f;
        const QString caption = QStringLiteral("L/C Gütmessung") + QString(49, u' ') + QStringLiteral("Tamvelk");
        QCOMPARE(XTitles(f.Form.get()), QStringList({caption, caption}));

        TBoxTitleReader boxes;
        TAEdit* c = f.Edit("AEdit1");
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClick(c, Qt::Key_Tab);  // empty: the warning
        QTRY_COMPARE(boxes.Titles.size(), 1);
        QTest::keyClicks(c, "500");
        TAEdit* notch = f.Edit("AEdit4");
        QTRY_VERIFY(f.Form->isActiveWindow());
        notch->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(notch, "0.0");
        QTest::keyClick(notch, Qt::Key_Tab);  // 0 dB: the coil Q divides by zero, the error report
        QTRY_COMPARE(boxes.Titles.size(), 2);
        QCOMPARE(boxes.Titles[0], QStringList({"Info", "Info"}));
        QCOMPARE(boxes.Titles[1], QStringList({"L/C-Kalvora", "L/C-Kalvora"}));
    }

    // Run where the desktop does not activate new windows (openbox with
    // focusNew off, a headless Wayland compositor), and offscreen, where the
    // activation never reaches the window.
    void aWindowShownWithoutActivationShowsResults()
    {
        TForm10 form;
        const THiddenBeforeDestroyed hidden(&form);
        form.SetSeparatorSource([] { return QStringLiteral("."); });
        TNoActivation noActivation;
        form.installEventFilter(&noActivation);
        form.show();
        QTRY_COMPARE(form.findChild<QLabel*>("Label10")->text(), QStringLiteral("248"));
        QCOMPARE(form.findChild<QLabel*>("Label5")->text(), QStringLiteral("221"));
        QCOMPARE(form.findChild<QLineEdit*>("AEdit2")->text(), QStringLiteral("1.00"));
        if (qEnvironmentVariableIsSet("KALVORA_EXPECT_INACTIVE")) QVERIFY(!form.isActiveWindow());
    }

    void aMaximiseLeavesTheWindowAtItsSize_data() { AddMaximiseRequests(); }
    void aMaximiseLeavesTheWindowAtItsSize()
    {
        QFETCH(QString, how);
        TForm10 form;
        const THiddenBeforeDestroyed hidden(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(RoundTripWithDesktop());
        const QSize size = form.size();
        if (const QString why = RequestMaximise(&form, how); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY(RoundTripWithDesktop());
        QTRY_COMPARE(form.size(), size);  // a compositor may show it maximised for a moment
        QTRY_COMPARE(form.windowHandle()->size(), size);
        QCOMPARE(form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), Qt::WindowStates());
        // ... and still draws what changes.
        auto* result = form.findChild<QLabel*>("Label5");
        TPaintCounter paintings(result);
        result->update();
        QTRY_VERIFY(paintings.Count > 0);
    }

    // The error report, as a field's error shows it, asked to maximise while it is up.
    void aMaximiseLeavesABoxAtItsSize_data() { AddMaximiseRequests(); }
    void aMaximiseLeavesABoxAtItsSize()
    {
        QFETCH(QString, how);
        QSize before;
        QSize after;
        QString skipped;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;  // no report: nothing measured, the test fails below
            if (QTest::qWaitForWindowExposed(box) && RoundTripWithDesktop()) {
                before = box->size();
                skipped = RequestMaximise(box, how);
                if (RoundTripWithDesktop() && !QTest::qWaitFor([&] { return box->size() == before; }))
                    qWarning("the box did not return to its size");
                after = box->size();
            }
            SettleFrames(box);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        ShowErrorReport(nullptr, {QStringLiteral("Fehler in \""), QStringLiteral("12x"), QStringLiteral("\".")});
        if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
        QVERIFY(before.isValid());
        QCOMPARE(after, before);
    }

    // Where the program draws the title bar: the caption from its first letter,
    // cut at its end; only a close button, which closes; the controls below the bar.
    void theOwnTitleBarShowsTheCaptionFromItsStart()
    {
        TForm10 form;
        const THiddenBeforeDestroyed hidden(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* bar = form.findChild<QWidget*>(QString::fromLatin1(kTitleBarName));
        if (!IsWayland()) {
            QVERIFY(bar == nullptr);  // the window manager's frame
            return;
        }
        QVERIFY(bar != nullptr);
        QCOMPARE(form.windowTitle(), MainCaption);
        auto* caption = bar->findChild<QLabel*>(QStringLiteral("TitleBarCaption"));
        QVERIFY(caption != nullptr);
        QString shown = caption->text();
        QVERIFY2(shown.startsWith(QStringLiteral("L/C Gütmessung")), qPrintable(shown));
        if (shown.endsWith(QChar(0x2026))) shown.chop(1);
        QVERIFY2(MainCaption.startsWith(shown), qPrintable(shown));
        QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->contentsRect().width());
        QVERIFY(caption->geometry().left() >= 0 && caption->geometry().right() < bar->width());

        const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 1);
        for (const QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != bar) QVERIFY2(child->geometry().top() >= bar->height(), qPrintable(child->objectName()));
        }
        SettleFrames(&form);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTRY_VERIFY(!form.isVisible());
    }

    // The window of an opened sweep, beside the calculator: of one size, and
    // where the program draws title bars, with one of its own that shows the
    // file's name and closes it.
    void theSweepWindowHasTheSameFrame()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notch.s2p"));
        const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 220, 40);
        std::ofstream(path.toStdString(), std::ios::binary) << synthetic::NanoVnaSaver(synthetic::Span(circuit, 8, 0.1, 101));
        TForm10 form;
        const THiddenBeforeDestroyed hidden(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(DropFiles(&form, {path}));
        QWidget* window = nullptr;
        QTRY_VERIFY((window = form.findChild<QWidget*>(QStringLiteral("SweepWindow"))) && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->windowTitle(), QStringLiteral("Sweep „notch.s2p“"));
        auto* bar = window->findChild<QWidget*>(QString::fromLatin1(kTitleBarName));
        if (!IsWayland()) {
            QVERIFY(bar == nullptr);  // the window manager's frame
            return;
        }
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("TitleBarCaption"))->text(), window->windowTitle());
        const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 1);
        SettleFrames(window);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TDesktopTest)
#include "DesktopTest.moc"
