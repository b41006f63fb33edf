// SPDX-License-Identifier: GPL-3.0-or-later
// TAEdit: the calculator's number field, a single-line edit whose text is
// centred unless told otherwise, which tells the window when the user really
// leaves it for another control, and which hands every typed character to its
// owner before inserting it.
#pragma once

#include <QLineEdit>

#include <functional>

class TAEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TAlign Alignment READ Alignment WRITE SetAlignment)

public:
    enum TAlign : quint8 { eaLeft, eaCenter, eaRight };
    Q_ENUM(TAlign)

    // Sees each typed character (a whole code point) before the field inserts
    // it: it may leave it, replace it, or set it to 0 to swallow it. Key text
    // and text committed by an input method go through it alike.
    using TKeyPressHandler = std::function<void(TAEdit* Sender, char32_t& Key)>;

    explicit TAEdit(QWidget* parent = nullptr);

    TAlign Alignment() const { return FAlignment; }
    void SetAlignment(TAlign value);

    void SetOnKeyPress(TKeyPressHandler handler) { FOnKeyPress = std::move(handler); }

    // Selects the whole text now if the field has the focus, or else the next
    // time it gets it: for a focus move that a message box interrupted and that
    // completes when the window is active again. (A click arriving later still
    // places its caret: the press comes after the focus.)
    void SelectAllOnArrival();

signals:
    // The focus moved from this field to another control of the same window
    // (not to a message box, a popup menu, another application or nothing).
    void Exit(TAEdit* Sender, Qt::FocusReason Reason);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void ApplyAlignment();
    QString Filtered(QStringView typed);
    void TypeFiltered(QStringView typed);

    TAlign FAlignment = eaCenter;
    TKeyPressHandler FOnKeyPress;
    bool FHasFocus = false;         // a window losing activation also sends focus-out
    bool FSelectOnArrival = false;  // see SelectAllOnArrival()
};
