// SPDX-License-Identifier: MIT
// A full default measurement against the simulated instrument on a
// pseudo-terminal with no reading delay, timed against the floor that the
// run's own waits set: the settle, reference and apply waits and the 1 ms
// pause before every command. What lies above the floor is the engine's and
// the link's own cost.
#include "measurement/MeasurementSetup.h"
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
    double floor;
    int commands;
};

Figures measureOnce() {
    // The simulator ends a command that could go on ("smu1 oneshot 0") after
    // a quiet gap; the shortest keeps its own latency out of the figure.
    fpp::test::SimulatorProcess sim({"--command-gap-ms", "1"});
    SheetResistivity sr;
    ProfileSettings s = SettingsProfile::defaultLastUsed(QDir::tempPath());
    MeasurementSetup::handOver(sr, s, sim.ptyPath(), /*save=*/false);

    const auto start = std::chrono::steady_clock::now();
    sr.run();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const int commands = sim.commands().size();
    // Two settle waits (line 54 up and down) and, per repeat, the 0.01 s
    // reference and 0.1 s apply waits; every command is preceded by 1 ms.
    const double floor = 2 * 0.05 + s.repeats * (0.01 + 0.1) + commands * 0.001;
    return {wall, floor, commands};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("full default measurement (target 100 mA in 0.01 V steps, 25 repeats) over a "
                "pseudo-terminal\n");
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const Figures f = measureOnce();
        const double ratio = f.wall / f.floor;
        best = std::min(best, ratio);
        std::printf("run %d: %d commands, wall %.3f s, floor %.3f s, ratio %.4f (+%.2f %%)\n",
                    i + 1, f.commands, f.wall, f.floor, ratio, (ratio - 1) * 100);
    }
    std::printf("best ratio %.4f (+%.2f %% over the floor)\n", best, (best - 1) * 100);
    return 0;
}
