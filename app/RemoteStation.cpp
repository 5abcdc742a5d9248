// SPDX-License-Identifier: MIT
#include "app/RemoteStation.h"

#include "measurement/remote/EngineRunner.h"

RemoteStation::RemoteStation(QString softwareVersion, BusyCheck localBusy, LocalStop localStop,
                             QObject* parent)
    : QObject(parent), localBusy_(std::move(localBusy)), localStop_(std::move(localStop)),
      runner_(std::make_unique<EngineRunner>(std::move(softwareVersion))) {
    // The engine's events reach the window and then whoever listens through
    // the API (the server sets this station's sink), in the same order.
    runner_->setEventSink([this](const QJsonObject& event) {
        emit runEvent(event);
        emitEvent(event);
    });
    runner_->addEndObserver([this](const QString& id) {
        emit runEnded(id);
        emitEnded(id);
    });
}

RemoteStation::~RemoteStation() {
    // The runner's own end sequence reaches nobody once the station goes.
    runner_->setEventSink({});
    runner_.reset();
}

void RemoteStation::setSiteCommand(const QString& command) {
    runner_->setSiteCommand(command);
}

void RemoteStation::localFreed() {
    if (!running())
        emitEnded(QString());
}

QString RemoteStation::startedLine(const RunRequest& request, bool queued) {
    // The queue's own line names the item and its sample.
    if (queued)
        return request.startedBy.isEmpty()
                   ? QStringLiteral("Queued run started")
                   : QStringLiteral("Queued run started for token ") + request.startedBy;
    return request.startedBy.isEmpty()
               ? QStringLiteral("Remote run started by a loopback client")
               : QStringLiteral("Remote run started by token ") + request.startedBy;
}

RunStarter::Started RemoteStation::start(const RunRequest& request) {
    if (const auto busy = localBusy_ ? localBusy_() : std::nullopt) {
        Started refused;
        refused.busy = true;
        refused.refusal = *busy;
        return refused;
    }
    const Started started = runner_->start(request);
    if (!started.id.isEmpty())
        emit runStarted(started.id, request);
    return started;
}

bool RemoteStation::stop() {
    if (runner_->stop())
        return true;
    return localStop_ && localStop_();
}

bool RemoteStation::running() const {
    return runner_->running();
}

// The station's status, with the window's own run or search counted: a
// client must not read the instrument as free while the window measures.
QJsonObject RemoteStation::status() const {
    QJsonObject status = runner_->status();
    const std::optional<QString> local = localBusy_ ? localBusy_() : std::nullopt;
    status.insert(QStringLiteral("local"), local ? QJsonValue(*local) : QJsonValue());
    if (local)
        status.insert(QStringLiteral("running"), true);
    return status;
}

std::optional<QJsonObject> RemoteStation::run(const QString& id) const {
    return runner_->run(id);
}

std::optional<QJsonObject> RemoteStation::document(const QString& id) const {
    return runner_->document(id);
}
