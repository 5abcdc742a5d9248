// SPDX-License-Identifier: MIT
#include "fpp/Version.h"
#include "measurement/cli/MeasureCommand.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(fpp::organisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(fpp::app_name));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(fpp::version));

    MeasureCommand command;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (const auto error = command.parse(args)) {
        std::fprintf(stderr, "fpp-measure: %s\n", qPrintable(*error));
        return MeasureCommand::BadOptions;
    }
    switch (command.request()) {
    case MeasureCommand::Request::Help:
        std::fputs(qPrintable(MeasureCommand::usage()), stdout);
        return MeasureCommand::Completed;
    case MeasureCommand::Request::Version:
        std::printf("fpp-measure %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return MeasureCommand::Completed;
    case MeasureCommand::Request::Run:
        break;
    }
    return command.execute();
}
