// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueUrl.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString sqlitePrefix = QStringLiteral("sqlite:");
const QString postgresqlPrefix = QStringLiteral("postgresql://");
const QString usage =
    QStringLiteral("expected \"sqlite:PATH\" or \"postgresql://USER@HOST:PORT/DB\"");

std::optional<CatalogueUrl> refuse(QString* error, const QString& message) {
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

QString CatalogueUrl::defaultUrl(const QString& profileFolder) {
    return sqlitePrefix + QDir(profileFolder).filePath(QString::fromLatin1(defaultFileName));
}

std::optional<CatalogueUrl> CatalogueUrl::parse(const QString& text, QString* error) {
    if (text.startsWith(sqlitePrefix)) {
        CatalogueUrl url;
        url.path = text.mid(sqlitePrefix.size());
        if (url.path.isEmpty())
            return refuse(
                error,
                QStringLiteral("Catalogue \"%1\": no database file after \"sqlite:\"").arg(text));
        return url;
    }
    if (text.startsWith(postgresqlPrefix))
        return parsePostgresql(text, error);
    return refuse(error, QStringLiteral("Catalogue \"%1\": %2").arg(text, usage));
}

std::optional<CatalogueUrl> CatalogueUrl::parsePostgresql(const QString& text, QString* error) {
    const QUrl qurl(text, QUrl::StrictMode);
    if (!qurl.isValid())
        return refuse(error, QStringLiteral("Catalogue \"%1\": %2").arg(text, usage));
    if (!qurl.password().isEmpty() ||
        qurl.authority().section(QLatin1Char('@'), 0, -2).contains(QLatin1Char(':')))
        return refuse(
            error, QStringLiteral("The catalogue address must not contain a password: give it in "
                                  "PGPASSWORD or in ~/.pgpass, and write the address as "
                                  "postgresql://USER@HOST:PORT/DB"));
    CatalogueUrl url;
    url.engine = Engine::Postgresql;
    url.user = qurl.userName();
    url.host = qurl.host();
    url.port = qurl.port(5432);
    url.database = qurl.path().mid(1);
    if (url.host.isEmpty() || url.database.isEmpty() || url.database.contains(QLatin1Char('/')) ||
        qurl.hasQuery() || qurl.hasFragment())
        return refuse(error, QStringLiteral("Catalogue \"%1\": %2").arg(text, usage));
    return url;
}

QString CatalogueUrl::display() const {
    if (engine == Engine::Sqlite)
        return sqlitePrefix + path;
    const QString who = user.isEmpty() ? QString() : user + QLatin1Char('@');
    return postgresqlPrefix + who + host + QLatin1Char(':') + QString::number(port) +
           QLatin1Char('/') + database;
}

QString CatalogueUrl::destination() const {
    // SQLite's in-memory database has no file to name.
    if (engine == Engine::Sqlite && path != QLatin1String(":memory:"))
        return sqlitePrefix + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return display();
}
