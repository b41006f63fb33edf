// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop sees of the window (run on xcb under openbox, and on Wayland):
// the titles exactly as the program sets them, on the X server itself; and a
// window that the desktop shows without activating it still shows results.
#include "Application.h"
#include "FormFixture.h"

#include <QMessageBox>
#include <QProcess>
#include <QTimer>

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
    void initTestCase() { SetUpApplication(); }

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
        form.SetSeparatorSource([] { return QStringLiteral("."); });
        TNoActivation noActivation;
        form.installEventFilter(&noActivation);
        form.show();
        QTRY_COMPARE(form.findChild<QLabel*>("Label10")->text(), QStringLiteral("248"));
        QCOMPARE(form.findChild<QLabel*>("Label5")->text(), QStringLiteral("221"));
        QCOMPARE(form.findChild<QLineEdit*>("AEdit2")->text(), QStringLiteral("1.00"));
        if (qEnvironmentVariableIsSet("KALVORA_EXPECT_INACTIVE")) QVERIFY(!form.isActiveWindow());
    }
};

QTEST_MAIN(TDesktopTest)
#include "DesktopTest.moc"
