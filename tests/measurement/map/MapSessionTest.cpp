// SPDX-License-Identifier: MIT
#include "measurement/map/MapSession.h"

#include "measurement/map/SiteFactor.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using fpp::test::TempDir;

// Each call builds a fresh map with no site recorded yet, so a test can record, skip or fail sites
// without affecting another. The plan has nine sites on a 100 mm disc, and the session gets a
// probe spacing of 1.27 mm and direction 0, the same figures the factor check below passes to
// SiteFactor::at().
MapSession ninePointWafer() {
    const SampleShape wafer = SampleShape::disc(100);
    return MapSession(wafer, MapPlan::disc(9, 100, 5, 0).sites, 1.27, 0, QStringLiteral("9"));
}

TEST(MapSessionTest, GuidesThroughThePendingSitesInOrder) {
    MapSession map = ninePointWafer();
    EXPECT_FALSE(map.planProblem());
    ASSERT_EQ(map.sites().size(), 9u);
    // The factors are there before anything is measured: each depends only on the shape, the
    // site's position, and the probe spacing and direction.
    for (const auto& r : map.sites())
        EXPECT_DOUBLE_EQ(r.factor, SiteFactor::at(map.shape(), r.site.x, r.site.y, 1.27, 0));
    EXPECT_EQ(map.placeInstruction(0), QStringLiteral("Place the probe at site 1 of 9 (x = 0 mm, "
                                                      "y = 0 mm)"));
    // Indices count from 0 and the instruction from 1, so index 6 reads "site 7". Its y is the
    // radius less the plan's 5 mm margin: 100 / 2 - 5 = 45.
    EXPECT_EQ(map.placeInstruction(6),
              QStringLiteral("Place the probe at site 7 of 9 (x = 0 mm, y = 45 mm)"));
    map.recordMeasured(0, 100, 0.5, 25);
    map.skip(1);
    // Measured and skipped sites are both settled, so the first pending index is 2.
    EXPECT_EQ(map.nextSite(), 2);
    map.recordFailed(2, QStringLiteral("Connection to the instrument lost"));
    map.recordMeasured(3, 104, 0.4, 25);
    EXPECT_EQ(map.nextSite(), 4);
    // Redo makes the failed site pending again. As the lowest pending index wins, the guide goes
    // back from 4 to 2.
    map.redo(2);
    EXPECT_EQ(map.nextSite(), 2);
    const Uniformity u = map.uniformity();
    // Only sites 0 and 3 hold a value; the skipped and the failed one do not count. The mean is
    // (100 + 104) / 2 = 102.
    EXPECT_EQ(u.n, 2);
    EXPECT_DOUBLE_EQ(u.mean, 102);
}

TEST(MapSessionTest, ResumesFromItsFileExactlyAsItWas) {
    TempDir dir;
    const QString path = dir.filePath("Wafer 7 Map.json");
    // The four records below cover measured, skipped and failed, and the other five sites stay
    // pending, so the file has to carry every one of these states.
    MapSession map = ninePointWafer();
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
    // The maximum is named by the site's label, not its index: 101.5 was recorded at index 1,
    // whose label is "2".
    EXPECT_EQ(u["maximumSite"].toString(), QStringLiteral("2"));
    EXPECT_TRUE(u["standardDeviation"].isDouble());
}

// One measured site has a mean but no sample standard deviation, which would divide by n - 1 = 0.
TEST(MapSessionTest, AFigureThatDoesNotExistIsNullNotNaN) {
    MapSession map = ninePointWafer();
    map.recordMeasured(0, 100, 0.5, 25);
    const QJsonObject u = map.toJson()["uniformity"].toObject();
    EXPECT_TRUE(u["standardDeviation"].isNull());
    // The text of the whole map is searched, so the site records are covered as well as the
    // uniformity.
    const QByteArray text = QJsonDocument(map.toJson()).toJson();
    EXPECT_FALSE(text.contains("nan")) << text.constData();
}

TEST(MapSessionTest, FilesThatAreNoMapAreRefusedWithTheirReason) {
    TempDir dir;
    struct Case {
        const char* name;
        QByteArray contents;
        // A fragment the error must contain, so the rest of the message may be reworded freely.
        const char* reason;
    };
    // Each case gets further than the one before: no JSON at all, JSON of an unknown format, a
    // known format without a shape, then a shape whose site has no position.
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
        // Declared inside the loop so that a reason left by one case cannot satisfy the next.
        QString error;
        EXPECT_FALSE(MapSession::load(dir.writeFile(c.name, c.contents), error)) << c.name;
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(MapSession::load(dir.filePath("missing.json"), error));
    // The parent folder does not exist. The same string still holds the load error from above, so
    // the prefix check also shows that save() replaced it.
    EXPECT_FALSE(ninePointWafer().save(dir.filePath("no/such/folder/map.json"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not save the map"))) << error.toStdString();
}

// The map file grows by one record a site: what is appended reads back as
// the map with those sites, a record cut short by a crash loses only its
// own site, and writing the map whole folds the records in.
TEST(MapSessionTest, SiteRecordsAppendedToTheFileReadBackAsTheMap) {
    TempDir dir;
    const QString path = dir.filePath("map.json");
    MapSession map = ninePointWafer();
    QString error;
    ASSERT_TRUE(map.save(path, error)) << error.toStdString();
    // The size with no record appended is the baseline for the growth checks below.
    const qint64 whole = QFileInfo(path).size();
    map.recordMeasured(0, 100, 0.5, 25);
    // The site is recorded in the session first, since appendSite() is given only its index and
    // takes the state from the map.
    ASSERT_TRUE(map.appendSite(path, 0, error)) << error.toStdString();
    const qint64 afterOne = QFileInfo(path).size();
    map.recordFailed(1, QStringLiteral("lost contact"));
    ASSERT_TRUE(map.appendSite(path, 1, error)) << error.toStdString();
    const qint64 afterTwo = QFileInfo(path).size();
    // Each site adds about its own record, not the map again.
    EXPECT_LT(afterOne - whole, 300);
    EXPECT_LT(afterTwo - afterOne, 300);

    auto resumed = MapSession::load(path, error);
    ASSERT_TRUE(resumed) << error.toStdString();
    // The comparison covers the whole map, including the uniformity that follows from the appended
    // site.
    EXPECT_EQ(resumed->toJson(), map.toJson());
    EXPECT_EQ(resumed->id(), map.id());

    // A crash in the middle of the third record.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The record breaks off inside a key and has no closing brace. It names index 2, which the
    // session never recorded, so the map read back must still equal the one in memory.
    f.write("{\"site\": 2, \"label\": \"3\", \"sta");
    f.close();
    resumed = MapSession::load(path, error);
    ASSERT_TRUE(resumed) << error.toStdString();
    EXPECT_EQ(resumed->toJson(), map.toJson());

    ASSERT_TRUE(map.save(path, error));
    QFile compacted(path);
    ASSERT_TRUE(compacted.open(QIODevice::ReadOnly));
    // QJsonDocument::fromJson() gives a null document when anything follows the first one, so
    // equality here also proves that the appended records and the torn one are gone.
    EXPECT_EQ(QJsonDocument::fromJson(compacted.readAll()).object(), map.toJson());
}

// Maps written before maps had an identity, or records, still resume.
TEST(MapSessionTest, AMapFileOfAnEarlierVersionIsReadable) {
    TempDir dir;
    QJsonObject old = ninePointWafer().toJson();
    old.remove("id");
    // QJsonArray and QJsonObject are values, so this is a copy: the changed site has to be put
    // back into the array, and the array into the map.
    QJsonArray sites = old["sites"].toArray();
    QJsonObject first = sites[0].toObject();
    first["state"] = "measured";
    first["sheetResistance"] = 101.5;
    first["deviation"] = 0.5;
    first["repeats"] = 5;
    sites[0] = first;
    old["sites"] = sites;
    QString error;
    const auto loaded =
        MapSession::load(dir.writeFile("old.json", QJsonDocument(old).toJson()), error);
    ASSERT_TRUE(loaded) << error.toStdString();
    // The file has no id, so load() must supply one.
    EXPECT_FALSE(loaded->id().isEmpty());
    EXPECT_DOUBLE_EQ(loaded->sites()[0].sheetResistance, 101.5);
    EXPECT_EQ(loaded->nextSite(), 1);
}

// What is written can be read back: a map beyond the site bound is refused
// on reading, and no file is written that load() would refuse.
TEST(MapSessionTest, TheSiteBoundKeepsEveryWrittenMapResumable) {
    TempDir dir;
    std::vector<MapSite> many;
    // One site more than the limit, the smallest count that must be refused. The positions play no
    // part, so all sites lie at the centre.
    for (int i = 0; i < MapSession::siteLimit + 1; ++i)
        many.push_back({QString::number(i + 1), 0, 0});
    const MapSession tooMany(SampleShape::disc(100), many, 1.27, 0, QStringLiteral("list"));
    QString error;
    const QString path = dir.filePath("many.json");
    // The count does not stop save(); it is load() that refuses this file.
    ASSERT_TRUE(tooMany.save(path, error)) << error.toStdString();
    EXPECT_FALSE(MapSession::load(path, error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than the 10000 a map may have")))
        << error.toStdString();

    // Long labels: the bound on the bytes holds where the count does not.
    std::vector<MapSite> long_;
    // 1000 sites are a tenth of the count limit, but labels of over 10000 characters each come to
    // more than ten million bytes. The number at the end keeps the labels distinct.
    for (int i = 0; i < 1000; ++i)
        long_.push_back({QString(10000, QLatin1Char('a')) + QString::number(i), 0, 0});
    const MapSession huge(SampleShape::disc(100), long_, 1.27, 0, QStringLiteral("list"));
    EXPECT_FALSE(huge.save(dir.filePath("huge.json"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than a map file may be")))
        << error.toStdString();
    // The refusal must come without leaving a file behind, not even a partial one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("huge.json")));
}

} // namespace
