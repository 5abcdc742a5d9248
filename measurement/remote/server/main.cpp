// SPDX-License-Identifier: MIT
#include "ServerCommand.h"
#include "fpp/Version.h"
#include "malvorin/Console.h"

#include <QCoreApplication>

// Turns the command line into one of three outcomes: a refused option is reported with status 2,
// help or version text ends with status 0, and otherwise execute() runs and its result becomes the
// exit status.
int main(int argc, char** argv) {
    Console::prepare();
    QCoreApplication app(argc, argv);
    fpp::nameApplication();

    ServerCommand command;
    QStringList args = QCoreApplication::arguments();
    // The first entry is the program's own name, which is no option.
    args.removeFirst();
    if (const auto error = command.parse(args)) {
        Console::err(QStringLiteral("fpp-server: ") + *error + QLatin1Char('\n'));
        return ServerCommand::BadOptions;
    }
    switch (command.request()) {
    case ServerCommand::Request::Help:
        Console::out(ServerCommand::usage());
        return ServerCommand::Stopped;
    case ServerCommand::Request::Version:
        Console::out(QStringLiteral("fpp-server ") + QCoreApplication::applicationVersion() +
                     QLatin1Char('\n'));
        return ServerCommand::Stopped;
    case ServerCommand::Request::Serve:
        break;
    }
    return command.execute();
}
