// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The runs sent from the local catalogue to the lab catalogue, those still
// waiting, and the message to show when some could not be sent.
class FlushOutcome {
public:
    int sent = 0;
    int waiting = 0;
    QString message;
};
