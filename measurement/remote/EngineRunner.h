// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/remote/RunEvents.h"
#include "measurement/remote/RunStarter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>

class QThread;
class SheetResistivity;

// The runs of a station without a window: one engine at a time on a thread
// of its own, recorded as fpp-measure records its runs (data files with the
// run document beside them, the catalogue). The engine's signals reach this
// object queued, in the order they were sent; each becomes an event. A stop
// is passed to the engine at once, from any caller on this object's thread.
class EngineRunner : public QObject, public RunStarter {
    Q_OBJECT

public:
    explicit EngineRunner(QString softwareVersion, QObject* parent = nullptr);
    // Stops a run under way and waits for its end sequence.
    ~EngineRunner() override;

    Started start(const RunRequest& request) override;
    bool stop() override;
    bool running() const override { return active_ != nullptr; }
    QJsonObject status() const override;
    std::optional<QJsonObject> run(const QString& id) const override;
    std::optional<QJsonObject> document(const QString& id) const override;

    // The line a remote run's notes end with: who started it.
    static QString startedByLine(const QString& fingerprint);

signals:
    // A run has ended and its records are written; the instrument is idle.
    void ended(const QString& id);

private:
    struct Run {
        QString id;
        RunRequest request;
        QString address;
        QDateTime started;
        QDateTime ended;
        QString state = QStringLiteral("running");
        QStringList warnings;
        QJsonObject progress;
        std::optional<QJsonObject> document;
        bool saveDue = false;
        bool stopRequested = false;
    };
    void connectEngine(Run& run);
    void work(Run* run);
    void record(Run& run, const RunResult& result);
    void finish();
    void send(const QJsonObject& event);
    static QJsonObject describe(const Run& run);

    QString softwareVersion_;
    std::deque<std::unique_ptr<Run>> runs_; // newest last, a bounded history
    Run* active_ = nullptr;
    std::unique_ptr<SheetResistivity> engine_;
    std::unique_ptr<RunEvents> events_;
    QThread* worker_ = nullptr;
    std::atomic<bool> stopRequested_{false};
};
