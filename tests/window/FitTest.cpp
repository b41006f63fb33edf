// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the window fits its control and no control covers another,
// with the fonts the system has (all installed ones, or only DejaVu Sans, or
// only Noto Sans: KALVORA_TEST_ONLY_FAMILY names the one the test's fontconfig
// configuration leaves), at the scale the test runs with (QT_SCALE_FACTOR 1,
// 1.5 and 2 under Xvfb); the window scales as a whole and the circuit pictures
// are drawn from their 2x versions at the screen's resolution. The same holds
// for the window of an opened sweep.
#include "Application.h"
#include "DroppedFiles.h"
#include "FormFixture.h"
#include "SyntheticSweep.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>

#include <fstream>

class TFitTest : public QObject {
    Q_OBJECT

    static qreal Scale() { return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0; }

private slots:
    void initTestCase()
    {
        // A font set that is meant to hide the window's font must really hide it.
        const QString only = qEnvironmentVariable("KALVORA_TEST_ONLY_FAMILY");
        if (!only.isEmpty()) {
            QVERIFY2(QFontDatabase::hasFamily(only), qPrintable(only + QStringLiteral(" is not installed")));
            QVERIFY2(!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")), "Liberation Sans is not hidden");
        }
        SetUpApplication();
    }

    // Whatever the system has, the controls are drawn in the font they were sized for.
    void everyControlIsInTheDesignFont()
    {
        TFormFixture f;
        QStringList others;
        for (const QWidget* w : f.Form->findChildren<QWidget*>()) {
            const QString family = QFontInfo(w->font()).family();
            if (family != QLatin1String("Liberation Sans")) others << w->objectName() + QStringLiteral(": ") + family;
        }
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral("; "))));
    }

    // Where each control draws, in the form's coordinates: its text (a label grown
    // to its text included), its box where it has one, a shown picture.
    static QRect InkOf(const QWidget* w)
    {
        QRect ink;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->autoFillBackground()) {
                ink = label->rect();
            } else {
                const QRect room = label->contentsRect();
                const int width = QFontMetrics(label->font(), label).horizontalAdvance(label->text());
                ink = QStyle::alignedRect(label->layoutDirection(), label->alignment(), QSize(width, room.height()), room);
            }
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            const QRect mark = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            ink = mark.united(QRect(room.topLeft(), QSize(QFontMetrics(radio->font(), radio).horizontalAdvance(radio->text()), room.height())));
        } else if (qobject_cast<const QLineEdit*>(w)) {
            ink = w->rect();
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            ink = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        }
        return ink.isEmpty() ? QRect() : QRect(w->mapTo(w->window(), ink.topLeft()), ink.size());
    }

    // A control whose text grows in a wider font may neither run out of its
    // parent (cut) nor under another control (hidden).
    void noControlCoversAnother()
    {
        TFormFixture f;
        QList<const QWidget*> drawn;
        QStringList faults;
        for (const QWidget* w : f.Form->findChildren<QWidget*>()) {
            const QRect ink = InkOf(w);
            if (ink.isNull() || !w->isVisible()) continue;
            const QWidget* parent = w->parentWidget();
            const QRect parentRect(parent->mapTo(parent->window(), QPoint(0, 0)), parent->size());
            if (!parentRect.intersects(ink)) continue;  // the picture of the other circuit, moved out of view
            if (!parentRect.contains(ink)) faults << w->objectName() + QStringLiteral(" is cut by ") + parent->objectName();
            for (const QWidget* other : std::as_const(drawn)) {
                if (!w->isAncestorOf(other) && !other->isAncestorOf(w) && InkOf(other).intersects(ink))
                    faults << w->objectName() + QStringLiteral(" and ") + other->objectName() + QStringLiteral(" overlap");
            }
            drawn << w;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void theWindowScalesAsAWhole()
    {
        TFormFixture f;
        QCOMPARE(f.Form->size(), QSize(329, 330));  // in device-independent pixels
        QCOMPARE(f.Form->devicePixelRatio(), Scale());
        for (const char* name : {"Image1", "Image2"}) {
            const QPixmap picture = f.Control<QLabel>(name)->pixmap();
            const QSizeF size = picture.deviceIndependentSize();  // to the nearest device pixel
            QVERIFY(qAbs(size.width() - 145) < 1 && qAbs(size.height() - 85) < 1);
            QCOMPARE(picture.devicePixelRatio(), Scale());  // drawn at the screen's resolution
        }
    }

    void everyTextFits()
    {
        TFormFixture f;
        const QStringList clipped = ClippedTexts(f.Form.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    // The same of the window an opened sweep shows beside the calculator.
    void everyTextOfTheSweepWindowFits()
    {
        TFormFixture f(QStringLiteral(","));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notch.s2p"));
        const synthetic::Circuit circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 220, 40);
        std::ofstream(path.toStdString(), std::ios::binary) << synthetic::NanoVnaSaver(synthetic::Span(circuit, 8, 0.1, 101));
        QVERIFY(DropFiles(f.Form.get(), {path}));
        QWidget* window = nullptr;
        QTRY_VERIFY((window = f.Form->findChild<QWidget*>(QStringLiteral("SweepWindow"))) && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList clipped = ClippedTexts(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        // Beside the calculator, not over it.
        QVERIFY(!window->frameGeometry().intersects(f.Form->frameGeometry()));
    }

private:
    // The texts under root (not in windows of their own) that their control cuts off.
    static QStringList ClippedTexts(const QWidget* root)
    {
        QStringList clipped;
        const auto check = [&](const QWidget* w, const QString& text, const QRectF& room) {
            const QFontMetricsF metrics(w->font(), w);
            if (metrics.horizontalAdvance(text) > room.width() || metrics.height() > room.height() + 0.5)
                clipped << QStringLiteral("%1 \"%2\": %3 x %4 in %5 x %6")
                               .arg(w->objectName(), text)
                               .arg(metrics.horizontalAdvance(text))
                               .arg(metrics.height())
                               .arg(room.width())
                               .arg(room.height());
        };
        const auto own = [root](const QWidget* w) { return w->window() == root; };

        for (const QLabel* label : root->findChildren<QLabel*>()) {
            if (!own(label) || label->text().isEmpty()) continue;  // the pictures
            if (label->wordWrap()) {
                const QFontMetricsF metrics(label->font(), label);
                const QRectF needed = metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
                if (needed.height() > label->contentsRect().height())
                    clipped << label->objectName() + QStringLiteral(" wraps into more lines than it holds");
                continue;
            }
            check(label, label->text(), label->contentsRect());
        }
        for (const QRadioButton* radio : root->findChildren<QRadioButton*>()) {
            if (!own(radio)) continue;
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            check(radio, radio->text(), radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio));
        }
        for (const QPushButton* button : root->findChildren<QPushButton*>()) {
            if (!own(button)) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QString shown = QString(button->text()).remove(QLatin1Char('&'));
            check(button, shown, button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
        }
        for (const QLineEdit* edit : root->findChildren<QLineEdit*>()) {
            if (!own(edit)) continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
            check(edit, edit->text(), room.adjusted(2, 0, -2, 0));  // QLineEdit's own side margin
        }
        for (const QGroupBox* box : root->findChildren<QGroupBox*>())
            if (own(box)) check(box, box->title(), box->rect());
        return clipped;
    }
};

QTEST_MAIN(TFitTest)
#include "FitTest.moc"
