// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueUrl.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {

// Turns the text of a catalogue address into a checked CatalogueUrl and back into text. parse()
// chooses the engine by prefix and hands server addresses to parsePostgresql(), which checks the
// user part, host, database and query parameters; a refusal leaves through refuse() as an empty
// result with a message. display() writes the fields back as one address, and destination() builds
// on it to give a form that can be compared. redacted() works on the raw text instead, so that
// messages can quote an address that did not parse.
const QString sqlitePrefix = QStringLiteral("sqlite:");
const QString postgresqlPrefix = QStringLiteral("postgresql://");
const QString postgresPrefix = QStringLiteral("postgres://");
const QString passwordRefusal =
    QStringLiteral("The catalogue address must not contain a password: give it in PGPASSWORD or "
                   "in ~/.pgpass, and write the address as postgresql://USER@HOST:PORT/DB");
const QString usage =
    QStringLiteral("expected \"sqlite:PATH\" or \"postgresql://USER@HOST:PORT/DB\"");

// Query parameters that carry a secret: never shown.
bool secretParameter(const QString& item) {
    // The key is decoded and trimmed before the comparison, so "pass%77ord=x" counts as
    // "password". An item without "=" is taken whole as the key, which lets parsePostgresql() pass
    // a bare key.
    const QString key =
        QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8()).trimmed();
    return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("sslpassword"), Qt::CaseInsensitive) == 0;
}

// The address itself names these; a parameter would contradict it.
const char* const addressParts[] = {"host", "hostaddr", "port", "dbname", "user"};

// Why a libpq parameter of the query cannot be passed on; empty when it can.
// Unknown keywords are passed on: libpq names them when it refuses them.
QString parameterProblem(const QString& key, const QString& value) {
    // "sslmode" matches, while "SSLMode" and an empty key are refused.
    static const QRegularExpression keyword(QStringLiteral("^[a-z_]+$"));
    if (!keyword.match(key).hasMatch())
        return QStringLiteral("\"%1\" is not a connection parameter (lower-case letters and "
                              "\"_\")")
            .arg(key);
    for (const char* part : addressParts)
        if (key == QLatin1String(part))
            return QStringLiteral("give %1 in the address itself, not as ?%1=").arg(key);
    // Qt's PostgreSQL driver splits its options at ";".
    if (value.contains(QLatin1Char(';')))
        return QStringLiteral("the value of %1 must not contain \";\"").arg(key);
    return {};
}

// error may be null for a caller that needs only the result, as in the constructor of
// CatalogueStore.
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
        // Everything after the prefix is the path, with no decoding and no query: "sqlite:a?b"
        // names the file "a?b". The engine stays at its default, Sqlite.
        url.path = text.mid(sqlitePrefix.size());
        if (url.path.isEmpty())
            return refuse(
                error,
                QStringLiteral("Catalogue \"%1\": no database file after \"sqlite:\"").arg(text));
        return url;
    }
    if (text.startsWith(postgresqlPrefix) || text.startsWith(postgresPrefix))
        return parsePostgresql(text, error);
    return refuse(error, QStringLiteral("Catalogue \"%1\": %2").arg(redacted(text), usage));
}

std::optional<CatalogueUrl> CatalogueUrl::parsePostgresql(const QString& text, QString* error) {
    const QUrl qurl(text, QUrl::StrictMode);
    if (!qurl.isValid())
        return refuse(error, QStringLiteral("Catalogue \"%1\": %2").arg(redacted(text), usage));
    // The second test looks for a colon before the last "@", so it also covers a password left
    // empty. A port does not trip it: "u@h:5432" gives "u" to search, and "h:5432" without "@"
    // gives nothing.
    if (!qurl.password().isEmpty() ||
        qurl.authority().section(QLatin1Char('@'), 0, -2).contains(QLatin1Char(':')))
        return refuse(error, passwordRefusal);
    CatalogueUrl url;
    url.engine = Engine::Postgresql;
    url.user = qurl.userName();
    url.host = qurl.host();
    // Filling in the usual port gives an address with ":5432" and one without it the same fields,
    // and so the same destination().
    url.port = qurl.port(5432);
    // The path starts with "/", so "/lab" becomes "lab"; "/a/b" becomes "a/b" and is refused below
    // for its remaining slash.
    url.database = qurl.path().mid(1);
    if (url.host.isEmpty() || url.database.isEmpty() || url.database.contains(QLatin1Char('/')) ||
        qurl.hasFragment())
        return refuse(error, QStringLiteral("Catalogue \"%1\": %2").arg(redacted(text), usage));
    const QUrlQuery query(qurl);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // This comes before parameterProblem() so that a secret meets the fixed refusal, which
        // does not quote the address.
        if (secretParameter(key))
            return refuse(error, passwordRefusal);
        if (const QString problem = parameterProblem(key, value); !problem.isEmpty())
            return refuse(error,
                          QStringLiteral("Catalogue \"%1\": %2").arg(redacted(text), problem));
        url.parameters.emplace_back(key, value);
    }
    return url;
}

QString CatalogueUrl::display() const {
    if (engine == Engine::Sqlite)
        return sqlitePrefix + path;
    const QString who = user.isEmpty() ? QString() : user + QLatin1Char('@');
    QStringList query;
    for (const auto& [key, value] : parameters)
        query << key + QLatin1Char('=') + value;
    return postgresqlPrefix + who + host + QLatin1Char(':') + QString::number(port) +
           QLatin1Char('/') + database +
           (query.isEmpty() ? QString() : QLatin1Char('?') + query.join(QLatin1Char('&')));
}

QString CatalogueUrl::redacted(const QString& text) {
    const int schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return text;
    const int authorityStart = schemeEnd + 3;
    const int queryStart = text.indexOf(QLatin1Char('?'), authorityStart);
    const int fragmentStart = text.indexOf(QLatin1Char('#'), authorityStart);
    int end = text.size();
    // end becomes the nearer of "?" and "#", or stays at the end of the text; a mark that is
    // absent is -1 and must not take part in the minimum.
    for (const int mark : {queryStart, fragmentStart})
        if (mark >= 0)
            end = std::min(end, mark);
    // The user part ends at the last "@" before the query: a password may
    // itself hold an "@" or a "/".
    QString head = text.left(end);
    const int at = head.lastIndexOf(QLatin1Char('@'));
    if (at > authorityStart) {
        const int colon = head.indexOf(QLatin1Char(':'), authorityStart);
        if (colon >= 0 && colon < at)
            head = head.left(colon) + head.mid(at);
    }
    // A "?" behind a "#" is part of the fragment and starts no query, so the rest is copied
    // unchanged.
    if (queryStart < 0 || (fragmentStart >= 0 && fragmentStart < queryStart))
        return head + text.mid(end);
    const int queryEnd = fragmentStart > queryStart ? fragmentStart : text.size();
    QStringList kept;
    for (const QString& item :
         text.mid(queryStart + 1, queryEnd - queryStart - 1).split(QLatin1Char('&')))
        if (!secretParameter(item))
            kept << item;
    // "?sslmode=require&password=x" becomes "?sslmode=require"; when no item is kept, the "?" goes
    // too.
    return head + (kept.isEmpty() ? QString() : QLatin1Char('?') + kept.join(QLatin1Char('&'))) +
           text.mid(queryEnd);
}

// CatalogueStore compares this text for exact equality with the mark on kept runs, so a change of
// its form would leave runs already marked unmatched. The path is resolved as text and the file
// need not exist: "/data/x/../runs.sqlite" gives "/data/runs.sqlite".
QString CatalogueUrl::destination() const {
    // SQLite's in-memory database has no file to name.
    if (engine == Engine::Sqlite && path != QLatin1String(":memory:"))
        return sqlitePrefix + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return display();
}
