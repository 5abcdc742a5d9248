// SPDX-License-Identifier: MIT
#include "EngineRunner.h"

#include "malvorin/NetworkDefaults.h"
#include "measurement/CheckedRun.h"
#include "measurement/DeviceSearch.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/IsoTime.h"
#include "measurement/catalogue/RunRecorder.h"
#include "measurement/cli/MapCommand.h"
#include "measurement/files/SaveTarget.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/request/RunOptions.h"

#include <QDir>
#include <QJsonArray>
#include <QLockFile>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Runs kept for their state and document after they ended.
constexpr std::size_t keptRuns = 100;

// A network address found without a port gets the command port of the
// environment where that differs from the instrument's default, as
// fpp-measure and the window do.
QString withTcpPort(const QString& address, const RunRequest& request) {
    // Four cases keep the address as it is: nothing found, a connection other than Ethernet, a
    // port already given after a colon, and a command port equal to the default.
    if (address.isEmpty() ||
        request.settings.connectionType != QLatin1String(SettingsKeys::ethernet) ||
        address.contains(QLatin1Char(':')) ||
        request.discovery.tcp_port == malvorin::defaultTcpPort)
        return address;
    return QStringLiteral("%1:%2").arg(address).arg(request.discovery.tcp_port);
}

} // namespace

EngineRunner::MapProgress::MapProgress() = default;
EngineRunner::MapProgress::~MapProgress() = default;

EngineRunner::EngineRunner(QString softwareVersion, QObject* parent)
    : QObject(parent), softwareVersion_(std::move(softwareVersion)) {}

EngineRunner::~EngineRunner() {
    // worker_ is set from start() until finish(). The thread uses this object, its engine and the
    // run, so it has to be stopped and joined before any of them goes; deleting a QThread that
    // still runs would abort the program.
    if (worker_) {
        stop();
        worker_->wait();
        delete worker_;
    }
}

QString EngineRunner::startedByLine(const QString& fingerprint) {
    return fingerprint.isEmpty()
               ? QStringLiteral(
                     "Started through the local API by a loopback client without a token")
               : QStringLiteral("Started through the local API by token ") + fingerprint;
}

// Starts a run or a map, or says why not. Each refusal returns before a run is created or a member
// changed, with the id left empty, which is how ApiRouter::start recognises it. On success the id
// comes back while the worker is still measuring.
RunStarter::Started EngineRunner::start(const RunRequest& request) {
    Started started;
    // active_ stays set until finish() has been handled, so a run whose thread has just ended
    // still counts as under way. Its engine, events and worker are still in use until then.
    if (active_) {
        started.busy = true;
        started.refusal =
            QStringLiteral("Run %1 is under way; stop it or wait for its end").arg(active_->id);
        return started;
    }
    RunRequest checked = request;
    // As fpp-measure does: the save folder and sample name, then the inputs
    // with a known address, before the instrument is touched.
    if (checked.save) {
        // A relative folder is fixed to the program's current directory now, so a later change of
        // directory cannot move the files: "out/../data" under /srv becomes /srv/data. An empty
        // folder is left for SaveTarget to judge.
        if (!checked.settings.directory.isEmpty() &&
            QDir::isRelativePath(checked.settings.directory))
            checked.settings.directory =
                QDir::cleanPath(QDir::current().absoluteFilePath(checked.settings.directory));
        if (const auto problem = SaveTarget::problem(checked.settings.directory, checked.sample)) {
            started.refusal = *problem;
            return started;
        }
    }
    // With a search the address is not known yet, so this check has to wait for checkedInputs on
    // the worker.
    if (!checked.search) {
        // Only the problem text matters here. The checked inputs are dropped and made again on the
        // worker.
        const auto inputs = CheckedRun::check(checked.settings, checked.address, checked.save);
        if (const QString* problem = std::get_if<QString>(&inputs)) {
            started.refusal = *problem;
            return started;
        }
    }

    std::unique_ptr<MapProgress> map;
    if (checked.map) {
        // The map is prepared before a Run exists, so a refusal leaves no entry among the kept
        // runs.
        map = prepareMap(checked, started.refusal);
        if (!map)
            return started;
    }

    auto run = std::make_unique<Run>();
    run->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run->request = checked;
    run->map = std::move(map);
    run->address = checked.address;
    run->started = QDateTime::currentDateTime();
    // The pointer is to the Run itself, which stays in place when its unique_ptr moves into runs_
    // on the next line.
    active_ = run.get();
    runs_.push_back(std::move(run));
    // The oldest run goes first and the active one is at the back, so it is not dropped. With 100
    // runs kept, the next start removes the first, whose id then finds neither state nor document.
    while (runs_.size() > keptRuns)
        runs_.pop_front();

    // The flag, the events and the engine must be ready before the worker starts, because work()
    // uses them at once. A flag left over from the last run would end this one before it measured.
    stopRequested_ = false;
    events_ = std::make_unique<RunEvents>(active_->id);
    // The engine belongs to this object's thread, but its run() is called on the worker. Signals
    // sent from there to this object are therefore queued, and their handlers run here.
    engine_ = std::make_unique<SheetResistivity>();
    connectEngine(*active_);
    Run* current = active_;
    worker_ = QThread::create([this, current] { work(current); });
    // Connected before start() so that the end of a very short run is not missed.
    connect(worker_, &QThread::finished, this, &EngineRunner::finish, Qt::QueuedConnection);
    worker_->start();
    started.id = active_->id;
    return started;
}

// The map asked for, as fpp-measure checks it before the instrument is
// touched: the station's stage command, the map file held for this
// program, the map it holds or a new one, every site's file names.
std::unique_ptr<EngineRunner::MapProgress> EngineRunner::prepareMap(const RunRequest& request,
                                                                    QString& refusal) const {
    if (siteCommand_.trimmed().isEmpty()) {
        refusal = QStringLiteral("This station has no stage command, so it cannot move the probe "
                                 "from site to site: start fpp-server with --site-command CMD");
        return nullptr;
    }
    auto map = std::make_unique<MapProgress>();
    map->file = request.map->mapFile;
    // The lock is taken before prepare() looks at the map. On any refusal below, map is destroyed
    // and the lock goes with it.
    map->lock = MapCommand::lock(map->file, refusal);
    if (!map->lock) {
        refusal = RunOptions::withMemberNames(refusal);
        return nullptr;
    }
    MapCommand::Prepared prepared = MapCommand::prepare(*request.map, request.settings);
    if (!prepared.session) {
        refusal = RunOptions::withMemberNames(prepared.error);
        return nullptr;
    }
    if (request.save) {
        if (const auto problem = MapCommand::siteNameProblem(
                *prepared.session, request.settings.directory, request.sample)) {
            refusal = *problem;
            return nullptr;
        }
    }
    // A copy of the states is kept because the session belongs to the worker while the map runs,
    // and describeMap must not read it then.
    for (const MapSession::SiteResult& site : prepared.session->sites())
        map->states.push_back(site.state);
    map->session = std::move(prepared.session);
    map->replacesOld = prepared.replacesOld;
    map->resumed = prepared.resumed;
    map->retried = prepared.retried;
    return map;
}

// On the worker: the instrument found when asked for, the inputs checked
// against it, the run or the map. Everything it tells reaches this object
// queued.
void EngineRunner::work(Run* run) {
    // The inner lambda runs on this object's thread, so events_ is used from one thread and needs
    // no lock. The text is captured by value because it is used after the worker has moved on.
    const Say tell = [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { send(events_->message(text, QString())); }, Qt::QueuedConnection);
    };
    // Unlike tell, this also keeps the text with the run, so that describe() can still show it
    // after the event has gone out.
    const Say warn = [this, run](const QString& text) {
        QMetaObject::invokeMethod(
            this,
            [this, run, text] {
                run->warnings << text;
                send(events_->warning(text));
            },
            Qt::QueuedConnection);
    };
    // Nothing back means the reason was already told or a stop was asked for. The thread then
    // simply ends, and finish() sets the state to stopped or failed.
    const std::optional<CheckedRun> inputs = checkedInputs(run, warn);
    if (!inputs || stopRequested_)
        return; // ended before the instrument was touched
    if (run->map)
        return measureMap(run, *inputs, tell, warn);
    inputs->handTo(*engine_);
    // Returns when the measurement is over. The run's state and document do not come from here but
    // from runFinished, which record() handles.
    engine_->run();
}

// The inputs checked against the address asked for, or against the
// instrument searched for; nothing when none is to be measured.
std::optional<CheckedRun> EngineRunner::checkedInputs(Run* run, const Say& warn) {
    const std::optional<QString> address =
        run->request.search ? findAddress(run, warn) : run->request.address;
    if (!address)
        return std::nullopt;
    // For a given address this repeats the check made in start(), whose result was not kept; for a
    // found address it is the first one.
    auto inputs = CheckedRun::check(run->request.settings, *address, run->request.save);
    if (const QString* problem = std::get_if<QString>(&inputs)) {
        warn(*problem);
        return std::nullopt;
    }
    return std::get<CheckedRun>(std::move(inputs));
}

// The instrument searched for; nothing when none was found or the run was
// stopped first.
std::optional<QString> EngineRunner::findAddress(Run* run, const Say& warn) {
    const auto tell = [this](const QString& text, const QString& colour) {
        QMetaObject::invokeMethod(
            this, [this, text, colour] { send(events_->message(text, colour)); },
            Qt::QueuedConnection);
    };
    QString address;
    try {
        // The search gets the address of the stop flag itself, so it can see a stop() called from
        // the other thread while it is under way.
        DeviceSearch search(tell, &stopRequested_);
        const DeviceSearch::Result found =
            search.search(run->request.settings.connectionType, run->request.discovery);
        if (!found.warning.isEmpty())
            warn(found.warning);
        // Only the first address found is used. With none, value(0) is empty, withTcpPort passes
        // it through, and the test below returns nothing.
        address = withTcpPort(found.addresses.value(0), run->request);
    } catch (const std::exception& e) {
        // An exception leaving the thread function would end the whole program, so it becomes a
        // warning and the run ends without measuring.
        warn(QStringLiteral("The device search failed: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    if (stopRequested_ || address.isEmpty())
        return std::nullopt;
    // The address is set on this object's thread, where describe() reads it. The run is still
    // there by then, because finish() is queued after this.
    QMetaObject::invokeMethod(
        this, [run, address] { run->address = address; }, Qt::QueuedConnection);
    return address;
}

// On the worker: the pending sites one after another, each measured as a run
// of its own with its site's factor, as fpp-measure measures a map; the
// session is the worker's until the map ends.
void EngineRunner::measureMap(Run* run, const CheckedRun& inputs, const Say& say, const Say& warn) {
    MapProgress& map = *run->map;
    MapSession& session = *map.session;
    const RunRequest& q = run->request;
    // The old map is set aside before MapRun is given the same file name. If that fails, no site
    // is measured.
    if (map.replacesOld) {
        QString error;
        const auto kept = MapCommand::keepOldMap(map.file, error);
        if (!kept)
            return warn(error);
        say(QStringLiteral("The old map was kept as ") + *kept);
    }
    // nextSite() counts from 0, so index 4 is told as site 5. The dereference relies on a resumed
    // map having a site left.
    if (map.resumed)
        say(QStringLiteral("Resuming the map in %1 at site %2 of %3")
                .arg(map.file)
                .arg(*session.nextSite() + 1)
                .arg(session.sites().size()));
    if (map.retried > 0)
        say(QStringLiteral("Measuring its %1 failed sites again").arg(map.retried));
    const MapRun::Place place =
        MapRun::byCommand(session, siteCommand_, warn, [this] { return bool(stopRequested_); });
    // Measures one site and returns its outcome to MapRun. The lambda refers to this function's
    // locals, so it must not outlive the call to mapRun.run below.
    const MapRun::Measure measure = [&](int index, double factor) {
        const MapSite site = session.sites()[std::size_t(index)].site;
        const QString sample = MapCommand::siteSampleName(q.sample, site.label);
        const QJsonObject reference = RunDocumentBuilder::mapOfSite(session, index);
        // Queued before the engine runs, so that record(), queued later by runFinished, finds this
        // site's name and reference and not those of the site before.
        QMetaObject::invokeMethod(
            this,
            [run, sample, reference] {
                run->map->siteSample = sample;
                run->map->siteReference = reference;
            },
            Qt::QueuedConnection);
        // Stopped is the starting value. A stop or an unexpected error leaves it so, and siteEnded
        // then shows the site as pending instead of failed.
        MapRun::SiteOutcome outcome{MapRun::SiteOutcome::Kind::Stopped, 0, 0, 0, {}};
        if (!stopRequested_) {
            // Cleared for each site. The direct connection in connectEngine sets it on this thread
            // during run(), so it can be read as soon as run() returns.
            siteUnexpected_ = false;
            // One engine measures all the sites, so the inputs are handed over afresh for each and
            // the site's own factor is set after them.
            inputs.handTo(*engine_);
            engine_->set_site_factor(factor);
            engine_->run();
            const RunResult result = engine_->lastResult();
            if (!siteUnexpected_ && !stopRequested_)
                outcome = RunDocumentBuilder::siteOutcome(
                    result,
                    RunDocumentBuilder::storedAccuracy(result, SettingsProfile::profileFolder()));
        }
        QMetaObject::invokeMethod(
            this, [this, run, index, site, outcome] { siteEnded(run, index, site, outcome); },
            Qt::QueuedConnection);
        return outcome;
    };
    MapRun mapRun(session, map.file, say, warn);
    mapRun.setRetryFailed(q.map->retryFailed);
    // An unexpected error keeps the map from counting as ended even if MapRun reports success.
    // endMap reads this value once the thread is done.
    map.ended = mapRun.run(place, measure) && !siteUnexpected_;
    // The summary is told for every site whether or not the map was completed, so a stopped map
    // also shows how far it got.
    for (std::size_t i = 0; i < session.sites().size(); ++i)
        say(MapCommand::siteLine(session, int(i)));
    for (const QString& line : MapCommand::uniformityLines(session))
        say(line);
    say(QStringLiteral("Map saved to: ") + map.file);
}

// A site's run has ended and is recorded (its records came first, queued
// before this): its state, and its event.
void EngineRunner::siteEnded(Run* run, int index, const MapSite& site,
                             const MapRun::SiteOutcome& outcome) {
    using Kind = MapRun::SiteOutcome::Kind;
    MapProgress& map = *run->map;
    const MapSession::SiteState state =
        outcome.kind == Kind::Measured ? MapSession::SiteState::Measured
        : outcome.kind == Kind::Failed ? MapSession::SiteState::Failed
                                       : MapSession::SiteState::Pending;
    // Updates the copy that status requests read while the map runs.
    map.states[std::size_t(index)] = state;
    // Sites are numbered from 1 in the event: index 0 of 9 goes out as 1 of 9. A site without a
    // measured value carries NaN as its resistance, not the outcome's number.
    send(events_->site({index + 1, int(map.states.size()), site.label, site.x, site.y,
                        MapSession::stateName(state),
                        state == MapSession::SiteState::Measured
                            ? outcome.sheetResistance
                            : std::numeric_limits<double>::quiet_NaN(),
                        outcome.message}));
}

// The map's end, the worker joined: its document, its uniformity, its
// state, the map file let go.
void EngineRunner::endMap(Run& run) {
    MapProgress& map = *run.map;
    // The session can be read on this thread now because the worker that owned it has ended.
    const QJsonObject document = map.session->toJson();
    run.document = document;
    map.uniformity = document.value(QStringLiteral("uniformity")).toObject();
    // The states are taken again from the session, which has the last word: siteEnded knows only
    // measured, failed and pending, while a session can also hold skipped sites.
    map.states.clear();
    for (const MapSession::SiteResult& site : map.session->sites())
        map.states.push_back(site.state);
    // Released here because the Run, and its map with it, stays among the kept runs and would
    // otherwise go on holding the file.
    map.lock.reset();
    // A map that did not end changes its state only while that is still "running", so a "failed"
    // set by an unexpected error is not turned into "stopped".
    if (map.ended)
        run.state = QStringLiteral("completed");
    else if (run.state == QLatin1String("running"))
        run.state = stopRequested_ ? QStringLiteral("stopped") : QStringLiteral("failed");
}

// Ties the engine's signals to the run's record and to the events sent out. The captured Run stays
// valid because the active run is not dropped, and finish() destroys the engine, and these
// connections with it, before it lets the run go.
void EngineRunner::connectEngine(Run& run) {
    SheetResistivity* sr = engine_.get();
    Run* r = &run;
    // A stop asked for just as the run began (the run clears the flag as it
    // starts) is passed on again at the run's next word.
    const auto reassert = [this, sr] {
        if (stopRequested_)
            sr->stop = true;
    };
    connect(sr, qOverload<const QString&>(&SheetResistivity::text), this,
            [this, reassert](const QString& t) {
                reassert();
                send(events_->message(t, QString()));
            });
    connect(sr, qOverload<const QString&, const QString&>(&SheetResistivity::text), this,
            [this, reassert](const QString& t, const QString& colour) {
                reassert();
                send(events_->message(t, colour));
            });
    connect(sr, &SheetResistivity::warnsend, this, [this, r, reassert](const QString& t) {
        reassert();
        r->warnings << t;
        send(events_->warning(t));
    });
    connect(sr, &SheetResistivity::note, this,
            [this](const QString& t) { send(events_->note(t)); });
    connect(sr, &SheetResistivity::progress, this,
            [this, r, reassert](const QString& stage, int step, int total, double volts) {
                reassert();
                QJsonObject event = events_->progress(stage, step, total, volts);
                // Only the latest progress is kept, for describe(); earlier steps exist only as
                // events.
                r->progress = event;
                send(event);
            });
    connect(sr, &SheetResistivity::plotdata, this,
            [this, reassert](const QVector<double>& x, const QVector<double>& y, int index) {
                reassert();
                send(events_->reading(x, y, index));
            });
    // The signal serves as a mark that there is data to save. The tables are not used, as record()
    // works from the RunResult.
    connect(sr, &SheetResistivity::savedata, this,
            [r](const Table&, const Table&, const Table&) { r->saveDue = true; });
    // For a map this comes once per measured site, not once for the whole run.
    connect(sr, &SheetResistivity::runFinished, this,
            [this, r](const RunResult& result) { record(*r, result); });
    // On the worker, before the site's outcome is taken.
    connect(
        sr, &SheetResistivity::unexpectedError, sr,
        [this](const std::exception_ptr&) { siteUnexpected_ = true; }, Qt::DirectConnection);
    connect(sr, &SheetResistivity::unexpectedError, this, [this, r](const std::exception_ptr& e) {
        QString text = QStringLiteral("Unexpected error");
        try {
            // An exception_ptr does not give its text directly, so it is rethrown to reach what().
            // Anything not derived from std::exception keeps the general wording.
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            text += QStringLiteral(": ") + QString::fromUtf8(error.what());
        } catch (...) {
        }
        r->warnings << text;
        // Set before finish() is handled, which replaces only "running", so the run stays failed
        // even if a stop was asked for as well.
        r->state = QStringLiteral("failed");
        send(events_->warning(text));
    });
}

// The run's records, as fpp-measure writes them; who started it is the
// last line of its notes.
void EngineRunner::record(Run& run, const RunResult& result) {
    const RunRequest& q = run.request;
    const QString startedBy = startedByLine(q.startedBy);
    // A map's site is recorded under its own name, naming its map.
    const QString sample = run.map ? run.map->siteSample : q.sample;
    // The starter's line goes below the user's notes: notes "dry" become "dry", a line break and
    // that line. Without notes it stands alone.
    RunContext context{
        sample,
        q.operatorName,
        q.notes.isEmpty() ? startedBy : q.notes + QLatin1Char('\n') + startedBy,
        softwareVersion_,
        {},
        run.map ? run.map->siteReference : QJsonObject(),
        RunDocumentBuilder::storedAccuracy(result, SettingsProfile::profileFolder())};
    std::optional<RunSaving> saving;
    // The exchange comes first in the condition so that the mark is cleared whatever the outcome.
    // Otherwise the mark of a failed site would carry over to the next site of the map.
    if (std::exchange(run.saveDue, false) && result.outcome == RunOutcome::Completed)
        saving = RunSaving{q.settings.directory, sample};
    RunRecorder recorder(q.catalogueUrl,
                         CatalogueUrl::defaultUrl(SettingsProfile::profileFolder()));
    const RunRecord record = recorder.record(result, context, saving);
    // The outer value says whether saving was tried, the inner one whether it worked. A failed
    // save adds a warning but leaves the run's state alone, which follows the measurement's
    // outcome.
    if (record.saved) {
        if (!record.saved->saved) {
            run.warnings << record.saved->warning;
            send(events_->warning(record.saved->warning));
        }
        for (const QString& line : record.saved->savedToLines())
            send(events_->message(line, QString()));
        if (record.saved->saved)
            send(events_->message(QString::fromLatin1(SaveOutcome::dataSavedLine), QString()));
    }
    for (const QString& warning : record.catalogueWarnings) {
        run.warnings << warning;
        send(events_->warning(warning));
    }
    for (const QString& line : record.catalogueLines)
        send(events_->message(line, QString()));
    if (run.map)
        return; // the map's own state and document come at its end
    // From here on document() has something to give. The run can already read "completed" while
    // active_ is still set, so a new start is refused until finish() has been handled.
    run.document = record.document.toJson();
    run.state = RunDocument::outcomeWord(RunDocumentBuilder::outcomeOf(result.outcome));
}

// The worker has ended: every signal of the run has been handled before
// this (they were queued first), the instrument is idle.
void EngineRunner::finish() {
    Run* run = active_;
    if (!run)
        return;
    // A single run with no document and still "running" never got as far as record(), for example
    // when the search found no instrument. Otherwise the state set earlier stands.
    if (run->map)
        endMap(*run);
    else if (!run->document && run->state == QLatin1String("running"))
        run->state = stopRequested_ ? QStringLiteral("stopped") : QStringLiteral("failed");
    run->ended = QDateTime::currentDateTime();
    // The thread is removed before the engine it used, and worker_ is cleared so that the
    // destructor does not wait for it again.
    delete worker_;
    worker_ = nullptr;
    engine_.reset();
    // Cleared before the end is announced, so that a listener may start the next run at once
    // without being told that one is under way.
    active_ = nullptr;
    send(events_->end(run->state));
    emit ended(run->id);
    emitEnded(run->id);
}

bool EngineRunner::stop() {
    if (!active_)
        return false;
    // Three flags for three readers: this one is shown by describe(), the next ends the search and
    // the map on the worker, and set_stop() reaches the engine. The run is only asked to stop; its
    // end still comes through finish().
    active_->stopRequested = true;
    stopRequested_ = true;
    engine_->set_stop();
    return true;
}

void EngineRunner::send(const QJsonObject& event) {
    emitEvent(event);
}

// A map's sites by state, its file, and its uniformity once it has ended.
QJsonObject EngineRunner::describeMap(const MapProgress& map) {
    QJsonObject sites{{QStringLiteral("count"), int(map.states.size())}};
    // Each of the four states gets a number even when it is zero: 9 sites with 5 measured and 1
    // failed also report 0 skipped and 3 pending.
    for (const auto state : {MapSession::SiteState::Measured, MapSession::SiteState::Failed,
                             MapSession::SiteState::Skipped, MapSession::SiteState::Pending})
        sites.insert(MapSession::stateName(state),
                     int(std::count(map.states.begin(), map.states.end(), state)));
    QJsonObject o{{QStringLiteral("sites"), sites},
                  {QStringLiteral("mapFile"), QDir::toNativeSeparators(map.file)},
                  {QStringLiteral("resumed"), map.resumed}};
    if (!map.uniformity.isEmpty())
        o.insert(QStringLiteral("uniformity"), map.uniformity);
    return o;
}

QJsonObject EngineRunner::describe(const Run& run) {
    // A snapshot of one run, built from fields that are changed on this object's thread, so it is
    // consistent when called there. "document" only says whether one exists; its content comes
    // from document().
    QJsonObject o{{QStringLiteral("id"), run.id},
                  {QStringLiteral("kind"), run.map ? QStringLiteral("map") : QStringLiteral("run")},
                  {QStringLiteral("state"), run.state},
                  {QStringLiteral("sample"), run.request.sample},
                  {QStringLiteral("address"), run.address},
                  {QStringLiteral("started"), IsoTime::format(run.started)},
                  {QStringLiteral("stopRequested"), run.stopRequested},
                  {QStringLiteral("startedBy"), run.request.startedBy.isEmpty()
                                                    ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(run.request.startedBy)},
                  {QStringLiteral("warnings"), QJsonArray::fromStringList(run.warnings)},
                  {QStringLiteral("document"), run.document.has_value()}};
    // The time is invalid until finish() sets it, so the key is absent while the run lasts.
    if (run.ended.isValid())
        o.insert(QStringLiteral("ended"), IsoTime::format(run.ended));
    if (!run.progress.isEmpty()) {
        // The stored event is copied and loses the keys that belong to the event stream, leaving
        // the progress itself.
        QJsonObject progress = run.progress;
        for (const char* key : {"type", "run", "seq"})
            progress.remove(QString::fromLatin1(key));
        o.insert(QStringLiteral("progress"), progress);
    }
    if (run.map) {
        const QJsonObject map = describeMap(*run.map);
        // The map's entries are merged into the run's own object, so clients find "sites" and
        // "mapFile" beside "state" and not one level down.
        for (auto it = map.begin(); it != map.end(); ++it)
            o.insert(it.key(), it.value());
    }
    return o;
}

QJsonObject EngineRunner::status() const {
    // Shows the active run, else the last one started. Before the first run there is neither, and
    // the fields taken from a run are null.
    const Run* shown = active_ ? active_ : (runs_.empty() ? nullptr : runs_.back().get());
    QJsonObject instrument{
        {QStringLiteral("connection"),
         shown ? QJsonValue(shown->request.settings.connectionType) : QJsonValue()},
        {QStringLiteral("address"), shown ? QJsonValue(shown->address) : QJsonValue()},
        {QStringLiteral("connected"), active_ != nullptr}};
    return {{QStringLiteral("instrument"), instrument},
            {QStringLiteral("running"), active_ != nullptr},
            {QStringLiteral("run"), shown ? QJsonValue(describe(*shown)) : QJsonValue()}};
}

std::optional<QJsonObject> EngineRunner::run(const QString& id) const {
    // A plain search is enough, as no more than 100 runs are kept. A run dropped from the list is
    // answered like an id that never existed.
    for (const auto& r : runs_)
        if (r->id == id)
            return describe(*r);
    return std::nullopt;
}

std::optional<QJsonObject> EngineRunner::document(const QString& id) const {
    for (const auto& r : runs_)
        if (r->id == id)
            return r->document;
    return std::nullopt;
}
