// SPDX-License-Identifier: MIT
// The start-up between the application object and the event loop: the
// splash and its bar over the stages, the style sheet before the bar, and
// the splash staying up until the main window is shown.
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "gui/TeskorWidgets/SplashProgress.h"

#include <QApplication>
#include <QSplashScreen>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

struct StageSeen {
    int stage = 0;
    int value = 0;
    int maximum = 0;
    bool splashVisible = false;
    int barWidth = 0;
    bool windowBuilt = false;
};

// Notes whether the application had its style sheet when the progress bar
// received its first event, which it does as soon as it is put in place.
class FirstBarEvent : public QObject {
public:
    bool seen = false;
    bool sheetWasSet = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen && qobject_cast<SplashProgress*>(watched)) {
            seen = true;
            sheetWasSet = !qApp->styleSheet().isEmpty();
        }
        return QObject::eventFilter(watched, event);
    }
};

class StartupSequenceTest : public ::testing::Test {
protected:
    // Each test shows that the start-up itself brings the sheet.
    void SetUp() override { qApp->setStyleSheet(QString()); }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

TEST_F(StartupSequenceTest, BarCountsEveryStageAndTheSplashWaitsForTheShownWindow) {
    bool windowShownUnderSplash = false;
    Startup* running = nullptr;
    Startup startup([&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<MainWindow>();
        // The window restores and shows itself, after its first device search.
        windowShownUnderSplash = window->isVisible() && running->splash()->isVisible();
        return window;
    });
    running = &startup;
    std::vector<StageSeen> seen;
    startup.setStageObserver([&](int stage) {
        seen.push_back({stage, startup.progress()->value(), startup.progress()->maximum(),
                        startup.splash()->isVisible(), startup.progress()->width(),
                        startup.window() != nullptr});
    });
    FirstBarEvent firstBarEvent;
    qApp->installEventFilter(&firstBarEvent);

    QWidget* window = startup.run(*qApp);
    qApp->removeEventFilter(&firstBarEvent);

    ASSERT_EQ(int(seen.size()), Startup::stageCount);
    EXPECT_EQ(Startup::stageCount, 23);
    for (int i = 0; i < Startup::stageCount; ++i) {
        SCOPED_TRACE(Startup::stageNames[std::size_t(i)]);
        EXPECT_EQ(seen[i].stage, i + 1);
        EXPECT_EQ(seen[i].value, i + 1);
        EXPECT_EQ(seen[i].maximum, 23);
        EXPECT_TRUE(seen[i].splashVisible);
        EXPECT_EQ(seen[i].barWidth, 600) << "the width comes from the style sheet";
        EXPECT_EQ(seen[i].windowBuilt, i == Startup::stageCount - 1);
    }
    EXPECT_TRUE(firstBarEvent.seen);
    EXPECT_TRUE(firstBarEvent.sheetWasSet) << "the sheet must be set before the bar exists";
    EXPECT_TRUE(windowShownUnderSplash);

    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(qobject_cast<MainWindow*>(window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(startup.splash()->isVisible());
    EXPECT_EQ(startup.progress()->value(), 23);
}

TEST_F(StartupSequenceTest, SplashShowsTheTaglineLogoWithTheBarCentredAtTheBottom) {
    QRect barGeometry;
    QSize splashSize;
    Qt::Alignment textAlignment;
    Startup* running = nullptr;
    Startup startup([&]() -> std::unique_ptr<QWidget> {
        const SplashProgress* bar = running->progress();
        barGeometry = bar->geometry();
        splashSize = running->splash()->size();
        textAlignment = bar->alignment();
        return std::make_unique<QWidget>();
    });
    running = &startup;
    startup.run(*qApp);

    EXPECT_EQ(startup.splash()->pixmap().size(), QSize(630, 387));
    EXPECT_EQ(splashSize, QSize(630, 387));
    EXPECT_EQ(barGeometry.width(), 600);
    EXPECT_NEAR(barGeometry.center().x(), splashSize.width() / 2, 1);
    EXPECT_GT(barGeometry.top(), splashSize.height() / 2);
    EXPECT_EQ(barGeometry.bottom(), splashSize.height() - 1)
        << "on the bottom edge, below the tagline";
    EXPECT_EQ(textAlignment, Qt::AlignCenter);
    EXPECT_TRUE(startup.window()->isVisible()) << "a window that does not show itself is shown";
}

// The error leaves the start-up at once, for the program to report it; the
// bar stops at the stage that failed.
TEST_F(StartupSequenceTest, ErrorBuildingTheWindowLeavesTheStartUp) {
    Startup startup(
        []() -> std::unique_ptr<QWidget> { throw std::runtime_error("no window today"); });
    int lastStage = 0;
    startup.setStageObserver([&](int stage) { lastStage = stage; });
    EXPECT_THROW(startup.run(*qApp), std::runtime_error);
    EXPECT_EQ(lastStage, 22);
    EXPECT_EQ(startup.progress()->value(), 22);
    EXPECT_EQ(startup.window(), nullptr);
}

} // namespace
