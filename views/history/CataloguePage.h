// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunFilter.h"
#include "measurement/catalogue/StoredRun.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <vector>

// One reading of a catalogue for the History view: a page of the runs that
// match a filter, newest first. The first page of a listing (offset 0) also
// carries the counts and the sample and operator choices.
class CataloguePage {
public:
    int ticket = 0; // the request this answers
    RunFilter filter;
    int offset = 0;
    std::vector<StoredRun> runs;

    qint64 matching = -1; // the runs the filter matches; first page only
    qint64 total = -1;    // the runs in the catalogue read; first page only
    QStringList samples;  // first page only, unsorted
    QStringList operators;

    QString source; // the catalogue read, as it is shown
    QString error;  // why nothing could be read; empty when read
    // Set when the lab catalogue could not be read and the station's own
    // catalogue was read instead: why, and since when it has been away.
    QString labProblem;
    QDateTime labAwaySince;

    bool ok() const { return error.isEmpty(); }
    bool fromLocal() const { return !labProblem.isEmpty(); }
};

Q_DECLARE_METATYPE(CataloguePage)
