// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One entry of the run queue: a run or a map as its members (the body of
// POST /api/v1/runs or /maps), what became of it and who put it there.
struct QueueItem {
    enum class Kind { Run, Map };
    enum class State { Waiting, Running, Done, Warning, Failed, Skipped, Stopped };
    QString id; // uuid without braces
    Kind kind = Kind::Run;
    QJsonObject options; // the members, as POST /api/v1/runs (or /maps) takes them
    QString sample;      // shown in lists
    State state = State::Waiting;
    // "237.7 Ω/square ± 0.2 Ω/square" or why it failed / the first warning
    QString result;
    QString runId;   // the run the item became, once started
    QString addedBy; // "window", or the token fingerprint / "api" for a loopback client
    QDateTime added;

    // "waiting", "running", "done", "warning", "failed", "skipped", "stopped"
    static QString stateName(State);
    static std::optional<State> stateOf(const QString& name);
    // "run", "map"
    static QString kindName(Kind);
    static std::optional<Kind> kindOf(const QString& name);
    // Waiting or running: the item has not ended yet.
    bool pending() const { return state == State::Waiting || state == State::Running; }

    QJsonObject toJson() const;
    // The item of a queue file; nullopt with `error` naming what is wrong.
    static std::optional<QueueItem> fromJson(const QJsonObject&, QString& error);
};
