// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QApplication;
class QSplashScreen;
class SplashProgress;

// The program's way from the process entry to the event loop: the log file,
// the resources, the guarded application object with its identity, the
// splash screen with a progress bar over the start-up stages, the style
// sheet and the main window. The splash closes once the window is shown.
class Startup {
public:
    static constexpr int stageCount = 23;
    // What each stage makes ready, in order. Most of it is linked in already;
    // a stage without work of its own still advances the bar, so the bar
    // always runs through the same steps. The last stage builds the window.
    static const std::array<const char*, stageCount> stageNames;

    using WindowFactory = std::function<std::unique_ptr<QWidget>()>;
    // Told the number of each stage (from 1) once the bar has counted it.
    using StageObserver = std::function<void(int stage)>;

    explicit Startup(WindowFactory makeWindow);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    void setStageObserver(StageObserver observer);

    // Splash, style sheet, progress bar, the stages and the window; returns
    // once the window is shown and the splash has closed. The window stays
    // owned here.
    QWidget* run(QApplication& app);

    QSplashScreen* splash() const { return splash_.get(); }
    SplashProgress* progress() const { return progress_; }
    QWidget* window() const { return window_.get(); }

    // The whole program. Returns the event loop's exit code; an error that
    // escapes the start-up is reported like any other and ends the program
    // with status 1.
    static int programMain(int& argc, char** argv, const WindowFactory& makeWindow);

private:
    void showSplash();
    void runStage(int index);
    void closeSplashOnceShown();

    WindowFactory makeWindow_;
    StageObserver observer_;
    std::unique_ptr<QSplashScreen> splash_;
    SplashProgress* progress_ = nullptr; // owned by the splash
    std::unique_ptr<QWidget> window_;
};
