// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's only window. Its controls come from the Designer form
// TForm10.ui and keep their stored names. Its behaviour lives in files of
// their own beside this one: the recalculation (AEditExit.cpp), the key filter
// (AEditKeyPress.cpp), the circuit and entry-mode switches
// (SelectionHandlers.cpp), the keyboard cycle (KeyboardCycle.cpp), the
// dropped click (DroppedClick.h) and the error report (ErrorReport.h).
#pragma once

#include "DroppedClick.h"
#include "ErrorReport.h"
#include "Recalculation.h"
#include "ui_TForm10.h"

#include <QWidget>

#include <functional>

class TForm10 : public QWidget, private Ui::TForm10 {
    Q_OBJECT

public:
    explicit TForm10(QWidget* parent = nullptr);

    const measure::TModuleValues& ModuleValues() const { return FValues; }
    const QString& DecimalSeparator() const { return FDecimalSeparator; }

    // Where the decimal separator comes from; the default reads the user's locale.
    // Read at start-up and again on every locale change.
    using TSeparatorSource = std::function<QString()>;
    void SetSeparatorSource(TSeparatorSource source);

    // Event handlers, bound to the controls in BindEvents().
    void AEditExit(QObject* Sender);
    void AEditKeyPress(QObject* Sender, char32_t& Key);
    void RadioButton1Click(QObject* Sender);
    void RadioButton2Click(QObject* Sender);
    void RadioGroup1Click(QObject* Sender);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStoredFonts();
    void LoadSharpPictures();
    void ShowPictureOf(measure::TCircuit circuit);
    void BindEvents();
    void ReadDecimalSeparator();

    TAEdit* Field(measure::TField field) const;
    measure::TEntryMode EntryMode() const;
    measure::TCircuit Circuit() const;
    measure::TRecalcInput CurrentInput() const;
    void ApplyOutcome(const measure::TRecalcOutcome& outcome);
    static void ShowResult(QLabel* label, const QString& text);
    void ShowInputWarning(const QString& text);
    void RefuseFocusMove(TAEdit* failed, QWidget* movingTo);
    void ReportError(const TReportText& message, QWidget* movingTo);
    void DropClickOn(QWidget* target);

    // The keyboard cycle (KeyboardCycle.cpp).
    QList<QWidget*> TabOrder() const;
    bool IsTabStop(const QWidget* widget) const;
    bool IsRadioControl(const QObject* object) const;
    bool ArrowKeyInRadioControl(QWidget* radio, const QKeyEvent* key);
    bool MoveAmongSiblings(QWidget* from, bool next);

    measure::TModuleValues FValues;  // the results of the last recalculation
    QString FDecimalSeparator = ".";
    TSeparatorSource FSeparatorSource;
    TDroppedClick FDroppedClick;
    void RunFirstRecalculation();

    Qt::FocusReason FExitReason = Qt::OtherFocusReason;  // how the field being left lost the focus
    bool FActivated = false;        // the first showing or activation recalculates, no later one
    bool FInRecalculation = false;  // a box's nested loop must not start a second cycle
};
