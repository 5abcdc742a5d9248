// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

#include <QString>
#include <optional>

// The outcome of reading a run document: the document, or a message naming
// the member at fault ("settings.repeats: expected a whole number").
class RunDocumentParse {
public:
    std::optional<RunDocument> document;
    QString error;

    bool ok() const { return document.has_value(); }
};
