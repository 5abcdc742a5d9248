// SPDX-License-Identifier: MIT
// The start-up benchmark's floor: the least that fpp-main's start has to put
// on screen, written with plain Qt and QCustomPlot and none of the program's
// own code. The application's splash artwork with a progress bar, painted
// once, under the application's style sheet; then a maximised main window
// with a menu bar, a status bar and three labelled plots. It leaves as soon as
// that window is on screen, writing one byte to FPP_SHOWN_FD, as fpp-main and
// the bare window do.
#include "bench/app/LeaveOnceShown.h"
#include "gui/util/TeskorRC.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplashScreen>
#include <QStatusBar>
#include <memory>
#include <qcustomplot.h>

namespace {

struct Axes {
    const char* x;
    const char* y;
};

// One plot for each of the window's three: the ramp, the repeats, the results.
constexpr Axes plots[] = {
    {"Current (A)", "Voltage (V)"},
    {"Repeat", "Voltage (V)"},
    {"Repeat", "Sheet resistance (\u03a9/square)"},
};

void loadStyleSheet(QApplication& app) {
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

std::unique_ptr<QSplashScreen> showSplash() {
    auto splash = std::make_unique<QSplashScreen>(
        QPixmap::fromImage(TeskorRC::png(QStringLiteral(":/teskor-logo-tagline.png"))));
    auto* bar = new QProgressBar();
    bar->setMaximum(23);
    bar->setValue(22);
    auto* layout = new QGridLayout(splash.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    splash->show();
    splash->repaint();
    return splash;
}

QWidget* plotRow() {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    for (const Axes& axes : plots) {
        auto* plot = new QCustomPlot();
        plot->xAxis->setLabel(QString::fromUtf8(axes.x));
        plot->yAxis->setLabel(QString::fromUtf8(axes.y));
        layout->addWidget(plot);
    }
    return row;
}

} // namespace

int main(int argc, char** argv) {
    // As fpp-main starts: its resources registered before the application.
    TeskorRC::qInitResources();
    QApplication app(argc, argv);
    loadStyleSheet(app);
    const auto splash = showSplash();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Frame window"));
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.setCentralWidget(plotRow());
    window.resize(1200, 800);
    window.showMaximized();
    return leaveOnceShown(window, [&splash] { splash->close(); });
}
