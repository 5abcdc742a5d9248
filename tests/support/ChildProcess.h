// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace fpp::test {

// One child program for SimulatorProcess, run without a Qt event loop: POSIX
// fork and exec, or CreateProcess on Windows. The child gets an empty
// standard input and writes its output and errors to two files. It does not
// outlive its starter: on Linux it gets SIGTERM when the thread that started
// it ends, on Windows it sits in a job that ends with the test program.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess(); // kills a child that still runs

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Throws std::runtime_error when the program cannot be started.
    void start(const QString& program, const QStringList& args, const QString& outPath,
               const QString& errPath);
    bool isRunning() const;
    // Asks the child to end and returns at once: SIGTERM, or on Windows,
    // which has none, the stop event of malvorin-sim.
    void requestStop();
    // Asks the child to end, waits up to timeoutMs, then kills it. True
    // when it ended by itself with status 0; else how describes the end.
    bool stop(int timeoutMs, std::string& how);
    // The process id, -1 before start and after stop.
    long long pid() const;

    // Whether a process with this id exists (a finished child not yet
    // reaped still does on POSIX).
    static bool exists(long long pid);
    // The program's path as this system opens it: the cross build writes
    // Unix paths ("/work/.../x.exe"), which Wine shows on drive Z:.
    static QString nativePath(const QString& path);

private:
    struct Child;
    std::unique_ptr<Child> child_;
};

} // namespace fpp::test
