// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// Which runs a catalogue lists: empty texts and invalid times do not filter.
// Sample, operator and map match exactly; the start time lies in [from, to].
// map is the name of a map whose site runs are wanted (RunDocument::mapName).
// limit > 0 keeps the newest limit runs of those that match.
class RunFilter {
public:
    QString sample;
    QString operatorName;
    QDateTime from;
    QDateTime to;
    QString map;
    int limit = 0;
};
