// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/queue/QueueItem.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// What became of a queue item's run, read from the run's state and its
// run document as the API gives them: completed is done (a warning when
// the run warned), stopped is stopped, anything else failed; the result
// is the sheet resistance as the window's result fields show it, or why
// the run did not complete. A map's result is its sites' mean with their
// standard deviation.
struct QueueOutcome {
    QueueItem::State state = QueueItem::State::Failed;
    QString result;

    static QueueOutcome of(const std::optional<QJsonObject>& run,
                           const std::optional<QJsonObject>& document);
    // "237.7 Ω/square ± 0.2 Ω/square": the mean and the population standard
    // deviation of the document's results; empty without a mean.
    static QString sheetResult(const QJsonObject& document);
    // "5 sites: 101.2 Ω/square ± 2.05 Ω/square": the map document's
    // uniformity, the sites' mean and sample standard deviation.
    static QString mapResult(const QJsonObject& document);
};
