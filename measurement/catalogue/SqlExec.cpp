// SPDX-License-Identifier: MIT
#include "measurement/catalogue/SqlExec.h"

#include <QSqlError>
#include <cmath>

namespace SqlExec {
namespace {

// Runs and prepares SQL statements, giving false and a message on failure. The functions share
// this helper, which prefers the database's own text and falls back to Qt's when there is none.
QString messageOf(const QSqlQuery& query) {
    const QSqlError fault = query.lastError();
    const QString text = fault.databaseText().isEmpty() ? fault.text() : fault.databaseText();
    return text.trimmed();
}

} // namespace

bool run(QSqlQuery& query, QString* error) {
    // error must not be null: a failure writes through it untested, while success leaves it alone.
    if (query.exec())
        return true;
    *error = messageOf(query);
    return false;
}

bool prepare(QSqlQuery& query, const QString& statement, QString* error) {
    if (query.prepare(statement))
        return true;
    *error = messageOf(query);
    return false;
}

bool run(QSqlDatabase& db, const QString& statement, QString* error) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = messageOf(query);
    return false;
}

QVariant real(double value) {
    return std::isfinite(value) ? QVariant(value) : QVariant(QVariant::Double);
}

} // namespace SqlExec
