// SPDX-License-Identifier: MIT
// A full default measurement against the simulated instrument on a
// pseudo-terminal with no reading delay, timed against the floor that the
// run's own waits set: the settle, reference and apply waits and the 1 ms
// pause before every command. What lies above the floor is the engine's and
// the link's own cost.
#include "malvorin/Device.h"
#include "malvorin/Pause.h"
#include "measurement/CheckedRun.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsProfile.h"
#include "tests/support/SimulatorProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>

namespace {

struct Figures {
    double wall;
    double replay;
    double floor;
    int commands;
};

// Commands that set something are sent without awaiting a reply.
bool awaitsReply(const QString& command) {
    return !command.contains(QLatin1String(" set ")) &&
           !command.startsWith(QLatin1String("io digital write"));
}

// The same exchanges and waits without the engine: the command log of the
// run sent again through the library, then the run's own waits in one piece.
double replay(const QStringList& commands, double waits) {
    fpp::test::SimulatorProcess sim({"--command-gap-ms", "1"});
    malvorin::Device dev(sim.ptyPath().toStdString());
    const auto start = std::chrono::steady_clock::now();
    for (const QString& c : commands)
        dev.command(c.toStdString(), awaitsReply(c));
    malvorin::pauseFor(waits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Figures measureOnce() {
    // The simulator ends a command that could go on ("smu1 oneshot 0") after
    // a quiet gap; the shortest keeps its own latency out of the figure.
    fpp::test::SimulatorProcess sim({"--command-gap-ms", "1"});
    SheetResistivity sr;
    ProfileSettings s = SettingsProfile::defaultLastUsed(QDir::tempPath());
    std::get<CheckedRun>(CheckedRun::check(s, sim.ptyPath(), /*save=*/false)).handTo(sr);

    const auto start = std::chrono::steady_clock::now();
    sr.run();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const QStringList log = sim.commands();
    const int commands = log.size();
    // Two settle waits (line 54 up and down) and, per repeat, the 0.01 s
    // reference and 0.1 s apply waits; every command is preceded by 1 ms.
    const double waits = 2 * 0.05 + s.repeats * (0.01 + 0.1);
    const double floor = waits + commands * 0.001;
    return {wall, replay(log, waits), floor, commands};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("full default measurement (target 100 mA in 0.01 V steps, 25 repeats) over a "
                "pseudo-terminal\n");
    double best = 1e9, bestEngine = 1e9;
    for (int i = 0; i < runs; ++i) {
        const Figures f = measureOnce();
        const double ratio = f.wall / f.floor;
        const double engine = f.wall / f.replay;
        best = std::min(best, ratio);
        bestEngine = std::min(bestEngine, engine);
        std::printf("run %d: %d commands, wall %.3f s, floor %.3f s (ratio %.4f), the same "
                    "exchanges and waits without the engine %.3f s (ratio %.4f)\n",
                    i + 1, f.commands, f.wall, f.floor, ratio, f.replay, engine);
    }
    std::printf("best: %.2f %% over the floor of the waits; the engine adds %.2f %% to its own "
                "exchanges and waits\n",
                (best - 1) * 100, (bestEngine - 1) * 100);
    return 0;
}
