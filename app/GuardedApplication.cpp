// SPDX-License-Identifier: MIT
#include "GuardedApplication.h"

#include "app/CrashReporter.h"

// Reports exceptions that escape event handlers, and remembers an exit code given before the event
// loop starts so that run() returns it without entering the loop.
GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        CrashReporter::except_hook(std::current_exception());
        return false;
    }
}

void GuardedApplication::leave(int code) {
    leftWith_ = code;
    QCoreApplication::exit(code);
}

int GuardedApplication::run() {
    if (leftWith_)
        return *leftWith_;
    return QApplication::exec();
}
