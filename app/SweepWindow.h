// SPDX-License-Identifier: GPL-3.0-or-later
// The window of an opened sweep, beside the calculator: the picture of the
// notch and its fit (the same drawing kalvora-cli --plot writes), and as text
// the fitted f0, depth, Q with its uncertainty, C and L from the fit, the
// residual, and the calculator's Q-LC for the same f0 and depth. When the two
// Q disagree beyond the uncertainty, one sentence says what to check. It
// follows the calculator: a change of C, L, Z or the circuit there updates the
// comparison here. Esc closes it; the picture and the row can be saved.
#pragma once

#include "NotchFit.h"
#include "Recalculation.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

class QLabel;
class QGridLayout;
class TSweepPicture;

// What the calculator gives the comparison: its texts (C or L, Z, capacitor Q),
// circuit, entry mode and decimal separator, as they stand.
using TCalculatorState = std::function<measure::TRecalcInput()>;

class TSweepWindow : public QWidget {
    Q_OBJECT

public:
    TSweepWindow(QWidget* calculator, TCalculatorState state);

    // Shows a newly opened sweep in place of the one shown: its fit and its
    // picture (SweepLoader.h's PictureOf).
    // The path is the file's name as the system spells it (SystemPaths.h).
    void ShowSweep(const QByteArray& systemPath, std::string svg, const sweep::NotchFit& fit);
    // While a file is read and fitted: its name, "wird gelesen …", no values.
    void ShowReading(const QString& name);
    // The file being read gives no sweep: the one shown before comes back, or
    // the window goes when there was none.
    void ReadingFailed();
    // The calculator has recalculated: C, L, Z or the circuit may have changed.
    void FollowCalculator();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SavePicture();
    void SaveRow();
    void Save(const QString& file, const QByteArray& bytes);
    void ShowTitle();
    void SetValues(const QString& text);
    QString RowCsv() const;
    QLabel* AddValue(QGridLayout* grid, const QString& label, const char* name);
    void PlaceBesideCalculator();

    QWidget* FCalculator;
    QDeadlineTimer FHandBackActivation{0};  // expired: no activation to hand back
    TCalculatorState FState;
    QByteArray FSystemPath;  // the sweep's file, which a save must not replace
    QString FPath;           // ... as shown
    std::string FSvg;
    sweep::NotchFit FFit;
    QString FSeparator = QStringLiteral(".");
    // What the window shows, as the saved row names and writes it.
    QList<std::pair<QString, QString>> FRow;

    TSweepPicture* FPicture = nullptr;
    QLabel* FFrequency = nullptr;
    QLabel* FDepth = nullptr;
    QLabel* FQ = nullptr;
    QLabel* FCapacitance = nullptr;
    QLabel* FInductance = nullptr;
    QLabel* FResidual = nullptr;
    QLabel* FCircuitQ = nullptr;
    QLabel* FVerdict = nullptr;
    QList<QWidget*> FSaveButtons;
    bool FReading = false;
};
