// SPDX-License-Identifier: MIT
#include "views/map/MapView.h"

#include "measurement/files/CsvFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapSiteTable.h"
#include "views/map/SampleMapPlot.h"
#include "views/map/UniformityTable.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using fpp::test::measuredRadialWafer;
using fpp::test::pendingRadialWafer;
using views::MapView;
using State = MapSession::SiteState;

// Copies a graph's points in the order the graph stores them, which is by ascending x, not by site
// number. Tests therefore compare whole lists where one point is expected and just the size where
// there are several.
std::vector<std::pair<double, double>> points(QCPGraph* g) {
    std::vector<std::pair<double, double>> p;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
        p.emplace_back(it->key, it->value);
    return p;
}

TEST(MapViewTest, DrawsTheOutlineAndSitesAndRingsTheNextSite) {
    MapView view;
    view.resize(1100, 620);
    view.show();
    MapSession map = pendingRadialWafer();
    map.recordMeasured(0, 100, 0.1, 10);
    map.skip(1);
    view.display(map);

    EXPECT_EQ(view.instruction(),
              QStringLiteral("Place the probe at site 3 of 9 (x = 0 mm, y = 22.5 mm)"));
    const auto* outline = view.plot()->outline();
    // The size check keeps the loop below from passing on an empty outline and asks for a finely
    // divided circle.
    ASSERT_GT(outline->data()->size(), 100);
    for (auto it = outline->data()->constBegin(); it != outline->data()->constEnd(); ++it)
        EXPECT_NEAR(std::hypot(it->key, it->value), 50, 1e-9);
    EXPECT_EQ(points(view.plot()->sites(State::Measured)),
              (std::vector<std::pair<double, double>>{{0, 0}}));
    EXPECT_EQ(points(view.plot()->sites(State::Skipped)),
              (std::vector<std::pair<double, double>>{{22.5, 0}}));
    // 9 sites less one measured and one skipped leaves 7. The next site is among them, so the
    // highlight is drawn in addition to its pending marker, not in place of it.
    EXPECT_EQ(points(view.plot()->sites(State::Pending)).size(), 7u);
    ASSERT_EQ(points(view.plot()->highlight()).size(), 1u);
    EXPECT_NEAR(points(view.plot()->highlight())[0].first, 0, 1e-12);
    EXPECT_NEAR(points(view.plot()->highlight())[0].second, 22.5, 1e-12);
    EXPECT_EQ(view.plot()->labels(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Equal scale: a millimetre is as long across as up.
    const QCPAxisRect* rect = view.plot()->axisRect();
    // Both sides are millimetres per pixel, so the check holds for whatever widget size and axis
    // ranges the layout arrives at.
    EXPECT_NEAR(view.plot()->xAxis->range().size() / rect->width(),
                view.plot()->yAxis->range().size() / rect->height(), 1e-9);

    const auto* table = view.siteTable();
    ASSERT_EQ(table->rowCount(), 9);
    EXPECT_EQ(table->text(0, views::MapSiteTable::SheetResistance),
              QStringLiteral("100.00 \u00B1 0.10")); // two digits of the deviation
    EXPECT_EQ(table->text(1, views::MapSiteTable::State), QStringLiteral("Skipped"));
    // Each ring starts on the positive x axis and goes round in quarter turns, so the last of the
    // nine sites is at the bottom of the outer ring, y = -45.
    EXPECT_EQ(table->text(8, views::MapSiteTable::Y), QStringLiteral("-45"));
    // Bold marks the next site, index 2. Row 3 is pending too but must stay plain.
    EXPECT_TRUE(table->isBold(2));
    EXPECT_FALSE(table->isBold(3));
}

TEST(MapViewTest, ColourMapReadsTheMeasuredValueAtEverySiteAndNothingOutside) {
    MapView view;
    const MapSession map = measuredRadialWafer();
    view.display(map);
    // The colour grid may still be pending when display() returns, so its cells are read after
    // gridPending() has turned false.
    ASSERT_TRUE(fpp::test::waitFor([&] { return !view.plot()->gridPending(); }));
    QCPColorMap* colour = view.plot()->colorMap();
    ASSERT_TRUE(colour->visible());
    EXPECT_TRUE(view.plot()->colorScale()->visible());
    QCPColorMapData* data = colour->data();
    for (const auto& r : map.sites()) {
        int key = 0, value = 0;
        // coordToCell() picks the cell nearest to the site. The comparison allows no more than
        // rounding error, so a map that smooths over its measured values would fail here.
        data->coordToCell(r.site.x, r.site.y, &key, &value);
        EXPECT_DOUBLE_EQ(data->cell(key, value),
                         fpp::test::wafer::sheetResistance(r.site.x, r.site.y))
            << r.site.label.toStdString();
    }
    // Corners of the square round the wafer, and a point just beyond its edge.
    for (const auto& [x, y] : {std::pair{-49.9, -49.9}, {49.9, 49.9}, {36.0, 36.0}}) {
        // The point (36, 36) is 50.9 mm from the centre, just past the 50 mm edge, and the corners
        // are at 70.6 mm. Such cells must hold NaN, since a number there would be coloured like a
        // reading.
        int key = 0, value = 0;
        data->coordToCell(x, y, &key, &value);
        EXPECT_TRUE(std::isnan(data->cell(key, value))) << x << ", " << y;
    }
    // Centre 100, outer ring 100 * (1 + 0.05 * 0.81) = 104.05.
    EXPECT_DOUBLE_EQ(colour->dataRange().lower, 100);
    EXPECT_NEAR(colour->dataRange().upper, 104.05, 1e-12);
    EXPECT_TRUE(
        view.plot()->colorScale()->axis()->label().contains(QStringLiteral("\u03A9/square")));
    // With no pending site left there is no next position to name, so the instruction reports
    // completion.
    EXPECT_EQ(view.instruction(), QStringLiteral("Every site of the map is done"));
}

// Names and definitions are compared row by row with the session's own figures, so a figure added
// there is covered without changing this test. Values are checked for a few rows, with their
// units.
TEST(MapViewTest, ShowsEachUniformityFigureWithItsDefinition) {
    MapView view;
    const MapSession map = measuredRadialWafer();
    view.display(map);
    const auto figures = map.uniformity().figures();
    const auto* table = view.uniformityTable();
    ASSERT_EQ(table->rowCount(), int(figures.size()));
    for (int i = 0; i < table->rowCount(); ++i) {
        EXPECT_EQ(table->item(i, views::UniformityTable::Name)->text(),
                  figures[std::size_t(i)].name);
        EXPECT_EQ(table->item(i, views::UniformityTable::Definition)->text(),
                  figures[std::size_t(i)].definition);
    }
    // Values 100, 4 x 101.0125 and 4 x 104.05: mean 920.25 / 9 = 102.25, range over sum
    // 4.05 / 204.05.
    auto rowNamed = [&](const QString& name) {
        // Finds a value by its figure's name, so the checks below don't depend on row order. An
        // unknown name gives an empty string, which fails the comparison instead of reading a
        // missing item.
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->item(i, 0)->text() == name)
                return table->item(i, views::UniformityTable::Value)->text();
        return QString();
    };
    // The inner ring's value follows from its radius: 100 * (1 + 0.05 * (22.5 / 50)^2) = 101.0125.
    EXPECT_EQ(rowNamed("Mean"), QStringLiteral("102.25 \u03A9/square"));
    EXPECT_EQ(rowNamed("Non-uniformity (range over sum)"),
              QString::number(100 * 4.05 / 204.05, 'g', 6) + QStringLiteral(" %"));
    EXPECT_EQ(rowNamed("Minimum"), QStringLiteral("100 \u03A9/square at site 1"));
    // Sites 6 to 9 form the outer ring and share the highest value; the first of them is the one
    // to be named.
    EXPECT_EQ(rowNamed("Maximum"), QStringLiteral("104.05 \u03A9/square at site 6"));
}

TEST(MapViewTest, ButtonsAndSpaceAskForTheRightSite) {
    MapView view;
    view.show();
    view.activateWindow();
    // Keyboard focus takes effect in an active window, so the test waits for activation before it
    // focuses the table and sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.siteTable()->setFocus();
    // Answers yes to any confirmation at once, so that no modal question can hold up the clicks
    // below.
    view.setConfirm([](QWidget*, const QString&, const QString&) { return true; });
    QSignalSpy measure(&view, &MapView::measureRequested);
    QSignalSpy redo(&view, &MapView::redoRequested);
    QSignalSpy skip(&view, &MapView::skipRequested);
    MapSession map = pendingRadialWafer();
    map.recordMeasured(0, 100, 0.1, 10);
    view.display(map);

    QTest::keyClick(view.siteTable(), Qt::Key_Space);
    EXPECT_EQ(measure.count(), 1);
    // Nothing selected: Skip leaves out the next site; Redo has no site.
    EXPECT_FALSE(view.button(MapView::Button::Redo)->isEnabled());
    view.button(MapView::Button::Skip)->click();
    ASSERT_EQ(skip.count(), 1);
    // takeFirst() also empties the spy, so each later click is again expected to bring its count
    // to 1. The measure spy is not emptied and keeps its single entry to the end.
    EXPECT_EQ(skip.takeFirst().at(0).toInt(), 1);
    view.siteTable()->selectSite(0);
    view.button(MapView::Button::Redo)->click();
    ASSERT_EQ(redo.count(), 1);
    EXPECT_EQ(redo.takeFirst().at(0).toInt(), 0);
    // A selected site takes precedence over the next one: Skip now names index 5, where without a
    // selection it named index 1.
    view.siteTable()->selectSite(5);
    view.button(MapView::Button::Skip)->click();
    ASSERT_EQ(skip.count(), 1);
    EXPECT_EQ(skip.takeFirst().at(0).toInt(), 5);

    // While a site is measured only Stop and Export stay.
    view.display(map, std::optional<int>(1));
    EXPECT_FALSE(view.button(MapView::Button::Measure)->isEnabled());
    EXPECT_FALSE(view.button(MapView::Button::Skip)->isEnabled());
    EXPECT_TRUE(view.button(MapView::Button::Export)->isEnabled());
    // The key is tested apart from the disabled button, because it must not start a second
    // measurement either. The count stays at the 1 from the first key press.
    QTest::keyClick(view.siteTable(), Qt::Key_Space);
    EXPECT_EQ(measure.count(), 1);
    EXPECT_EQ(view.instruction(), QStringLiteral("Measuring site 2 of 9\u2026"));
}

TEST(MapViewTest, ExportsTheMapAsPngAndPdfAndTheSitesAsCsv) {
    fpp::test::TempDir dir;
    MapView view;
    view.resize(1000, 600);
    MapSession map = measuredRadialWafer();
    // Puts the last site back to pending, so the CSV also contains a row without a result.
    map.redo(8);
    view.display(map);
    QString error;
    // The same call writes an image, a document or a table; the file name's extension chooses
    // which.
    ASSERT_TRUE(view.exportTo(dir.filePath("map.png"), error)) << error.toStdString();
    const QImage image(dir.filePath("map.png"));
    EXPECT_FALSE(image.isNull());
    ASSERT_TRUE(view.exportTo(dir.filePath("map.pdf"), error)) << error.toStdString();
    QFile pdf(dir.filePath("map.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    ASSERT_TRUE(view.exportTo(dir.filePath("sites.csv"), error)) << error.toStdString();
    const CsvReadResult csv = CsvFile::read(dir.filePath("sites.csv"));
    ASSERT_TRUE(csv.ok) << csv.message.toStdString();
    // One header row and nine sites. The header takes row 0, so a row's index equals its site
    // number, while the session's index is one lower: row 6 belongs to sites()[5].
    ASSERT_EQ(csv.rows.size(), 10u);
    EXPECT_EQ(csv.rows[0], (QStringList{"label", "x (mm)", "y (mm)", "factor",
                                        "sheet resistance (\u03A9/square)",
                                        "deviation (\u03A9/square)", "state"}));
    const QStringList& sixth = csv.rows[6];
    EXPECT_EQ(sixth[0], QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(sixth[1].toDouble(), 45);
    EXPECT_DOUBLE_EQ(sixth[2].toDouble(), 0);
    EXPECT_DOUBLE_EQ(sixth[3].toDouble(), map.sites()[5].factor);
    EXPECT_NEAR(sixth[4].toDouble(), 104.05, 1e-12);
    // The deviation is 0.1 % of 104.05. The tight tolerance requires the file to carry the full
    // value, not the two digits shown in the site table.
    EXPECT_NEAR(sixth[5].toDouble(), 0.10405, 1e-15);
    EXPECT_EQ(sixth[6], QStringLiteral("measured"));
    // The last three columns of a pending site: the numbers are left empty, not written as zero,
    // which would read as a result.
    EXPECT_EQ(csv.rows[9].mid(4), (QStringList{"", "", "pending"}));

    // An extension the view can't write is refused, with the file named in the message. A missing
    // folder must likewise come back as a failure with a message.
    EXPECT_FALSE(view.exportTo(dir.filePath("map.bmp"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("map.bmp")));
    EXPECT_FALSE(view.exportTo(dir.filePath("no such folder/map.csv"), error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
