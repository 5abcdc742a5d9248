// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/PostgresServer.h"
#include "tests/support/TempDir.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <ostream>
#include <string>

namespace fpp::test {

enum class Engine { Sqlite, Postgresql };

std::string engineName(Engine engine);
inline void PrintTo(Engine engine, std::ostream* out) {
    *out << engineName(engine);
}

// A fresh, empty catalogue address on one engine for one test: an SQLite file
// in a temporary folder, or a new database on this test program's own
// PostgreSQL server (started on first use, shared by the program's tests).
class CatalogueEngine {
public:
    explicit CatalogueEngine(Engine engine);

    // Empty when url() can be used; else why the engine is not available.
    QString problem() const { return problem_; }
    QString url() const { return url_; }
    Engine engine() const { return engine_; }
    TempDir& dir() { return dir_; }
    // The program's server; only for Engine::Postgresql.
    static PostgresServer& server();

    // A plain connection to the catalogue's database, outside the library,
    // for setting up old layouts and looking at what the library left.
    QSqlDatabase rawConnection(const QString& name) const;

private:
    Engine engine_;
    TempDir dir_;
    QString url_;
    QString problem_;
};

} // namespace fpp::test
