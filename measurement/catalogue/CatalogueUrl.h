// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Where a catalogue lives: "sqlite:PATH" or "postgresql://USER@HOST:PORT/DB"
// ("postgres://" alike), the latter with libpq's connection parameters as its
// query ("?sslmode=verify-full&sslrootcert=/etc/lab-ca.pem"). A PostgreSQL
// address never carries a password; the server's client library takes it
// from PGPASSWORD or ~/.pgpass.
class CatalogueUrl {
public:
    enum class Engine { Sqlite, Postgresql };

    Engine engine = Engine::Sqlite;
    QString path;     // SQLite: the database file
    QString user;     // PostgreSQL: may be empty (the client library's default)
    QString host;     // PostgreSQL
    int port = 5432;  // PostgreSQL
    QString database; // PostgreSQL
    // PostgreSQL: the query's libpq parameters (keyword, value) in order.
    std::vector<std::pair<QString, QString>> parameters;

    // The file name of the default catalogue in the profile folder.
    static constexpr char defaultFileName[] = "catalogue.sqlite";

    // "sqlite:" + folder + "/catalogue.sqlite".
    static QString defaultUrl(const QString& profileFolder);

    // The catalogue's address as written, or the reason it is refused.
    static std::optional<CatalogueUrl> parse(const QString& text, QString* error);

    // The address without anything secret, for messages.
    QString display() const;

    // An address as a user wrote it, fit to be shown: the password of the
    // user part ("USER:PASSWORD@") and password query parameters removed,
    // everything else as written. For messages about an address that may not
    // even parse.
    static QString redacted(const QString& text);
    // The address a run kept locally for this catalogue waits for, the same
    // whichever folder the program ran in and however the address was
    // written: an SQLite file by its absolute path, a server as display()
    // writes it. It opens this catalogue again.
    QString destination() const;

private:
    static std::optional<CatalogueUrl> parsePostgresql(const QString& text, QString* error);
};
