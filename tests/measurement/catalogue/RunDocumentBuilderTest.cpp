// SPDX-License-Identifier: MIT
#include "measurement/catalogue/RunDocumentBuilder.h"

#include "measurement/RunRecords.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// NaN is not equal to anything, itself included, so the tests ask std::isnan() where this value is
// expected; EXPECT_EQ would fail.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A completed run on a circle as the engine hands it out: five repeats of
// which two gave no valid sheet resistance (NaN, infinite).
RunResult circleRun() {
    RunResult r;
    r.outcome = RunOutcome::Completed;
    r.message = QStringLiteral("Measurement complete");
    r.settings.conntype = QStringLiteral("USB");
    r.settings.R740addr = QStringLiteral("/dev/ttyUSB3");
    r.settings.smu = QStringLiteral("smu2");
    r.settings.vsense = QStringLiteral("vsense2");
    r.settings.range_ = 3;
    r.settings.i_unit = 1e-06;
    r.settings.i_limit = 0.0021;
    r.settings.osr = 4;
    r.settings.spacing = 1.016;
    // In units of i_unit: 450 times 1e-06 A is 4.5e-4 A. The sign is not given here but follows
    // from v_max, which is negative.
    r.settings.i_target = 450;
    r.settings.v_max = -8;
    r.settings.v_inc = 0.02;
    r.settings.repeats = 5;
    r.settings.thickness = 2.5e-07;
    r.settings.geometry = QStringLiteral("Circular");
    r.settings.diameter = 50.8;
    // Worked out from the settings above and not typed in, so it must come after i_unit, i_target
    // and v_max are set.
    r.targetCurrent = r.settings.targetAmperes();
    r.smuV = {0, -0.02, -0.04};
    r.smuI = {0, -1.5e-4, -3.0e-4};
    r.vsenseV = {0, -6.6e-3}; // the last inner reading missing
    r.repeatI = {-4.5e-4, -4.5e-4, 0, -4.5e-4, -4.5e-4};
    r.repeatV = {-0.0099, -0.0100, 0, -0.0101, -0.0102};
    // Has one entry for each repeat, valid or not, so an index means the same repeat here as in
    // repeatI and repeatV.
    r.sheetResistances = {100, nan, 102, inf, 104};
    // Agrees with the list above: 100, 102 and 104 are finite, the other two are not.
    r.validRepeats = 3;
    // The two factors differ in both value and source, so a builder that mixed them up would be
    // noticed.
    r.factor = {0.9954, false, Correction::Source::Formula};
    r.thicknessFactor = {1, true, Correction::Source::Rule};
    // Has milliseconds and an offset of 7200 s (UTC+2), so a start that lost either of them would
    // show.
    r.started = QDateTime(QDate(2024, 5, 6), QTime(9, 15, 0, 125), Qt::OffsetFromUTC, 7200);
    r.ended = r.started.addSecs(83);
    r.model = QStringLiteral("R-860");
    r.serialNumber = malvorin::SerialNumber{0x1234, 5, 24, 7, 0x2A};
    return r;
}

// Makes a new, equal context at each call, so a test can compare a document with context() again
// without keeping the one it passed in.
RunContext context() {
    return {QStringLiteral("Film 12"),
            QStringLiteral("M. Okafor"),
            QStringLiteral("after anneal, 300 \u00B0C"),
            QStringLiteral("2.4.1"),
            QStringList{QStringLiteral("/data/Film 12 Sheet-resistance.csv")},
            {}};
}

} // namespace

// The results are those the result fields show: over the finite sheet
// resistances only; every repeat stays in the readings. Reference figures of
// 100, 102, 104 from Python's statistics.fmean/pstdev: 102, 1.632993161855452.
TEST(RunDocumentBuilderTest, ResultsCountTheValidRepeatsOnlyAndEveryReadingIsKept) {
    // The mean of 100, 102 and 104 is 102. The squared distances 4, 0 and 4 add up to 8, and the
    // root of 8/3 is 1.63299. Dividing by n - 1 would give 2 instead, so this fixes which
    // deviation is meant.
    const RunDocument d = RunDocumentBuilder::build(circleRun(), context());
    EXPECT_EQ(d.results.n, 3);
    EXPECT_DOUBLE_EQ(d.results.mean, 102.0);
    EXPECT_NEAR(d.results.deviation, 1.632993161855452, 1e-13);
    EXPECT_EQ(d.results.minimum, 100);
    EXPECT_EQ(d.results.maximum, 104);

    // ASSERT, because the lines below index into the list and would read past its end if repeats
    // had been dropped.
    ASSERT_EQ(d.repeats.size(), 5u);
    EXPECT_TRUE(std::isnan(d.repeats[1].sheetResistance));
    EXPECT_TRUE(std::isinf(d.repeats[3].sheetResistance));
    // The last repeat keeps index 4. If the invalid ones were left out, it would have moved to
    // index 2.
    EXPECT_EQ(d.repeats[4].deltaVoltage, -0.0102);
    ASSERT_EQ(d.ramp.size(), 3u);
    EXPECT_EQ(d.ramp[2].measuredCurrent, -3.0e-4);
    // The inner voltages are one short of the three ramp points. The ramp keeps its full length
    // and the gap is filled with NaN, not with 0, which would look like a reading.
    EXPECT_TRUE(std::isnan(d.ramp[2].innerVoltage));
}

TEST(RunDocumentBuilderTest, SettingsInstrumentAndContextAreCarriedInTheirUnits) {
    const RunDocument d = RunDocumentBuilder::build(circleRun(), context());
    EXPECT_EQ(d.sample, QStringLiteral("Film 12"));
    EXPECT_EQ(d.operatorName, QStringLiteral("M. Okafor"));
    EXPECT_EQ(d.notes, QStringLiteral("after anneal, 300 \u00B0C"));
    EXPECT_EQ(d.softwareVersion, QStringLiteral("2.4.1"));
    EXPECT_EQ(d.files, context().files);
    EXPECT_EQ(d.start, circleRun().started);
    // The run ends 83 s after its start, which is 83000 ms. Both times have the same .125 s, so it
    // cancels out.
    EXPECT_EQ(d.end.toMSecsSinceEpoch() - d.start.toMSecsSinceEpoch(), 83000);

    EXPECT_EQ(d.instrument.model, QStringLiteral("R-860"));
    EXPECT_EQ(d.instrument.address, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(d.instrument.link, QStringLiteral("USB"));

    const RunDocument::Settings& s = d.settings;
    EXPECT_EQ(s.sourceChannel, QStringLiteral("smu2"));
    EXPECT_EQ(s.senseChannel, QStringLiteral("vsense2"));
    EXPECT_EQ(s.range, 3);
    EXPECT_EQ(s.currentLimit, 0.0021);
    EXPECT_EQ(s.samplesPerPoint, 1024); // oversampling code 4: 2^10 readings
    EXPECT_EQ(s.probeSpacing, 1.016);
    // 450 µA, driven negative by the negative maximum voltage.
    EXPECT_NEAR(s.targetCurrent, -4.5e-4, 1e-18);
    // The maximum voltage keeps its sign in the document, in line with the negative target
    // current.
    EXPECT_EQ(s.maxVoltage, -8);
    EXPECT_EQ(s.voltageIncrement, 0.02);
    EXPECT_EQ(s.repeats, 5);
    EXPECT_EQ(s.thickness, 2.5e-07);
    // A circle has a diameter and no sides.
    EXPECT_EQ(s.diameter, 50.8);
    // NaN marks a size that the geometry does not have, so a reader can tell it from a side of
    // length 0.
    EXPECT_TRUE(std::isnan(s.longSide));
    EXPECT_TRUE(std::isnan(s.shortSide));

    // Starts from the circle, so the diameter of 50.8 is still in the settings. The geometry
    // decides which sizes go into the document, and the diameter has to come out as NaN all the
    // same.
    RunResult rectangle = circleRun();
    rectangle.settings.geometry = QStringLiteral("Rectangular");
    rectangle.settings.length = 30;
    rectangle.settings.width = 10;
    const RunDocument r = RunDocumentBuilder::build(rectangle, context());
    EXPECT_EQ(r.settings.longSide, 30);
    EXPECT_EQ(r.settings.shortSide, 10);
    EXPECT_TRUE(std::isnan(r.settings.diameter));
}

// The fields of the 48-bit record, packed by hand: board 0x1234 in bits
// 0-15, week 5 in 16-21, year 24 in 22-29, model 7 in 30-37, product 0x2A in
// 38-47 give 0x0A81C6051234.
TEST(RunDocumentBuilderTest, SerialNumberIsTheTwelveHexDigitsOfItsRecord) {
    // The upper 32 bits add up as week 5, year 24 * 2^6 = 0x600, model 7 * 2^14 = 0x1C000 and
    // product 0x2A * 2^22 = 0xA800000, together 0x0A81C605. The board number 1234 follows as the
    // last four digits.
    EXPECT_EQ(RunDocumentBuilder::build(circleRun(), context()).instrument.serialNumber,
              QStringLiteral("0A81C6051234"));
    // Small values are filled up with zeros on the left, so the text has twelve digits whatever
    // the record holds.
    EXPECT_EQ(RunDocumentBuilder::serialText(malvorin::SerialNumber{}),
              QStringLiteral("000000000000"));
    RunResult unknown = circleRun();
    // An unknown serial number gives an empty text and not twelve zeros, which would read as the
    // number of a real record.
    unknown.serialNumber.reset(); // the run ended before the instrument told it
    EXPECT_TRUE(RunDocumentBuilder::build(unknown, context()).instrument.serialNumber.isEmpty());
}

TEST(RunDocumentBuilderTest, FactorSourcesAndOutcomesMapOneToOne) {
    // The words are the ones the document uses for each source, so the test fixes the text as well
    // as the mapping.
    const std::pair<Correction::Source, const char*> sources[] = {
        {Correction::Source::Table, "table"},
        {Correction::Source::Formula, "formula"},
        {Correction::Source::BeyondTable, "formula beyond the table"},
        {Correction::Source::Rule, "rule"},
    };
    for (const auto& [source, word] : sources) {
        RunResult r = circleRun();
        // Both factors get the same source, so one pass checks the mapping for each of them.
        r.factor.source = source;
        r.thicknessFactor.source = source;
        const RunDocument d = RunDocumentBuilder::build(r, context());
        EXPECT_EQ(RunDocument::sourceWord(d.geometricFactor.source), QLatin1String(word));
        EXPECT_EQ(RunDocument::sourceWord(d.thicknessFactor.source), QLatin1String(word));
    }
    const std::pair<RunOutcome, const char*> outcomes[] = {
        {RunOutcome::Completed, "completed"},
        {RunOutcome::Refused, "refused"},
        {RunOutcome::Stopped, "stopped"},
        {RunOutcome::Failed, "failed"},
    };
    for (const auto& [outcome, word] : outcomes) {
        // A new result in each pass, so nothing set for one outcome carries over to the next.
        RunResult r = circleRun();
        r.outcome = outcome;
        // The message changes with the outcome, which shows that the builder hands on the run's
        // own message and does not put in a fixed one.
        r.message = QLatin1String(word) + QStringLiteral(" run");
        const RunDocument d = RunDocumentBuilder::build(r, context());
        EXPECT_EQ(RunDocument::outcomeWord(d.outcome), QLatin1String(word));
        EXPECT_EQ(d.outcomeMessage, r.message);
    }
    const RunDocument d = RunDocumentBuilder::build(circleRun(), context());
    // The loops above look only at the sources; these two check that the values reach the right
    // factor.
    EXPECT_EQ(d.geometricFactor.value, 0.9954);
    EXPECT_EQ(d.thicknessFactor.value, 1);
}

// The circle run with its current reversed: both directions per repeat, in
// the order of the repeats, the invalid ones kept; the difference over the
// repeats that count (forward 101, 103, 105 and reverse 99, 101, 103: means
// 103 and 101, 2 / 102 = 1.9608 %), the limit and the engine's verdict.
RunResult reversedCircleRun() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    RunResult r = circleRun();
    r.settings.options.reverseCurrent = true;
    r.settings.options.reverseLimitPercent = 1.5;
    r.forwardSheetResistances = {101, nan, 103, 7, 105};
    r.reverseSheetResistances = {99, 50, 101, inf, 103};
    r.directionsDisagree = true;
    return r;
}

TEST(RunDocumentBuilderTest, ReversalCarriesBothDirectionsAndIsAbsentWithoutIt) {
    const RunDocument d = RunDocumentBuilder::build(reversedCircleRun(), context());
    ASSERT_TRUE(d.reversal.has_value());
    ASSERT_EQ(d.reversal->forward.size(), 5u);
    EXPECT_EQ(d.reversal->forward[2], 103);
    EXPECT_TRUE(std::isnan(d.reversal->forward[1]));
    EXPECT_EQ(d.reversal->reverse[4], 103);
    EXPECT_NEAR(d.reversal->differencePercent, 1.9607843137254901, 1e-12);
    EXPECT_EQ(d.reversal->limitPercent, 1.5);
    EXPECT_TRUE(d.reversal->disagree);

    const QJsonObject json = QJsonDocument::fromJson(d.toJsonText()).object();
    const QJsonObject reversal = json.value("reversal").toObject();
    EXPECT_EQ(reversal.value("forward_ohm_sq").toArray().at(1), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(reversal.value("reverse_ohm_sq").toArray().at(3), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(reversal.value("disagree"), QJsonValue(true));
    EXPECT_EQ(reversal.value("limit_percent"), QJsonValue(1.5));

    // Without reversal the document is the one older readers know.
    const RunDocument plain = RunDocumentBuilder::build(circleRun(), context());
    EXPECT_FALSE(plain.reversal.has_value());
    EXPECT_FALSE(QJsonDocument::fromJson(plain.toJsonText()).object().contains("reversal"));
    const RunDocumentParse back = RunDocument::fromJsonText(plain.toJsonText());
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_FALSE(back.document->reversal.has_value());
}

// A run that failed before any reading: empty readings, no results (n 0,
// figures not a number), no serial number, still a valid document.
TEST(RunDocumentBuilderTest, DocumentsRoundTripAndConformToTheSchema) {
    RunResult failed;
    failed.outcome = RunOutcome::Failed;
    failed.message = QStringLiteral("Could not connect to the instrument (no such device)");
    failed.settings.conntype = QStringLiteral("Ethernet");
    failed.settings.R740addr = QStringLiteral("127.0.0.1:8888");
    failed.started = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    failed.ended = failed.started;

    const RunDocument early = RunDocumentBuilder::build(failed, context());
    EXPECT_EQ(early.results.n, 0);
    EXPECT_TRUE(std::isnan(early.results.mean));
    EXPECT_TRUE(early.ramp.empty() && early.repeats.empty());
    // The time keeps its offset, here UTC written as +00:00.
    EXPECT_EQ(QJsonDocument::fromJson(early.toJsonText()).object().value("start_time").toString(),
              QStringLiteral("2024-01-02T03:04:05.000+00:00"));

    const RunDocument documents[] = {RunDocumentBuilder::build(circleRun(), context()), early,
                                     RunDocumentBuilder::build(reversedCircleRun(), context())};
    for (const RunDocument& d : documents) {
        const RunDocumentParse back = RunDocument::fromJsonText(d.toJsonText());
        ASSERT_TRUE(back.ok()) << back.error.toStdString();
        EXPECT_EQ(back.document->toJsonText(), d.toJsonText());
        EXPECT_EQ(back.document->uuid, d.uuid);
    }
    const fpp::test::SchemaValidator validator;
    if (!validator.available())
        GTEST_SKIP() << "no Python 3 with the jsonschema module";
    fpp::test::TempDir dir;
    for (const RunDocument& d : documents) {
        const QString path = dir.writeFile(
            RunDocument::outcomeWord(d.outcome) +
                (d.reversal ? QStringLiteral(" reversed") : QString()) + QStringLiteral(".json"),
            d.toJsonText());
        EXPECT_EQ(validator.validate(path).toStdString(), "") << path.toStdString();
    }
}

namespace {

QJsonObject jsonOf(const RunDocument& d) {
    return QJsonDocument::fromJson(d.toJsonText()).object();
}

// A record as its file writes it (a NaN cell compares by its text).
QStringList textOf(const Table& table) {
    QStringList lines;
    for (const Row& row : table) {
        QStringList cells;
        for (const Cell& cell : row)
            cells << cellText(cell);
        lines << cells.join(QLatin1Char(','));
    }
    return lines;
}

} // namespace

// Every completed run carries its uncertainty; a sample temperature adds the
// correction and the budgets at the reference temperature. The circle run's
// sheet resistances 100, 102, 104 (python3): s = 2, s/sqrt 3 = 1.1547005384;
// the disc formula is the same in both modes, so no model term, and without an
// accuracy the budget is the repeatability alone: U = 2.3094010768.
// At 35 deg C with alpha 0.0039/K to 23 deg C: d = 1 + 0.0039 * 12 = 1.0468,
// 102 / 1.0468 = 97.4398165838.
TEST(RunDocumentBuilderTest, TheUncertaintyAndTheTemperatureCorrectionAreRecorded) {
    const QJsonObject plain = jsonOf(RunDocumentBuilder::build(circleRun(), context()));
    const QJsonObject u = plain.value("uncertainty").toObject();
    EXPECT_FALSE(u.value("instrument_accuracy_entered").toBool());
    EXPECT_EQ(u.value("notes").toArray().first().toString(),
              QStringLiteral("instrument accuracy not entered"));
    const QJsonObject sheet = u.value("sheet_resistance").toObject();
    EXPECT_DOUBLE_EQ(sheet.value("value").toDouble(), 102.0);
    EXPECT_NEAR(sheet.value("expanded_uncertainty").toDouble(), 2.3094010767585034, 1e-12);
    EXPECT_EQ(sheet.value("components").toArray().size(), 1);
    EXPECT_FALSE(plain.contains("temperature_correction"));
    EXPECT_FALSE(u.contains("at_reference_temperature"));

    RunResult warm = circleRun();
    warm.settings.options.temperatureC = 35;
    warm.settings.options.tcrPerKelvin = 0.0039;
    InstrumentAccuracy accuracy;
    accuracy.setRange(3, RangeAccuracy{{0.05, 1e-7}, {0.015, 5e-5}});
    RunContext withAccuracy = context();
    withAccuracy.accuracy = accuracy;
    const RunDocument d = RunDocumentBuilder::build(warm, withAccuracy);
    const QJsonObject json = jsonOf(d);
    const QJsonObject t = json.value("temperature_correction").toObject();
    EXPECT_DOUBLE_EQ(t.value("divisor").toDouble(), 1.0468);
    EXPECT_NEAR(t.value("sheet_resistance_ohm_sq").toDouble(), 97.43981658387467, 1e-10);
    EXPECT_TRUE(json.value("uncertainty").toObject().value("instrument_accuracy_entered").toBool());
    EXPECT_NEAR(json.value("uncertainty")
                    .toObject()
                    .value("at_reference_temperature")
                    .toObject()
                    .value("sheet_resistance")
                    .toObject()
                    .value("value")
                    .toDouble(),
                97.43981658387467, 1e-10);

    const RunDocumentParse back = RunDocument::fromJsonText(d.toJsonText());
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.document->toJsonText(), d.toJsonText());
    const fpp::test::SchemaValidator validator;
    if (!validator.available())
        GTEST_SKIP() << "no Python 3 with the jsonschema module";
    fpp::test::TempDir dir;
    const QString path = dir.writeFile(QStringLiteral("warm.json"), d.toJsonText());
    EXPECT_EQ(validator.validate(path).toStdString(), "");
}

// Without a temperature the coefficient and its uncertainty change nothing:
// the data files' records and the document are those of a run without them.
TEST(RunDocumentBuilderTest, AnEmptyTemperatureChangesNothing) {
    RunResult withCoefficient = circleRun();
    withCoefficient.settings.options.tcrPerKelvin = 0.0039;
    withCoefficient.settings.options.tcrUncertaintyPerKelvin = 1e-4;
    withCoefficient.settings.options.temperatureUncertaintyK = 0.5;
    withCoefficient.settings.options.referenceTemperatureC = 20;
    const RunRecords plain = RunRecords::build(circleRun());
    const RunRecords other = RunRecords::build(withCoefficient);
    EXPECT_EQ(textOf(other.iv), textOf(plain.iv));
    EXPECT_EQ(textOf(other.results), textOf(plain.results));
    EXPECT_EQ(textOf(other.settings), textOf(plain.settings));
    EXPECT_FALSE(textOf(plain.results).isEmpty());
    RunDocument a = RunDocumentBuilder::build(circleRun(), context());
    RunDocument b = RunDocumentBuilder::build(withCoefficient, context());
    b.uuid = a.uuid;
    EXPECT_EQ(b.toJsonText(), a.toJsonText());
}
