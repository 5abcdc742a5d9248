// SPDX-License-Identifier: MIT
#include "tests/support/SimulatorProcess.h"

#include "tests/support/WaitFor.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace fpp::test {

namespace {

// Under Wine a parallel run's first programs wait on the server's start of
// the prefix's services: several seconds each.
#ifdef _WIN32
constexpr int kReadyTimeoutMs = 30000;
#else
constexpr int kReadyTimeoutMs = 10000;
#endif
constexpr int kStopTimeoutMs = 5000;

// A file that cannot be opened reads as empty, so pollers can call this before the child has
// created it.
QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The "=" keeps "--log" from matching a longer option such as "--logfile".
bool hasOption(const QStringList& args, const QString& option) {
    for (const QString& arg : args) {
        if (arg == option || arg.startsWith(option + "=")) {
            return true;
        }
    }
    return false;
}

// The value of "--option VALUE" or "--option=VALUE", empty when absent.
QString optionValue(const QStringList& args, const QString& option) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == option && i + 1 < args.size()) {
            return args[i + 1];
        }
        if (args[i].startsWith(option + "=")) {
            return args[i].mid(option.size() + 1);
        }
    }
    return {};
}

// The log escapes control characters and the backslash as \xNN so that every
// command stays on one line; this undoes it.
QString unescape(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // An escape takes four characters: in "a\x0Ab" the backslash is at 1, "0A" becomes the
        // byte 10, and i moves on to the "b". A backslash without two valid hex digits is copied
        // as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bool ok = false;
            const int value = text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(text[i]);
    }
    // Decoded only once all bytes are rebuilt, because a UTF-8 character may span several of them.
    return QString::fromUtf8(out);
}

} // namespace

// Fills in the missing options, starts the child with its output going to files, and returns only
// when the startup lines have been parsed, so ports and paths are final from then on.
SimulatorProcess::SimulatorProcess(const QStringList& extraArgs)
    : dir_(std::make_unique<QTemporaryDir>()) {
    if (!dir_->isValid()) {
        throw std::runtime_error("SimulatorProcess: cannot create a temporary folder");
    }
    logPath_ = dir_->filePath("commands.log");
    stdoutPath_ = dir_->filePath("stdout.txt");
    stderrPath_ = dir_->filePath("stderr.txt");

    QStringList args = extraArgs;
    // Port 0 lets the system pick a free port, so simulators running side by side do not collide;
    // the number comes back in the startup lines.
    if (!hasOption(args, "--tcp-port")) {
        args << "--tcp-port"
             << "0";
    }
    if (!hasOption(args, "--udp-port")) {
        args << "--udp-port"
             << "0";
    }
    if (!hasOption(args, "--log")) {
        args << "--log" << logPath_;
    } else {
        // The caller's own log file is the one to read. An option without a value leaves the path
        // empty, and logLines() then returns nothing.
        logPath_ = optionValue(args, "--log");
    }
    child_.start(programPath(), args, stdoutPath_, stderrPath_);
    try {
        waitForReady();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the child is ended here. The
        // exception already reports the failure, hence no second one for an unclean exit.
        stop(false);
        throw;
    }
}

SimulatorProcess::~SimulatorProcess() {
    stop(true);
}

// Rereads the whole standard output every 5 ms until it holds a line "ready", then parses all its
// lines. Parsing waits for that line so that a half-written port number is never taken.
void SimulatorProcess::waitForReady() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Windows' C runtime ends the lines with "\r\n".
        const QList<QByteArray> lines = readWhole(stdoutPath_).replace("\r\n", "\n").split('\n');
        for (const QByteArray& line : lines) {
            if (line == "ready") {
                for (const QByteArray& l : lines) {
                    parseStartupLine(QString::fromUtf8(l));
                }
                return;
            }
        }
        // An early exit is reported at once instead of using up the whole timeout.
        if (!isRunning()) {
            throw std::runtime_error("malvorin-sim ended before it was ready: " +
                                     standardError().toStdString());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("malvorin-sim was not ready within " +
                             std::to_string(kReadyTimeoutMs / 1000) +
                             " s: " + standardError().toStdString());
}

void SimulatorProcess::parseStartupLine(const QString& line) {
    const QString kind = line.section(' ', 0, 0);
    const QString value = line.section(' ', 1);
    if (kind == "tcp") {
        tcpPort_ = value.section(':', -1).toInt();
        const QString host = value.section(':', 0, -2);
        tcpHost_ = host == "0.0.0.0" ? QStringLiteral("127.0.0.1") : host;
    } else if (kind == "udp") {
        udpPort_ = value.section(':', -1).toInt();
    } else if (kind == "pty") {
        ptyPath_ = value;
    }
}

// Does nothing when no child was started. Otherwise it waits up to kStopTimeoutMs, and an unclean
// end becomes a test failure only if expectCleanExit is set; ADD_FAILURE does not throw, so the
// destructor may use it.
void SimulatorProcess::stop(bool expectCleanExit) {
    if (child_.pid() < 0) {
        return;
    }
    std::string how;
    const bool clean = child_.stop(kStopTimeoutMs, how);
    // A simulator that crashed during the test, or on its way out, is a
    // fault of its own that the test would otherwise not see.
    if (expectCleanExit && !clean) {
        ADD_FAILURE() << "malvorin-sim did not end cleanly (" << how
                      << "): " << standardError().toStdString();
    }
}

bool SimulatorProcess::isRunning() const {
    return child_.isRunning();
}

void SimulatorProcess::requestStop() {
    child_.requestStop();
}

// The port stays -1 until a "tcp" startup line sets it, which is how a simulator without TCP is
// recognised.
QString SimulatorProcess::tcpAddress() const {
    return tcpPort_ < 0 ? QString() : QStringLiteral("%1:%2").arg(tcpHost_).arg(tcpPort_);
}

int SimulatorProcess::tcpPort() const {
    return tcpPort_;
}

int SimulatorProcess::udpPort() const {
    return udpPort_;
}

QString SimulatorProcess::ptyPath() const {
    return ptyPath_;
}

QString SimulatorProcess::programPath() {
    return ChildProcess::nativePath(QStringLiteral(MALVORIN_SIM_PATH));
}

bool SimulatorProcess::hasOwnPty() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

// An empty result tells FPP_SKIP_WITHOUT_SERIAL to skip the test.
QString SimulatorProcess::serialPort() const {
    return hasOwnPty() ? ptyPath_ : qEnvironmentVariable("FPP_TEST_SERIAL_PORT");
}

QString SimulatorProcess::serialControlAddress() const {
    return hasOwnPty() ? tcpAddress() : qEnvironmentVariable("FPP_TEST_SERIAL_CONTROL");
}

QString SimulatorProcess::serialSkipReason() {
    return hasOwnPty() ? QStringLiteral("the simulator was started with --no-serial")
                       : QStringLiteral("Windows has no pseudo-terminals: set FPP_TEST_SERIAL_PORT "
                                        "(and FPP_TEST_SERIAL_CONTROL) to a simulator's port");
}

QString SimulatorProcess::noOwnPtyReason() {
    return QStringLiteral("Windows has no pseudo-terminals, and this test needs the simulator's "
                          "own serial line (its options, state or log)");
}

QString SimulatorProcess::standardError() const {
    return QString::fromUtf8(readWhole(stderrPath_));
}

// Reads the log afresh on each call, starting at logOffset_. The offset counts bytes, so the cut
// is made before any decoding.
QList<SimulatorProcess::LogLine> SimulatorProcess::logLines() const {
    QList<LogLine> result;
    if (logPath_.isEmpty()) {
        return result;
    }
    const QByteArray text = readWhole(logPath_).mid(static_cast<int>(logOffset_));
    // Only whole lines: the simulator may be writing the next one right now.
    const int end = text.lastIndexOf('\n');
    if (end < 0) {
        return result;
    }
    for (const QByteArray& line : text.left(end).split('\n')) {
        // The first word is the link: "tcp smu1 measure" gives link "tcp" and text "smu1 measure".
        // Lines with no space, or starting with one, are dropped.
        const int space = line.indexOf(' ');
        if (space <= 0) {
            continue;
        }
        result.append({QString::fromUtf8(line.left(space)), unescape(line.mid(space + 1))});
    }
    return result;
}

QStringList SimulatorProcess::commands() const {
    QStringList result;
    for (const LogLine& line : logLines()) {
        result << line.text;
    }
    return result;
}

QStringList SimulatorProcess::commandsOn(const QString& link) const {
    QStringList result;
    for (const LogLine& line : logLines()) {
        if (line.link == link) {
            result << line.text;
        }
    }
    return result;
}

// The count starts from the last clearLog(), not from the simulator's start.
bool SimulatorProcess::waitForCommands(int count, int timeoutMs) const {
    return waitFor([&] { return commands().size() >= count; }, timeoutMs);
}

// Moves the offset just past the last complete line, so a command still being written is seen
// whole later. With no newline yet, lastIndexOf gives -1 and the offset is 0.
void SimulatorProcess::clearLog() {
    const QByteArray text = readWhole(logPath_);
    logOffset_ = text.lastIndexOf('\n') + 1;
}

} // namespace fpp::test
