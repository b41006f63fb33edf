// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepLoader.h"

#include "Cancellation.h"
#include "MeasureErrors.h"
#include "SweepErrors.h"
#include "SweepFile.h"
#include "SweepPicture.h"
#include "SweepTexts.h"

#include <QFile>
#include <QThread>

#include <new>
#include <utility>

namespace {

// Runs each load on a thread of its own and brings the result back as a queued call on the
// loader's thread. Load flags the job before it to stop and makes the new one current; its worker
// calls ReadAndFit, which reads, parses, fits and draws, and turns failures into a German report.
// Only a cancellation leaves ReadAndFit as an exception, and it ends the worker without a result.
// The worker and the loader share the job's atomic Stop flag, while FCurrent and FRunning are left
// to the loader's own thread.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Why a file cannot be read, in the window's language where the reason is
// the reader's own; the system's reasons come in the user's locale already.
QString UnreadableReason(std::string_view reason)
{
    static const std::pair<std::string_view, const char*> kKinds[] = {
        {"a FIFO", "ein FIFO"},
        {"a character device", "ein zeichenorientiertes Gerät"},
        {"a block device", "ein blockorientiertes Gerät"},
        {"a socket", "ein Socket"},
        {"a folder", "ein Ordner"},
        {"a special file", "eine Sonderdatei"},
    };
    // What follows the prefix must match a table entry exactly. A kind the table does not know
    // falls through and is returned as it came, without the prefix.
    if (reason.starts_with(sweep::kNotRegularFile)) {
        reason.remove_prefix(sweep::kNotRegularFile.size());
        for (const auto& [kind, german] : kKinds)
            if (reason == kind)
                return QStringLiteral("Das ist keine gewöhnliche Datei, sondern %1").arg(QString::fromUtf8(german));
    }
    // The shift turns bytes into MiB: a limit of 67108864 bytes would read as 64.
    if (reason.starts_with(sweep::kTooLarge))
        return QStringLiteral("Die Datei ist größer als %1 MiB, zu groß für einen Sweep").arg(sweep::kLargestSweepFile >> 20);
    return FromUtf8(reason);
}

// Why the file gives no notch, in the window's language; the file's name is
// the part a report may shorten.
TReportText ReportOf(const QString& name, const sweep::SweepError& error)
{
    // A line of zero or less means that none is known. Only the last report below uses this text.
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
    // The one kind that needs its reason looked at, so it goes on below the switch; the others
    // have returned by now.
    case sweep::SweepErrorKind::BadSweep: break;
    }
    std::string_view reason = error.Reason();
    if (reason.starts_with(sweep::kCannotBeRead)) {  // the file itself: the system's reason
        reason.remove_prefix(sweep::kCannotBeRead.size());
        return {QStringLiteral("„"), name, QStringLiteral("“ lässt sich nicht lesen: ") + UnreadableReason(reason) + QStringLiteral(".")};
    }
    return {QStringLiteral("„"), name,
            QStringLiteral("“ ist keine lesbare Touchstone-Datei mit S21") + line + QStringLiteral(": ")
                + FromUtf8(reason) + QStringLiteral(".")};
}

} // namespace

// The Q in the title is written with a point, whatever separator the calculator uses, for instance
// "Q 120 ± 3 from the notch's shape".
std::string PictureOf(const sweep::Sweep& sweep, const sweep::NotchFit& fit, const QString& name)
{
    const sweep::QTexts texts = sweep::QText(fit.Q, fit.QHalfWidth95, ".");
    const std::string q = texts.Q + " ± " + texts.HalfWidth;
    return sweep::NotchPictureSvg(sweep, fit, QFile::encodeName(name).toStdString(), "Q " + q + " from the notch's shape");
}

TSweepLoader::TSweepLoader(QObject* parent) : QObject(parent) {}

TSweepLoader::~TSweepLoader()
{
    // All flags are set before the first wait, so that the threads wind down side by side and not
    // one after another. A QThread must not be destroyed while it runs, hence the wait before the
    // delete. A thread that has ended but whose Finished call is still queued is in the list too
    // and is deleted here.
    for (const auto& job : FRunning) job->Stop = true;
    for (const auto& job : FRunning) job->Thread->wait();  // each stops within a few thousand points
    for (const auto& job : FRunning) delete job->Thread;
}

TSweepLoaded TSweepLoader::ReadAndFit(const std::string& systemPath, const QString& name, const std::atomic<bool>& stop)
{
    const std::string fileName = name.toStdString();
    const sweep::StopRequest request(stop);
    TSweepLoaded loaded;
    try {
        // Nothing but a regular file: a FIFO would keep the worker waiting for a
        // writer, a device would never end.
        const std::string bytes = sweep::ReadSweepFile(systemPath, fileName, {.RegularOnly = true, .Stop = request});
        const sweep::Sweep sweep = sweep::ReadTouchstone(bytes, fileName, {.Transmission = true, .Stop = request});
        const sweep::NotchFit fit = sweep::FitNotch(sweep, sweep::Reference::Through, fileName, request);
        loaded.ReferenceOhm = sweep.ReferenceOhm;
        loaded.Svg = PictureOf(sweep, fit, name);
        // Set last, so that a fit is present only once the picture and the reference resistance
        // are.
        loaded.Fit = fit;
    } catch (const sweep::Cancelled&) {
        // Caught ahead of the general handlers, so that a stopped load cannot turn into an error
        // report.
        throw;
    } catch (const sweep::SweepError& error) {
        loaded.Report = ReportOf(name, error);
    } catch (const std::bad_alloc&) {
        loaded.Report = {QStringLiteral("„"), name,
                         QStringLiteral("“ lässt sich nicht lesen: Der Speicher reicht für diesen Sweep nicht aus.")};
    } catch (const std::exception& error) {  // a fault of ours, said with the file it came from
        loaded.Report = {QStringLiteral("„"), name,
                         QStringLiteral("“: ") + FromUtf8(measure::WithClosingFullStop(error.what()))};
    }
    // TForm10::SweepLoaded decides by Fit alone, so a result with a report must not carry one.
    if (!loaded.Report.Shortenable.isEmpty()) loaded.Fit.reset();
    return loaded;
}

void TSweepLoader::Load(std::string systemPath, QString name, std::function<void(TSweepLoaded)> done)
{
    if (FCurrent) FCurrent->Stop = true;  // its result, if it still comes, is dropped
    auto job = std::make_shared<TJob>();
    FCurrent = job;
    // The worker holds the job through a shared pointer, so the Stop flag it polls outlives the
    // job's removal from FRunning.
    job->Thread = QThread::create([this, job, path = std::move(systemPath), name = std::move(name), done = std::move(done)] {
        TSweepLoaded loaded;
        try {
            loaded = ReadAndFit(path, name, job->Stop);
        } catch (const sweep::Cancelled&) {
            return;
        }
        // Back on this object's thread; dropped there if this object is gone.
        QMetaObject::invokeMethod(
            this,
            [this, job, done, loaded = std::move(loaded)]() mutable {
                // Another Load may have come while this call was queued; the check runs on the
                // thread that changes FCurrent, so it needs no lock.
                if (job != FCurrent || job->Stop) return;
                // Cleared before the callback, so that Busy() is already false inside it and a
                // Load started from it keeps its own FCurrent.
                FCurrent.reset();
                done(std::move(loaded));
            },
            Qt::QueuedConnection);
    });
    // Connected and listed before the start, so that even a thread that ends at once is noticed
    // and removed. With this object as context, Finished runs on the loader's thread.
    connect(job->Thread, &QThread::finished, this, [this, job] { Finished(job); });
    FRunning.push_back(job);
    job->Thread->start();
}

void TSweepLoader::Finished(const std::shared_ptr<TJob>& job)
{
    // The reference is to the copy held by the connected lambda, not to the list's element, so it
    // stays valid after the erase.
    std::erase(FRunning, job);
    job->Thread->deleteLater();
}
