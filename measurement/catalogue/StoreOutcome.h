// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What became of a run handed to the catalogue store, and the message to show.
class StoreOutcome {
public:
    enum class Status {
        Stored,      // in the lab catalogue (message empty, or earlier runs sent)
        KeptLocally, // the lab catalogue could not be reached; kept in the local one
        Failed,      // neither catalogue took it
    };

    Status status = Status::Failed;
    qint64 id = 0; // in the catalogue that holds it
    QString message;
};
