// SPDX-License-Identifier: MIT
// The baseline of the start-up benchmark: the least a Qt program does to show
// a main window, leaving as soon as it is shown, as fpp-main does when told to.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
