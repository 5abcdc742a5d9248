// SPDX-License-Identifier: MIT
// What the map window shows and exports beyond the map itself: its progress
// and Stop, the end of a map with sites left out, the report for a lab book,
// and what a screen reader is told.
#include "views/map/MapReport.h"

#include "measurement/files/CsvFile.h"
#include "tests/support/TempDir.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapSetupDialog.h"
#include "views/map/MapSiteTable.h"
#include "views/map/MapView.h"
#include "views/map/SampleMapPlot.h"
#include "views/map/UniformityTable.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using fpp::test::measuredRadialWafer;
using fpp::test::pendingRadialWafer;
using views::MapView;

// Calling display() with only the map shows it idle, with Stop disabled; a site index as second
// argument marks that site as being measured and enables Stop. Indices count from 0 and the texts
// from 1, so index 1 reads as "site 2".
TEST(MapViewWindowTest, StopAndEscapeStopTheSiteAndSaySo) {
    MapView view;
    view.show();
    view.activateWindow();
    // A keyboard shortcut in Qt acts only in the active window, so the test waits for activation
    // before it sends any key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QSignalSpy stops(&view, &MapView::stopRequested);
    MapSession map = pendingRadialWafer();
    map.recordMeasured(0, 100, 0.1, 10);
    QPushButton* stop = view.button(MapView::Button::Stop);
    view.display(map);
    EXPECT_FALSE(stop->isEnabled());

    // Press Stop, then (on the next site) Escape.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "Stop");
        view.display(map, std::optional<int>(1));
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_TRUE(view.progressText().startsWith(QStringLiteral("Site 2 of 9")))
            << qPrintable(view.progressText());
        // Escape goes to the site table rather than to the window, so the stop has to work while a
        // child widget receives the keys.
        if (byKey)
            QTest::keyClick(view.siteTable(), Qt::Key_Escape);
        else
            stop->click();
        // The spy is not cleared between passes, so the count is cumulative: 1 after the click, 2
        // after the key. One press must give exactly one request.
        EXPECT_EQ(stops.count(), byKey ? 2 : 1);
        EXPECT_EQ(view.message(), QStringLiteral("Stopping site 2\u2026"));
        EXPECT_FALSE(stop->isEnabled());
        // Back to idle, so that the next pass shows display() enabling Stop again after a stop has
        // disabled it.
        view.display(map);
    }
}

TEST(MapViewWindowTest, SaysEverySiteIsDoneOnlyWhenNoneIsLeftOut) {
    struct Case {
        const char* name;
        std::vector<int> skipped;
        std::vector<int> failed;
        QString instruction;
    };
    const Case cases[] = {
        {"all measured", {}, {}, QStringLiteral("Every site of the map is done")},
        {"one skipped",
         {4},
         {},
         QStringLiteral("No site left to measure: 1 skipped, 0 failed (Redo measures one)")},
        {"skipped and failed",
         {1, 2},
         {7},
         QStringLiteral("No site left to measure: 2 skipped, 1 failed (Redo measures one)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh map with all nine sites measured, so the counts of one
        // case cannot leak into the next. The expected texts rely on skip() and recordFailed()
        // replacing the state of a site that already has a value.
        MapSession map = measuredRadialWafer();
        for (int i : c.skipped)
            map.skip(i);
        for (int i : c.failed)
            map.recordFailed(i, QStringLiteral("no contact"));
        MapView view;
        view.display(map);
        EXPECT_EQ(view.instruction(), c.instruction);
    }
}

// The map window is a window to a screen reader, its tables are named, and
// the colour map's text alternative gives the uniformity figures.
TEST(MapViewWindowTest, NamesItsPartsForAssistiveTechnology) {
    MapView view;
    view.show();
    view.display(measuredRadialWafer());
    // Qt keeps accessible interfaces in its own cache and owns them, so the pointers here and
    // below must not be deleted.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Map"));
    const std::pair<QWidget*, QString> named[] = {
        {view.siteTable(), QStringLiteral("Sites")},
        {view.uniformityTable(), QStringLiteral("Uniformity")},
        {view.plot(), QStringLiteral("Sheet resistance map")},
    };
    for (const auto& [widget, name] : named) {
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->text(QAccessible::Name), name);
    }
    // Values 100, 4 x 101.0125, 4 x 104.05: mean 102.25.
    const QString alternative =
        QAccessible::queryAccessibleInterface(view.plot())->text(QAccessible::Description);
    // The sum behind that mean is 100 + 404.05 + 416.2 = 920.25, and 920.25 / 9 = 102.25. Only
    // parts of the description are matched, so other lines may be added to it freely.
    for (const QString& part :
         {QStringLiteral("9 sites: 9 measured"), QStringLiteral("Mean: 102.25 \u03A9/square"),
          QStringLiteral("Minimum: 100 \u03A9/square at site 1")})
        EXPECT_TRUE(alternative.contains(part)) << qPrintable(alternative);
}

// A PDF file as text, NUL bytes of its images and all.
QString pdfText(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty text; mediaBox() then returns 0 x 0 and
    // pdfPages() 0, so the caller's expectations fail.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Latin-1 maps each byte to one character, and the explicit size keeps what follows the first
    // NUL.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// The width and height a PDF's first page declares, in points.
std::pair<double, double> mediaBox(const QString& path) {
    // Takes the first /MediaBox whose origin is 0 0, with whole or decimal sizes. Without a match
    // the result is 0 x 0, which is no page size the test accepts.
    const QString text = pdfText(path);
    const auto m =
        QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"))
            .match(text);
    return m.hasMatch() ? std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()}
                        : std::pair{0.0, 0.0};
}

int pdfPages(const QString& path) {
    // The [^s] keeps out the page tree's own "/Type /Pages" entry, which would otherwise count as
    // one page too many.
    return int(pdfText(path).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST(MapViewWindowTest, ExportsAReportOnAStandardPage) {
    fpp::test::TempDir dir;
    MapView view;
    view.resize(1000, 600);
    view.show();
    view.beginMap(QStringLiteral("Wafer 12"), QStringLiteral("Wafer 12 Map"));
    // A 49-site map, one site skipped, so the site list runs onto a second page.
    MapSession map(SampleShape::disc(100), MapPlan::disc(49, 100, 5, 0).sites, 1.27, 0,
                   QStringLiteral("49-site disc"));
    // Site index i reads 100 + 0.01 * i, so the maximum is 100.48 at index 48, shown as site 49,
    // and the left-out index 7 is the missing 100.07.
    for (int i = 0; i < 49; ++i)
        if (i != 7)
            map.recordMeasured(i, 100 + 0.01 * i, 0.01, 10);
    map.skip(7);
    view.display(map);

    // Built directly with a fixed date and time, so the heading can be compared word for word; the
    // exports below go through the view instead.
    const views::MapReport report(map, QStringLiteral("Wafer 12"), QStringLiteral("Wafer 12 Map"),
                                  QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    EXPECT_EQ(report.heading().mid(0, 3),
              (QStringList{QStringLiteral("Sample: Wafer 12"),
                           QStringLiteral("Map: Wafer 12 Map (49-site disc)"),
                           QStringLiteral("Date: 2026-03-04 09:30")}));
    EXPECT_EQ(report.siteCounts(),
              QStringLiteral("49 sites: 48 measured, 1 skipped, 0 failed, 0 pending"));
    // 48 values 100.00 .. 100.48 without 100.07; the mean by hand:
    // (sum 0..48 - 7) / 48 * 0.01 + 100 = (1176 - 7) / 4800 + 100.
    QMap<QString, QString> figures;
    // Looked up by name, so the order of the figures is not part of this test.
    for (const auto& [name, value] : report.figures())
        figures.insert(name, value);
    // 1169 / 4800 is 0.24354, so six significant digits give 100.244.
    EXPECT_EQ(figures.value(QStringLiteral("Mean")),
              QString::number(100 + 1169.0 / 4800, 'g', 6) + QStringLiteral(" \u03A9/square"));
    EXPECT_EQ(figures.value(QStringLiteral("Maximum")),
              QStringLiteral("100.48 \u03A9/square at site 49"));

    // A4 (595 x 842 points) in most of the world, Letter (612 x 792) in the US.
    const QLocale before;
    for (const auto& [locale, width, height] :
         {std::tuple{QLocale(QLocale::German, QLocale::Germany), 595.0, 842.0},
          std::tuple{QLocale(QLocale::English, QLocale::UnitedStates), 612.0, 792.0}}) {
        // The same view is exported under both locales, so the page size has to follow the default
        // locale at the time of export.
        QLocale::setDefault(locale);
        const QString pdf = dir.filePath(locale.name() + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(view.exportTo(pdf, error)) << qPrintable(error);
        const auto [w, h] = mediaBox(pdf);
        EXPECT_NEAR(w, width, 1) << qPrintable(locale.name());
        EXPECT_NEAR(h, height, 1) << qPrintable(locale.name());
        EXPECT_GE(pdfPages(pdf), 2);
        const QString png = dir.filePath(locale.name() + QStringLiteral(".png"));
        ASSERT_TRUE(view.exportTo(png, error)) << qPrintable(error);
        // For A4, 595 / 72 * 150 = 1239.6 by 1754.2 pixels; for Letter, 1275 by 1650. The
        // tolerance of 2 covers page sizes rounded to whole points.
        const QImage image(png);
        // The page at 150 dots an inch: 8.27 x 11.69 or 8.5 x 11 inches.
        EXPECT_NEAR(image.width(), width / 72 * 150, 2);
        EXPECT_NEAR(image.height(), height / 72 * 150, 2);
    }
    // The default locale belongs to the whole process, so the earlier one is put back for the
    // tests that follow.
    QLocale::setDefault(before);
}

TEST(MapViewWindowTest, WritesSitePositionsToTheMicrometre) {
    fpp::test::TempDir dir;
    MapView view;
    // The 49-site disc's rings lie at angles whose sines and cosines have
    // no short decimal form.
    const MapSession map(SampleShape::disc(100), MapPlan::disc(49, 100, 5, 0).sites, 1.27, 0,
                         QStringLiteral("49-site disc"));
    view.display(map);
    QString error;
    ASSERT_TRUE(view.exportTo(dir.filePath("sites.csv"), error)) << qPrintable(error);
    const CsvReadResult csv = CsvFile::read(dir.filePath("sites.csv"));
    ASSERT_TRUE(csv.ok);
    // One header row and 49 sites: a site gets its row even though nothing has been measured. The
    // header is why site i is read from row i + 1 below.
    ASSERT_EQ(csv.rows.size(), 50u);
    int irrational = 0;
    for (std::size_t i = 0; i < map.sites().size(); ++i) {
        const MapSite& s = map.sites()[i].site;
        for (const auto& [text, exact] :
             {std::pair{csv.rows[i + 1][1], s.x}, std::pair{csv.rows[i + 1][2], s.y}}) {
            // Digits after the point: "22.5" has length 4 and its point at index 2, so 4 - 2 - 1 =
            // 1.
            const int decimals = text.contains(QLatin1Char('.'))
                                     ? int(text.size() - text.indexOf(QLatin1Char('.')) - 1)
                                     : 0;
            EXPECT_LE(decimals, 3) << qPrintable(text);
            // Rounding to three decimals moves a value by at most 0.0005 mm; the 1e-12 allows for
            // floating-point error.
            EXPECT_NEAR(text.toDouble(), exact, 0.0005 + 1e-12) << qPrintable(text);
            // A coordinate a hair below zero must not be written as "-0.000". A true small
            // negative such as "-0.012" passes, as its value is not 0.
            EXPECT_FALSE(text.startsWith(QStringLiteral("-0.0")) && text.toDouble() == 0);
            // Counts the exact coordinates that are not whole micrometres, those that rounding
            // really changes.
            irrational += std::fabs(exact * 1000 - std::round(exact * 1000)) > 1e-6;
        }
    }
    // Guards the test itself: if the layout had only short decimals, the checks above would pass
    // without any rounding.
    EXPECT_GT(irrational, 10);
}

// The setup dialog offers the shape and pattern it was last given.
TEST(MapViewWindowTest, SetupDialogRemembersTheLastShapeAndPattern) {
    fpp::test::TempDir dir;
    // A file of its own in the temporary directory keeps the test off the user's settings and
    // makes it start with nothing saved.
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    {
        views::MapSetupDialog first(1.27);
        // With nothing saved yet, restoring reports false.
        EXPECT_FALSE(first.restoreChoices(settings));
        first.setGrid(30, 20, 3, 4, 5);
        first.setDirection(90);
        first.saveChoices(settings);
    }
    // The first dialog is already destroyed, so whatever this one offers can only come from the
    // settings.
    views::MapSetupDialog next(1.27);
    ASSERT_TRUE(next.restoreChoices(settings));
    EXPECT_EQ(next.shape().kind, SampleShape::Kind::Rectangle);
    EXPECT_DOUBLE_EQ(next.shape().length, 30);
    EXPECT_DOUBLE_EQ(next.shape().width, 20);
    EXPECT_EQ(next.patternName(), QStringLiteral("3 x 4 grid"));
    ASSERT_TRUE(next.session());
    EXPECT_DOUBLE_EQ(next.session()->direction(), 90);
    // 3 x 4 = 12 sites.
    EXPECT_EQ(next.plan().sites.size(), 12u);

    // Saved over the rectangle in the same settings: the last choice must win, in shape as well as
    // in pattern.
    views::MapSetupDialog disc(1.27);
    disc.setDisc(150, 49, 6, 15);
    disc.saveChoices(settings);
    views::MapSetupDialog again(1.27);
    ASSERT_TRUE(again.restoreChoices(settings));
    EXPECT_EQ(again.patternName(), QStringLiteral("49-site disc"));
    EXPECT_DOUBLE_EQ(again.shape().diameter, 150);
}

} // namespace
