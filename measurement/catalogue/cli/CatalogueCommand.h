// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// fpp-catalogue: lists, shows and exports the runs of a catalogue.
//
//   fpp-catalogue [--catalogue URL] list [--sample NAME] [--operator NAME] [--json]
//   fpp-catalogue [--catalogue URL] show ID
//   fpp-catalogue [--catalogue URL] export --format csv|json [--sample NAME]
//   fpp-catalogue pending
//   fpp-catalogue [--catalogue URL] sync
//
// The catalogue is --catalogue, else FPP_CATALOGUE, else the SQLite file in
// the profile folder. pending and sync work on the station's local
// catalogue (the SQLite file in the profile folder), where runs wait while
// their lab catalogue cannot be reached: pending lists them and the
// catalogue each waits for, sync sends each to its own (with --catalogue,
// only those for that catalogue, and those kept before their destination
// was recorded).
class CatalogueCommand {
public:
    enum Exit { Ok = 0, Failed = 1, BadUsage = 2 };

    CatalogueCommand(QTextStream& out, QTextStream& err);

    // arguments with the program name first, as QCoreApplication gives them;
    // localUrl: the station's local catalogue (pending, sync).
    int run(const QStringList& arguments, const QString& defaultUrl,
            const QString& localUrl = QString());

private:
    int list(const QString& url, const QString& sample, const QString& operatorName, bool json);
    int show(const QString& url, const QString& idText);
    int exportRuns(const QString& url, const QString& format, const QString& sample);
    int pending(const QString& localUrl);
    int sync(const QString& localUrl, const QString& only);
    int usageError(const QString& message);
    void warn(const QStringList& warnings);

    QTextStream& out_;
    QTextStream& err_;
};
