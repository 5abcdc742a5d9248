// SPDX-License-Identifier: MIT
#include "presenters/WindowPlacement.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

using presenters::WindowPlacement;

namespace {

struct Placement {
    const char* name;
    QSize size;
    QList<QRect> anchors;
    QPoint expected;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.name;
}

const QRect screen(0, 0, 1920, 1080);

class WindowPlacementTable : public testing::TestWithParam<Placement> {};

TEST_P(WindowPlacementTable, ChoosesTheFirstFreePlaceOnScreen) {
    const Placement& p = GetParam();
    const QPoint corner = WindowPlacement::beside(p.size, p.anchors, screen);
    EXPECT_EQ(corner, p.expected) << corner.x() << "," << corner.y();
    const bool fits = p.size.width() <= screen.width() && p.size.height() <= screen.height();
    EXPECT_TRUE(fits ? screen.contains(QRect(corner, p.size)) : screen.contains(corner));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacementTable,
    testing::Values(
        Placement{"RightOfMainWindow", {600, 400}, {QRect(100, 50, 800, 600)}, {900, 50}},
        Placement{"LeftWhenNoRoomOnTheRight", {600, 400}, {QRect(1000, 50, 800, 600)}, {400, 50}},
        Placement{"BelowWhenNeitherSide", {600, 300}, {QRect(200, 50, 1500, 600)}, {200, 650}},
        Placement{"AboveAsLastSide", {600, 300}, {QRect(200, 500, 1500, 500)}, {200, 200}},
        // The licence window beside the About window and clear of the main window.
        Placement{"ClearOfAboutAndMain",
                  {554, 604},
                  {QRect(550, 0, 860, 240), QRect(20, 20, 500, 400)},
                  {550, 240}},
        // No free place: the first one, moved onto the screen.
        Placement{"ClampedWhenScreenIsFull", {600, 400}, {QRect(0, 0, 1920, 1080)}, {1320, 0}},
        Placement{
            "LargerThanScreenSticksToTopLeft", {2500, 1500}, {QRect(10, 10, 100, 100)}, {0, 0}}),
    [](const testing::TestParamInfo<Placement>& param) { return std::string(param.param.name); });

// The first placement of a main window whose size comes from its layout: a
// window not yet shown still has Qt's default size, so centring it by that
// size put a larger window partly off a 1366 x 768 screen.
struct FirstPlacement {
    const char* name;
    QSize preferred; // what the layout asks for
    QSize minimum;
    QRect available; // the screen less its task bar
};

void PrintTo(const FirstPlacement& p, std::ostream* os) {
    *os << p.name;
}

// Contents that want `preferred` and make do with `minimum`.
class Contents : public QWidget {
public:
    Contents(QSize preferred, QSize minimum) : preferred_(preferred), minimum_(minimum) {}
    QSize sizeHint() const override { return preferred_; }
    QSize minimumSizeHint() const override { return minimum_; }

private:
    QSize preferred_;
    QSize minimum_;
};

class FirstPlacementTable : public testing::TestWithParam<FirstPlacement> {};

TEST_P(FirstPlacementTable, CentresTheLaidOutWindowWhollyOnItsScreen) {
    const FirstPlacement& p = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Contents(p.preferred, p.minimum));

    WindowPlacement::centre(window, p.available);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(p.available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QSize margins = frame.size() - window.size();
    EXPECT_EQ(frame.size(), (p.preferred + margins).boundedTo(p.available.size()));
    EXPECT_LE((frame.center() - p.available.center()).manhattanLength(), 2)
        << frame.center().x() << "," << frame.center().y();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstPlacementTable,
    testing::Values(
        FirstPlacement{"LaptopScreen", {1200, 700}, {800, 500}, QRect(0, 0, 1366, 768)},
        FirstPlacement{"TaskBarBelow", {1200, 700}, {800, 500}, QRect(0, 0, 1366, 728)},
        FirstPlacement{"TaskBarOnTheLeft", {1200, 700}, {800, 500}, QRect(62, 0, 1304, 768)},
        FirstPlacement{
            "SecondScreenOnTheRight", {1200, 700}, {800, 500}, QRect(1920, 40, 1366, 728)},
        // Asks for more than the screen has: shrunk to the screen.
        FirstPlacement{"LargerThanTheScreen", {1600, 900}, {800, 500}, QRect(0, 0, 1366, 728)}),
    [](const testing::TestParamInfo<FirstPlacement>& param) {
        return std::string(param.param.name);
    });

TEST(WindowPlacement, CentredFrameIsCutToTheAvailableArea) {
    const QRect available(100, 50, 1000, 700);
    EXPECT_EQ(WindowPlacement::centred({600, 400}, available), QRect(300, 200, 600, 400));
    EXPECT_EQ(WindowPlacement::centred({1200, 900}, available), available);
    EXPECT_EQ(WindowPlacement::centred({1200, 300}, available), QRect(100, 250, 1000, 300));
}

} // namespace
