// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepWindow.h"

#include "ErrorReport.h"
#include "FixedWindow.h"
#include "OutputFile.h"
#include "SweepPicture.h"
#include "SweepTexts.h"
#include "SystemPaths.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

#include <chrono>
#include <new>
#include <cmath>

namespace {

// Shows one fitted sweep beside the calculator: its picture, its values, a verdict on the two Q,
// and buttons that save them. ShowReading puts placeholders in place while a file is read;
// ShowSweep then stores the new sweep, or ReadingFailed returns to the stored one, or hides the
// window if there is none. Both end in FollowCalculator, which asks FState for the calculator's
// input, recalculates with the fitted f0 and depth, and fills the labels, the verdict and FRow.
// Saving uses the stored FSvg and FRow.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A file name longer than this is shortened in its middle in the title.
constexpr qsizetype kLongestTitleName = 48;

// How soon after it is shown an activation of the window is the platform's.
constexpr std::chrono::milliseconds kHandBackWithin{500};

// Q-LC is computed from f0 and the depth as their texts round them, and the
// fit of a clean sweep is right to about half a percent: two Q closer than
// that, beyond the fit's own uncertainty, agree.
constexpr double kAgreement = 0.005;

// A value's label, which a screen reader reads with the value: "Sperrtiefe [dB]: 40,000".
constexpr const char* kCaptionProperty = "valueCaption";

// A value label's text must change through here, or a screen reader goes on reading the old value.
// The caption comes from the property that AddValue stored.
void SetValue(QLabel* value, const QString& text)
{
    value->setText(text);
    value->setAccessibleName(value->property(kCaptionProperty).toString() + QLatin1Char(' ') + text);
}

// What the fit's note says, in the window's language.
QString NoteOf(sweep::FitNote note)
{
    switch (note) {
    case sweep::FitNote::Centre:
        return QStringLiteral("Die Kreisgüte stammt aus der Mitte des Sweeps (f0 ± 3·W): Über den ganzen Sweep zieht "
                              "ein Verlust, der sich mit der Frequenz ändert, die Anpassung weg.");
    case sweep::FitNote::Arcs:
        return QStringLiteral("Die Restabweichung verläuft in langen Bögen: Das Bauteil folgt nicht ganz einer "
                              "einzelnen Kerbe dieser Form.");
    case sweep::FitNote::None: break;
    }
    // No note gives an empty string, which FollowCalculator takes as nothing to append.
    return {};
}

} // namespace

// The picture, scaled to the space it has, its proportions kept.
class TSweepPicture : public QWidget {
public:
    explicit TSweepPicture(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAccessibleName(QStringLiteral("Bild des Sweeps"));
    }

    // An empty string clears the picture: the renderer then has no document and an empty default
    // size, at which paintEvent stops.
    void SetSvg(const std::string& svg)
    {
        FRenderer.load(QByteArray(svg.data(), qsizetype(svg.size())));
        update();
    }

    // The picture's own size is thus 860 by 540. The window's layout is fixed to its size hint, so
    // this hint sets how large the picture appears.
    QSize sizeHint() const override { return {688, 432}; }  // four fifths of the picture's own size
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QSizeF size = FRenderer.defaultSize();
        if (size.isEmpty()) return;
        // The smaller of the two ratios wins and the rest is split evenly. A picture of 860 by 540
        // in a space of 688 by 500 is scaled by 0.8 to 688 by 432, with (500 - 432) / 2 = 34
        // pixels above and below.
        size.scale(QSizeF(rect().size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        FRenderer.render(&painter, target);
    }

private:
    QSvgRenderer FRenderer;
};

// The calculator is the parent, so it owns this window although the Qt::Window flag makes it a
// top-level one. The state function is kept and called again for each update, so the values follow
// what the calculator holds at that moment.
TSweepWindow::TSweepWindow(QWidget* calculator, TCalculatorState state)
    : QWidget(calculator, Qt::Window), FCalculator(calculator), FState(std::move(state))
{
    setObjectName(QStringLiteral("SweepWindow"));
    // Asks the platform to leave the calculator active; changeEvent deals with platforms that
    // activate the window all the same.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* layout = new QVBoxLayout(this);
    FPicture = new TSweepPicture(this);
    FPicture->setObjectName(QStringLiteral("SweepPicture"));
    layout->addWidget(FPicture, 1);

    auto* grid = new QGridLayout;
    FFrequency = AddValue(grid, QStringLiteral("Resonanzfrequenz f0 [kHz]:"), "FittedFrequency");
    FDepth = AddValue(grid, QStringLiteral("Sperrtiefe [dB]:"), "FittedDepth");
    FQ = AddValue(grid, QStringLiteral("Kreisgüte aus der Kurvenform:"), "FittedQ");
    FCircuitQ = AddValue(grid, QStringLiteral("Kreisgüte Q-LC aus der Sperrtiefe:"), "CalculatorQ");
    FCapacitance = AddValue(grid, QStringLiteral("C aus dem Sweep [pF]:"), "FittedCapacitance");
    FInductance = AddValue(grid, QStringLiteral("L aus dem Sweep [µH]:"), "FittedInductance");
    FResidual = AddValue(grid, QStringLiteral("Restabweichung der Anpassung:"), "FitResidual");
    layout->addLayout(grid);

    FVerdict = new QLabel(this);
    FVerdict->setObjectName(QStringLiteral("Verdict"));
    FVerdict->setWordWrap(true);
    // The verdict can contain a file name and text typed into the calculator, which must appear
    // literally and not be taken for markup.
    FVerdict->setTextFormat(Qt::PlainText);
    FVerdict->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FVerdict->setAccessibleName(QStringLiteral("Vergleich der beiden Güten"));
    layout->addWidget(FVerdict);

    auto* buttons = new QHBoxLayout;
    auto* savePicture = new QPushButton(QStringLiteral("&Bild speichern …"), this);
    savePicture->setObjectName(QStringLiteral("SavePicture"));
    auto* saveRow = new QPushButton(QStringLiteral("&Werte speichern …"), this);
    saveRow->setObjectName(QStringLiteral("SaveRow"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("Close"));
    buttons->addStretch(1);
    buttons->addWidget(savePicture);
    buttons->addWidget(saveRow);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // A window of one size, as the calculator: its layout sizes it to what it shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // This replaces the whole set of flags, so Qt::Window has to be repeated. With
    // CustomizeWindowHint only the listed title bar parts are asked for, and a maximise button is
    // not among them.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetUpFixedWindow(this);

    // These two are disabled while a file is read; the close button stays out of the list so that
    // the window can be closed at any time.
    FSaveButtons = {savePicture, saveRow};
    connect(savePicture, &QPushButton::clicked, this, &TSweepWindow::SavePicture);
    connect(saveRow, &QPushButton::clicked, this, &TSweepWindow::SaveRow);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QLabel* TSweepWindow::AddValue(QGridLayout* grid, const QString& label, const char* name)
{
    const int row = grid->rowCount();
    auto* caption = new QLabel(label, this);
    auto* value = new QLabel(this);
    value->setObjectName(QLatin1String(name));
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    caption->setBuddy(value);
    // Must be stored before the first SetValue on this label, which builds the accessible name
    // from it.
    value->setProperty(kCaptionProperty, label);
    grid->addWidget(caption, row, 0, Qt::AlignRight);
    grid->addWidget(value, row, 1, Qt::AlignLeft);
    // Spare width goes to the value column, so that the values stay next to their captions.
    grid->setColumnStretch(1, 1);
    return value;
}

// Names the stored sweep, not a file still being read, which is why ReadingFailed can use it to
// put the old title back.
void TSweepWindow::ShowTitle()
{
    setWindowTitle(QStringLiteral("Sweep „%1“").arg(ShortenedInTheMiddle(QFileInfo(FPath).fileName(), kLongestTitleName)));
}

// Each value label has to be in this list; one left out would keep the previous sweep's number
// beside the placeholders.
void TSweepWindow::SetValues(const QString& text)
{
    for (QLabel* value : {FFrequency, FDepth, FQ, FCircuitQ, FCapacitance, FInductance, FResidual}) SetValue(value, text);
}

// Changes only what is displayed. FSvg, FPath, FFit and FRow keep the previous sweep, so that
// ReadingFailed can bring it back.
void TSweepWindow::ShowReading(const QString& name)
{
    // While this is set FollowCalculator returns at once, so a recalculation during the reading
    // cannot replace the placeholders with the old sweep's values.
    FReading = true;
    setWindowTitle(QStringLiteral("Sweep „%1“").arg(ShortenedInTheMiddle(name, kLongestTitleName)));
    FPicture->SetSvg({});
    SetValues(QStringLiteral("–"));
    FVerdict->setText(QStringLiteral("„%1“ wird gelesen …").arg(ShortenedInTheMiddle(name, kLongestTitleName)));
    // The stored picture and row still belong to the previous sweep, while the title already names
    // the new file.
    for (QWidget* button : FSaveButtons) button->setEnabled(false);
    // Placed only when it was hidden; a window already on the screen stays where the user moved
    // it.
    if (!isVisible()) PlaceBesideCalculator();
    // The deadline must run before show(), since the activation it answers can follow at once. If
    // the calculator is not active, there is no activation to give back to it.
    if (FCalculator->isActiveWindow()) FHandBackActivation.setRemainingTime(kHandBackWithin);
    show();
}

void TSweepWindow::ReadingFailed()
{
    // A file that fails quickly is reported before ShowReading was ever called; the window then
    // still shows its earlier sweep and needs no change.
    if (!FReading) return;
    FReading = false;
    for (QWidget* button : FSaveButtons) button->setEnabled(true);
    // No sweep has been shown yet, so there is nothing to go back to.
    if (FPath.isEmpty()) {
        hide();
        return;
    }
    ShowTitle();
    FPicture->SetSvg(FSvg);
    // Restores the values and the verdict that the placeholders replaced, computed afresh because
    // the calculator's fields may have changed during the reading.
    FollowCalculator();
}

void TSweepWindow::ShowSweep(const QByteArray& systemPath, std::string svg, const sweep::NotchFit& fit)
{
    // FReading must be cleared and FPath filled before FollowCalculator is called, or it would
    // return early and leave the placeholders.
    FReading = false;
    for (QWidget* button : FSaveButtons) button->setEnabled(true);
    FSvg = std::move(svg);
    // Both forms are kept: the system's bytes identify the file when Save compares it with its
    // target, the shown path serves the title, the suggested names and the CSV row.
    FSystemPath = systemPath;
    FPath = ShownPathOf(systemPath);
    FFit = fit;
    ShowTitle();
    FPicture->SetSvg(FSvg);
    // Runs before the placing, so that the window is measured with its final texts.
    FollowCalculator();
    if (!isVisible()) PlaceBesideCalculator();
    // The calculator keeps the keyboard: its rules for focus and selection stay
    // as they are. Where the platform activates a new window all the same (as
    // the offscreen one does, a moment after it is shown), that activation is
    // handed back; one that comes later is the user's.
    if (FCalculator->isActiveWindow()) FHandBackActivation.setRemainingTime(kHandBackWithin);
    // A window that is already visible is not brought forward by show(), hence the raise.
    show();
    raise();
}

void TSweepWindow::FollowCalculator()
{
    if (FPath.isEmpty() || FReading) return;
    // A local copy: the fitted f0 and depth replace its texts below, while the calculator's own
    // fields stay as they are.
    measure::TRecalcInput input = FState();
    FSeparator = FromUtf8(input.Separator);
    const std::string& separator = input.Separator;
    const bool capacitance = input.Mode == measure::TEntryMode::emCapacitance;
    // Only the typed one of C and L goes into the row; the calculator computes the other.
    const measure::TField entered = capacitance ? measure::fdCapacitance : measure::fdInductance;
    const QString enteredName = capacitance ? QStringLiteral("C") : QStringLiteral("L");

    // The calculator's arithmetic for the fitted f0 and depth, with its own C or L, Z and circuit.
    const std::string frequency = sweep::FrequencyKhzText(FFit, separator);
    // The rounded texts go into the calculation, not the fit's own numbers, so that Q-LC belongs
    // to exactly the f0 and depth shown.
    const std::string depth = sweep::DepthDbText(FFit, separator);
    input.Texts[measure::fdFrequency] = frequency;
    input.Texts[measure::fdNotch] = depth;
    input.WithCoilQ = false;
    measure::TModuleValues values;
    const measure::TRecalcOutcome outcome = measure::Recalculate(input, values);
    // Three outcomes follow from the two flags. Without a text the run stopped before the circuit
    // Q, and Q, C and L are all missing. With a text and an error, C and L are shown but not Q.
    // With a text and no error, everything can be shown.
    const bool circuitQ = outcome.CircuitQText && outcome.Error == measure::TErrorKind::ekNone;
    // Z is read before the circuit Q is computed: it is there when the run got that far.
    const bool haveZ = outcome.CircuitQText.has_value();

    const sweep::QTexts qTexts = sweep::QText(FFit.Q, FFit.QHalfWidth95, separator);
    const QString q = FromUtf8(qTexts.Q);
    const QString uncertainty = FromUtf8(qTexts.HalfWidth);
    // The residual is a fraction: 0.01234 is shown as 1.23 %, while the row below keeps the
    // fraction itself with six places.
    const QString residual = FromUtf8(sweep::FixedText(100 * FFit.ResidualRms, 2, separator));
    QString fittedC = QStringLiteral("–"), fittedL = QStringLiteral("–");
    if (haveZ) {
        const sweep::Fixture fixture =
            input.Circuit == measure::TCircuit::ccParallel ? sweep::Fixture::Parallel : sweep::Fixture::Series;
        const sweep::Components fitted = sweep::ComponentsOf(FFit, fixture, values.ZOhm);
        // Four significant digits, as kalvora-cli writes them; a value beyond a
        // double (an extreme Z or f0) stays "–".
        const auto text = [&separator](double value) {
            return std::isfinite(value) ? FromUtf8(sweep::ComponentText(value, separator))
                                        : QStringLiteral("–");
        };
        // Farads become picofarads and henries microhenries: 1.2e-10 F gives 120 and 2.5e-6 H
        // gives 2.5. The finiteness test sees the product, so a value that overflows only through
        // the factor is caught as well.
        fittedC = text(fitted.CapacitanceF * 1e12);
        fittedL = text(fitted.InductanceH * 1e6);
    }
    const QString qlc = circuitQ ? FromUtf8(*outcome.CircuitQText) : QStringLiteral("–");

    SetValue(FFrequency, FromUtf8(frequency));
    SetValue(FDepth, FromUtf8(depth));
    SetValue(FQ, QStringLiteral("%1 ± %2").arg(q, uncertainty));
    SetValue(FCircuitQ, qlc);
    SetValue(FCapacitance, fittedC);
    SetValue(FInductance, fittedL);
    SetValue(FResidual, residual + QStringLiteral(" %"));
    // The order here is the column order of the CSV file, and the second column's name depends on
    // whether C or L is typed. A missing circuit Q, or C and L without a Z, become empty cells
    // instead of the dash shown in the window.
    FRow = {{QStringLiteral("circuit"), input.Circuit == measure::TCircuit::ccParallel ? QStringLiteral("parallel")
                                                                                       : QStringLiteral("series")},
            {capacitance ? QStringLiteral("C_pF") : QStringLiteral("L_uH"), FromUtf8(input.Texts[entered])},
            {QStringLiteral("f_kHz"), FromUtf8(frequency)},
            {QStringLiteral("notch_dB"), FromUtf8(depth)},
            {QStringLiteral("Z_ohm"), FromUtf8(input.Texts[measure::fdImpedance])},
            {QStringLiteral("Q_circuit"), circuitQ ? qlc : QString()},
            {QStringLiteral("BW_kHz"), FromUtf8(sweep::BandwidthKhzText(FFit, separator))},
            {QStringLiteral("Q_bandwidth"), q},
            {QStringLiteral("Q_bandwidth_uncertainty"), uncertainty},
            {QStringLiteral("fit_rms"), FromUtf8(sweep::FixedText(FFit.ResidualRms, 6, separator))},
            {QStringLiteral("C_fit_pF"), haveZ ? fittedC : QString()},
            {QStringLiteral("L_fit_uH"), haveZ ? fittedL : QString()}};

    // Tested first, because without Z the circuit Q is missing too and the next branch would give
    // the wrong reason.
    if (!haveZ) {
        FVerdict->setText(QStringLiteral("Für Q-LC und für C und L aus dem Sweep fehlen im Rechner Z oder %1.").arg(enteredName));
    } else if (!circuitQ) {
        FVerdict->setText(QStringLiteral("Der Rechner ergibt für dieses f0 und diese Sperrtiefe keine Kreisgüte."));
    } else if (std::abs(double(values.QCircuit) - FFit.Q) <= FFit.QHalfWidth95 + kAgreement * FFit.Q) {
        // The tolerance is the fit's half-width plus half a percent of its Q. For 100 ± 2 that is
        // 2 + 0.5 = 2.5, so a calculator Q of 102.3 agrees and one of 103 does not.
        FVerdict->setText(QStringLiteral("Beide Güten stimmen im Rahmen der Unsicherheit überein."));
    } else {
        // The sweep's value is given for the quantity that was typed, so that the user can compare
        // the two directly.
        FVerdict->setText(QStringLiteral("Die Güten weichen um mehr als die Unsicherheit voneinander ab: Bitte Z (%1 Ohm) "
                                         "und das eingegebene %2 prüfen; mit diesem Z ergibt der Sweep %3.")
                              .arg(FromUtf8(input.Texts[measure::fdImpedance]), enteredName,
                                   capacitance ? QStringLiteral("C = %1 pF").arg(fittedC)
                                               : QStringLiteral("L = %1 µH").arg(fittedL)));
    }
    // Appended whichever branch ran. Each of them sets the whole text anew, so notes do not pile
    // up over repeated updates.
    if (const QString note = NoteOf(FFit.NoteKind); !note.isEmpty()) FVerdict->setText(FVerdict->text() + QLatin1Char(' ') + note);
}

void TSweepWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window loses its activation, which must not use up the
    // hand-back.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // With the deadline of 500 ms, an activation 100 ms after the window is shown goes back to the
    // calculator, while a click two seconds later leaves this window active.
    if (!FHandBackActivation.hasExpired()) FCalculator->activateWindow();
    // Spent after one activation, so that a quick click by the user right after the platform's own
    // activation is not refused.
    FHandBackActivation = QDeadlineTimer();  // expired
}

void TSweepWindow::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape closes the window; with a modifier the key goes to the base class. The
    // stored sweep survives, because closing merely hides a widget that is not set to be deleted
    // on close.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Beside the calculator, on the side with room, never over its fields.
void TSweepWindow::PlaceBesideCalculator()
{
    // A window not yet shown may not have its layout's size, and width() is needed below to choose
    // the side.
    adjustSize();
    const QRect calculator = FCalculator->frameGeometry();
    const QScreen* screen = FCalculator->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1200);
    const int gap = 8;
    QPoint at(calculator.right() + gap, calculator.top());
    // The left side is taken only if the right lacks room and the left has it. With a screen from
    // 0 to 1279, a calculator from 800 to 1199 and a window 700 wide, the right would end at 1207
    // + 700 = 1907, so the window goes to 800 - 8 - 700 = 92. If neither side has room it stays on
    // the right.
    if (at.x() + width() > available.right() && calculator.left() - gap - width() >= available.left())
        at.setX(calculator.left() - gap - width());
    move(at);
}

void TSweepWindow::SavePicture()
{
    // Only the last suffix is removed: "trap.v2.s2p" suggests "trap.v2.svg".
    const QString base = QFileInfo(FPath).completeBaseName();
    const QString pngFilter = QStringLiteral("PNG-Bild (*.png)");
    QString selected;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Bild speichern"), base + QStringLiteral(".svg"),
                                                QStringLiteral("SVG-Bild (*.svg);;") + pngFilter, &selected);
    if (file.isEmpty()) return;
    // A name typed without its suffix is a picture of the kind chosen in the dialog.
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A typed png or svg suffix outweighs the chosen filter, in upper or lower case. Any other
    // ending counts as part of the name: "trap.v2" with the PNG filter becomes "trap.v2.png".
    const bool png = suffix == QStringLiteral("png") || (suffix != QStringLiteral("svg") && selected == pngFilter);
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg")) file += png ? QStringLiteral(".png") : QStringLiteral(".svg");
    QByteArray bytes(FSvg.data(), qsizetype(FSvg.size()));
    if (png) {
        QSvgRenderer renderer(bytes);
        // Twice the default size for a sharper image: 860 by 540 becomes 1720 by 1080.
        QImage image(renderer.defaultSize() * 2, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so the ground must be filled before anything is
        // drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        // The painter has to let go of the image before it is encoded.
        painter.end();
        // The renderer has already parsed the SVG, so the array can be reused for the PNG.
        // Encoding into memory lets both kinds go through Save, which takes the complete contents.
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            ShowErrorReport(this, {QStringLiteral("„"), file, QStringLiteral("“ lässt sich nicht schreiben: Das Bild lässt sich nicht als PNG kodieren.")});
            return;
        }
    }
    Save(file, bytes);
}

// Written whole or not at all, never over the sweep it shows, a device in
// place (sweep::WriteFileWhole); a failure is said with the system's reason.
void TSweepWindow::Save(const QString& file, const QByteArray& bytes)
{
    const std::string target = SystemPathOf(file).toStdString();
    // Compared by the system's bytes of the name, since the shown path need not lead back to the
    // same file. The check comes before the writing, which would replace the measurement.
    if (sweep::SameFileAs(target, {FSystemPath.toStdString()}) != nullptr) {
        ShowErrorReport(this, {QStringLiteral("„"), file,
                               QStringLiteral("“ ist der geöffnete Sweep selbst: Er würde überschrieben. Bitte einen "
                                              "anderen Namen wählen.")});
        return;
    }
    // Save is called from a button's click, so these failures are reported here and do not travel
    // up through Qt's event handling.
    try {
        sweep::WriteFileWhole(target, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const sweep::WriteError& error) {
        ShowErrorReport(this, {QStringLiteral("„"), file,
                               QStringLiteral("“ lässt sich nicht schreiben: ") + FromUtf8(error.Reason()) + QStringLiteral(".")});
    } catch (const std::bad_alloc&) {
        ShowErrorReport(this, {QStringLiteral("„"), file, QStringLiteral("“ lässt sich nicht schreiben: Der Speicher reicht nicht aus.")});
    }
}

// One header line and one row, in kalvora-cli's column names, with the
// calculator's decimal separator; the cells are separated by a semicolon where
// that is the comma, as spreadsheets of such locales read them.
QString TSweepWindow::RowCsv() const
{
    // With a decimal comma two cells read 12,5;40,0 and with a point 12.5,40.0, so an ordinary
    // number needs no quotes.
    const QChar delimiter = FSeparator == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
    // A cell is quoted only if it contains the delimiter, a quote or a line break, and inner
    // quotes are doubled: a"b becomes "a""b". The text is taken by value because replace changes
    // it in place.
    const auto quoted = [delimiter](QString text) {
        if (!text.contains(delimiter) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
            return text;
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    // The file's path leads the row. The column names are fixed words without a delimiter and are
    // therefore not quoted.
    QStringList names{QStringLiteral("sweep")}, cells{quoted(FPath)};
    for (const auto& [name, value] : FRow) {
        names << name;
        cells << quoted(value);
    }
    return names.join(delimiter) + QLatin1Char('\n') + cells.join(delimiter) + QLatin1Char('\n');
}

void TSweepWindow::SaveRow()
{
    const QString base = QFileInfo(FPath).completeBaseName();
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Werte speichern"), base + QStringLiteral(".csv"),
                                                      QStringLiteral("CSV-Datei (*.csv)"));
    if (file.isEmpty()) return;
    // Writes the row as FollowCalculator last left it, so the file carries the numbers the window
    // shows.
    Save(file, RowCsv().toUtf8());
}
