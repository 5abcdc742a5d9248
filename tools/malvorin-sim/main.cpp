// SPDX-License-Identifier: MIT
// malvorin-sim: a simulated source measure unit with a four-point-probe
// sample, reachable over TCP, UDP discovery and a pseudo-terminal. Tests,
// benchmarks and users without hardware run against it; see --help.
#include "malvorin/Console.h"
#include "tools/malvorin-sim/SignalWatcher.h"
#include "tools/malvorin-sim/SimOptions.h"
#include "tools/malvorin-sim/Simulator.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    Console::prepare();
    malvorin::sim::SignalWatcher::ignoreBrokenPipes();
    QCoreApplication app(argc, argv);
    QString error;
    QString help;
    const auto options = malvorin::sim::SimOptions::parse(app.arguments(), error, help);
    if (!options) {
        if (!help.isEmpty()) {
            Console::out(help);
            return 0;
        }
        Console::err(QStringLiteral("malvorin-sim: ") + error + QLatin1Char('\n'));
        return 2;
    }
    malvorin::sim::SignalWatcher watcher;
    if (!watcher.install()) {
        std::fprintf(stderr, "malvorin-sim: cannot install signal handlers\n");
        return 1;
    }
    QObject::connect(&watcher, &malvorin::sim::SignalWatcher::terminationRequested, &app,
                     &QCoreApplication::quit);
    malvorin::sim::Simulator simulator(*options);
    if (!simulator.start(error)) {
        Console::err(QStringLiteral("malvorin-sim: ") + error + QLatin1Char('\n'));
        return 1;
    }
    simulator.announce();
    return app.exec();
}
