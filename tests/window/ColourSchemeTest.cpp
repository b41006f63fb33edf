// SPDX-License-Identifier: GPL-3.0-or-later
// The window keeps its designed colours under a dark or high-contrast desktop
// scheme: the scheme is set as a platform theme sets it, before the window is
// built, and every label, field and result is measured in the rendered pixels.
#include "Application.h"
#include "BoxAnswerer.h"
#include "FormFixture.h"
#include "TitleBar.h"

#include <QGroupBox>
#include <QHash>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

#include <cmath>

namespace {

QPalette DarkScheme()
{
    QPalette p(QColor(0x35, 0x35, 0x35));  // button and window
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7f, 0x7f, 0x7f));
    return p;
}

QPalette HighContrastScheme()
{
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::gray, Qt::gray, Qt::white, Qt::white, Qt::black, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x1a, 0xeb, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

double Luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a control's text against its background: the background is
// the area's most frequent colour, the text its pixel that stands out most.
double TextContrast(const QImage& shot, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, Contrast(it.key(), background));
    return best;
}

// Where a control shows its text, in its own coordinates.
QRect TextArea(const QWidget* w)
{
    if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        // Inside the frame, whose light edge would otherwise count as text.
        return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).adjusted(2, 2, -2, -2);
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    }
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) return label->rect();
    return {};
}

QImage Shot(const TFormFixture& f)
{
    const QPixmap grabbed = f.Form->grab();
    return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TColourSchemeTest : public QObject {
    Q_OBJECT

    QPalette FSystemScheme;
    QImage FDesign;  // the window under the scheme it was designed with

private slots:
    void initTestCase()
    {
        SetUpApplication();
        FSystemScheme = QApplication::palette();
        const TFormFixture f;
        FDesign = Shot(f);
    }

    void cleanup() { QApplication::setPalette(FSystemScheme); }

    void everyTextStandsOutFromItsBackground_data()
    {
        QTest::addColumn<QPalette>("scheme");
        QTest::newRow("dark") << DarkScheme();
        QTest::newRow("high contrast") << HighContrastScheme();
    }

    void everyTextStandsOutFromItsBackground()
    {
        QFETCH(QPalette, scheme);
        QApplication::setPalette(scheme);
        const TFormFixture f;
        const QImage shot = Shot(f);
        const qreal ratio = shot.devicePixelRatio();
        QStringList faint;
        int measured = 0;
        for (const QWidget* w : f.Form->findChildren<QWidget*>()) {
            const QRect area = TextArea(w);
            if (area.isEmpty() || !w->isVisible()) continue;
            const QRect inShot(w->mapTo(f.Form.get(), area.topLeft()) * ratio, area.size() * ratio);
            const double contrast = TextContrast(shot, inShot.intersected(shot.rect()));
            // The red result on white is the design's own, at 4.0:1.
            const double least = w->objectName() == QLatin1String("Label5") ? 3.99 : 4.5;
            if (contrast < least) faint << QStringLiteral("%1 %2:1").arg(w->objectName()).arg(contrast, 0, 'f', 2);
            ++measured;
        }
        QVERIFY(measured >= 20);  // every label, field, radio button and group title
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    }

    // The scheme does not reach the window at all: pixel for pixel its design.
    void theWindowLooksAsDesignedUnderAnyScheme()
    {
        QFETCH(QPalette, scheme);
        QApplication::setPalette(scheme);
        const TFormFixture f;
        QCOMPARE(Shot(f), FDesign);
    }
    void theWindowLooksAsDesignedUnderAnyScheme_data() { everyTextStandsOutFromItsBackground_data(); }

    // A desktop theme (qt6ct with a dark scheme, in the run that sets one up)
    // hands its colours over as defaults rather than as set roles: the window
    // still keeps its design, and the title bar the program draws itself (on
    // Wayland) keeps the desktop's colours, as a compositor's would.
    void underADesktopThemesScheme()
    {
        if (!qEnvironmentVariableIsSet("KALVORA_TEST_DESKTOP_THEME")) QSKIP("run without a desktop theme");
        const QPalette desktop = QApplication::palette();
        QVERIFY2(Luminance(desktop.color(QPalette::Window).rgb()) < 0.1, "the theme's dark scheme is not in force");
        const TFormFixture f;
        const QImage shot = Shot(f);
        for (const char* name : {"Label1", "Label3", "Label6", "AEdit1", "AEdit2"}) {  // white on white, black on black
            const QWidget* w = f.Control(name);
            const QRect area = TextArea(w);
            const qreal ratio = shot.devicePixelRatio();
            const QRect inShot(w->mapTo(f.Form.get(), area.topLeft()) * ratio, area.size() * ratio);
            QVERIFY2(TextContrast(shot, inShot) >= 4.5, name);
        }
        AddTitleBar(f.Form.get());
        const QWidget* bar = f.Control(kTitleBarName);
        QCOMPARE(bar->palette().color(QPalette::Window), desktop.color(QPalette::Window));
        QCOMPARE(bar->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
    }

    // An error report is a window of the system's: it keeps the system's scheme.
    void anErrorReportKeepsTheSystemsScheme()
    {
        QApplication::setPalette(DarkScheme());
        const TFormFixture f;
        TAEdit* z = f.Edit("AEdit5");
        TFormFixture::ClickInto(z);
        TBoxAnswerer boxes;
        TFormFixture::Paste(z, QStringLiteral("5x"));
        QTest::keyClick(z, Qt::Key_Tab);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Palette.color(QPalette::Window), DarkScheme().color(QPalette::Window));
        QCOMPARE(boxes.Boxes[0].Palette.color(QPalette::WindowText), DarkScheme().color(QPalette::WindowText));
    }
};

QTEST_MAIN(TColourSchemeTest)
#include "ColourSchemeTest.moc"
