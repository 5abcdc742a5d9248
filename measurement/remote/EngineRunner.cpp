// SPDX-License-Identifier: MIT
#include "EngineRunner.h"

#include "malvorin/NetworkDefaults.h"
#include "measurement/DeviceSearch.h"
#include "measurement/MeasurementSetup.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/IsoTime.h"
#include "measurement/catalogue/RunRecorder.h"
#include "measurement/files/SaveTarget.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"

#include <QDir>
#include <QJsonArray>
#include <QThread>
#include <QUuid>

namespace {

// Runs kept for their state and document after they ended.
constexpr std::size_t keptRuns = 100;

// A network address found without a port gets the command port of the
// environment where that differs from the instrument's default, as
// fpp-measure and the window do.
QString withTcpPort(const QString& address, const RunRequest& request) {
    if (address.isEmpty() ||
        request.settings.connectionType != QLatin1String(SettingsKeys::ethernet) ||
        address.contains(QLatin1Char(':')) ||
        request.discovery.tcp_port == malvorin::defaultTcpPort)
        return address;
    return QStringLiteral("%1:%2").arg(address).arg(request.discovery.tcp_port);
}

} // namespace

EngineRunner::EngineRunner(QString softwareVersion, QObject* parent)
    : QObject(parent), softwareVersion_(std::move(softwareVersion)) {}

EngineRunner::~EngineRunner() {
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

RunStarter::Started EngineRunner::start(const RunRequest& request) {
    Started started;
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
        if (!checked.settings.directory.isEmpty() &&
            QDir::isRelativePath(checked.settings.directory))
            checked.settings.directory =
                QDir::cleanPath(QDir::current().absoluteFilePath(checked.settings.directory));
        if (const auto problem = SaveTarget::problem(checked.settings.directory, checked.sample)) {
            started.refusal = *problem;
            return started;
        }
    }
    if (!checked.search) {
        if (const auto problem =
                MeasurementSetup::inputProblem(checked.settings, checked.address)) {
            started.refusal = *problem;
            return started;
        }
    }

    auto run = std::make_unique<Run>();
    run->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run->request = checked;
    run->address = checked.address;
    run->started = QDateTime::currentDateTime();
    active_ = run.get();
    runs_.push_back(std::move(run));
    while (runs_.size() > keptRuns)
        runs_.pop_front();

    stopRequested_ = false;
    events_ = std::make_unique<RunEvents>(active_->id);
    engine_ = std::make_unique<SheetResistivity>();
    connectEngine(*active_);
    Run* current = active_;
    worker_ = QThread::create([this, current] { work(current); });
    connect(worker_, &QThread::finished, this, &EngineRunner::finish, Qt::QueuedConnection);
    worker_->start();
    started.id = active_->id;
    return started;
}

// On the worker: the instrument found when asked for, the inputs checked
// against it, the run. Everything it tells reaches this object queued.
void EngineRunner::work(Run* run) {
    QString address = run->request.address;
    const auto tell = [this](const QString& text, const QString& colour) {
        QMetaObject::invokeMethod(
            this, [this, text, colour] { send(events_->message(text, colour)); },
            Qt::QueuedConnection);
    };
    const auto warn = [this, run](const QString& text) {
        QMetaObject::invokeMethod(
            this,
            [this, run, text] {
                run->warnings << text;
                send(events_->warning(text));
            },
            Qt::QueuedConnection);
    };
    if (run->request.search) {
        try {
            DeviceSearch search(tell, &stopRequested_);
            const DeviceSearch::Result found =
                search.search(run->request.settings.connectionType, run->request.discovery);
            if (!found.warning.isEmpty())
                warn(found.warning);
            address = withTcpPort(found.addresses.value(0), run->request);
        } catch (const std::exception& e) {
            warn(QStringLiteral("The device search failed: ") + QString::fromUtf8(e.what()));
            return;
        }
        if (stopRequested_)
            return;
        if (address.isEmpty())
            return;
        QMetaObject::invokeMethod(
            this, [run, address] { run->address = address; }, Qt::QueuedConnection);
        if (const auto problem = MeasurementSetup::inputProblem(run->request.settings, address)) {
            warn(*problem);
            return;
        }
    }
    if (stopRequested_)
        return; // ended before the instrument was touched
    MeasurementSetup::handOver(*engine_, run->request.settings, address, run->request.save);
    engine_->run();
}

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
                r->progress = event;
                send(event);
            });
    connect(sr, &SheetResistivity::plotdata, this,
            [this, reassert](const QVector<double>& x, const QVector<double>& y, int index) {
                reassert();
                send(events_->reading(x, y, index));
            });
    connect(sr, &SheetResistivity::savedata, this,
            [r](const Table&, const Table&, const Table&) { r->saveDue = true; });
    connect(sr, &SheetResistivity::runFinished, this,
            [this, r](const RunResult& result) { record(*r, result); });
    connect(sr, &SheetResistivity::unexpectedError, this, [this, r](const std::exception_ptr& e) {
        QString text = QStringLiteral("Unexpected error");
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            text += QStringLiteral(": ") + QString::fromUtf8(error.what());
        } catch (...) {
        }
        r->warnings << text;
        r->state = QStringLiteral("failed");
        send(events_->warning(text));
    });
}

// The run's records, as fpp-measure writes them; who started it is the
// last line of its notes.
void EngineRunner::record(Run& run, const RunResult& result) {
    const RunRequest& q = run.request;
    const QString startedBy = startedByLine(q.startedBy);
    RunContext context{q.sample,
                       q.operatorName,
                       q.notes.isEmpty() ? startedBy : q.notes + QLatin1Char('\n') + startedBy,
                       softwareVersion_,
                       {},
                       {}};
    std::optional<RunSaving> saving;
    if (run.saveDue && result.outcome == RunOutcome::Completed)
        saving = RunSaving{q.settings.directory, q.sample};
    RunRecorder recorder(q.catalogueUrl,
                         CatalogueUrl::defaultUrl(SettingsProfile::profileFolder()));
    const RunRecord record = recorder.record(result, context, saving);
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
    run.document = record.document.toJson();
    run.state = RunDocument::outcomeWord(RunDocumentBuilder::outcomeOf(result.outcome));
}

// The worker has ended: every signal of the run has been handled before
// this (they were queued first), the instrument is idle.
void EngineRunner::finish() {
    Run* run = active_;
    if (!run)
        return;
    if (!run->document && run->state == QLatin1String("running"))
        run->state = stopRequested_ ? QStringLiteral("stopped") : QStringLiteral("failed");
    run->ended = QDateTime::currentDateTime();
    delete worker_;
    worker_ = nullptr;
    engine_.reset();
    active_ = nullptr;
    send(events_->end(run->state));
    emit ended(run->id);
    emitEnded(run->id);
}

bool EngineRunner::stop() {
    if (!active_)
        return false;
    active_->stopRequested = true;
    stopRequested_ = true;
    engine_->set_stop();
    return true;
}

void EngineRunner::send(const QJsonObject& event) {
    emitEvent(event);
}

QJsonObject EngineRunner::describe(const Run& run) {
    QJsonObject o{{QStringLiteral("id"), run.id},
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
    if (run.ended.isValid())
        o.insert(QStringLiteral("ended"), IsoTime::format(run.ended));
    if (!run.progress.isEmpty()) {
        QJsonObject progress = run.progress;
        for (const char* key : {"type", "run", "seq"})
            progress.remove(QString::fromLatin1(key));
        o.insert(QStringLiteral("progress"), progress);
    }
    return o;
}

QJsonObject EngineRunner::status() const {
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
