// SPDX-License-Identifier: MIT
#include "measurement/map/MapPlan.h"

#include "tests/support/TempDir.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

using fpp::test::TempDir;

// Checks how measuring sites are laid out on a sample: ring patterns on discs, grids on
// rectangles, plans parsed from text, and lists read from CSV or rows. A plan comes back as an
// outcome with sites and an error text, so the tests assert ok() or the site count before they
// index into the sites. Coordinates are in mm from the sample's centre, which is why a plain hypot
// gives a site's ring radius. The last test takes single sites and a whole plan through the check
// that the four-probe line fits inside the edge.
double radius(const MapSite& s) {
    return std::hypot(s.x, s.y);
}

TEST(MapPlanTest, DiscPatternsAreTheCentreThenRingsFromTheInsideOut) {
    struct Case {
        int count;
        std::vector<std::pair<int, double>> rings; // sites, radius
    };
    // 100 mm wafer, 5 mm edge exclusion: the outer ring at 45 mm.
    const Case cases[] = {
        {1, {}},
        {5, {{4, 45}}},
        {9, {{4, 22.5}, {4, 45}}},
        {13, {{4, 22.5}, {8, 45}}},
        {17, {{8, 22.5}, {8, 45}}},
        {25, {{8, 22.5}, {16, 45}}},
        {49, {{8, 15}, {16, 30}, {24, 45}}},
    };
    for (const Case& c : cases) {
        const PlanOutcome plan = MapPlan::disc(c.count, 100, 5, 0);
        ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
        ASSERT_EQ(int(plan.sites.size()), c.count);
        EXPECT_EQ(plan.sites[0].label, QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(radius(plan.sites[0]), 0);
        // Site 0 is the centre, so the ring sites start at index 1. k then runs on through all the
        // rings, which fixes their order as well as their radii.
        std::size_t k = 1;
        for (auto [sites, r] : c.rings)
            for (int i = 0; i < sites; ++i, ++k) {
                EXPECT_NEAR(radius(plan.sites[k]), r, 1e-9) << c.count << " site " << k + 1;
                EXPECT_EQ(plan.sites[k].label, QString::number(k + 1));
            }
        // Rounding to 1e-6 mm makes two sites that differ only by floating-point error count as
        // one, and the set then comes out smaller than the plan. 45 mm becomes 45,000,000, which
        // still fits a 32-bit long.
        std::set<std::pair<long, long>> distinct;
        for (const auto& s : plan.sites)
            distinct.insert({std::lround(s.x * 1e6), std::lround(s.y * 1e6)});
        EXPECT_EQ(int(distinct.size()), c.count) << "sites coincide";
    }
}

TEST(MapPlanTest, RotationTurnsEveryRing) {
    const PlanOutcome plan = MapPlan::disc(5, 100, 10, 45);
    ASSERT_TRUE(plan.ok());
    // The ring radius is 100 / 2 - 10 = 40 mm, and its first site, on the x axis without rotation,
    // moves to 45 degrees: x = y = 28.28 mm.
    EXPECT_NEAR(plan.sites[1].x, 40 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(plan.sites[1].y, 40 / std::sqrt(2.0), 1e-9);
}

TEST(MapPlanTest, RefusesWhatCannotBeAPlan) {
    EXPECT_FALSE(MapPlan::disc(7, 100, 5, 0).ok());
    // An exclusion equal to the wafer's radius leaves a ring of radius 0, with every site on the
    // centre.
    EXPECT_FALSE(MapPlan::disc(9, 100, 50, 0).ok());
    // Comparisons with NaN are false, so a range check alone can let it through.
    EXPECT_FALSE(MapPlan::disc(9, 100, NAN, 0).ok());
    EXPECT_FALSE(MapPlan::grid(0, 3, 20, 10, 1).ok());
    // A 6 mm margin on both sides of a 10 mm width leaves -2 mm.
    EXPECT_FALSE(MapPlan::grid(2, 3, 20, 10, 6).ok());
}

TEST(MapPlanTest, GridRunsRowByRowFromTheTop) {
    const PlanOutcome plan = MapPlan::grid(2, 3, 20, 10, 2);
    ASSERT_TRUE(plan.ok());
    ASSERT_EQ(plan.sites.size(), 6u);
    // The margin of 2 mm leaves x within 20 / 2 - 2 = 8 and y within 10 / 2 - 2 = 3. Two rows of
    // three columns then stand 6 mm and 8 mm apart.
    const double expected[6][2] = {{-8, 3}, {0, 3}, {8, 3}, {-8, -3}, {0, -3}, {8, -3}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(plan.sites[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(plan.sites[i].y, expected[i][1]) << i;
    }
    // With one column there is no step to derive from columns - 1, which is 0; the site belongs in
    // the middle.
    const PlanOutcome single = MapPlan::grid(1, 1, 20, 10, 2);
    ASSERT_TRUE(single.ok());
    EXPECT_DOUBLE_EQ(single.sites[0].x, 0);
}

TEST(MapPlanTest, PlansAsUsersWriteThem) {
    const SampleShape wafer = SampleShape::disc(100);
    const SampleShape chip = SampleShape::rectangle(30, 20);
    EXPECT_EQ(MapPlan::fromSpec("9", wafer, {}).sites.size(), 9u);
    EXPECT_EQ(MapPlan::fromSpec(" 49 ", wafer, {}).sites.size(), 49u);
    EXPECT_EQ(MapPlan::fromSpec("3x4", chip, {}).sites.size(), 12u);
    EXPECT_EQ(MapPlan::fromSpec("2 X 2", chip, {}).sites.size(), 4u);
    // The pattern has to suit the shape: a bare count needs a disc and rows x columns a rectangle.
    EXPECT_TRUE(MapPlan::fromSpec("9", chip, {}).error.contains("for a disc"));
    EXPECT_TRUE(MapPlan::fromSpec("3x4", wafer, {}).error.contains("for a rectangle"));
    // Text that is neither a count nor a grid is taken as a file path, so the error is about
    // reading.
    EXPECT_TRUE(MapPlan::fromSpec("/no/such/sites.csv", wafer, {}).error.startsWith("Cannot read"));
    // The options reach the pattern.
    const auto turned = MapPlan::fromSpec("5", wafer, {.edgeExclusion = 20, .rotation = 90});
    // An exclusion of 20 mm puts the ring at 30 mm, and 90 degrees carries its first site from the
    // x axis to the y axis.
    ASSERT_EQ(turned.sites.size(), 5u);
    EXPECT_NEAR(turned.sites[1].x, 0, 1e-9);
    EXPECT_NEAR(turned.sites[1].y, 30, 1e-9);
}

TEST(MapPlanTest, SiteListFromCsvWithHeaderAndLabels) {
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/sites.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x mm,y mm,label\r\n0,0,centre\r\n12.5,-3\r\n\r\n-7,4.25,flat\r\n");
    // Closing flushes the buffered bytes, so that fromCsv finds the whole list when it opens the
    // path.
    f.close();
    const PlanOutcome plan = MapPlan::fromCsv(path);
    ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
    ASSERT_EQ(plan.sites.size(), 3u);
    EXPECT_EQ(plan.sites[0].label, QStringLiteral("centre"));
    // A site without a label is named by its place among the sites, not by its line in the file,
    // which is 3 here because of the header.
    EXPECT_EQ(plan.sites[1].label, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(plan.sites[1].x, 12.5);
    EXPECT_DOUBLE_EQ(plan.sites[2].y, 4.25);
}

TEST(MapPlanTest, BadSiteListsSayWhichRow) {
    // "nan" can parse as a number, so a coordinate must also be finite. Rows are counted from 1 in
    // the message.
    const PlanOutcome bad = MapPlan::fromRows({{"1", "2"}, {"3", "nan"}});
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error.contains(QStringLiteral("row 2"))) << bad.error.toStdString();
    EXPECT_FALSE(MapPlan::fromRows({{"x", "y"}}).ok());
    EXPECT_FALSE(MapPlan::fromCsv(QStringLiteral("/nonexistent/sites.csv")).ok());
}

TEST(MapPlanTest, ASiteWithAnOuterProbeTooNearTheEdgeIsRefusedByName) {
    const SampleShape wafer = SampleShape::disc(100);
    const double s = 1.27;
    // Along x, the outer probe is 1.5 s beyond the site; it must stay s inside.
    const MapSite fits{QStringLiteral("7"), 50 - 2.5 * s - 0.01, 0};
    // The limit is 50 - 3.175 = 46.825 mm. At 46.815 the outer probe stands 1.28 mm from the edge,
    // and at 46.835 only 1.26, less than the spacing of 1.27.
    const MapSite tooNear{QStringLiteral("8"), 50 - 2.5 * s + 0.01, 0};
    EXPECT_FALSE(MapPlan::siteProblem(wafer, fits, s, 0));
    const auto problem = MapPlan::siteProblem(wafer, tooNear, s, 0);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith(QStringLiteral("Site 8 (x = 46.835 mm, y = 0 mm)")))
        << problem->toStdString();
    // Across the radius the same site fits: the probe line is tangential.
    EXPECT_FALSE(MapPlan::siteProblem(wafer, tooNear, s, 90));

    const SampleShape chip = SampleShape::rectangle(10, 6);
    EXPECT_FALSE(MapPlan::siteProblem(chip, {QStringLiteral("1"), 0, 0}, 1, 0));
    // The whole probe line is 0.5 mm from the top edge at y = 3, less than the spacing of 1.
    EXPECT_TRUE(MapPlan::siteProblem(chip, {QStringLiteral("2"), 0, 2.5}, 1, 0));
    // Across the 6 mm width the outer probes are 0.75 mm from the edges.
    EXPECT_FALSE(MapPlan::siteProblem(chip, {QStringLiteral("3"), 0, 0}, 1.5, 0));
    EXPECT_TRUE(MapPlan::siteProblem(chip, {QStringLiteral("3"), 0, 0}, 1.5, 90));
    // The first failing site of a plan is the one named.
    const auto first = MapPlan::planProblem(wafer, MapPlan::disc(9, 100, 1, 0).sites, s, 0);
    ASSERT_TRUE(first);
    // Sites 1 to 5 are the centre and the ring at 24.5 mm. Site 6 is the first on the outer ring
    // at 49 mm, where the outer probe would be off the wafer. The space after the number keeps a
    // longer number from matching.
    EXPECT_TRUE(first->startsWith(QStringLiteral("Site 6 "))) << first->toStdString();
}

} // namespace
