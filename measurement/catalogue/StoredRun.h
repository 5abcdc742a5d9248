// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

// A run document as a catalogue holds it: its number there, the document, and
// (in a local catalogue) whether it still waits to be sent to the lab catalogue.
class StoredRun {
public:
    qint64 id = 0;
    RunDocument document;
    bool pending = false;
};
