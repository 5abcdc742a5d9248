// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace fpp::test {

// Validates JSON files against the run document's schema with Python's
// jsonschema package (draft 2020-12), a validator independent of the program.
class SchemaValidator {
public:
    SchemaValidator();

    // A Python 3 with jsonschema was found.
    bool available() const { return !python_.isEmpty(); }
    // Empty when the file conforms, else the validator's complaint.
    QString validate(const QString& documentPath) const;

private:
    QString python_;
};

} // namespace fpp::test
