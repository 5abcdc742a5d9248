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
//
// SELECTION: --sample, --operator, --map NAME, --from, --to DATE, --limit N.
//
// The catalogue is --catalogue, else FPP_CATALOGUE, else the SQLite file in
// the profile folder.
class CatalogueCommand {
public:
    enum Exit { Ok = 0, Failed = 1, BadUsage = 2 };

    CatalogueCommand(QTextStream& out, QTextStream& err);

    // arguments with the program name first, as QCoreApplication gives them.
    // Output that did not all reach standard output (a full disk) makes the
    // command fail, with the reason on standard error.
    int run(const QStringList& arguments, const QString& defaultUrl);

private:
    int dispatch(const QStringList& arguments, const QString& defaultUrl);
    // Writes to standard output; false (and the reason kept) when it failed,
    // and nothing more is written after a failure.
    bool put(const QByteArray& bytes);
    bool put(const QString& text);
    int list(const QString& url, const RunFilter& filter, bool json);
    int show(const QString& url, const QString& idText);
    int exportRuns(const QString& url, RunStream::Format format, const RunFilter& filter,
                   bool byteOrderMark);
    int usageError(const QString& message);
    int failed(const QString& error);

    QTextStream& out_;
    QTextStream& err_;
    QString outputFailure_;
};
