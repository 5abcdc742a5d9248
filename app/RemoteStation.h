// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/request/RunStarter.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class EngineRunner;

// The window's station for the local API and the queue: the runs they ask
// for go to an engine of their own (EngineRunner, recorded as fpp-measure
// records them), and never while the window measures or searches with the
// instrument. The window is told every event of such a run to show it as
// it shows its own, and who started it.
class RemoteStation : public QObject, public RunStarter {
    Q_OBJECT

public:
    // localBusy: why the window's instrument is taken (a run or a search of
    // its own), nothing when it is free.
    using BusyCheck = std::function<std::optional<QString>()>;
    // localStop: asks the window's own run to stop; false when none runs. A
    // stop from a client is honoured whoever measures.
    using LocalStop = std::function<bool()>;
    RemoteStation(QString softwareVersion, BusyCheck localBusy, LocalStop localStop,
                  QObject* parent = nullptr);
    // Stops a run under way and waits until the instrument is idle.
    ~RemoteStation() override;

    Started start(const RunRequest& request) override;
    // Stops the station's run, else the window's own.
    bool stop() override;
    bool running() const override;
    QJsonObject status() const override;
    std::optional<QJsonObject> run(const QString& id) const override;
    std::optional<QJsonObject> document(const QString& id) const override;

    // The window's instrument is free again (its run or search has ended):
    // told to the end observers as a run's end without a run, so that a
    // queue that waited for the window starts its next item.
    void localFreed();

    // The stage command the station's maps place the probe with (empty:
    // maps are refused).
    void setSiteCommand(const QString& command);

    // The line the window shows when a run of the station starts; queued:
    // the window's queue started it.
    static QString startedLine(const RunRequest& request, bool queued);

signals:
    // A run has started with these settings (the window readies its display).
    void runStarted(const QString& id, const RunRequest& request);
    // Each event of the run, as the API's stream carries it.
    void runEvent(const QJsonObject& event);
    // The run has ended, its records are written and the instrument is idle.
    void runEnded(const QString& id);

private:
    BusyCheck localBusy_;
    LocalStop localStop_;
    std::unique_ptr<EngineRunner> runner_;
};
