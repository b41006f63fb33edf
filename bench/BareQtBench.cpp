// SPDX-License-Identifier: GPL-3.0-or-later
// The floor to compare with: a plain Qt window with the same kinds and number
// of controls (labels, panels, group boxes, radio buttons, line edits, empty
// pictures) and the same texts, built in code in the default font, with no
// form file, resources or arithmetic; it exits after its first paint.
#include "QuitWhenPainted.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

// Builds the window from literal texts and pixel positions, shows it and runs the event loop until
// one label of the lower panel has been painted. Every control hangs in the tree of parents below
// the window, which deletes them with itself. The quit watcher is attached before the window is
// shown, so the first paint cannot slip past it; the quit it queues then ends the loop.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("L/C Gütmessung") + QString(49, u' ') + QStringLiteral("Tamvelk"));
    // Positions are relative to each parent; the window's direct children reach x 324 and y 329,
    // just inside this size.
    window.setFixedSize(329, 330);
    auto* intro = new QLabel(QStringLiteral("  L/C-Gütemessung mit der \"Notch\"-Methode, wie sie       im Buch "
                                            "\"Experimental RF Design\" (EMRFD) der            ARRL in Kapitel 7.9 "
                                            "(Seiten 7.36-37) beschrieben ist"),
                             &window);
    intro->setGeometry(4, 4, 320, 53);
    intro->setWordWrap(true);

    auto* panel1 = new QFrame(&window);
    panel1->setGeometry(3, 204, 320, 50);
    const char* captions[] = {"Frequenz[kHz]", "Sperrtiefe[db]", " Z [Ohm]"};
    const char* values[] = {"7100", "40", "50"};
    // Columns stand 115 pixels apart: the labels start at x 13, 128 and 243, the edits at 17, 132
    // and 247.
    for (int i = 0; i < 3; ++i) {
        (new QLabel(QString::fromUtf8(captions[i]), panel1))->move(13 + 115 * i, 4);
        (new QLineEdit(QString::fromUtf8(values[i]), panel1))->setGeometry(17 + 115 * i, 23, 49, 20);
    }
    auto* panel2 = new QFrame(&window);
    panel2->setGeometry(3, 260, 320, 69);
    (new QLabel(QStringLiteral("Resultierende Kreisgüte  Q-LC"), panel2))->move(14, 7);
    (new QLabel(QStringLiteral("221"), panel2))->setGeometry(236, 5, 60, 21);
    (new QLabel(QStringLiteral("Q-Cap"), panel2))->move(15, 40);
    (new QLabel(QStringLiteral("-->Spulengüte:"), panel2))->move(128, 39);
    auto* last = new QLabel(QStringLiteral("248"), panel2);
    last->setGeometry(236, 40, 60, 21);
    (new QLineEdit(QStringLiteral("2000"), panel2))->setGeometry(63, 38, 54, 21);

    auto* group = new QGroupBox(QStringLiteral("Schwingkreis"), &window);
    group->setGeometry(4, 68, 320, 137);
    (new QLabel(group))->setGeometry(160, 12, 145, 85);
    (new QLabel(group))->setGeometry(160, 12, 145, 85);
    (new QRadioButton(QStringLiteral("Parallelschaltung"), group))->move(11, 24);
    (new QRadioButton(QStringLiteral("Serienschaltung"), group))->move(11, 56);
    // A box of its own keeps this pair of radio buttons apart from the pair above, since Qt makes
    // buttons with the same parent exclusive. The two edits over its area belong to the outer
    // group and are created later, so they stack above it.
    auto* inner = new QGroupBox(QStringLiteral("LC-Werte"), group);
    inner->setGeometry(4, 96, 313, 37);
    (new QRadioButton(QStringLiteral("C in pF"), inner))->move(8, 16);
    (new QRadioButton(QStringLiteral("L in µH"), inner))->move(159, 16);
    (new QLineEdit(QStringLiteral("500"), group))->setGeometry(84, 110, 65, 20);
    (new QLineEdit(QStringLiteral("1.00"), group))->setGeometry(236, 110, 65, 20);

    TQuitWhenPainted quit(last);
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
