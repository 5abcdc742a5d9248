// SPDX-License-Identifier: MIT
#include "measurement/map/MapSession.h"

#include "measurement/map/SiteFactor.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using fpp::test::TempDir;

// Follows a map session through its life: the sites with their factors, the outcomes recorded for
// them, the next site to visit, and the JSON file it is resumed from. Site indexes count from 0,
// while labels and instructions count from 1. Recording or skipping a site takes it out of the
// pending ones, redo puts it back, and only measured sites count in the uniformity figures.
MapSession ninePointWafer() {
    const SampleShape wafer = SampleShape::disc(100);
    return MapSession(wafer, MapPlan::disc(9, 100, 5, 0).sites, 1.27, 0, QStringLiteral("9"));
}

TEST(MapSessionTest, GuidesThroughThePendingSitesInOrder) {
    MapSession map = ninePointWafer();
    EXPECT_FALSE(map.planProblem());
    ASSERT_EQ(map.sites().size(), 9u);
    for (const auto& r : map.sites())
        EXPECT_DOUBLE_EQ(r.factor, SiteFactor::at(map.shape(), r.site.x, r.site.y, 1.27, 0));
    EXPECT_EQ(map.placeInstruction(0), QStringLiteral("Place the probe at site 1 of 9 (x = 0 mm, "
                                                      "y = 0 mm)"));
    // Index 6 is the second site of the outer ring: the centre is 0, the inner ring 1 to 4, and
    // the outer ring starts at 5 on the x axis.
    EXPECT_EQ(map.placeInstruction(6),
              QStringLiteral("Place the probe at site 7 of 9 (x = 0 mm, y = 45 mm)"));
    map.recordMeasured(0, 100, 0.5, 25);
    map.skip(1);
    EXPECT_EQ(map.nextSite(), 2);
    map.recordFailed(2, QStringLiteral("Connection to the instrument lost"));
    map.recordMeasured(3, 104, 0.4, 25);
    // A failed site counts as dealt with, just like a skipped one, so the guide passes over 2.
    EXPECT_EQ(map.nextSite(), 4);
    map.redo(2);
    // The lowest pending index comes first, so the site to redo precedes site 4.
    EXPECT_EQ(map.nextSite(), 2);
    const Uniformity u = map.uniformity();
    EXPECT_EQ(u.n, 2);
    // Only sites 0 and 3 hold values: (100 + 104) / 2 = 102.
    EXPECT_DOUBLE_EQ(u.mean, 102);
}

TEST(MapSessionTest, ResumesFromItsFileExactlyAsItWas) {
    TempDir dir;
    const QString path = dir.filePath("Wafer 7 Map.json");
    MapSession map = ninePointWafer();
    // Sites 0 to 3 end up measured, skipped or failed and the rest stay pending, so the file has
    // to carry each of these states.
    map.recordMeasured(0, 100, 0.5, 25);
    map.recordMeasured(1, 101.5, 0.25, 25);
    map.skip(2);
    map.recordFailed(3, QStringLiteral("The instrument did not answer"));
    QString error;
    ASSERT_TRUE(map.save(path, error)) << error.toStdString();
    const auto resumed = MapSession::load(path, error);
    ASSERT_TRUE(resumed) << error.toStdString();
    EXPECT_EQ(resumed->toJson(), map.toJson());
    EXPECT_EQ(resumed->nextSite(), 4);
    EXPECT_EQ(resumed->sites()[3].message, QStringLiteral("The instrument did not answer"));
    const QJsonObject u = map.toJson()["uniformity"].toObject();
    EXPECT_EQ(u["n"].toInt(), 2);
    // The file names the site by its label: 101.5 is at index 1, labelled 2.
    EXPECT_EQ(u["maximumSite"].toString(), QStringLiteral("2"));
    EXPECT_TRUE(u["standardDeviation"].isDouble());
}

TEST(MapSessionTest, AFigureThatDoesNotExistIsNullNotNaN) {
    MapSession map = ninePointWafer();
    map.recordMeasured(0, 100, 0.5, 25);
    const QJsonObject u = map.toJson()["uniformity"].toObject();
    // A sample deviation divides by n - 1, which is 0 for one value. JSON has no NaN, so the
    // figure is written as null.
    EXPECT_TRUE(u["standardDeviation"].isNull());
    const QByteArray text = QJsonDocument(map.toJson()).toJson();
    EXPECT_FALSE(text.contains("nan")) << text.constData();
}

TEST(MapSessionTest, FilesThatAreNoMapAreRefusedWithTheirReason) {
    TempDir dir;
    struct Case {
        const char* name;
        QByteArray contents;
        const char* reason;
    };
    // Each case gets one check further than the one before: parsing, format number, sample, then
    // the position of a site.
    const Case cases[] = {
        {"empty.json", "", "not valid JSON"},
        {"other.json", R"({"mapFormat": 99})", "known format"},
        {"nosample.json", R"({"mapFormat": 1, "probeSpacing": 1})", "sample"},
        {"nosite.json",
         R"({"mapFormat": 1, "probeSpacing": 1, "shape": {"kind": "disc", "diameter": 50},
             "sites": [{"label": "1"}]})",
         "position"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so that a message from an earlier case cannot satisfy this
        // one.
        QString error;
        EXPECT_FALSE(MapSession::load(dir.writeFile(c.name, c.contents), error)) << c.name;
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(MapSession::load(dir.filePath("missing.json"), error));
    // Saving does not create missing folders; it fails with a message.
    EXPECT_FALSE(ninePointWafer().save(dir.filePath("no/such/folder/map.json"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not save the map"))) << error.toStdString();
}

} // namespace
