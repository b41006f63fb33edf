// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleBar.h"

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

constexpr int kIconSize = 16;
constexpr int kPadding = 6;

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
        // Every role and property marked as set: the window pins its own design
        // colours and font, and a bar that set only the unmarked defaults would
        // inherit them.
        QPalette desktopColours = QApplication::palette();
        desktopColours.setResolveMask(~QPalette::ResolveMask(0));
        setPalette(desktopColours);
        QFont desktopFont = QApplication::font();
        desktopFont.setResolveMask(QFont::AllPropertiesResolved);
        setFont(desktopFont);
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

} // namespace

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
