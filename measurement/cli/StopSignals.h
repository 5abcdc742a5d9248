// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

// The ways a command-line run is ended early, all taken as a stop request so
// that the run performs its end sequence and leaves the instrument idle:
// Ctrl-C (SIGINT), SIGTERM (what `timeout`, service managers and a logout
// send), SIGHUP (a closed terminal) and a closed standard output (SIGPIPE on
// the write, e.g. `fpp-measure ... | head -1`). A second SIGINT, SIGTERM or
// SIGHUP ends the program at once; SIGPIPE stays caught, so later writes
// fail with EPIPE instead of ending the program.
//
// Windows has the console's control events instead: Ctrl-C (as SIGINT),
// Ctrl-Break (as SIGBREAK, 21), a closed console window (as SIGHUP, 1), a
// log-off or shut-down (as SIGTERM, 15). For the last three Windows ends the
// process once the handler returns, so the handler waits up to 4 s for the
// run's end sequence (the destructor) first. A second Ctrl-C or Ctrl-Break
// ends the program at once.
//
// The handler only stores to lock-free atomics: the first signal's number
// and the watched stop flag. One instance at a time; the destructor restores
// the default actions.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The flag a signal sets, or nullptr; set now when a signal already came.
    void watch(std::atomic<bool>* stop);
    // Sets the watched flag again when a signal came: for a run that clears
    // its stop flag as it starts.
    void reassert() const;
    // The number of the first signal received, 0 while none came.
    static int received();
    // The exit status for a run that ended with `status`: 128 + the signal
    // for a signal other than Ctrl-C, else `status`.
    static int exitStatus(int status);
};
