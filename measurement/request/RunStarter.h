// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/request/RunRequest.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// What the local API needs of a front end that measures: start one run,
// stop it, and tell what runs and what ran. fpp-server gives it with an
// engine of its own (EngineRunner); the window gives it with the engine it
// shows. Every call comes on the thread that owns the starter, events leave
// on that thread too.
class RunStarter {
public:
    virtual ~RunStarter() = default;

    struct Started {
        QString id;      // the run's id when it started
        QString refusal; // why not: another run is under way, or a bad input
        bool busy = false;
    };
    virtual Started start(const RunRequest& request) = 0;
    // Asks the run under way to stop; false when none runs.
    virtual bool stop() = 0;
    virtual bool running() const = 0;
    // The instrument and what runs, as the status route shows them.
    virtual QJsonObject status() const = 0;
    // A run's state, and its run document once it has ended.
    virtual std::optional<QJsonObject> run(const QString& id) const = 0;
    virtual std::optional<QJsonObject> document(const QString& id) const = 0;

    // Each event of a run, in the order the window shows them.
    using EventSink = std::function<void(const QJsonObject&)>;
    void setEventSink(EventSink sink) { sink_ = std::move(sink); }

    // Told once a run (or map) has ended, its records written and the
    // instrument idle: the queue starts its next item from here.
    using EndObserver = std::function<void(const QString& id)>;
    void addEndObserver(EndObserver observer) { endObservers_.push_back(std::move(observer)); }

protected:
    void emitEvent(const QJsonObject& event) const {
        if (sink_)
            sink_(event);
    }
    void emitEnded(const QString& id) const {
        for (const EndObserver& observer : endObservers_)
            observer(id);
    }

private:
    EventSink sink_;
    std::vector<EndObserver> endObservers_;
};
