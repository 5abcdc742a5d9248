// SPDX-License-Identifier: MIT
#include "CatalogueEngine.h"

#include "measurement/catalogue/CatalogueUrl.h"

namespace fpp::test {

// These words also end up in the names of the parameterised tests, where gtest accepts only
// letters, digits and underscores, so neither may hold a space or a dash.
std::string engineName(Engine engine) {
    return engine == Engine::Sqlite ? "Sqlite" : "Postgresql";
}

PostgresServer& CatalogueEngine::server() {
    // Made at the first call and kept until the program ends. The SQLite branch of the constructor
    // returns before it gets here, so a run with SQLite tests only starts no server.
    static PostgresServer instance;
    return instance;
}

CatalogueEngine::CatalogueEngine(Engine engine) : engine_(engine) {
    if (engine == Engine::Sqlite) {
        url_ = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("catalogue.sqlite"));
        return;
    }
    problem_ = server().problem();
    if (!problem_.isEmpty())
        return;
    url_ = server().createDatabase();
    if (url_.isEmpty())
        problem_ = QStringLiteral("no database could be made on the test server");
}

QSqlDatabase CatalogueEngine::rawConnection(const QString& name) const {
    QString error;
    const auto url = CatalogueUrl::parse(url_, &error);
    const bool sqlite = url->engine == CatalogueUrl::Engine::Sqlite;
    // Qt registers the connection under this name for the whole program, so two that are open at
    // once need different names.
    QSqlDatabase db = QSqlDatabase::addDatabase(
        sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (sqlite) {
        db.setDatabaseName(url->path);
    } else {
        db.setHostName(url->host);
        db.setPort(url->port);
        db.setUserName(url->user);
        db.setDatabaseName(url->database);
    }
    db.open();
    return db;
}

} // namespace fpp::test
