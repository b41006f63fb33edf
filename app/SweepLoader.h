// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and fits a sweep file off the window's thread, so that the window
// answers while a large or slow file is read: one load at a time, the one
// before stopped (and its result dropped) when another file comes, every
// load stopped when the window goes.
#pragma once

#include "ErrorReport.h"
#include "NotchFit.h"
#include "Touchstone.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThread;

// What a load gives: the fit, the file's reference resistance and the
// picture, all made on the worker (a sweep of millions of points is never
// copied or drawn on the window's thread); or the report of why not.
struct TSweepLoaded {
    std::optional<sweep::NotchFit> Fit;
    double ReferenceOhm = 50;
    std::string Svg;
    TReportText Report;  // empty when the sweep was fitted
};

// The picture of the sweep's notch and its fit, titled with the file's name and Q.
std::string PictureOf(const sweep::Sweep& sweep, const sweep::NotchFit& fit, const QString& name);

class TSweepLoader : public QObject {
    Q_OBJECT

public:
    explicit TSweepLoader(QObject* parent = nullptr);
    ~TSweepLoader() override;  // stops every load and waits the moment that takes

    // Starts reading the file (its name as the system spells it) and fitting
    // its notch; `done` runs on this object's thread with the result, unless
    // another Load or the end of this object comes first.
    void Load(std::string systemPath, QString name, std::function<void(TSweepLoaded)> done);
    bool Busy() const { return FCurrent != nullptr; }       // a result is awaited
    bool Idle() const { return FRunning.empty(); }           // and no stopped load still runs

    // The whole work of one load, on the calling thread (the worker's).
    static TSweepLoaded ReadAndFit(const std::string& systemPath, const QString& name, const std::atomic<bool>& stop);

private:
    struct TJob {
        std::atomic<bool> Stop{false};
        QThread* Thread = nullptr;
    };
    void Finished(const std::shared_ptr<TJob>& job);

    std::shared_ptr<TJob> FCurrent;             // the load whose result is awaited
    std::vector<std::shared_ptr<TJob>> FRunning;  // every load whose thread still runs
};
