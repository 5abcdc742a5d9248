// SPDX-License-Identifier: MIT
#pragma once

namespace malvorin {

// Waits `seconds` and not much longer. A plain sleep overshoots by a few
// hundred microseconds on a busy machine, which the 1 ms pause before every
// command would pay thousands of times in one measurement; the last stretch
// is therefore waited out by yielding.
void pauseFor(double seconds);

} // namespace malvorin
