// SPDX-License-Identifier: MIT
#include "presenters/WindowPlacement.h"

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

} // namespace
