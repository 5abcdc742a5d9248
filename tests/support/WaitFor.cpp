// SPDX-License-Identifier: MIT
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace fpp::test {

// Tests the predicate before the clock, so a condition that already holds returns true even with a
// zero time-out.
bool waitFor(const std::function<bool()>& predicate, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() >= timeoutMs) {
            // One last look, since the condition may have come true after the loop's own check.
            return predicate();
        }
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QThread::msleep(1);
    }
    return true;
}

} // namespace fpp::test
