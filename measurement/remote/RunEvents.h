// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// The events of a run on the API's stream, one JSON object each, named by
// "type": what the window's log shows ("message" with the log's colour,
// "warning" in the warning colour, "note"), the ramp's and the repeats'
// "progress", each "reading" as the window plots it, each map "site" as it
// ends, and the run's "end".
// Every event names its run and its place in the stream ("seq").
class RunEvents {
public:
    explicit RunEvents(QString runId) : runId_(std::move(runId)) {}

    // colour: the log's colour word ("g", "b", "r"), empty for the default.
    QJsonObject message(const QString& text, const QString& colour);
    QJsonObject warning(const QString& text);
    QJsonObject note(const QString& text);
    QJsonObject progress(const QString& stage, int step, int total, double volts);
    // The series of plot `index` (0: current against voltage, 1: inner
    // voltage against current, 2: sheet resistance a repeat) up to now: its
    // newest point is the reading.
    QJsonObject reading(const QVector<double>& x, const QVector<double>& y, int index);
    QJsonObject end(const QString& state);
    // A map site has ended: its index (1 for the first) of `count`, label and
    // place in mm, its outcome ("measured", "failed", or "pending" when the
    // map stopped there) and its sheet resistance in ohm per square (NaN: none).
    struct Site {
        int index;
        int count;
        QString label;
        double x;
        double y;
        QString outcome;
        double value;
        QString message;
    };
    QJsonObject site(const Site& site);

    // The colour of the window's warnings.
    static constexpr char warningColour[] = "r";

private:
    QJsonObject event(const char* type, QJsonObject members);
    QString runId_;
    qint64 seq_ = 0;
};
