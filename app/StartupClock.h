// SPDX-License-Identifier: MIT
#pragma once

// Where the start-up's time goes: each mark is a debug line of the log
// ("start-up: the window built, 84.2 ms"), counted from the program's entry.
// Seen with LOG=debug; silent otherwise.
class StartupClock {
public:
    // Sets the clock to zero; the program's entry calls it first.
    static void start();
    static void mark(const char* what);
};
