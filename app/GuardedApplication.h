// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <optional>

// Every handler of the program (buttons, signals, timers, window events) runs
// inside notify: an error escaping one goes to the crash reporter and the
// event loop goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Ends the program with `code`: the event loop running now, and run()
    // at once if it has not begun yet (QCoreApplication::exit alone is
    // forgotten by an exec() that starts after it).
    static void leave(int code);
    // The application's event loop, unless leave() came first; the code.
    static int run();

private:
    static inline std::optional<int> leftWith_;
};
