// SPDX-License-Identifier: MIT
#include "fpp/Version.h"
#include "malvorin/Console.h"
#include "measurement/catalogue/InterruptibleStore.h"
#include "measurement/cli/MeasureCommand.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    Console::prepare();
    QCoreApplication app(argc, argv);
    fpp::nameApplication();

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
    const int exit = command.execute();
    // A catalogue statement a stop request left waiting runs on a thread of
    // its own: end without the destructors that would pull its database
    // connection away under it. Every line was written and flushed.
    if (InterruptibleStore::leftBehind()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exit);
    }
    return exit;
}
