// SPDX-License-Identifier: MIT
#include "views/map/MapSetupDialog.h"

#include "tests/support/TempDir.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using views::MapSetupDialog;

// In millimetres. The gaps expected below are worked out from this value and change with it.
constexpr double spacing = 1.27;

// Found by type alone, so this relies on the dialog having one button box.
QPushButton* okButton(MapSetupDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

QString shownProblem(MapSetupDialog& dialog) {
    // The object name is the link to the dialog: if it changes there, findChild returns null here.
    return dialog.findChild<QLabel*>(QStringLiteral("mapProblem"))->text();
}

// One plan the dialog must turn down, with the parts of the message that say where and by how
// much.
struct Refusal {
    const char* what;
    std::function<void(MapSetupDialog&)> fill;
    const char* site; // the first site that does not fit, as named
    const char* gap;  // its outer probe's distance from the edge
};

// Outer probes 1.5 spacings (1.905 mm) from the site's centre; the edge must
// stay at least one spacing (1.27 mm) away.
TEST(MapSetupDialogTest, RefusesAPlanWithAnOuterProbeNearTheEdgeNamingTheSite) {
    // The sites are checked in their order and the first that does not fit is named. In the first
    // case the inner ring, at 24.5 mm, has room to spare, so site 6 is the first on the outer ring
    // to fail.
    const Refusal cases[] = {
        // Outer ring at 49 mm; 49 + 1.905 = 50.905 mm, beyond the 50 mm edge.
        {"disc, 1 mm exclusion", [](auto& d) { d.setDisc(100, 9, 1, 0); },
         "Site 6 (x = 49 mm, y = 0 mm)", "-0.905 mm"},
        // Across the radius: 50 - hypot(49, 1.905) = 0.963 mm.
        {"disc, probe along y",
         [](auto& d) {
             // At 90 degrees the probes stand across the radius at site 2 but along it at site 3
             // (0, 49), which lies 0.905 mm over the edge. Site 2 is still the one named, because
             // it comes first and 0.963 mm is already less than 1.27 mm.
             d.setDisc(100, 5, 1, 0);
             d.setDirection(90);
         },
         "Site 2 (x = 49 mm, y = 0 mm)", "0.963 mm"},
        // 20 x 15 mm, 2 mm margin: first site (-8, 5.5), outer probe at x = -9.905.
        {"grid, 2 mm margin", [](auto& d) { d.setGrid(20, 15, 3, 3, 2); },
         "Site 1 (x = -8 mm, y = 5.5 mm)", "0.095 mm"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so the direction set in one does not reach the next.
        MapSetupDialog dialog(spacing);
        c.fill(dialog);
        // The lines below dereference the problem, so the test must stop here if there is none.
        ASSERT_TRUE(dialog.problem());
        EXPECT_TRUE(dialog.problem()->startsWith(QString::fromUtf8(c.site)))
            << dialog.problem()->toStdString();
        EXPECT_TRUE(dialog.problem()->contains(QString::fromUtf8(c.gap)))
            << dialog.problem()->toStdString();
        EXPECT_EQ(shownProblem(dialog), *dialog.problem());
        EXPECT_FALSE(okButton(dialog)->isEnabled());
        // A refused plan yields no session, whatever the state of the button.
        EXPECT_FALSE(dialog.session());
    }
}

TEST(MapSetupDialogTest, AcceptsThePlanOnceTheSitesMoveInwards) {
    MapSetupDialog dialog(spacing);
    dialog.setDisc(100, 9, 1, 0);
    // Makes sure the plan starts out refused; otherwise the change below would prove nothing.
    ASSERT_FALSE(okButton(dialog)->isEnabled());
    // Through the form, as the user does it: 45 + 1.905 leaves 3.095 mm.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("mapEdgeExclusion"))->setValue(5);
    // No other call is made after the value is set, so the change of the field alone must have the
    // plan checked again.
    EXPECT_FALSE(dialog.problem()) << dialog.problem().value_or(QString()).toStdString();
    EXPECT_TRUE(okButton(dialog)->isEnabled());
    EXPECT_TRUE(shownProblem(dialog).isEmpty());
}

struct Expected {
    double x, y;
};

// The size is asserted first because the loop indexes both lists. The order counts as well, since
// it is the order of measuring and gives the labels 1, 2, 3 and so on.
void expectSites(const MapSession& session, const std::vector<Expected>& expected) {
    ASSERT_EQ(session.sites().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance takes up the rounding of ring positions worked out with sines and cosines.
        EXPECT_NEAR(session.sites()[i].site.x, expected[i].x, 1e-9);
        EXPECT_NEAR(session.sites()[i].site.y, expected[i].y, 1e-9);
        EXPECT_EQ(session.sites()[i].site.label, QString::number(i + 1));
    }
}

TEST(MapSetupDialogTest, MakesTheSitesOfTheChosenPattern) {
    MapSetupDialog dialog(spacing);
    // 100 mm disc, 5 mm exclusion: inner ring at 22.5 mm, outer at 45 mm.
    dialog.setDisc(100, 9, 5, 0);
    auto session = dialog.session();
    ASSERT_TRUE(session);
    expectSites(*session, {{0, 0},
                           {22.5, 0},
                           {0, 22.5},
                           {-22.5, 0},
                           {0, -22.5},
                           {45, 0},
                           {0, 45},
                           {-45, 0},
                           {0, -45}});
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("mapSummary"))->text(),
              QStringLiteral("9 sites on the sample"));
    EXPECT_DOUBLE_EQ(session->spacing(), spacing);
    EXPECT_EQ(session->shape().kind, SampleShape::Kind::Disc);
    EXPECT_DOUBLE_EQ(session->shape().diameter, 100);

    // A site on the 45 mm ring turned by 45 degrees has both coordinates at 45 / sqrt(2) = 31.82
    // mm.
    const double d = 45 / std::sqrt(2.0);
    // Five sites are the centre and one ring of four; the last argument turns the ring.
    dialog.setDisc(100, 5, 5, 45);
    session = dialog.session();
    ASSERT_TRUE(session);
    expectSites(*session, {{0, 0}, {d, d}, {-d, d}, {-d, -d}, {d, -d}});

    // Rows from +y down, columns from -x: 20 x 15 mm less 4 mm each side.
    dialog.setGrid(20, 15, 2, 3, 4);
    session = dialog.session();
    ASSERT_TRUE(session);
    // Half of 20 less 4 gives x from -6 to 6 in three columns, half of 15 less 4 gives y = 3.5 and
    // -3.5 in two rows.
    expectSites(*session, {{-6, 3.5}, {0, 3.5}, {6, 3.5}, {-6, -3.5}, {0, -3.5}, {6, -3.5}});
    EXPECT_EQ(session->shape().kind, SampleShape::Kind::Rectangle);
    EXPECT_DOUBLE_EQ(session->shape().length, 20);
    EXPECT_DOUBLE_EQ(session->shape().width, 15);
}

TEST(MapSetupDialogTest, ReadsASiteListAndSaysWhyABadOneCannotBeUsed) {
    fpp::test::TempDir dir;
    const QString good = dir.writeFile("sites.csv", "x,y,label\r\n0,0,C\r\n10.5,-3,NE\r\n");
    // The header counts as row 1, so the word "ten" stands in row 3.
    const QString bad = dir.writeFile("bad.csv", "x,y\r\n0,0\r\nten,3\r\n");
    MapSetupDialog dialog(spacing);
    dialog.setSiteList(SampleShape::disc(50), good);
    const auto session = dialog.session();
    ASSERT_TRUE(session);
    ASSERT_EQ(session->sites().size(), 2u);
    // The label comes from the file and is not replaced by a running number.
    EXPECT_EQ(session->sites()[1].site.label, QStringLiteral("NE"));
    EXPECT_DOUBLE_EQ(session->sites()[1].site.x, 10.5);
    EXPECT_DOUBLE_EQ(session->sites()[1].site.y, -3);
    EXPECT_DOUBLE_EQ(session->shape().diameter, 50);

    // The same dialog held a usable list a moment ago; the bad one must take OK away again.
    dialog.setSiteList(SampleShape::disc(50), bad);
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    EXPECT_TRUE(shownProblem(dialog).contains(QStringLiteral("row 3")))
        << shownProblem(dialog).toStdString();

    // Here no row can be blamed, so the message names the file.
    dialog.setSiteList(SampleShape::disc(50), dir.filePath("missing.csv"));
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    EXPECT_TRUE(shownProblem(dialog).contains(QStringLiteral("missing.csv")));
}

} // namespace
