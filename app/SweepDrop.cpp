// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepDrop.h"

#include "MeasureErrors.h"
#include "SweepLoader.h"
#include "SweepTexts.h"
#include "SweepWindow.h"
#include "SystemPaths.h"
#include "TForm10.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace {

// The files a drag carries, if it carries local files only.
QList<QUrl> DroppedFiles(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls)
        if (!url.isLocalFile()) return {};
    return urls;
}

// Watches the window and its fields for drags of files.
class TSweepDropFilter : public QObject {
public:
    explicit TSweepDropFilter(TForm10* form) : QObject(form), FForm(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedFiles(drag->mimeData()).isEmpty()) return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QList<QUrl> files = DroppedFiles(drop->mimeData());
            if (files.isEmpty()) return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drag ends first: a box shown inside the drop would keep the
            // dragging program waiting for its answer.
            QTimer::singleShot(0, FForm, [form = FForm, files] { form->SweepDropped(files); });
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    TForm10* FForm;
};

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A file that is read in a moment shows its results at once; one that takes
// longer than this (hundreds of thousands of points, a slow disk) shows the
// sweep's window saying so meanwhile.
constexpr std::chrono::milliseconds kShowReadingAfter{200};
// How soon a result that came while a box was open is tried again.
constexpr std::chrono::milliseconds kAfterTheBox{50};

} // namespace

void AcceptSweepDrops(TForm10* form)
{
    auto* filter = new TSweepDropFilter(form);
    form->setAcceptDrops(true);
    form->installEventFilter(filter);
    for (TAEdit* field : form->findChildren<TAEdit*>()) field->installEventFilter(filter);
}

void OpenSweepFile(TForm10* form, const QByteArray& systemPath) { form->OpenSweep(systemPath); }

void TForm10::SweepDropped(const QList<QUrl>& files)
{
    if (FInRecalculation) return;  // a box of the window is open: one thing at a time
    if (files.size() != 1) {
        const QScopedValueRollback<bool> guard(FInRecalculation, true);
        ShowErrorReport(this, {QStringLiteral("Bitte nur eine Touchstone-Datei ablegen, nicht "),
                               QString::number(files.size()), QStringLiteral(".")});
        SettleFocusAfterBox(nullptr);  // no focus was moving: it stays where it was
        return;
    }
    OpenSweep(SystemPathOf(files.front()));
}

void TForm10::OpenSweep(const QByteArray& systemPath)
{
    const QString path = ShownPathOf(systemPath);
    const QString name = QFileInfo(path).fileName();
    if (FSweepLoader == nullptr) {
        FSweepLoader = new TSweepLoader(this);
        FShowReading = new QTimer(this);
        FShowReading->setSingleShot(true);
    }
    FShowReading->disconnect();
    connect(FShowReading, &QTimer::timeout, this, [this, name] { SweepWindow()->ShowReading(name); });
    FShowReading->start(kShowReadingAfter);
    FSweepLoader->Load(systemPath.toStdString(), name,
                       [this, systemPath](TSweepLoaded loaded) { SweepLoaded(systemPath, std::move(loaded)); });
}

void TForm10::SweepLoaded(const QByteArray& systemPath, TSweepLoaded loaded)
{
    if (FInRecalculation) {  // a box is open: the result waits until it has closed
        QTimer::singleShot(kAfterTheBox, this, [this, systemPath, loaded = std::move(loaded)]() mutable {
            if (!FSweepLoader->Busy()) SweepLoaded(systemPath, std::move(loaded));
        });
        return;
    }
    FShowReading->stop();
    const auto report = [this](const TReportText& text) {
        if (FSweepWindow != nullptr) FSweepWindow->ReadingFailed();
        const QScopedValueRollback<bool> guard(FInRecalculation, true);
        ShowErrorReport(this, text);
        SettleFocusAfterBox(nullptr);  // no focus was moving: it stays where it was
    };
    if (!loaded.Fit) {
        report(loaded.Report);
        return;
    }
    const QString name = QFileInfo(ShownPathOf(systemPath)).fileName();
    try {
        const std::string separator = FDecimalSeparator.toStdString();
        const std::string frequency = sweep::FrequencyKhzText(*loaded.Fit, separator);
        const std::string depth = sweep::DepthDbText(*loaded.Fit, separator);
        // Z as kalvora-cli takes it: the file's reference resistance, which the user may then change.
        const std::string z = sweep::ShortestText(loaded.ReferenceOhm, separator);
        if (const std::optional<QString> failure = ArithmeticFailure(frequency, depth, z)) {
            report({QStringLiteral("„"), name,
                    QStringLiteral("“: Mit f0 = %1 kHz, Sperrtiefe %2 dB und Z = %3 Ohm aus dem Sweep ergibt die "
                                   "Rechnung: %4")
                        .arg(FromUtf8(frequency), FromUtf8(depth), FromUtf8(z), *failure)});
            return;
        }
        Field(measure::fdFrequency)->setText(FromUtf8(frequency));
        Field(measure::fdNotch)->setText(FromUtf8(depth));
        Field(measure::fdImpedance)->setText(FromUtf8(z));
        SweepWindow()->ShowSweep(systemPath, std::move(loaded.Svg), *loaded.Fit);
        AEditExit(this);
    } catch (const std::exception& error) {  // no exception may unwind through Qt
        report({QStringLiteral("„"), name, QStringLiteral("“: ") + FromUtf8(measure::WithClosingFullStop(error.what()))});
    }
}

// The calculator's own arithmetic error that the file's f0, depth and Z would
// bring (an absurd reference resistance, an f0 of 1e-300 Hz), and that the
// fields as they stand do not: the file is reported, not the calculator.
std::optional<QString> TForm10::ArithmeticFailure(const std::string& frequency, const std::string& depth,
                                                  const std::string& z) const
{
    const auto arithmetic = [](const measure::TRecalcOutcome& outcome) {
        return outcome.Error == measure::TErrorKind::ekOverflow || outcome.Error == measure::TErrorKind::ekInvalidOp
               || outcome.Error == measure::TErrorKind::ekZeroDivide;
    };
    measure::TRecalcInput input = CurrentInput();
    measure::TModuleValues values;
    const bool failedBefore = arithmetic(measure::Recalculate(input, values));
    input.Texts[measure::fdFrequency] = frequency;
    input.Texts[measure::fdNotch] = depth;
    input.Texts[measure::fdImpedance] = z;
    const measure::TRecalcOutcome outcome = measure::Recalculate(input, values);
    if (failedBefore || !arithmetic(outcome)) return std::nullopt;
    return FromUtf8(measure::WithClosingFullStop(outcome.ErrorMessage));
}

TSweepWindow* TForm10::SweepWindow()
{
    if (FSweepWindow == nullptr) FSweepWindow = new TSweepWindow(this, [this] { return CurrentInput(); });
    return FSweepWindow;
}
