// SPDX-License-Identifier: MIT
#include "measurement/map/Uniformity.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the spread figures computed from a list of site values, where NaN marks a site without a
// valid one.
TEST(UniformityTest, FiguresOfAKnownSet) {
    // 98, 100, 102, 104, 96: mean 100, sample variance (4+0+4+16+16)/4 = 10.
    const Uniformity u = Uniformity::of({98, 100, 102, 104, 96});
    EXPECT_EQ(u.n, 5);
    EXPECT_DOUBLE_EQ(u.mean, 100);
    EXPECT_NEAR(u.standardDeviation, std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(u.relativeDeviationPercent, std::sqrt(10.0), 1e-12);
    // Half the range over the mean: (104 - 96) / 2 / 100 = 4 %.
    EXPECT_NEAR(u.halfRangePercent, 4.0, 1e-12);
    EXPECT_NEAR(u.rangeOverSumPercent, 100.0 * 8 / 200, 1e-12);
    // Sites are indexes into the list as given, so 96 is at 4.
    EXPECT_EQ(u.minimumSite, 4);
    EXPECT_EQ(u.maximumSite, 3);
    EXPECT_EQ(u.figures().size(), 8u);
}

TEST(UniformityTest, InvalidSitesAreLeftOutAndOneSiteHasNoDeviation) {
    const Uniformity u = Uniformity::of({NAN, 50, NAN});
    EXPECT_EQ(u.n, 1);
    EXPECT_DOUBLE_EQ(u.mean, 50);
    // The NaN before it still takes up index 0.
    EXPECT_EQ(u.minimumSite, 1);
    EXPECT_TRUE(std::isnan(u.standardDeviation));
    EXPECT_DOUBLE_EQ(u.halfRangePercent, 0);
    const Uniformity none = Uniformity::of({NAN});
    EXPECT_EQ(none.n, 0);
    EXPECT_TRUE(std::isnan(none.mean));
    // No valid value, so no site to point to.
    EXPECT_EQ(none.minimumSite, -1);
}

} // namespace
