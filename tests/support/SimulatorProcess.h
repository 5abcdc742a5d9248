// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/ChildProcess.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

class QTemporaryDir;

namespace fpp::test {

// Runs the simulated instrument (malvorin-sim) as a child process for the
// length of a test.
//
//   SimulatorProcess sim({"--model", "R-860"});
//   Device dev(sim.tcpAddress());  ...  EXPECT_EQ(sim.commands().back(), "smu1 measure");
//
// The constructor adds "--tcp-port 0 --udp-port 0 --log <temporary file>" unless
// the caller gives those options, starts the simulator and waits up to 10 s for
// its "ready" line; on failure it throws std::runtime_error carrying the
// simulator's standard error. It needs no Qt event loop (it polls files and
// the child's state), so it works in plain GoogleTest programs as well as in
// widget tests. The child gets SIGTERM if the thread that started it dies
// (so a crashed test leaves no simulator behind): start it on a long-lived
// thread. On Windows it ends with the test program (see ChildProcess).
//
// Windows has no pseudo-terminals, so the simulator there has no serial line
// of its own: ptyPath() is empty. A test that needs "an instrument over
// serial" takes serialPort() instead, which on Windows is the COM port of a
// simulator outside the test (FPP_TEST_SERIAL_PORT, with its TCP side at
// FPP_TEST_SERIAL_CONTROL): that one has its own options, state and log,
// shared with other tests, not this process's. A test that needs this
// simulator's own serial line starts with FPP_SKIP_WITHOUT_OWN_PTY().
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList& extraArgs = {});
    // Asks the simulator to end (SIGTERM; on Windows its stop event), waits
    // for the exit (kills it after 5 s). A simulator that did not exit
    // cleanly (it crashed, or had to be killed) fails the test.
    ~SimulatorProcess();

    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // "127.0.0.1:PORT" (the --listen address instead when it names one other
    // than 0.0.0.0); empty with --no-tcp.
    QString tcpAddress() const;
    int tcpPort() const;     // -1 with --no-tcp
    int udpPort() const;     // -1 with --no-udp
    QString ptyPath() const; // "/dev/pts/N"; empty with --no-serial and on Windows

    // Whether simulators here have a pseudo-terminal (not on Windows).
    static bool hasOwnPty();
    // The serial line to reach an instrument: ptyPath() where there are
    // pseudo-terminals, else the outside simulator's port (empty when
    // FPP_TEST_SERIAL_PORT is not set; serialSkipReason() says why).
    QString serialPort() const;
    // The TCP address of the instrument behind serialPort(): tcpAddress(),
    // or FPP_TEST_SERIAL_CONTROL for the outside simulator.
    QString serialControlAddress() const;
    static QString serialSkipReason();
    static QString noOwnPtyReason();
    // The simulator program, for tests that start it themselves.
    static QString programPath();

    // The logged command texts in arrival order, without the link word. A
    // command is logged before its reply is sent; one that awaits no reply
    // may show a moment after it was written (see waitForCommands).
    QStringList commands() const;
    // Only the commands that arrived on one link: "tcp" or "serial".
    QStringList commandsOn(const QString& link) const;
    // Forgets the commands logged so far (later calls see only newer ones).
    void clearLog();
    // Waits (processing Qt events, as waitFor does) until at least count
    // commands are logged; false when timeoutMs pass first.
    bool waitForCommands(int count, int timeoutMs = 5000) const;

    // The simulator's standard error so far (diagnostics, for failure messages).
    QString standardError() const;
    // True while the child runs.
    bool isRunning() const;
    // Asks the simulator to end now, as SIGTERM does, without waiting (a
    // test whose instrument goes away); the end still has to be clean.
    void requestStop();
    pid_t pid() const { return static_cast<pid_t>(child_.pid()); }

private:
    struct LogLine {
        QString link;
        QString text;
    };
    QList<LogLine> logLines() const;
    void waitForReady();
    void parseStartupLine(const QString& line);
    void stop(bool expectCleanExit);

    std::unique_ptr<QTemporaryDir> dir_;
    QString logPath_;
    QString stdoutPath_;
    QString stderrPath_;
    qint64 logOffset_ = 0; // bytes of the log that clearLog() skipped
    ChildProcess child_;
    QString tcpHost_;
    int tcpPort_ = -1;
    int udpPort_ = -1;
    QString ptyPath_;
};

} // namespace fpp::test

// Skips the test where the simulator has no serial line of its own
// (Windows), with the reason.
#define FPP_SKIP_WITHOUT_OWN_PTY()                                                                 \
    if (!::fpp::test::SimulatorProcess::hasOwnPty())                                               \
    GTEST_SKIP() << ::fpp::test::SimulatorProcess::noOwnPtyReason().toStdString()

// Skips the test when sim.serialPort() is empty (Windows without an outside
// simulator), with the reason.
#define FPP_SKIP_WITHOUT_SERIAL(sim)                                                               \
    if ((sim).serialPort().isEmpty())                                                              \
    GTEST_SKIP() << ::fpp::test::SimulatorProcess::serialSkipReason().toStdString()
