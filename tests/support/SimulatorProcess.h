// SPDX-License-Identifier: MIT
#pragma once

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
// (so a crashed test leaves no simulator behind): start it on a long-lived thread.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList& extraArgs = {});
    // SIGTERM, waits for the exit (SIGKILL after 5 s). A simulator that did
    // not exit cleanly (it crashed, or needed the SIGKILL) fails the test.
    ~SimulatorProcess();

    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // "127.0.0.1:PORT" (the --listen address instead when it names one other
    // than 0.0.0.0); empty with --no-tcp.
    QString tcpAddress() const;
    int tcpPort() const;     // -1 with --no-tcp
    int udpPort() const;     // -1 with --no-udp
    QString ptyPath() const; // "/dev/pts/N"; empty with --no-serial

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
    pid_t pid() const { return pid_; }

private:
    struct LogLine {
        QString link;
        QString text;
    };
    QList<LogLine> logLines() const;
    void start(const QStringList& args);
    void waitForReady();
    void parseStartupLine(const QString& line);
    void stop(bool expectCleanExit);

    std::unique_ptr<QTemporaryDir> dir_;
    QString logPath_;
    QString stdoutPath_;
    QString stderrPath_;
    qint64 logOffset_ = 0; // bytes of the log that clearLog() skipped
    pid_t pid_ = -1;
    QString tcpHost_;
    int tcpPort_ = -1;
    int udpPort_ = -1;
    QString ptyPath_;
};

} // namespace fpp::test
