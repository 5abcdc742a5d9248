// SPDX-License-Identifier: MIT
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Runs a statement; on failure sets *error to the database's own message.
namespace SqlExec {

bool run(QSqlQuery& query, QString* error);
bool run(QSqlDatabase& db, const QString& statement, QString* error);

// A number for a REAL column: NULL for NaN and the infinities.
QVariant real(double value);

} // namespace SqlExec
