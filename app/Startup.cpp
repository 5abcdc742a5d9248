// SPDX-License-Identifier: MIT
#include "Startup.h"

#include "app/BackgroundSearch.h"
#include "app/CrashReporter.h"
#include "app/ExposureWatch.h"
#include "app/GuardedApplication.h"
#include "app/ShownReport.h"
#include "app/StartupClock.h"
#include "app/_version.h"
#include "gui/TeskorWidgets/SplashProgress.h"
#include "gui/util/TeskorRC.h"
#include "malvorin/Logging.h"

#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QSplashScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

namespace {

void nameApplication() {
    fpp::nameApplication();
    QApplication::setOrganizationDomain(QStringLiteral("teskor.example"));
}

// A missing or unreadable sheet leaves the program unstyled; it still starts.
void loadStyleSheet(QApplication& app) {
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

// The program draws nothing with OpenGL, yet under X the first native window
// would load the GL integration (tens of milliseconds and of mebibytes).
// Off unless the user chose one; told whether it was set here.
constexpr const char* glIntegrationVariable = "QT_XCB_GL_INTEGRATION";

bool leaveGlIntegrationOff() {
    if (qEnvironmentVariableIsSet(glIntegrationVariable))
        return false;
    qputenv(glIntegrationVariable, "none");
    return true;
}

constexpr int exposureWaitMs = 1000;

} // namespace

const std::array<const char*, Startup::stageCount> Startup::stageNames = {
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

Startup::Startup(WindowFactory makeWindow) : makeWindow_(std::move(makeWindow)) {}

Startup::~Startup() = default;

void Startup::setStageObserver(StageObserver observer) {
    observer_ = std::move(observer);
}

QWidget* Startup::run(QApplication& app) {
    splash_ = std::make_unique<QSplashScreen>(
        QPixmap::fromImage(TeskorRC::png(QStringLiteral(":/teskor-logo-tagline.png"))));
    StartupClock::mark("the splash made");
    // The sheet comes first, so the bar is styled from its creation on.
    loadStyleSheet(app);
    StartupClock::mark("the style sheet set");
    showSplash();
    StartupClock::mark("the splash shown");
    for (int index = 0; index < stageCount; ++index)
        runStage(index);
    closeSplashOnceShown();
    return window_.get();
}

// What QSplashScreen::finish does, without its 10 ms sleeps between looks:
// the window's exposure ends the wait as it arrives (bounded by a second, as
// there, for a platform that never reports it).
void Startup::closeSplashOnceShown() {
    QWindow* shown = window_->windowHandle();
    if (shown && !shown->isExposed()) {
        QEventLoop loop;
        ExposureWatch watch(shown, [&loop] { loop.quit(); });
        QTimer::singleShot(exposureWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    StartupClock::mark("the window exposed");
    reportShownForMeasurement();
    splash_->close();
}

void Startup::showSplash() {
    progress_ = new SplashProgress();
    progress_->setMaximum(stageCount);
    progress_->setAlignment(Qt::AlignCenter);
    auto* layout = new QGridLayout(splash_.get());
    // On the bottom edge: the tagline of the artwork ends just above it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progress_, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    splash_->show();
}

void Startup::runStage(int index) {
    if (index == stageCount - 1) {
        // Building the window loads the last used settings, searches for the
        // instrument and shows the window, all while the splash is up.
        window_ = makeWindow_();
        StartupClock::mark("the window built");
        if (!window_->isVisible())
            window_->show();
    }
    progress_->setValue(index + 1);
    // The event loop does not run yet, so nothing is painted by itself. The
    // stages before the window's take no time of their own: the splash, its
    // logo and the bar, is painted once, as the window's stage begins (each
    // paint is a flush to the display); the bar's last step is painted with
    // the window's exposure.
    if (index + 2 == stageCount)
        splash_->QWidget::repaint();
    if (observer_)
        observer_(index + 1);
}

int Startup::programMain(int& argc, char** argv, const WindowFactory& makeWindow) {
    StartupClock::start();
    // First of all, so that a failing start-up is logged too; LOG=debug
    // writes the debug lines too.
    malvorin::logging::useFileLog(
        CrashReporter::logPath().toStdString(),
        std::min(spdlog::level::info, malvorin::logging::thresholdFromEnv(std::getenv("LOG"))));
    malvorin::logging::routeQtMessages();
    StartupClock::mark("the log open");
    CrashReporter::installTerminateHandler();
    // Before any other thread runs: changing the environment is not safe
    // while another thread reads it.
    const bool glOffHere = leaveGlIntegrationOff();
    // The ports are listed and greeted while the window is built; the
    // window's first search takes the outcome where it runs.
    BackgroundSearch::startFirst();
    TeskorRC::qInitResources();
    // Crisp on scaled screens: layouts in device-independent pixels, icons
    // and images drawn at the screen's density.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Outside the guard: the crash dialog needs the application object.
    GuardedApplication app(argc, argv);
    StartupClock::mark("the application object made");
    try {
        nameApplication();
        // The splash and any half-built window go before the dialog shows.
        Startup startup(makeWindow);
        startup.run(app);
        StartupClock::mark("the window shown, the splash closed");
        // Once the first search's thread has ended (taken, or dropped here):
        // the setting was read with the first window; programs started from
        // here (a browser for the manual) get the environment the user gave.
        BackgroundSearch::dropFirst();
        if (glOffHere)
            qunsetenv(glIntegrationVariable);
        // For start-up measurements only: leave as soon as the window is up.
        if (qEnvironmentVariableIsSet("FPP_EXIT_AFTER_SHOW"))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        const int code = GuardedApplication::run();
        StartupClock::mark("the event loop left");
        return code;
    } catch (...) {
        // Reported like any other error, then the program ends.
        BackgroundSearch::dropFirst();
        CrashReporter::except_hook(std::current_exception());
        return 1;
    }
}
