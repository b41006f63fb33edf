// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's only window. Its controls come from the Designer form
// TForm10.ui and keep their stored names; TForm10.cpp builds it and binds the
// controls' events. Each behaviour lives in one file beside this one:
// - the recalculation, its input warning, and where the focus and the selection
//   end up once a box closes: AEditExit.cpp;
// - the first recalculation, at activation or first exposure: FirstRecalculation.h;
// - the key filter of the number fields: AEditKeyPress.cpp;
// - the circuit and entry-mode switches: SelectionHandlers.cpp;
// - the keyboard cycle (Tab, Shift+Tab, Enter and the radio controls' arrow keys): KeyboardCycle.cpp;
// - the dropped click after a refused focus move: DroppedClick.h;
// - the error report's box and text: ErrorReport.h;
// - a Touchstone file dropped onto the window: SweepDrop.h;
// - the window of the opened sweep, which follows the calculator: SweepWindow.h;
// - the window's pinned design colours: DesignPalette.h;
// - what a screen reader is told of results and pictures: AccessibleViews.h;
// - staying at its fixed size whatever maximises it: FixedWindow.h;
// - the title bar the window draws itself where the desktop leaves it that: TitleBar.h.
#pragma once

#include "DroppedClick.h"
#include "ErrorReport.h"
#include "FirstRecalculation.h"
#include "NotchFit.h"
#include "Recalculation.h"
#include "SweepLoader.h"
#include "ui_TForm10.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QTimer;
class TSweepWindow;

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
    // A Touchstone file dropped onto the window, or opened by its name as the
    // system spells it (SweepDrop.cpp).
    void SweepDropped(const QList<QUrl>& files);
    void OpenSweep(const QByteArray& systemPath);

protected:
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // the radio controls' arrow keys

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
    void SettleFocusAfterBox(QWidget* movingTo, TAEdit* refused = nullptr);
    void DropClickOn(QWidget* target);
    void SweepLoaded(const QByteArray& systemPath, TSweepLoaded loaded);
    std::optional<QString> ArithmeticFailure(const std::string& frequency, const std::string& depth,
                                             const std::string& z) const;
    TSweepWindow* SweepWindow();  // made when the first sweep is opened

    // The keyboard cycle (KeyboardCycle.cpp).
    QList<QWidget*> TabOrder() const;
    bool IsTabStop(const QWidget* widget) const;
    QList<QAbstractButton*> RadioControls() const;
    void WatchRadioArrowKeys();
    bool ArrowKeyInRadioControl(QWidget* radio, const QKeyEvent* key);
    bool MoveAmongSiblings(QWidget* from, bool next);

    measure::TModuleValues FValues;  // the results of the last recalculation
    QString FDecimalSeparator = ".";
    TSeparatorSource FSeparatorSource;
    TDroppedClick FDroppedClick;
    TFirstRecalculation FFirstRecalculation;
    TSweepWindow* FSweepWindow = nullptr;
    TSweepLoader* FSweepLoader = nullptr;  // made when the first sweep is opened
    QTimer* FShowReading = nullptr;        // shows a slow load's progress

    Qt::FocusReason FExitReason = Qt::OtherFocusReason;  // how the field being left lost the focus
    bool FInRecalculation = false;  // a box's nested loop must not start a second cycle
};
