// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

#include <QDateTime>
#include <QString>

// What a listing shows of a run, read from the catalogue's own columns
// without its document: its number, start, sample, operator, outcome, the
// results' mean, deviation and n (minimum and maximum are NaN here), and
// whether it waits to be sent to the lab catalogue.
class RunSummary {
public:
    qint64 id = 0;
    QDateTime start;
    QString sample;
    QString operatorName;
    RunDocument::Outcome outcome = RunDocument::Outcome::Failed;
    RunDocument::Results results;
    bool pending = false;
};
