// SPDX-License-Identifier: MIT
// fpp-main: opens the log, guards every handler, shows the splash while the
// program readies itself, builds the main window and runs the event loop.
#include <cstdio>
#include <memory>

#include <QFile>
#include <QGridLayout>
#include <QSplashScreen>

#include "app/CrashReporter.h"
#include "app/GuardedApplication.h"
#include "app/MainWindow.h"
#include "app/_version.h"
#include "gui/TeskorWidgets/SplashProgress.h"
#include "gui/util/TeskorRC.h"
#include "malvorin/Logging.h"

namespace {

// What each start-up stage makes ready. Most of it is linked in already; a
// stage without work of its own still advances the bar, so the bar always
// runs through the same 23 steps.
const char* const stages[] = {
    "CSV reading and writing",
    "operating-system services",
    "random numbers",
    "network sockets",
    "process services",
    "time functions",
    "formatting of error stack traces",
    "array arithmetic",
    "Qt Core",
    "Qt GUI",
    "Qt Widgets",
    "the plotting widget library",
    "interpolation",
    "serial-port access",
    "the instrument-link library",
    "the main layout",
    "the measurement thread class",
    "the help pop-ups",
    "settings support and save-path validation",
    "the menu bar presenter",
    "the remote addresses",
    "the menu bar view",
    "the main window",
};
constexpr int stageCount = int(std::size(stages));

void loadStyleSheet(QApplication& app) {
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

int runApplication(int& argc, char** argv) {
    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(fpp::organisation));
    QApplication::setOrganizationDomain(QStringLiteral("teskor.example"));
    QApplication::setApplicationName(QString::fromLatin1(fpp::app_name));
    QApplication::setApplicationVersion(QString::fromLatin1(fpp::version));

    QSplashScreen splash(QPixmap(QStringLiteral(":/teskor-logo-tagline")));
    loadStyleSheet(app);
    auto* progress = new SplashProgress();
    progress->setMaximum(stageCount);
    progress->setAlignment(Qt::AlignCenter);
    auto* layout = new QGridLayout(&splash);
    layout->addWidget(progress, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    splash.show();

    std::unique_ptr<MainWindow> window;
    for (int stage = 0; stage < stageCount; ++stage) {
        if (stage == stageCount - 1)
            window = std::make_unique<MainWindow>();
        progress->setValue(stage + 1);
        progress->repaint();
    }
    splash.finish(window.get());
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    malvorin::logging::useFileLog(CrashReporter::logPath().toStdString());
    TeskorRC::qInitResources();
    try {
        return runApplication(argc, argv);
    } catch (...) {
        // An error during start-up is reported like any other, then ends the program.
        CrashReporter::except_hook(std::current_exception());
        return 1;
    }
}
