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
//
// The catalogue is --catalogue, else FPP_CATALOGUE, else the SQLite file in
// the profile folder.
class CatalogueCommand {
public:
    enum Exit { Ok = 0, Failed = 1, BadUsage = 2 };

    CatalogueCommand(QTextStream& out, QTextStream& err);

    // arguments with the program name first, as QCoreApplication gives them.
    int run(const QStringList& arguments, const QString& defaultUrl);

private:
    int list(const QString& url, const QString& sample, const QString& operatorName, bool json);
    int show(const QString& url, const QString& idText);
    int exportRuns(const QString& url, const QString& format, const QString& sample);
    int usageError(const QString& message);

    QTextStream& out_;
    QTextStream& err_;
};
