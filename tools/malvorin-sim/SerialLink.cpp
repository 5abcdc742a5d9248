// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/SerialLink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace malvorin::sim {

namespace {

// Replies the host has not read yet are kept up to this much, like the
// output buffer of a real port; beyond it they are lost.
constexpr int kMaxUnsent = 64 * 1024;

// Raw mode turns off echo, line editing and newline translation. With echo on, the terminal would
// return each reply to the master, where onReadable would take it for a command.
bool makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Reads errno, so call it straight after the call that failed.
QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString SerialLink::unavailableReason() {
    return {};
}

SerialLink::SerialLink(CommandDispatcher& dispatcher, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher),
      replies_([this](const QByteArray& bytes) { write(bytes); }, this) {
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);
    quiet_.setInterval(dispatcher.options().commandGapMs);
    connect(&quiet_, &QTimer::timeout, this, &SerialLink::onQuiet);
}

// The notifiers go before the descriptors they watch are closed.
SerialLink::~SerialLink() {
    readNotifier_.reset();
    writeNotifier_.reset();
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool SerialLink::open(QString& error) {
    // Non-blocking, so that onWritable stops when the terminal's buffer is full instead of
    // stalling the event loop. After a failure further down, the descriptors stay in the members
    // and the destructor closes them.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = systemError("cannot create a pseudo-terminal");
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = systemError("ptsname");
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0 || !makeRaw(slave_)) {
        error = systemError("cannot set up the pseudo-terminal");
        return false;
    }
    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &SerialLink::onReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // Enabled only while bytes are left over; an idle terminal is nearly always writable and would
    // fire without pause.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &SerialLink::onWritable);
    return true;
}

void SerialLink::onReadable() {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
        // EAGAIN is spurious; EIO cannot last, since our own slave descriptor
        // keeps the line up.
        return;
    }
    handle(splitter_.feed(QByteArray(buffer, static_cast<int>(n))));
    if (splitter_.hasPending()) {
        // Each arrival restarts the wait, so onQuiet flushes the pending text only after a full
        // command gap without input.
        quiet_.start();
    }
}

void SerialLink::onQuiet() {
    handle(splitter_.flush());
}

void SerialLink::handle(const QList<QByteArray>& commands) {
    for (const QByteArray& command : commands) {
        const auto reply = dispatcher_.handle("serial", command);
        if (reply) {
            replies_.send(reply->bytes, reply->delayMs);
        }
    }
}

// Drops a reply whole rather than cutting it: with 65000 bytes unsent, 536 more just fit the 65536
// limit, while 537 are lost.
void SerialLink::write(const QByteArray& bytes) {
    if (unsent_.size() + bytes.size() > kMaxUnsent) {
        return;
    }
    unsent_.append(bytes);
    onWritable();
}

// Called directly by write and again by the notifier. A write may take only part of the data; the
// rest stays in unsent_, in order, until the terminal has room.
void SerialLink::onWritable() {
    while (!unsent_.isEmpty()) {
        const ssize_t n =
            ::write(master_, unsent_.constData(), static_cast<size_t>(unsent_.size()));
        if (n <= 0) {
            break;
        }
        unsent_.remove(0, static_cast<int>(n));
    }
    writeNotifier_->setEnabled(!unsent_.isEmpty());
}

} // namespace malvorin::sim
