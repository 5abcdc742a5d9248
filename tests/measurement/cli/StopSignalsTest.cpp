// SPDX-License-Identifier: MIT
// The stop requests of a command-line run, sent to a probe process as a user,
// a terminal or a service manager sends them: the run is told to stop, the
// exit status names the request, and a second request ends the program at
// once. Linux: signals. Windows: the console's control events (Ctrl-Break to
// the probe's own process group; Ctrl-C and a closed console reach every
// process of a console, this test's runner too).
#include <QProcess>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

class StopProbe {
public:
    explicit StopProbe(const QStringList& arguments = {}) {
#if defined(_WIN32)
        // A group of its own, so that Ctrl-Break reaches the probe alone.
        process_.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
            args->flags |= CREATE_NEW_PROCESS_GROUP;
        });
#endif
        process_.start(QStringLiteral(STOP_SIGNALS_PROBE), arguments);
    }
    ~StopProbe() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    StopProbe(const StopProbe&) = delete;
    StopProbe& operator=(const StopProbe&) = delete;

    // The next line of its output, or "" when none comes in time.
    QByteArray line() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                return {};
        return process_.readLine().trimmed();
    }
    bool finished() {
        return process_.waitForFinished(10000);
    }
    QProcess& process() {
        return process_;
    }

private:
    QProcess process_;
};

struct Request {
    const char* name;
    int kind;     // the signal or console event sent
    int received; // what StopSignals reports
    int status;   // the exit status
};

#if defined(_WIN32)
bool send(QProcess& process, int event) {
    return GenerateConsoleCtrlEvent(DWORD(event), DWORD(process.processId())) != FALSE;
}
// SIGBREAK in MinGW's C runtime.
const Request requests[] = {{"Ctrl-Break", CTRL_BREAK_EVENT, 21, 128 + 21}};
#else
bool send(QProcess& process, int signal) {
    return ::kill(pid_t(process.processId()), signal) == 0;
}
const Request requests[] = {
    {"SIGINT", SIGINT, SIGINT, 3},
    {"SIGTERM", SIGTERM, SIGTERM, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, SIGHUP, 128 + SIGHUP},
};
#endif

// Sends a request once the probe watches; false (and the test skipped)
// where the system can deliver none, as Wine without a console window.
bool request(StopProbe& probe, const Request& r) {
    EXPECT_EQ(probe.line(), "ready");
    return send(probe.process(), r.kind);
}

TEST(StopSignals, EachRequestStopsTheRunWithItsExitStatus) {
    for (const Request& r : requests) {
        SCOPED_TRACE(r.name);
        StopProbe probe;
        if (!request(probe, r))
            GTEST_SKIP() << "no console to send " << r.name << " through";
        EXPECT_EQ(probe.line(), "stopped " + QByteArray::number(r.received));
        ASSERT_TRUE(probe.finished());
        EXPECT_EQ(probe.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.process().exitCode(), r.status);
    }
}

// While the end sequence runs, the same request again ends the program.
TEST(StopSignals, ASecondRequestEndsTheProgramAtOnce) {
    for (const Request& r : requests) {
        SCOPED_TRACE(r.name);
        StopProbe probe({QStringLiteral("--linger")});
        if (!request(probe, r))
            GTEST_SKIP() << "no console to send " << r.name << " through";
        ASSERT_EQ(probe.line(), "stopped " + QByteArray::number(r.received));
        ASSERT_TRUE(send(probe.process(), r.kind));
        ASSERT_TRUE(probe.finished()) << "the end sequence ran its course";
#if defined(_WIN32)
        EXPECT_EQ(DWORD(probe.process().exitCode()), DWORD(STATUS_CONTROL_C_EXIT));
#else
        EXPECT_EQ(probe.process().exitStatus(), QProcess::CrashExit);
#endif
    }
}

} // namespace
