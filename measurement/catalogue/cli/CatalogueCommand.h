// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunFilter.h"
#include "measurement/catalogue/cli/RunStream.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// fpp-catalogue: lists, shows and exports the runs of a catalogue.
//
//   fpp-catalogue [--catalogue URL] list [SELECTION] [--json]
//   fpp-catalogue [--catalogue URL] show ID
//   fpp-catalogue [--catalogue URL] export --format csv|json [SELECTION] [--no-bom]
//   fpp-catalogue pending
//   fpp-catalogue [--catalogue URL] sync
//
// SELECTION: --sample, --operator, --map NAME, --from, --to DATE, --limit N.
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
    // Output that did not all reach standard output (a full disk) makes the
    // command fail, with the reason on standard error.
    int run(const QStringList& arguments, const QString& defaultUrl,
            const QString& localUrl = QString());

private:
    int dispatch(const QStringList& arguments, const QString& defaultUrl, const QString& localUrl);
    // Writes to standard output; false (and the reason kept) when it failed,
    // and nothing more is written after a failure.
    bool put(const QByteArray& bytes);
    bool put(const QString& text);
    int list(const QString& url, const RunFilter& filter, bool json);
    int show(const QString& url, const QString& idText);
    int exportRuns(const QString& url, RunStream::Format format, const RunFilter& filter,
                   bool byteOrderMark);
    int pending(const QString& localUrl);
    int sync(const QString& localUrl, const QString& only);
    int usageError(const QString& message);
    int failed(const QString& error);
    void warn(const QStringList& warnings);

    QTextStream& out_;
    QTextStream& err_;
    QString outputFailure_;
};
