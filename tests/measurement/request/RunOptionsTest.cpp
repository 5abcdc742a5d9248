// SPDX-License-Identifier: MIT
// A run's settings as members and back: what a queue keeps of a run is
// the members, so they must parse to the run that was asked for.
#include "measurement/request/RunOptions.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks that a request survives the way through RunOptions::members to JSON text and back through
// RunOptions::parse. The tests start from defaults(), which is what an empty JSON object parses
// to, change some fields and look at the members, the request parsed back, or both. expectSameRun
// compares the two requests field by field but leaves the map out, so the map test compares that
// part itself.
RunRequest defaults() {
    const RunOptions::Parsed parsed = RunOptions::parse("{}");
    EXPECT_TRUE(parsed.request.has_value()) << parsed.error.toStdString();
    return parsed.request.value_or(RunRequest{});
}

// Goes through JSON text rather than handing the object over, so number formatting and string
// escaping are tested as well. No scope is given, so this serves single runs; a map has to be
// parsed with Scope::Map.
RunOptions::Parsed reparsed(const RunRequest& request) {
    return RunOptions::parse(QJsonDocument(RunOptions::members(request)).toJson());
}

// The checks are EXPECTs, so one failing case reports all its differing fields, under its name. A
// field added to the request has to be added here too, or its loss on the way goes unnoticed.
void expectSameRun(const RunRequest& got, const RunRequest& want, const char* name) {
    SCOPED_TRACE(name);
    const ProfileSettings& g = got.settings;
    const ProfileSettings& w = want.settings;
    EXPECT_EQ(g.connectionType, w.connectionType);
    EXPECT_EQ(g.smuIndex, w.smuIndex);
    EXPECT_EQ(g.vsenseIndex, w.vsenseIndex);
    EXPECT_EQ(g.rangeIndex, w.rangeIndex);
    EXPECT_EQ(g.rateIndex, w.rateIndex);
    // Numbers are compared exactly, with no tolerance: 2.54 has to come back as the same double,
    // so rounding on the way is a failure.
    EXPECT_EQ(g.probeSpacing, w.probeSpacing);
    EXPECT_EQ(g.targetCurrent, w.targetCurrent);
    EXPECT_EQ(g.maxVoltage, w.maxVoltage);
    EXPECT_EQ(g.voltageIncrement, w.voltageIncrement);
    EXPECT_EQ(g.repeats, w.repeats);
    EXPECT_EQ(g.geometry, w.geometry);
    EXPECT_EQ(g.diameter, w.diameter);
    EXPECT_EQ(g.longSide, w.longSide);
    EXPECT_EQ(g.shortSide, w.shortSide);
    EXPECT_EQ(g.thicknessUm, w.thicknessUm);
    EXPECT_EQ(g.directory, w.directory);
    // The options are compared as a whole, so a failure says that they differ but not in which
    // value.
    EXPECT_TRUE(g.options == w.options);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.search, want.search);
    EXPECT_EQ(got.save, want.save);
    EXPECT_EQ(got.sample, want.sample);
    EXPECT_EQ(got.operatorName, want.operatorName);
    EXPECT_EQ(got.notes, want.notes);
    EXPECT_EQ(got.catalogueUrl, want.catalogueUrl);
    EXPECT_EQ(got.discovery.broadcast_address, want.discovery.broadcast_address);
    EXPECT_EQ(got.discovery.discovery_port, want.discovery.discovery_port);
}

// Requests as a front end holds them, each changed from the defaults in
// its own way; each parses back from its members unchanged.
TEST(RunOptionsMembers, EveryRequestParsesBackFromItsMembers) {
    const struct {
        const char* name;
        std::function<void(RunRequest&)> change;
    } cases[] = {
        {"defaults", [](RunRequest&) {}},
        {"network instrument, microampere range, circular film",
         [](RunRequest& r) {
             // Indexes count from 0 while the members count ranges from 1: rangeIndex 2 travels as
             // range 3 and has to come back as 2. The negative voltage limit has to keep its sign.
             r.settings.connectionType = "Ethernet";
             r.address = "127.0.0.1:5025";
             r.search = false;
             r.settings.smuIndex = 1;    // SMU 2
             r.settings.vsenseIndex = 1; // Vsense 2
             r.settings.rangeIndex = 2;
             r.settings.targetCurrent = 1234.5; // uA
             r.settings.rateIndex = 3;          // 1024 samples
             r.settings.probeSpacing = 2.54;
             r.settings.maxVoltage = -5;
             r.settings.voltageIncrement = 0.05;
             r.settings.repeats = 3;
             r.settings.geometry = "Circular";
             r.settings.diameter = 50.8;
             r.settings.thicknessUm = 0.35;
         }},
        {"serial port, the range changed but its target is the first range's",
         [](RunRequest& r) {
             r.address = "COM3";
             r.search = false;
             r.settings.rangeIndex = 1;
             // The target has to be written even where it equals the first range's: left out as a
             // default, it could come back as the 10 that belongs to range 2.
             r.settings.targetCurrent = 0.5; // mA, not range 2's own 10
         }},
        {"sample, operator, notes and folder; not saved",
         [](RunRequest& r) {
             // A letter beyond ASCII here, and a line break and quotes in the notes, have to
             // survive the escaping in the JSON text.
             r.sample = "Wafer 7 \u00E9dge";
             r.operatorName = "A. N. Other";
             r.notes = "line one\n\"quoted\", line two";
             r.settings.directory = "/data/films";
             r.save = false;
             // The two sides lie far apart, so members that swapped them would show.
             r.settings.longSide = 600;
             r.settings.shortSide = 1;
         }},
        {"measurement options",
         [](RunRequest& r) {
             // A reference, so the changes below land in the request itself and not in a copy.
             MeasurementOptions& o = r.settings.options;
             o.factorMode = Correction::FactorMode::Exact;
             o.reverseCurrent = true;
             o.reverseLimitPercent = 2.5;
             o.temperatureC = 40.5;
             o.tcrPerKelvin = 0.0039;
             o.referenceTemperatureC = 20;
             o.temperatureUncertaintyK = 0.2;
             o.tcrUncertaintyPerKelvin = 0.0001;
             o.spacingToleranceMm = 0.005;
             o.lengthToleranceMm = 0.1;
             o.widthToleranceMm = 0.1;
             o.diameterToleranceMm = 0.2;
             o.thicknessToleranceUm = 0.01;
         }},
        {"a search over another broadcast address and port, another catalogue",
         [](RunRequest& r) {
             // No address is set, so this request still searches, and the discovery settings have
             // to travel with it.
             r.settings.connectionType = "Ethernet";
             r.discovery.broadcast_address = "127.255.255.255";
             r.discovery.discovery_port = 9999;
             r.catalogueUrl = "sqlite:/tmp/lab catalogue.sqlite";
         }},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so no change leaks into the next one.
        RunRequest want = defaults();
        c.change(want);
        const RunOptions::Parsed back = reparsed(want);
        // An ASSERT, since the comparison after it dereferences the parsed request.
        ASSERT_TRUE(back.request.has_value()) << c.name << ": " << back.error.toStdString();
        expectSameRun(*back.request, want, c.name);
    }
}

// The members are fpp-measure's options in its own units: samples per
// point (2^(index + 7)) and the range number from 1, not the indexes the
// settings hold; the defaults of what is optional are left out.
TEST(RunOptionsMembers, MembersAreTheOptionsInTheirOwnUnits) {
    // Worked through: rateIndex 3 gives 2^(3 + 7) = 1024 samples, and rangeIndex 2 gives range 3.
    RunRequest request = defaults();
    request.settings.rateIndex = 3;
    request.settings.rangeIndex = 2;
    request.settings.targetCurrent = 1000;
    // Only the address is set and the search field is left alone: the address by itself has to
    // keep "search" out of the members.
    request.address = "COM3";
    const QJsonObject members = RunOptions::members(request);
    EXPECT_EQ(members.value("samples").toInt(), 1024);
    EXPECT_EQ(members.value("range").toInt(), 3);
    EXPECT_EQ(members.value("address").toString(), "COM3");
    for (const char* absent : {"search", "no-save", "operator", "notes", "catalogue", "broadcast",
                               "discovery-port", "factors", "reverse", "temperature", "plan"})
        EXPECT_FALSE(members.contains(absent)) << absent;
    // The counterpart: without an address, the members ask for a search.
    EXPECT_TRUE(RunOptions::members(defaults()).value("search").toBool());
}

// A map's plan and the choices that differ from the plan's defaults; the
// stage command and the map's file stay the station's. The members parse
// back, as a map, to the same map of the same sample.
TEST(RunOptionsMembers, AMapGivesItsPlanAndItsChoices) {
    RunRequest request = defaults();
    request.settings.geometry = "Circular";
    request.settings.diameter = 100;
    request.sample = "Wafer 3";
    MapCommand::Options map;
    map.plan = "5";
    map.spec.edgeExclusion = 3;
    map.direction = 90;
    // This and mapFile are set on purpose: their absence below then shows that they are held back,
    // not merely empty.
    map.siteCommand = "stage-move";
    map.mapFile = "/tmp/somewhere.json";
    map.retryFailed = true;
    request.map = map;
    const QJsonObject members = RunOptions::members(request);
    EXPECT_EQ(members.value("plan").toString(), "5");
    EXPECT_EQ(members.value("edge-exclusion").toDouble(), 3);
    EXPECT_EQ(members.value("direction").toDouble(), 90);
    EXPECT_TRUE(members.value("retry-failed").toBool());
    // Two reasons for absence meet here: rotation, margin and new-map still have their defaults,
    // while site-command and map-file were set and are kept out.
    for (const char* absent : {"rotation", "margin", "new-map", "site-command", "map-file"})
        EXPECT_FALSE(members.contains(absent)) << absent;

    // The scope is named because these members hold a plan; reparsed would read them as a single
    // run's.
    const RunOptions::Parsed back =
        RunOptions::parse(QJsonDocument(members).toJson(), RunOptions::Scope::Map);
    ASSERT_TRUE(back.request.has_value()) << back.error.toStdString();
    expectSameRun(*back.request, request, "map");
    ASSERT_TRUE(back.request->map.has_value());
    const MapCommand::Options& got = *back.request->map;
    // The site command and the map's file are not compared, as the members never carried them.
    EXPECT_EQ(got.plan, map.plan);
    EXPECT_EQ(got.spec.edgeExclusion, map.spec.edgeExclusion);
    // Rotation and margin were not written either, so these two checks hold only if the parse
    // fills in the same defaults as a new MapCommand::Options.
    EXPECT_EQ(got.spec.rotation, map.spec.rotation);
    EXPECT_EQ(got.spec.margin, map.spec.margin);
    EXPECT_EQ(got.direction, map.direction);
    EXPECT_EQ(got.newMap, map.newMap);
    EXPECT_EQ(got.retryFailed, map.retryFailed);
    // A run's members hold no map, and parse to none.
    request.map.reset();
    // The circular geometry and the sample stay in the request; only the map is gone, so it parses
    // as a single run.
    EXPECT_FALSE(reparsed(request).request->map.has_value());
}

} // namespace
