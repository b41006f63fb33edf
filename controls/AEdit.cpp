#include "AEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>

#include <optional>
#include <utility>

TAEdit::TAEdit(QWidget* parent) : QLineEdit(parent)
{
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

void TAEdit::focusInEvent(QFocusEvent* event)
{
    FHasFocus = true;
    QLineEdit::focusInEvent(event);
    // Tab and Backtab select the whole text in QLineEdit already; the program
    // giving the focus does too. A click places the caret; a window coming
    // back to the front keeps the selection it had.
    if (event->reason() == Qt::OtherFocusReason) selectAll();
}

void TAEdit::focusOutEvent(QFocusEvent* event)
{
    const bool hadFocus = std::exchange(FHasFocus, false);
    QLineEdit::focusOutEvent(event);
    if (!hadFocus) return;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    const QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == this || next->window() != window()) return;
    emit Exit(this);
}

namespace {

// The character a key produces as typed text, as the key filter sees it:
// printable characters, Backspace, Enter, Escape and the Ctrl+letter control
// characters (Ctrl+V is 0x16). Delete and the cursor keys are editing keys.
std::optional<QChar> TypedCharacter(const QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    if (event->key() == Qt::Key_Delete || event->text().size() != 1) return std::nullopt;
    return event->text().front();
}

} // namespace

void TAEdit::keyPressEvent(QKeyEvent* event)
{
    const std::optional<QChar> typed = TypedCharacter(event);
    if (!typed || !isSignalConnected(QMetaMethod::fromSignal(&TAEdit::KeyPress))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = *typed;
    emit KeyPress(this, key);
    if (key.isNull()) {  // swallowed
        event->accept();
        return;
    }
    if (key == *typed && event->text() == QString(key)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), Qt::NoModifier, QString(key), event->isAutoRepeat(),
                       event->count());
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}
