// SPDX-License-Identifier: GPL-3.0-or-later
#include "AEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <limits>
#include <utility>

TAEdit::TAEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());  // no length limit: a paste is kept whole
    ApplyAlignment();
}

void TAEdit::SetAlignment(TAlign value)
{
    if (value == FAlignment || value > eaRight) return;
    FAlignment = value;
    ApplyAlignment();  // at once; focus, selection and caret stay where they are
}

void TAEdit::ApplyAlignment()
{
    static constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    setAlignment(kHorizontal[FAlignment] | Qt::AlignVCenter);
}

void TAEdit::SelectAllOnArrival()
{
    if (hasFocus())
        selectAll();
    else
        FSelectOnArrival = true;
}

void TAEdit::focusInEvent(QFocusEvent* event)
{
    FHasFocus = true;
    QLineEdit::focusInEvent(event);
    // Tab and Backtab select the whole text in QLineEdit already; the program
    // giving the focus does too. A click places the caret; a window coming
    // back to the front keeps the selection it had.
    const bool arrival = std::exchange(FSelectOnArrival, false);
    if (event->reason() == Qt::OtherFocusReason || arrival) selectAll();
}

void TAEdit::focusOutEvent(QFocusEvent* event)
{
    const bool hadFocus = std::exchange(FHasFocus, false);
    QLineEdit::focusOutEvent(event);
    if (!hadFocus) return;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    const QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == this || next->window() != window()) return;
    emit Exit(this, event->reason());
}

// One code point through the owner's filter: what it lets through, or nothing.
QString TAEdit::Filtered(QStringView typed)
{
    char32_t key = typed.toUcs4().value(0);
    FOnKeyPress(this, key);
    return key != 0 ? QString::fromUcs4(&key, 1) : QString();
}

// Several characters at once (an input method's commit): each goes through
// the filter and is inserted as it passes, so the filter sees the text grow.
// Control characters have done their work in the filter and are not inserted.
void TAEdit::TypeFiltered(QStringView typed)
{
    for (char32_t key : typed.toUcs4()) {
        FOnKeyPress(this, key);
        if (key >= 0x20 && key != 0x7F && !isReadOnly()) insert(QString::fromUcs4(&key, 1));
    }
}

namespace {

// The text a key produces as the key filter sees it: printable characters,
// Backspace, Enter, Escape and the Ctrl+letter control characters (Ctrl+V is
// 0x16). Delete and the cursor keys are editing keys and produce none.
QString TypedText(const QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QString(QChar(event->key() - Qt::Key_A + 1));
    if (event->key() == Qt::Key_Delete) return {};
    return event->text();
}

} // namespace

void TAEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = TypedText(event);
    if (typed.isEmpty() || !FOnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.toUcs4().size() > 1) {  // a key that types more than one character
        TypeFiltered(typed);
        event->accept();
        return;
    }
    const QString passed = Filtered(typed);
    if (passed.isEmpty()) {  // swallowed
        event->accept();
        return;
    }
    if (passed == event->text()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), Qt::NoModifier, passed, event->isAutoRepeat(),
                       event->count());
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void TAEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!FOnKeyPress || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The composition ends (or goes on with the preedit text); the committed
    // characters then arrive one by one, as if typed.
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&preedit);
    TypeFiltered(event->commitString());
    event->accept();
}
