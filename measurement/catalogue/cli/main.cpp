// SPDX-License-Identifier: MIT
#include "fpp/Version.h"
#include "malvorin/Console.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/cli/CatalogueCommand.h"
#include "measurement/files/SettingsProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Sets up the console, the application and UTF-8 text streams on standard output and standard
// error, then hands the arguments and both catalogue URLs to CatalogueCommand, whose result
// becomes the exit code.
int main(int argc, char** argv) {
    Console::prepare();
    QCoreApplication app(argc, argv);
    fpp::nameApplication("fpp-catalogue");

    QFile outFile;
    QFile errFile;
    outFile.open(stdout, QIODevice::WriteOnly);
    errFile.open(stderr, QIODevice::WriteOnly);
    QTextStream out(&outFile);
    QTextStream err(&errFile);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");

    // A variable set to nothing counts as unset. localUrl is passed on either way, since pending
    // and sync use it.
    const QString fromEnvironment = qEnvironmentVariable("FPP_CATALOGUE");
    const QString localUrl = CatalogueUrl::defaultUrl(SettingsProfile::profileFolder());
    const QString defaultUrl = fromEnvironment.isEmpty() ? localUrl : fromEnvironment;
    CatalogueCommand command(out, err);
    const int exit = command.run(QCoreApplication::arguments(), defaultUrl, localUrl);
    out.flush();
    err.flush();
    return exit;
}
