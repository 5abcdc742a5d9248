// SPDX-License-Identifier: MIT
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Runs a statement; on failure sets *error to the database's own message.
namespace SqlExec {

bool run(QSqlQuery& query, QString* error);
// Prepares a statement; a statement the server could not prepare (a lock
// held on its table, a time-out) gives the server's message here, not a
// garbled one at exec().
bool prepare(QSqlQuery& query, const QString& statement, QString* error);
bool run(QSqlDatabase& db, const QString& statement, QString* error);

// A number for a REAL column: NULL for NaN and the infinities.
QVariant real(double value);

} // namespace SqlExec
