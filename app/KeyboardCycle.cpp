// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard cycle: Tab, Shift+Tab and Enter walk the checked circuit button,
// AEdit1, the checked "C in pF"/"L in µH" item, AEdit2 to AEdit5 and around;
// AEdit6 is reached only by a click. Arrow keys in a radio control move among
// the controls of its own parent.
#include "TForm10.h"

#include <QApplication>
#include <QKeyEvent>

QList<QWidget*> TForm10::TabOrder() const
{
    return {RadioButton2, RadioButton1, AEdit1, RadioGroup1Item0, RadioGroup1Item1,
            AEdit2, AEdit3, AEdit4, AEdit5, AEdit6};
}

bool TForm10::IsTabStop(const QWidget* widget) const
{
    if (const auto* radio = qobject_cast<const QAbstractButton*>(widget)) return radio->isChecked();
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled();
}

bool TForm10::focusNextPrevChild(bool next)
{
    const QList<QWidget*> order = TabOrder();
    const int count = static_cast<int>(order.size());
    const int current = static_cast<int>(order.indexOf(QApplication::focusWidget()));
    const int start = current >= 0 ? current : (next ? -1 : count);  // from outside the cycle: its first or last
    for (int step = 1; step <= count; ++step) {
        const int index = ((start + (next ? step : -step)) % count + count) % count;
        if (IsTabStop(order[index])) {
            order[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// Previous or next control of the same parent in tab order, wrapping, tab stops
// ignored. A radio control reached this way is checked, as the desktop does.
bool TForm10::MoveAmongSiblings(QWidget* from, bool next)
{
    QList<QWidget*> siblings;
    for (QWidget* widget : TabOrder()) {
        if (widget->parentWidget() == from->parentWidget()) siblings.append(widget);
    }
    const auto count = siblings.size();
    const auto index = ((siblings.indexOf(from) + (next ? 1 : -1)) % count + count) % count;
    QWidget* target = siblings[index];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (auto* radio = qobject_cast<QAbstractButton*>(target); radio && !radio->isChecked()) radio->setChecked(true);
    return true;
}

QList<QAbstractButton*> TForm10::RadioControls() const
{
    return {RadioButton1, RadioButton2, RadioGroup1Item0, RadioGroup1Item1};
}

// Qt's own arrow keys would cross from one pair of radio controls to the other.
void TForm10::WatchRadioArrowKeys()
{
    for (QAbstractButton* radio : RadioControls()) radio->installEventFilter(this);
}

bool TForm10::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && RadioControls().contains(watched))
        return ArrowKeyInRadioControl(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Left and Up go back, Right and Down forward; with a modifier the key is the button's own.
bool TForm10::ArrowKeyInRadioControl(QWidget* radio, const QKeyEvent* key)
{
    if (key->modifiers() != Qt::NoModifier) return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return MoveAmongSiblings(radio, false);
    case Qt::Key_Right:
    case Qt::Key_Down:
        return MoveAmongSiblings(radio, true);
    default:
        return false;
    }
}
