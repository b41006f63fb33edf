// SPDX-License-Identifier: GPL-3.0-or-later
// The circuit (parallel or series fixture) and the entry mode (C or L typed):
// each switch adjusts the window, then recalculates.
#include "TForm10.h"

#include <QAccessible>

namespace {

constexpr int kShownTop = 12;
constexpr int kHiddenTop = 1000;  // far below the group box's visible area

void MoveToTop(QWidget* picture, int top) { picture->move(picture->x(), top); }

} // namespace

// The two circuit pictures share one place; the other circuit's is moved out
// of view, and a screen reader is told which one left and which one came.
void TForm10::ShowPictureOf(measure::TCircuit circuit)
{
    const bool parallel = circuit == measure::TCircuit::ccParallel;
    QLabel* const shown = parallel ? Image1 : Image2;
    QLabel* const other = parallel ? Image2 : Image1;
    if (shown->y() == kShownTop && other->y() == kHiddenTop) return;
    MoveToTop(shown, kShownTop);
    MoveToTop(other, kHiddenTop);
    QAccessibleEvent left(other, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&left);
    QAccessibleEvent came(shown, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&came);
}

void TForm10::RadioButton1Click(QObject* Sender)
{
    ShowPictureOf(measure::TCircuit::ccParallel);
    AEditExit(Sender);
}

void TForm10::RadioButton2Click(QObject* Sender)
{
    ShowPictureOf(measure::TCircuit::ccSeries);
    AEditExit(Sender);
}

void TForm10::RadioGroup1Click(QObject* Sender)
{
    // The field of the computed value is read-only; the other takes the focus.
    const bool capacitanceEntry = EntryMode() == measure::TEntryMode::emCapacitance;
    AEdit2->setReadOnly(capacitanceEntry);
    AEdit1->setReadOnly(!capacitanceEntry);
    TAEdit* const entry = capacitanceEntry ? AEdit1 : AEdit2;
    entry->setFocus(Qt::OtherFocusReason);
    entry->selectAll();
    AEditExit(Sender);
}
