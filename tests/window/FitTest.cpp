// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the window fits its control with the fonts actually used, at
// the scale the test runs with (QT_SCALE_FACTOR 1, 1.5 and 2 under Xvfb); the
// window scales as a whole and the circuit pictures are drawn from their 2x
// versions at the screen's resolution.
#include "Application.h"
#include "FormFixture.h"

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

class TFitTest : public QObject {
    Q_OBJECT

    static qreal Scale() { return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0; }

private slots:
    void initTestCase() { SetUpApplication(); }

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

        for (const QLabel* label : f.Form->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;  // the pictures
            if (label->wordWrap()) {
                const QFontMetricsF metrics(label->font(), label);
                const QRectF needed = metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
                if (needed.height() > label->contentsRect().height())
                    clipped << label->objectName() + QStringLiteral(" wraps into more lines than it holds");
                continue;
            }
            check(label, label->text(), label->contentsRect());
        }
        for (const QRadioButton* radio : f.Form->findChildren<QRadioButton*>()) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            check(radio, radio->text(), radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio));
        }
        for (const QLineEdit* edit : f.Form->findChildren<QLineEdit*>()) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
            check(edit, edit->text(), room.adjusted(2, 0, -2, 0));  // QLineEdit's own side margin
        }
        for (const QGroupBox* box : f.Form->findChildren<QGroupBox*>())
            check(box, box->title(), box->rect());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TFitTest)
#include "FitTest.moc"
