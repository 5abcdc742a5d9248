// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/CheckedRun.h"
#include "measurement/RunResult.h"
#include "measurement/map/MapRun.h"
#include "measurement/map/MapSession.h"
#include "measurement/remote/RunEvents.h"
#include "measurement/request/RunStarter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;
class QThread;
class SheetResistivity;

// The runs of a station without a window: one engine at a time on a thread
// of its own, recorded as fpp-measure records its runs (data files with the
// run document beside them, the catalogue). The engine's signals reach this
// object queued, in the order they were sent; each becomes an event. A stop
// is passed to the engine at once, from any caller on this object's thread.
//
// A map runs its pending sites on the same worker, the probe placed by the
// station's stage command (setSiteCommand; without one a map is refused),
// each site a run of its own recorded as fpp-measure records a map's sites
// ("NAME site LABEL", its document naming the map and the site), the map
// kept in its file after every site so that a stopped map resumes.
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

    // The stage command of this station: its words, with the site's x and y
    // in mm appended (see MapRun::byCommand).
    void setSiteCommand(const QString& command) { siteCommand_ = command; }

    // The line a remote run's notes end with: who started it.
    static QString startedByLine(const QString& fingerprint);

signals:
    // A run has ended and its records are written; the instrument is idle.
    void ended(const QString& id);

private:
    // A map under way: its session (the worker's until the map ends), its
    // file held for this program, and each site's state as its events told it.
    struct MapProgress {
        std::optional<MapSession> session;
        QString file;
        std::unique_ptr<QLockFile> lock;
        bool replacesOld = false;
        bool resumed = false;
        int retried = 0;
        std::vector<MapSession::SiteState> states;
        bool ended = false; // every site ended measured, failed or skipped
        QJsonObject uniformity;
        // The site whose run is under way: the name it is recorded under and
        // the map as its document names it.
        QString siteSample;
        QJsonObject siteReference;
        MapProgress();
        ~MapProgress();
    };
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
        std::unique_ptr<MapProgress> map;
    };
    using Say = std::function<void(const QString&)>;
    std::unique_ptr<MapProgress> prepareMap(const RunRequest& request, QString& refusal) const;
    void connectEngine(Run& run);
    void work(Run* run);
    std::optional<CheckedRun> checkedInputs(Run* run, const Say& warn);
    std::optional<QString> findAddress(Run* run, const Say& warn);
    void measureMap(Run* run, const CheckedRun& inputs, const Say& say, const Say& warn);
    void siteEnded(Run* run, int index, const MapSite& site, const MapRun::SiteOutcome& outcome);
    void endMap(Run& run);
    static QJsonObject describeMap(const MapProgress& map);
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
    // The site's run failed unexpectedly: set on the worker, read there.
    std::atomic<bool> siteUnexpected_{false};
    QString siteCommand_;
};
