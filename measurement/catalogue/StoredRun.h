// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

// A run document as a catalogue holds it: its number there, the document, and
// (in a local catalogue) whether it still waits to be sent to the lab catalogue
// and to which one (CatalogueUrl::destination(); empty for a run kept before
// the destination was recorded).
class StoredRun {
public:
    qint64 id = 0;
    RunDocument document;
    bool pending = false;
    QString pendingFor;
};
