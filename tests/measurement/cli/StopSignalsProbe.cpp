// SPDX-License-Identifier: MIT
// Not a test: a run that waits for a stop request as fpp-measure does. It
// prints "ready", waits (bounded) for the watched flag, prints "stopped N"
// with the number StopSignals received, and exits with the status fpp-measure
// would give a run that ended with a warning. With --linger its end sequence
// takes 20 s, time for a second request to end it at once.
#include "measurement/cli/StopSignals.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// fpp-measure's status for a run ended by a stop request.
constexpr int endedWithAWarning = 3;

void waitUpTo(std::chrono::seconds limit, const std::atomic<bool>* stop) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while ((!stop || !*stop) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

int main(int argc, char** argv) {
    const bool linger = argc > 1 && std::strcmp(argv[1], "--linger") == 0;
    StopSignals signals;
    std::atomic<bool> stop{false};
    signals.watch(&stop);
    std::puts("ready");
    std::fflush(stdout);
    waitUpTo(std::chrono::seconds(20), &stop);
    std::printf("stopped %d\n", StopSignals::received());
    std::fflush(stdout);
    if (linger)
        waitUpTo(std::chrono::seconds(20), nullptr);
    return StopSignals::exitStatus(endedWithAWarning);
}
