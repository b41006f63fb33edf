// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorReport.h"

#include "FixedWindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <algorithm>

namespace {

const QString ReportCaption = QStringLiteral("L/C-Kalvora");
constexpr int kFrameHeight = 64;     // title bar and frame the desktop adds, generously
constexpr int kFrameWidth = 16;
constexpr int kIconAndMargins = 120; // beside the text in the box
constexpr int kWidestText = 800;     // Qt's boxes grow no wider than about 1000 pixels

// The text in lines no wider than `width`: broken at blanks where it can and
// anywhere else where it must, the lines joined with line feeds. A box wraps
// at blanks only and would clip a longer word, such as a pasted text without
// blanks, at its edge.
QString WrappedToWidth(const QString& text, const QFont& font, int width)
{
    QString wrapped;
    wrapped.reserve(text.size() + text.size() / 16);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) wrapped += QLatin1Char('\n');
        QTextLayout layout(paragraphs[p], font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (i > 0) wrapped += QLatin1Char('\n');
            wrapped += QStringView(paragraphs[p]).mid(line.textStart(), line.textLength());
        }
    }
    return wrapped;
}

// A message box that, once it has laid itself out for showing, shortens the
// field's text in its message until the box fits the available screen area.
class TFittingBox : public QMessageBox {
public:
    TFittingBox(QWidget* parent, const TReportText& text)
        : QMessageBox(QMessageBox::Critical, ReportCaption, QString(), QMessageBox::Ok, parent), FText(text)
    {
        setTextFormat(Qt::PlainText);
        SetUpFixedWindow(this);
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        FRoom = screen->availableGeometry().size();
        FTextWidth = std::clamp(FRoom.width() - kFrameWidth - kIconAndMargins, 100, kWidestText);
        // No more characters than could ever fit, even two pixels wide: laying
        // out a pasted megabyte only to find it too big would freeze the window.
        const int lineHeight = std::max(1, fontMetrics().lineSpacing());
        FKeep = std::min<qsizetype>(FText.Shortenable.size(),
                                    qsizetype(FTextWidth) * FRoom.height() / (2 * lineHeight));
        ShowKeeping(FKeep);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);  // sizes the box to its text
        if (Fits()) return;
        // The largest number of kept characters that fits, by bisection.
        qsizetype fits = 0;
        qsizetype tooMany = FKeep;
        while (tooMany - fits > 1) {
            const qsizetype middle = fits + (tooMany - fits) / 2;
            ShowKeeping(middle);
            (Fits() ? fits : tooMany) = middle;
        }
        ShowKeeping(fits);
    }

private:
    void ShowKeeping(qsizetype keep)
    {
        const QString message = FText.Before + ShortenedInTheMiddle(FText.Shortenable, keep) + FText.After;
        setText(WrappedToWidth(message, font(), FTextWidth));
    }

    bool Fits() const { return width() + kFrameWidth <= FRoom.width() && height() + kFrameHeight <= FRoom.height(); }

    const TReportText& FText;
    QSize FRoom;
    int FTextWidth = kWidestText;
    qsizetype FKeep = 0;
};

} // namespace

void ShowErrorReport(QWidget* parent, const TReportText& text)
{
    TFittingBox box(parent, text);
    box.exec();
}

QString ShortenedInTheMiddle(const QString& text, qsizetype keep)
{
    if (keep >= text.size()) return text;
    qsizetype head = (keep + 1) / 2;
    qsizetype tail = keep / 2;
    if (head > 0 && text.at(head - 1).isHighSurrogate()) --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate()) --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}
