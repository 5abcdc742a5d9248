// SPDX-License-Identifier: MIT
// malvorin-sim: a simulated source measure unit with a four-point-probe
// sample, reachable over TCP, UDP discovery and a pseudo-terminal. Tests,
// benchmarks and users without hardware run against it; see --help.
#include "tools/malvorin-sim/SignalWatcher.h"
#include "tools/malvorin-sim/SimOptions.h"
#include "tools/malvorin-sim/Simulator.h"

#include "malvorin/Console.h"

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
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "malvorin-sim: %s\n", error.toLocal8Bit().constData());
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
        std::fprintf(stderr, "malvorin-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    simulator.announce();
    return app.exec();
}
