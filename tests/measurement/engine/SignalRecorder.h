// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/SheetResistivity.h"

#include <QStringList>
#include <QVector>

// Records every signal of a measurement as one line, in order of arrival:
//   "disable false", "resetgui", "text Connected g", "warn ...",
//   "plot 0 3" (index, points), "result 2", "savedata", "unexpected <what>",
//   "finished Completed" (the outcome of runFinished).
class SignalRecorder {
public:
    explicit SignalRecorder(SheetResistivity& sr);

    QStringList events;
    QVector<double> results;
    Table iv, records, settings;
    RunResult result; // the last runFinished
    int finishedCount = 0;

    // Only the events of one kind ("text", "warn", "plot", ...), in order.
    QStringList of(const QString& kind) const;
    bool has(const QString& event) const { return events.contains(event); }
};
