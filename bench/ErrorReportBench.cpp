// SPDX-License-Identifier: GPL-3.0-or-later
// A field holding a pasted 10 MB text that is no number is left with Tab:
// how long until the error report is on the screen. Measured from the field's
// focus-out (the recalculation, the message and a box that fits the screen)
// and from the key press (adding QLineEdit's own work on a 10 MB text).
// Prints the medians of a few rounds; a benchmark, not a test.
#include "Application.h"
#include "TForm10.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Starts a clock when the field loses the focus; reads it when a message box is shown.
class TExitToBoxClock : public QObject {
public:
    QElapsedTimer Clock;
    double ShownAfterMs = -1;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && !Clock.isValid()) Clock.start();
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) ShownAfterMs = Clock.nsecsElapsed() / 1e6;
        return false;
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication();
    constexpr int kRounds = 5;
    const QString text(10'000'000, u'x');
    std::vector<double> fromFocusOut;
    std::vector<double> fromKey;
    for (int round = 0; round < kRounds; ++round) {
        auto form = std::make_unique<TForm10>();
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) return 1;
        auto* field = form->findChild<QLineEdit*>(QStringLiteral("AEdit3"));
        field->setText(text);
        field->setFocus(Qt::TabFocusReason);
        TExitToBoxClock exitToBox;
        field->installEventFilter(&exitToBox);
        qApp->installEventFilter(&exitToBox);
        QElapsedTimer fromPress;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            fromFocusOut.push_back(exitToBox.ShownAfterMs);
            fromKey.push_back(fromPress.nsecsElapsed() / 1e6);
            answer.stop();
            box->accept();
        });
        answer.start();
        fromPress.start();
        QTest::keyClick(field, Qt::Key_Tab);
    }
    std::printf("error report for a 10 MB field text (median of %zu rounds): shown %.0f ms after the field's exit; "
                "painted %.0f ms after the key press\n",
                fromKey.size(), Median(fromFocusOut), Median(fromKey));
    return 0;
}
