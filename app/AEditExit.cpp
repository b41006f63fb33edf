// SPDX-License-Identifier: GPL-3.0-or-later
// AEditExit: the recalculation cycle of the window. It runs when a number field
// is left for another control, at the first activation and after every switch
// of circuit or entry mode. The arithmetic is measure::Recalculate; this file
// reads the window, writes the results back and reports what stopped it.
#include "ErrorReport.h"
#include "FixedWindow.h"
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
            RefuseFocusMove(Field(*outcome.FailedCheck), movingTo);
            return;
        }
        ApplyOutcome(outcome);
        if (outcome.Error != measure::TErrorKind::ekNone) ReportError(ReportTextOf(outcome), movingTo);
    } catch (const std::exception& error) {  // no exception may unwind through Qt
        ReportError({{}, {}, FromUtf8(measure::WithClosingFullStop(error.what()))}, movingTo);
    }
}

// The error ends the cycle; the focus move that ran it completes when the box
// closes. A field reached by Tab or Enter then has its whole text selected, as
// ever; one reached by a click gets the click, which places the caret. A click
// on a radio control is dropped: one action, one box.
void TForm10::ReportError(const TReportText& message, QWidget* movingTo)
{
    ShowErrorReport(this, message);
    activateWindow();  // only a window manager would bring the window back
    if (auto* field = qobject_cast<TAEdit*>(movingTo)) {
        if (FExitReason != Qt::MouseFocusReason) field->SelectAllOnArrival();
        return;
    }
    DropClickOn(movingTo);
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

// An empty or "0" field: warn, then put the focus back there with its text
// selected. A focus move that was under way is given up, and a click that
// caused it is dropped.
void TForm10::RefuseFocusMove(TAEdit* failed, QWidget* movingTo)
{
    ShowInputWarning(InputErrorText);
    activateWindow();
    failed->setFocus(Qt::OtherFocusReason);
    failed->selectAll();
    if (movingTo != failed) DropClickOn(movingTo);
}

// Only a click on a control of this window can have moved the focus here.
void TForm10::DropClickOn(QWidget* target)
{
    if (target != nullptr && target->window() == this) FDroppedClick.Drop(target);
}
