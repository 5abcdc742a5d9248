// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace fpp::test {

// Validates JSON files against the run document's schema, and the local
// API's answers against its OpenAPI document, with Python's
// jsonschema package (draft 2020-12), a validator independent of the program.
class SchemaValidator {
public:
    SchemaValidator();

    // A Python 3 with jsonschema was found.
    bool available() const { return !python_.isEmpty(); }
    // Empty when the file conforms, else the validator's complaint.
    QString validate(const QString& documentPath) const;
    // Each answer in the file (a JSON array of {"schema": NAME, "body":
    // VALUE}) against the schema NAME of an OpenAPI 3.0 document's
    // components, its "nullable" read as JSON Schema's null type. Empty when
    // all conform, else a line for each complaint, with the answer's index.
    QString validateAnswers(const QString& openApiPath, const QString& answersPath) const;

private:
    QString python_;
};

} // namespace fpp::test
