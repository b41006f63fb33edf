// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixedWindow.h"

#include "TitleBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kRefusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Qt's Wayland client draws the title bar itself where the compositor draws
// none, and its bar offers maximising and resizing to every window, centres a
// long caption (cutting off its start) and, for a fixed window, answers a
// maximised configuration with a surface of the wrong size, which the
// compositor may punish by closing the connection. A window of ours there
// goes without Qt's bar and carries its own.
bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool HasOwnTitleBar() { return IsWayland() && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"); }

// Turns a maximised or full-screen state straight back to the normal one,
// whoever asked for it: the window has one size.
//
// On Wayland a compositor that has configured the window maximised accepts
// only frames of the maximised size (weston closes the connection for any
// other) until it has configured the window normal again, and Qt confirms a
// configuration before the program hears of it. So where the program itself
// asks for the state, the window lets the compositor size it until the normal
// state is back; where the compositor maximises it unasked (which none does
// to a window of fixed size), the window sends no frame until then.
class TStateGuard : public QObject {
public:
    explicit TStateGuard(QWidget* window) : QObject(window), FWindow(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindow && event->type() == QEvent::Show && FPlatform == nullptr) {
            WatchPlatform();
        } else if (watched == FWindow && event->type() == QEvent::WindowStateChange
                   && (FWindow->windowState() & kRefusedStates)) {
            if (!event->spontaneous()) ExpectConfiguredMaximised();
            if (event->spontaneous() && FSizeFree) {
                // The frame of the maximised size goes first: weston, asked for the normal state
                // before it has one, finds the state unchanged and never configures it.
                QMetaObject::invokeMethod(this, &TStateGuard::Restore, Qt::QueuedConnection);
            } else {
                Restore();
            }
        } else if (watched == FWindow && event->type() == QEvent::LayoutRequest && FSizeFree) {
            return true;  // a box would fix its size again at once; it does so once the state is normal
        } else if (watched == FPlatform && event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            Configured(FPlatform->windowStates());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Restore()
    {
        if (FWindow->windowState() & kRefusedStates) FWindow->setWindowState(FWindow->windowState() & ~kRefusedStates);
    }

    void WatchPlatform()
    {
        FPlatform = FWindow->windowHandle();
        FPlatform->installEventFilter(this);  // the states the desktop configures
        // A state asked of the platform window directly, where the widget hears nothing of it.
        connect(FPlatform, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (!(state & kRefusedStates) || (FConfiguredStates & kRefusedStates)) return;
            ExpectConfiguredMaximised();
            FPlatform->setWindowStates(FPlatform->windowStates() & ~kRefusedStates);
        });
    }

    void Configured(Qt::WindowStates states)
    {
        const bool wasMaximised = bool(FConfiguredStates & kRefusedStates);
        FConfiguredStates = states;
        if (!IsWayland()) return;
        if (states & kRefusedStates) {
            if (!FSizeFree) HoldFrames(true);
        } else if (wasMaximised) {  // not a configuration still on its way from before the request
            HoldFrames(false);
            KeepSize();
        }
    }

    void ExpectConfiguredMaximised()
    {
        if (!IsWayland() || FSizeFree) return;
        FSizeFree = true;
        FMinimum = FWindow->minimumSize();
        FMaximum = FWindow->maximumSize();
        FWindow->setMinimumSize(0, 0);
        FWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void KeepSize()
    {
        if (!FSizeFree) return;
        FSizeFree = false;
        FWindow->setMinimumSize(FMinimum);
        FWindow->setMaximumSize(FMaximum);
        QCoreApplication::postEvent(FWindow, new QEvent(QEvent::LayoutRequest));
    }

    void HoldFrames(bool hold)
    {
        if (hold == FHolding) return;
        FHolding = hold;
        FWindow->setUpdatesEnabled(!hold);
    }

    QWidget* FWindow;
    QWindow* FPlatform = nullptr;
    Qt::WindowStates FConfiguredStates;
    bool FHolding = false;
    bool FSizeFree = false;  // the compositor sizes the window for a maximised state it will configure
    QSize FMinimum;
    QSize FMaximum;
};

} // namespace

void SetUpFixedWindow(QWidget* window)
{
    new TStateGuard(window);
    if (HasOwnTitleBar()) AddTitleBar(window);
}
