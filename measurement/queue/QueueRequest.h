// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/queue/QueueItem.h"
#include "measurement/request/RunOptions.h"

#include <QJsonObject>

// The request a queue item starts: its members checked exactly as the
// start of a run (or a map) through the API checks them, so an item is
// refused when it is added with the message its start would give.
class QueueRequest {
public:
    static RunOptions::Parsed of(QueueItem::Kind kind, const QJsonObject& options);
};
