// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a user pastes or types into a number field: kept whole, reported as
// plain text in a box that fits the screen, and never a freeze.
#include "Application.h"
#include "BoxAnswerer.h"
#include "ErrorReport.h"
#include "FormFixture.h"

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QScreen>

// Brings awkward text into the number fields by clipboard, key event or input method, and checks
// what the field keeps and what is reported on leaving it. The paste tests click, paste and press
// Tab; a TBoxAnswerer created just before the Tab collects the boxes, and Unwrapped() takes out
// line feeds before a message is compared. The filter test sends its events straight to the field,
// and the shortening test calls ShortenedInTheMiddle() without a window. Lengths are counted in
// UTF-16 units throughout.
class TPasteTest : public QObject {
    Q_OBJECT

    static QString Nested(const QString& open, int depth, const QString& inner)
    {
        // The opening tags are repeated but never closed: depth 16 gives sixteen openings followed
        // by the inner text.
        return open.repeated(depth) + inner;
    }

    // The box breaks a line that is too wide for it with a line feed.
    static QString Unwrapped(QString text) { return text.remove(QLatin1Char('\n')); }

private slots:
    void initTestCase() { SetUpApplication(); }
    void cleanup() { QApplication::clipboard()->clear(); }

    void markupIsShownAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a link") << QStringLiteral("<a href=\"http://example.invalid/\">7100</a>");
        QTest::newRow("16 nested tables") << Nested(QStringLiteral("<table><tr><td>"), 16, QStringLiteral("7100"));
        QTest::newRow("50 nested tables") << Nested(QStringLiteral("<table><tr><td>"), 50, QStringLiteral("7100"));
        QTest::newRow("bold and an entity") << QStringLiteral("<b>71&amp;00</b>");
    }

    void markupIsShownAsItIs()
    {
        QFETCH(QString, text);
        TFormFixture f;
        TAEdit* freq = f.Edit("AEdit3");
        TFormFixture::ClickInto(freq);
        TFormFixture::Paste(freq, text);
        QCOMPARE(freq->text(), text);

        TBoxAnswerer boxes;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(freq, Qt::Key_Tab);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        // QTRY_COMPARE alone would wait up to five seconds by default, so this tighter limit is
        // what catches a slow box.
        QVERIFY2(clock.elapsed() < 3000, "the box took seconds to appear");
        // With Qt's automatic format, a message that looks like markup could be rendered, and the
        // user would not see the tags that were really entered.
        QCOMPARE(boxes.Boxes[0].Format, Qt::PlainText);
        QCOMPARE(Unwrapped(boxes.Boxes[0].Text), "'" + text + "' ist kein gültiger Fließkommawert.");
    }

    // Qt's default limit of 32,767 characters would cut these and leave "000...0".
    void aHugeNumberIsKeptWholeAndComputed_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("1 MB") << 1'000'000;
        QTest::newRow("10 MB") << 10'000'000;
    }

    void aHugeNumberIsKeptWholeAndComputed()
    {
        QFETCH(int, length);
        TFormFixture f;
        TAEdit* freq = f.Edit("AEdit3");
        // Leading zeros make the text long without changing its value: for a length of 1,000,000
        // there are 999,996 zeros and then 7100, so the results must be those of a plain 7100.
        const QString text = QString(length - 4, u'0') + QStringLiteral("7100");
        TFormFixture::ClickInto(freq);
        TFormFixture::Paste(freq, text);
        QCOMPARE(freq->text().size(), length);

        TBoxAnswerer boxes;
        QTest::keyClick(freq, Qt::Key_Tab);
        // Compared without waiting, so the calculation has to be finished by the time the Tab key
        // press returns.
        QCOMPARE(f.Edit("AEdit2")->text(), QStringLiteral("1.00"));
        QCOMPARE(f.Caption("Label5"), QStringLiteral("221"));
        QCOMPARE(f.Caption("Label10"), QStringLiteral("248"));
        QVERIFY(boxes.Boxes.isEmpty());
        QCOMPARE(freq->text(), text);
    }

    void aHugeReportFitsTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shortened");
        // The three long rows strain the layout differently: very many lines, a possible break
        // after every number, and no blank to break at. Each is about a million characters.
        QTest::newRow("200,000 lines") << QStringLiteral("7100\n").repeated(200'000) << true;
        QTest::newRow("1 MB of \"12 \"") << QStringLiteral("12 ").repeated(333'334) << true;
        QTest::newRow("1 MB without a blank") << QStringLiteral("x").repeated(1'000'000) << true;
        QTest::newRow("a short text, whole") << QStringLiteral("71x00") << false;
    }

    void aHugeReportFitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, shortened);
        TFormFixture f;
        TAEdit* z = f.Edit("AEdit5");
        TFormFixture::ClickInto(z);
        TFormFixture::Paste(z, text);

        TBoxAnswerer boxes;
        QTest::keyClick(z, Qt::Key_Tab);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        const TBoxRecord& box = boxes.Boxes[0];
        const QRect screen = f.Form->screen()->availableGeometry();
        QVERIFY2(box.Geometry.height() <= screen.height() && box.Geometry.width() <= screen.width(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4").arg(box.Geometry.width()).arg(box.Geometry.height())
                                .arg(screen.width()).arg(screen.height())));
        // A box may fit the screen and still cut off its button, so OK must lie wholly inside the
        // box. Its geometry is compared in the box's own coordinates, with the origin at 0,0.
        QVERIFY2(QRect(QPoint(0, 0), box.Geometry.size()).contains(box.OkGeometry),
                 qPrintable(QStringLiteral("OK at %1,%2 %3 x %4 in a box of %5 x %6")
                                .arg(box.OkGeometry.x()).arg(box.OkGeometry.y()).arg(box.OkGeometry.width())
                                .arg(box.OkGeometry.height()).arg(box.Geometry.width()).arg(box.Geometry.height())));
        const QString rest = QStringLiteral("' ist kein gültiger Fließkommawert.");
        // The box may break the message's own words too (in a wider font, "' ist kein" ends a
        // line), so the quoted text is taken from the unwrapped message, never by counting
        // characters of the wrapped one.
        const QString message = Unwrapped(box.Text);
        QVERIFY(message.endsWith(rest));
        QVERIFY(message.startsWith(u'\''));
        if (shortened) {
            // Drops the opening quote and the fixed ending, which itself starts with the closing
            // quote; what remains is the quoted text alone.
            const QString shown = message.mid(1, message.size() - 1 - rest.size());
            const qsizetype cut = shown.indexOf(QChar(0x2026));
            // Fails both when there is no ellipsis (-1) and when nothing of the beginning is kept
            // before it (0).
            QVERIFY(cut > 0);
            // The pasted text is unwrapped too, because removing the box's line feeds from the
            // message also removed those of the "7100\n" row. What stands before the ellipsis must
            // then be a prefix of the text, and what follows it a suffix.
            QVERIFY(Unwrapped(text).startsWith(shown.left(cut)));
            QVERIFY(Unwrapped(text).endsWith(shown.mid(cut + 1)));
            QVERIFY(shown.size() > 100);  // as much as fits, not a token
            QVERIFY(shown.size() < text.size());
        } else {
            // Compared without unwrapping, so a short message must not be broken into lines at
            // all.
            QCOMPARE(box.Text, "'" + text + rest);
        }
        QCOMPARE(z->text(), text);  // the field keeps the whole text
    }

    // Cutting a report's quoted text never leaves half an emoji at either end,
    // whichever cut point lands inside a pair.
    void aShortenedTextKeepsEveryCharacterWhole_data()
    {
        const QString e = QString::fromUcs4(U"\U0001F600");  // two UTF-16 units
        const QString six = e.repeated(6);
        const QString ellipsis(QChar(0x2026));
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("both cuts between pairs") << six << 4 << e + ellipsis + e;
        // The limit is split with the odd unit going to the head, so 5 means 3 in front and 2
        // behind. The third unit is the first half of the second emoji, so the head shrinks to 2.
        // The ellipsis is not counted in the limit.
        QTest::newRow("the head cut inside a pair") << six << 5 << e + ellipsis + e;
        QTest::newRow("both cuts inside a pair") << six << 6 << e + ellipsis + e;
        // Here 7 splits into 4 and 3: the head holds two whole emojis, while the tail would start
        // inside a pair and shrinks to 2.
        QTest::newRow("the tail cut inside a pair") << six << 7 << e + e + ellipsis + e;
        QTest::newRow("plain text") << QStringLiteral("abcdefgh") << 5 << QStringLiteral("abc") + ellipsis + "gh";
        QTest::newRow("short enough, whole") << six << 12 << six;
    }

    void aShortenedTextKeepsEveryCharacterWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, keep);
        QFETCH(QString, shortened);
        QCOMPARE(ShortenedInTheMiddle(text, keep), shortened);
    }

    // An emoji is one character of two UTF-16 units; both ways it arrives are filtered.
    void everyTypedCharacterGoesThroughTheFilter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("key, emoji") << "key" << emoji << "";
        QTest::newRow("key, emoji and digits") << "key" << "1" + emoji + "2" << "12";
        QTest::newRow("input method, emoji") << "ime" << emoji << "";
        // Traced: 1 stays, the emoji goes, 2 stays, a goes, the semicolon becomes the point, 3
        // stays, the comma is dropped as a second separator, 4 stays.
        QTest::newRow("input method, mixed") << "ime" << "1" + emoji + "2a;3,4" << "12.34";
        QTest::newRow("input method, digits") << "ime" << "7100" << "7100";
        // Unicode counts full-width digits as digits, and QChar::isDigit() accepts them, so this
        // row requires the filter to let through only 0 to 9.
        QTest::newRow("input method, full-width digits") << "ime" << QString::fromUcs4(U"\uFF17\uFF11") << "";
    }

    void everyTypedCharacterGoesThroughTheFilter()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TFormFixture f;
        TAEdit* freq = f.Edit("AEdit3");
        freq->setFocus(Qt::TabFocusReason);
        QTest::keyClick(freq, Qt::Key_Backspace);  // the whole text was selected
        if (how == "key") {
            // One hand-made press carries the whole string, which keyClicks would split into
            // separate events. The filter therefore has to look at every character of an event's
            // text, not just the first.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(freq, &press);
        } else {
            // Committed text arrives as an input method event and does not pass through the key
            // press handler, so filtering keys alone would miss it.
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(freq, &commit);
        }
        QCOMPARE(freq->text(), shown);
    }
};

QTEST_MAIN(TPasteTest)
#include "PasteTest.moc"
