// AEditKeyPress: keeps the number fields numeric while the user types, and lets
// Enter walk the window like Tab.
#include "TForm10.h"

void TForm10::AEditKeyPress(QObject* Sender, QChar& Key)
{
    constexpr char16_t kBackspace = 8;
    constexpr char16_t kEnter = 13;
    if (Key == QChar(kBackspace) || (Key >= u'0' && Key <= u'9')) return;
    if (Key == u',' || Key == u'.' || Key == u':' || Key == u';') {
        // One separator per field, whatever part of the text is selected.
        const auto* edit = qobject_cast<const QLineEdit*>(Sender);
        if (edit && edit->text().contains(FDecimalSeparator)) {
            Key = QChar();
            return;
        }
        Key = FDecimalSeparator.front();
        return;
    }
    if (Key == QChar(kEnter)) focusNextPrevChild(true);  // the field's exit runs during the move
    Key = QChar();
}
