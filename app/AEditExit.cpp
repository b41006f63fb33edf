// SPDX-License-Identifier: GPL-3.0-or-later
// AEditExit: the recalculation cycle of the window. It runs when a number field
// is left for another control, at the first activation and after every switch
// of circuit or entry mode. The arithmetic is measure::Recalculate; this file
// reads the window, writes the results back and reports what stopped it.
#include "ErrorReport.h"
#include "FixedWindow.h"
#include "SweepWindow.h"
#include "TForm10.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopedValueRollback>

namespace {

const QString InputErrorText = QString::fromUtf8(measure::kInputErrorText.data(), measure::kInputErrorText.size());

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The message split around the field's text it quotes, which the report may
// shorten, and closed with its full stop.
TReportText ReportTextOf(const measure::TRecalcOutcome& outcome)
{
    const std::string_view message = outcome.ErrorMessage;
    const auto [start, length] = outcome.ErrorQuote;
    const QString stop = measure::NeedsClosingFullStop(message) ? QStringLiteral(".") : QString();
    return {FromUtf8(message.substr(0, start)), FromUtf8(message.substr(start, length)),
            FromUtf8(message.substr(start + length)) + stop};
}

} // namespace

measure::TRecalcInput TForm10::CurrentInput() const
{
    measure::TFieldTexts texts;
    for (int i = 0; i < measure::fdCount; ++i) texts[i] = Field(measure::TField(i))->text().toStdString();
    return measure::RecalcInputOf(std::move(texts), Circuit(), EntryMode(), FDecimalSeparator.toStdString());
}

void TForm10::AEditExit(QObject* Sender)
{
    if (FInRecalculation) return;
    const QScopedValueRollback<bool> guard(FInRecalculation, true);
    // When a field is being left, the focus is already on its way to this control.
    QWidget* const movingTo = qobject_cast<TAEdit*>(Sender) ? QApplication::focusWidget() : nullptr;
    try {
        const measure::TRecalcInput input = CurrentInput();
        const measure::TRecalcOutcome outcome = measure::Recalculate(input, FValues);
        if (outcome.FailedCheck) {
            ShowInputWarning(InputErrorText);
            SettleFocusAfterBox(movingTo, Field(*outcome.FailedCheck));
            return;
        }
        ApplyOutcome(outcome);
        if (FSweepWindow != nullptr) FSweepWindow->FollowCalculator();
        if (outcome.Error != measure::TErrorKind::ekNone) {
            ShowErrorReport(this, ReportTextOf(outcome));
            SettleFocusAfterBox(movingTo);
        }
    } catch (const std::exception& error) {  // no exception may unwind through Qt
        ShowErrorReport(this, {{}, {}, FromUtf8(measure::WithClosingFullStop(error.what()))});
        SettleFocusAfterBox(movingTo);
    }
}

// Writes what the run computed, as far as it got.
void TForm10::ApplyOutcome(const measure::TRecalcOutcome& outcome)
{
    if (outcome.ComponentText) Field(outcome.ComponentField)->setText(FromUtf8(*outcome.ComponentText));
    if (outcome.CircuitQText) ShowResult(Label5, FromUtf8(*outcome.CircuitQText));
    if (outcome.CoilQText) ShowResult(Label10, FromUtf8(*outcome.CoilQText));
}

void TForm10::ShowInputWarning(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Info"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    SetUpFixedWindow(&box);
    box.exec();
}

// Where the focus and the selection end up once a box has closed; decided here
// and nowhere else. One user action shows one box.
// - An empty or "0" field (refused) takes the focus back with its text selected:
//   the focus move that ran the check is given up, and a click that caused it
//   is dropped.
// - After an error the move completes: a field reached by Tab or Enter has its
//   whole text selected, as ever; one reached by a click gets the click, which
//   places the caret. A click on a radio control is dropped.
void TForm10::SettleFocusAfterBox(QWidget* movingTo, TAEdit* refused)
{
    activateWindow();  // only a window manager would bring the window back
    if (refused != nullptr) {
        refused->setFocus(Qt::OtherFocusReason);
        refused->selectAll();
        if (movingTo != refused) DropClickOn(movingTo);
        return;
    }
    if (auto* field = qobject_cast<TAEdit*>(movingTo)) {
        if (FExitReason != Qt::MouseFocusReason) field->SelectAllOnArrival();
        return;
    }
    DropClickOn(movingTo);
}

// Only a click on a control of this window can have moved the focus here.
void TForm10::DropClickOn(QWidget* target)
{
    if (target != nullptr && target->window() == this) FDroppedClick.Drop(target);
}
