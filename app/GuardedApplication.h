// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// Every handler of the program (buttons, signals, timers, window events) runs
// inside notify: an error escaping one goes to the crash reporter and the
// event loop goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
