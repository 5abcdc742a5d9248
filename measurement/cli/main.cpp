// SPDX-License-Identifier: MIT
#include "fpp/Version.h"
#include "malvorin/Console.h"
#include "measurement/cli/MeasureCommand.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    Console::prepare();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(fpp::organisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(fpp::app_name));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(fpp::version));

    MeasureCommand command;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (const auto error = command.parse(args)) {
        Console::err(QStringLiteral("fpp-measure: ") + *error + QLatin1Char('\n'));
        return MeasureCommand::BadOptions;
    }
    switch (command.request()) {
    case MeasureCommand::Request::Help:
        Console::out(MeasureCommand::usage());
        return MeasureCommand::outputChecked(MeasureCommand::Completed);
    case MeasureCommand::Request::Version:
        Console::out(QStringLiteral("fpp-measure ") + QCoreApplication::applicationVersion() +
                     QLatin1Char('\n'));
        return MeasureCommand::outputChecked(MeasureCommand::Completed);
    case MeasureCommand::Request::Run:
        break;
    }
    return command.execute();
}
