// SPDX-License-Identifier: MIT
// The baseline of the start-up benchmark: the least a Qt program does to show
// a main window, leaving as soon as it is on screen, as fpp-main does when
// told to. Like fpp-main, it writes one byte to the descriptor named by
// FPP_SHOWN_FD at that moment.
#include "bench/app/LeaveOnceShown.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(800, 600);
    window.show();
    return leaveOnceShown(window);
}
