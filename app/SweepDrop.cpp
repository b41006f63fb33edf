// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepDrop.h"

#include "NotchFit.h"
#include "SweepErrors.h"
#include "SweepFile.h"
#include "SweepTexts.h"
#include "SweepWindow.h"
#include "TForm10.h"
#include "Touchstone.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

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

// Why the file gives no notch, in the window's language; the file's name is
// the part a report may shorten.
TReportText ReportOf(const QString& name, const sweep::SweepError& error)
{
    const QString line = error.Line() > 0 ? QStringLiteral(" (Zeile %1)").arg(error.Line()) : QString();
    switch (error.Kind()) {
    case sweep::SweepErrorKind::NoNotch:
        return {QStringLiteral("„"), name,
                QStringLiteral("“ enthält keine Kerbe: Der Sweep fällt nirgends deutlich unter den Bezugspegel und "
                               "steigt wieder an.")};
    case sweep::SweepErrorKind::Peak:
        return {QStringLiteral("„"), name,
                QStringLiteral("“ enthält keine Kerbe, sondern eine Spitze: Der Sweep steigt zwischen seinen Enden um "
                               "mehr als 3 dB über beide an.")};
    case sweep::SweepErrorKind::NotchOutsideSweep:
        return {QStringLiteral("„"), name,
                QStringLiteral("“: Die Kerbe liegt nicht ganz im Sweep, sie steigt nicht auf beiden Seiten wieder an.")};
    case sweep::SweepErrorKind::NotOneNotch:
        return {QStringLiteral("„"), name,
                QStringLiteral("“ zeigt nicht genau eine Kerbe: Die Messpunkte folgen keiner einzelnen Kerbe (")
                    + FromUtf8(error.Reason()) + QStringLiteral(").")};
    case sweep::SweepErrorKind::BadSweep: break;
    }
    return {QStringLiteral("„"), name,
            QStringLiteral("“ ist keine lesbare Touchstone-Datei mit S21") + line + QStringLiteral(": ")
                + FromUtf8(error.Reason()) + QStringLiteral(".")};
}

// A file that cannot be read at all, with the system's reason.
TReportText UnreadableReportOf(const QString& name, const sweep::SweepError& error)
{
    std::string_view reason = error.Reason();
    if (reason.starts_with(sweep::kCannotBeRead)) reason.remove_prefix(sweep::kCannotBeRead.size());
    return {QStringLiteral("„"), name, QStringLiteral("“ lässt sich nicht lesen: ") + FromUtf8(reason) + QStringLiteral(".")};
}

// The path as the system names the file: its bytes on Unix, UTF-8 where the
// sweep reader opens it by a wide name (Windows).
std::string SystemPath(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace

void AcceptSweepDrops(TForm10* form)
{
    auto* filter = new TSweepDropFilter(form);
    form->setAcceptDrops(true);
    form->installEventFilter(filter);
    for (TAEdit* field : form->findChildren<TAEdit*>()) field->installEventFilter(filter);
}

void OpenSweepFile(TForm10* form, const QString& path) { form->SweepDropped({QUrl::fromLocalFile(path)}); }

void TForm10::SweepDropped(const QList<QUrl>& files)
{
    if (FInRecalculation) return;  // a box of the window is open: one thing at a time
    const auto report = [this](const TReportText& text) {
        const QScopedValueRollback<bool> guard(FInRecalculation, true);
        ShowErrorReport(this, text);
        SettleFocusAfterBox(nullptr);  // no focus was moving: it stays where it was
    };
    try {
        if (files.size() != 1) {
            report({QStringLiteral("Bitte nur eine Touchstone-Datei ablegen, nicht "), QString::number(files.size()),
                    QStringLiteral(".")});
            return;
        }
        const QString path = files.front().toLocalFile();
        const QString name = QFileInfo(path).fileName();
        const std::string fileName = name.toStdString();
        std::string bytes;
        try {
            bytes = sweep::ReadSweepFile(SystemPath(path), fileName);
        } catch (const sweep::SweepError& error) {
            report(UnreadableReportOf(name, error));
            return;
        }
        try {
            const sweep::Sweep sweep = sweep::ReadTouchstone(bytes, fileName, {.Transmission = true});
            const sweep::NotchFit fit = sweep::FitNotch(sweep, sweep::Reference::Through, fileName);
            const std::string separator = FDecimalSeparator.toStdString();
            Field(measure::fdFrequency)->setText(FromUtf8(sweep::FrequencyKhzText(fit, separator)));
            Field(measure::fdNotch)->setText(FromUtf8(sweep::DepthDbText(fit, separator)));
            // Z as kalvora-cli takes it: the file's reference resistance, which the user may then change.
            Field(measure::fdImpedance)->setText(FromUtf8(sweep::ShortestText(sweep.ReferenceOhm, separator)));
            ShowSweepWindow(path, sweep, fit);
        } catch (const sweep::SweepError& error) {
            report(ReportOf(name, error));
            return;
        }
        AEditExit(this);
    } catch (const std::exception& error) {  // no exception may unwind through Qt
        report({{}, {}, FromUtf8(measure::WithClosingFullStop(error.what()))});
    }
}

void TForm10::ShowSweepWindow(const QString& path, const sweep::Sweep& sweep, const sweep::NotchFit& fit)
{
    if (FSweepWindow == nullptr) FSweepWindow = new TSweepWindow(this, [this] { return CurrentInput(); });
    FSweepWindow->ShowSweep(path, sweep, fit);
}
