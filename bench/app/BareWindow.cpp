// SPDX-License-Identifier: MIT
// The baseline of the start-up benchmark: the least a Qt program does to show
// a main window, leaving as soon as it is on screen, as fpp-main does when
// told to. Like fpp-main, it writes one byte to the descriptor named by
// FPP_SHOWN_FD at that moment.
#include "app/ExposureWatch.h"
#include "app/ShownReport.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(800, 600);
    window.show();
    bool done = false;
    const auto shown = [&done] {
        if (std::exchange(done, true))
            return;
        reportShownForMeasurement();
        QCoreApplication::quit();
    };
    ExposureWatch watch(window.windowHandle(), shown);
    if (window.windowHandle()->isExposed())
        QTimer::singleShot(0, &app, shown);
    // A platform that never reports the exposure still ends the run.
    QTimer::singleShot(1000, &app, shown);
    return app.exec();
}
