// SPDX-License-Identifier: MIT
#include "Pause.h"

#include <chrono>
#include <thread>

namespace malvorin {

// Sleeps until 500 microseconds before a steady-clock deadline, then yields until it has passed,
// so the wait is not cut short.
void pauseFor(double seconds) {
    // The negated test also returns at once for NaN.
    if (!(seconds > 0))
        return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    constexpr auto margin = std::chrono::microseconds(500);
    if (deadline - Clock::now() > margin)
        std::this_thread::sleep_until(deadline - margin);
    while (Clock::now() < deadline)
        std::this_thread::yield();
}

} // namespace malvorin
