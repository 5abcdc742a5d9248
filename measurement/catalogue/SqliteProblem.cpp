// SPDX-License-Identifier: MIT
#include "measurement/catalogue/SqliteProblem.h"

namespace SqliteProblem {
namespace {

// Turns the text of an SQLite error into words a user can act on, by searching it for known
// phrases in either case. explain() asks isLocked() first and then goes through the table in
// order, where the first match wins; a text that matches nothing comes back unchanged.
struct Known {
    const char* words; // in SQLite's message
    const char* meaning;
};

// clang-format off
constexpr Known known[] = {
    {"not a database", "the file is not an SQLite database; give the path of a catalogue file, "
                       "or of one to be made"},
    {"malformed",      "the file is damaged; restore it from a backup, or give another file"},
    {"corrupt",        "the file is damaged; restore it from a backup, or give another file"},
    {"disk is full",   "the disk is full"},
    {"readonly",       "the file cannot be written (read-only)"},
    {"read-only",      "the file cannot be written (read-only)"},
};
// clang-format on

} // namespace

bool isLocked(const QString& sqliteText) {
    return sqliteText.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
           sqliteText.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

QString explain(const QString& sqliteText, int waitedMs) {
    // Dividing by 1000.0 keeps the fraction, so 2500 ms reads as 2.5 s. SQLite's text is filled in
    // last, so a percent sign with a digit in it is not taken for a placeholder.
    if (isLocked(sqliteText))
        return QStringLiteral("the file is locked by another program and stayed locked for %1 s "
                              "(SQLite: %2); try again once that program is done")
            .arg(waitedMs / 1000.0)
            .arg(sqliteText);
    for (const Known& k : known)
        if (sqliteText.contains(QLatin1String(k.words), Qt::CaseInsensitive))
            return QStringLiteral("%1 (SQLite: %2)").arg(QLatin1String(k.meaning), sqliteText);
    return sqliteText;
}

} // namespace SqliteProblem
