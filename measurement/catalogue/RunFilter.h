// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// Which runs a catalogue lists: empty texts and invalid times do not filter.
// Sample and operator match exactly; the start time lies in [from, to].
class RunFilter {
public:
    QString sample;
    QString operatorName;
    QDateTime from;
    QDateTime to;
};
