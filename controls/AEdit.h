// TAEdit: the calculator's number field, a single-line edit whose text is
// centred unless told otherwise, and which tells the window when the user
// really leaves it for another control.
#pragma once

#include <QChar>
#include <QLineEdit>

class TAEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TAlign Alignment READ Alignment WRITE SetAlignment)

public:
    enum TAlign : quint8 { eaLeft, eaCenter, eaRight };
    Q_ENUM(TAlign)

    explicit TAEdit(QWidget* parent = nullptr);

    TAlign Alignment() const { return FAlignment; }
    void SetAlignment(TAlign value);

signals:
    // The focus moved from this field to another control of the same window
    // (not to a message box, a popup menu, another application or nothing).
    void Exit(TAEdit* Sender);
    // A typed character, before the field inserts it; a handler may replace it,
    // or set it to QChar() to swallow it.
    void KeyPress(TAEdit* Sender, QChar& Key);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyAlignment();

    TAlign FAlignment = eaCenter;
    bool FHasFocus = false;  // a window losing activation also sends focus-out
};
