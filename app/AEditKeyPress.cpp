// SPDX-License-Identifier: GPL-3.0-or-later
// AEditKeyPress: keeps the number fields numeric while the user types, and lets
// Enter walk the window like Tab. Every typed character comes here, also one
// beyond the 16-bit range (an emoji) and text committed by an input method.
#include "TForm10.h"

void TForm10::AEditKeyPress(QObject* Sender, char32_t& Key)
{
    constexpr char32_t kBackspace = 8;
    constexpr char32_t kEnter = 13;
    if (Key == kBackspace || (Key >= U'0' && Key <= U'9')) return;
    if (Key == U',' || Key == U'.' || Key == U':' || Key == U';') {
        // One separator per field, whatever part of the text is selected.
        const auto* edit = qobject_cast<const QLineEdit*>(Sender);
        if (edit && edit->text().contains(FDecimalSeparator)) {
            Key = 0;
            return;
        }
        Key = FDecimalSeparator.toUcs4().value(0, U'.');
        return;
    }
    if (Key == kEnter) focusNextPrevChild(true);  // the field's exit runs during the move
    Key = 0;
}
