// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixedWindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

constexpr Qt::WindowStates kRefusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr int kIconSize = 16;
constexpr int kPadding = 6;

// Qt's Wayland client draws the title bar itself where the compositor draws
// none, and its bar offers maximising and resizing to every window, centres a
// long caption (cutting off its start) and, for a fixed window, answers a
// maximised configuration with a surface of the wrong size, which the
// compositor may punish by closing the connection. A window of ours there
// goes without Qt's bar and carries its own.
bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool HasOwnTitleBar() { return IsWayland() && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"); }

// The caption as long as it fits, from its first letter, cut with an ellipsis at its end.
class TCaption : public QLabel {
public:
    explicit TCaption(QWidget* parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextFormat(Qt::PlainText);
    }

    void SetCaption(const QString& caption)
    {
        FCaption = caption;
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide() { setText(fontMetrics().elidedText(FCaption, Qt::ElideRight, contentsRect().width())); }

    QString FCaption;
};

// The window's icon, drawn for the screen it is on (sharp at any scale).
class TIconView : public QWidget {
public:
    explicit TIconView(QWidget* parent) : QWidget(parent) { setFixedSize(kIconSize, kIconSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        window()->windowIcon().paint(&painter, rect());
    }
};

// The window's own title bar: icon, caption and a close button. A press on it
// lets the compositor move the window; a double-click does nothing, as there
// is nothing to maximise. It keeps the desktop's colours and font, as a
// compositor's title bar would, whatever the window itself uses.
class TTitleBar : public QWidget {
public:
    explicit TTitleBar(QWidget* window) : QWidget(window), FCaption(new TCaption(this))
    {
        setObjectName(QString::fromLatin1(kTitleBarName));
        setPalette(QApplication::palette());
        setFont(QApplication::font());
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
        FCaption->setForegroundRole(QPalette::WindowText);

        FCaption->setObjectName(QStringLiteral("TitleBarCaption"));

        auto* icon = new TIconView(this);

        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("TitleBarClose"));
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, close));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);  // outside the window's keyboard cycle
        close->setAccessibleName(QStringLiteral("Schließen"));
        connect(close, &QToolButton::clicked, window, &QWidget::close);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kPadding, 0, kPadding / 2, 0);
        row->setSpacing(kPadding);
        row->addWidget(icon);
        row->addWidget(FCaption, 1);
        row->addWidget(close);

        FCaption->SetCaption(window->windowTitle());
        window->installEventFilter(this);
    }

    int Height() const { return std::max(fontMetrics().height(), kIconSize) + 2 * kPadding; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width(), height() - 1);  // parts the bar from the window
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window() && event->type() == QEvent::WindowTitleChange)
            FCaption->SetCaption(window()->windowTitle());
        else if (watched == window() && event->type() == QEvent::Resize)
            setGeometry(0, 0, window()->width(), Height());
        return QWidget::eventFilter(watched, event);
    }

private:
    TCaption* FCaption;
};

// Puts a title bar at the window's top and moves what the window held below it.
void AddTitleBar(QWidget* window)
{
    // Only the window's type is kept: Qt would drop the frameless hint beside any title bar hint.
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    auto* bar = new TTitleBar(window);
    const int height = bar->Height();
    if (window->layout() != nullptr) {
        QMargins margins = window->contentsMargins();
        margins.setTop(margins.top() + height);
        window->setContentsMargins(margins);
    } else {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != bar && !child->isWindow()) child->move(child->pos() + QPoint(0, height));
        }
        const QSize size(window->width(), window->height() + height);
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(size);
        else
            window->resize(size);
    }
    bar->setGeometry(0, 0, window->width(), height);
    bar->raise();
}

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
