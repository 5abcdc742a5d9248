// SPDX-License-Identifier: MIT
#include "app/StartupClock.h"

#include "malvorin/Logging.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>

namespace {

// "Startup" at the level LOG names, at most info.
std::shared_ptr<spdlog::logger> startupLogger() {
    static const auto logger = [] {
        auto named = malvorin::logging::namedLogger("Startup");
        // The lower level lets more through: a threshold of warn becomes info, while debug stays
        // debug.
        named->set_level(
            std::min(spdlog::level::info, malvorin::logging::thresholdFromEnv(std::getenv("LOG"))));
        return named;
    }();
    return logger;
}

QElapsedTimer& sinceEntry() {
    static QElapsedTimer timer;
    return timer;
}

} // namespace

void StartupClock::start() {
    sinceEntry().start();
}

void StartupClock::mark(const char* what) {
    // Without an earlier start() the timer is invalid and the mark is dropped.
    if (!sinceEntry().isValid())
        return;
    // Nanoseconds divided by 1e6 keep the fraction of a millisecond: 84,200,000 ns prints as 84.2
    // ms.
    startupLogger()->debug("start-up: {}, {:.1f} ms", what,
                           double(sinceEntry().nsecsElapsed()) / 1e6);
}
