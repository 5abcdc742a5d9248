// SPDX-License-Identifier: MIT
#include "SampleRuns.h"
#include "measurement/catalogue/IsoTime.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

using fpp::test::completedRun;
using fpp::test::jsonOf;

namespace {

// Checks how a run document is written as JSON and read back, which times and members the reader
// refuses, and whether the output meets the schema. The tests start from completedRun or from
// failedEarly, which is cut down from it. Valid variants are made by changing the struct before it
// is written; invalid ones are made by changing the JSON object, because the struct's enums and
// times cannot hold such values. The result then goes to RunDocument::fromJson or, as a file, to
// the schema validator. The refusal suite is a table whose rows spoil a fresh valid object and
// give the error text expected.
QJsonObject objectOf(const RunDocument& doc) {
    return QJsonDocument::fromJson(doc.toJsonText()).object();
}

// A run that ended without readings, built by emptying a completed one, so that the members which
// may lack a figure are tested together: no repeats, no geometric factor, no files and a thickness
// of 0.
RunDocument failedEarly() {
    RunDocument doc = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    doc.ramp.clear();
    doc.repeats.clear();
    // Has to follow the clearing of the repeats: computed from an empty list, the results have n 0
    // and a mean that is not a number, as NotANumberIsWrittenAsNullAndReadBack expects.
    doc.results = RunDocument::Results::of(doc.repeats);
    doc.geometricFactor.value = RunDocument::notANumber;
    doc.settings.thickness = 0.0;
    doc.outcome = RunDocument::Outcome::Failed;
    doc.outcomeMessage = QStringLiteral("The instrument stopped answering");
    doc.files.clear();
    return doc;
}

} // namespace

TEST(RunDocumentTest, TextRoundTripKeepsEveryMemberAndTheOffset) {
    const RunDocument doc = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    const RunDocumentParse back = RunDocument::fromJsonText(doc.toJsonText());
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    // Comparing the two JSON texts covers whatever the writer puts out, but not an error that
    // writer and reader share. The checks on single values below catch that for the members they
    // name.
    EXPECT_EQ(jsonOf(*back.document), jsonOf(doc));
    EXPECT_EQ(back.document->uuid, doc.uuid);
    EXPECT_EQ(back.document->start, doc.start);
    // QDateTime equality compares instants, so 14:07 at +01:00 equals 13:07 UTC and the check
    // above would pass with the offset lost. The offset therefore needs its own check, in seconds.
    EXPECT_EQ(back.document->start.offsetFromUtc(), 3600);
    // Exact equality on purpose: a double has to be written with enough digits to come back
    // unchanged.
    EXPECT_EQ(back.document->settings.targetCurrent, 4.5e-05);
    EXPECT_EQ(back.document->repeats[1].sheetResistance, 962.0625);
    EXPECT_EQ(back.document->geometricFactor.source, RunDocument::FactorSource::FormulaBeyondTable);

    const QJsonObject json = objectOf(doc);
    EXPECT_EQ(json.value("start_time").toString(), QStringLiteral("2024-03-05T14:07:09.250+01:00"));
    EXPECT_EQ(json.value("end_time").toString(), QStringLiteral("2024-03-05T14:08:32.667+01:00"));
    EXPECT_EQ(json.value("correction").toObject().value("geometric").toObject().value("source"),
              QStringLiteral("formula beyond the table"));
    EXPECT_EQ(json.value("outcome").toString(), QStringLiteral("completed"));
    // QJsonValue has a single number type, so isDouble is also true for a whole number; the check
    // rules out a repeat count written as text.
    EXPECT_TRUE(json.value("settings").toObject().value("repeats").isDouble());
}

TEST(RunDocumentTest, TimesAreWrittenWithANumericOffsetEvenAtUtc) {
    const QDateTime utc(QDate(2023, 12, 31), QTime(23, 59, 59, 5), Qt::UTC);
    EXPECT_EQ(IsoTime::format(utc), QStringLiteral("2023-12-31T23:59:59.005+00:00"));
    // Nine and a half hours west is -34200 seconds. The half hour shows that the minutes of a
    // negative offset are written and read with the right sign.
    const QDateTime west(QDate(2024, 7, 1), QTime(6, 30), Qt::OffsetFromUTC, -(9 * 3600 + 30 * 60));
    EXPECT_EQ(IsoTime::format(west), QStringLiteral("2024-07-01T06:30:00.000-09:30"));
    const auto parsed = IsoTime::parse(QStringLiteral("2024-07-01T06:30:00.000-09:30"));
    ASSERT_TRUE(parsed);
    // 06:30 at -09:30 is 06:30 + 9:30 = 16:00 UTC; an offset applied with the wrong sign would
    // give 21:00 on the day before.
    EXPECT_EQ(parsed->toUTC(), QDateTime(QDate(2024, 7, 1), QTime(16, 0), Qt::UTC));
    // Z is accepted on reading although format writes +00:00. The three refusals that follow are a
    // time without an offset, a space in place of the T, and a month 13.
    EXPECT_TRUE(IsoTime::parse(QStringLiteral("2024-07-01T16:00:00Z")));
    EXPECT_FALSE(IsoTime::parse(QStringLiteral("2024-07-01T16:00:00")));
    EXPECT_FALSE(IsoTime::parse(QStringLiteral("2024-07-01 16:00:00+00:00")));
    EXPECT_FALSE(IsoTime::parse(QStringLiteral("2024-13-01T16:00:00+00:00")));
}

// Reference: the three sheet resistances' mean and population standard
// deviation computed outside this program (Python statistics.fmean/pstdev).
TEST(RunDocumentTest, ResultsOfTheRepeatsUseThePopulationDeviation) {
    const RunDocument doc = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    EXPECT_EQ(doc.results.n, 3);
    EXPECT_NEAR(doc.results.mean, 950.6791666666667, 1e-12);
    // The squared distances from the mean add up to about 263.70. Divided by n = 3 the root is
    // 9.375; dividing by n - 1 = 2 would give 11.48 and fail here.
    EXPECT_NEAR(doc.results.deviation, 9.375424064483095, 1e-12);
    EXPECT_EQ(doc.results.minimum, 939.1);
    EXPECT_EQ(doc.results.maximum, 962.0625);
}

TEST(RunDocumentTest, NotANumberIsWrittenAsNullAndReadBack) {
    const RunDocument doc = failedEarly();
    const QJsonObject json = objectOf(doc);
    // isNull is false for a key that is absent (undefined), so this also proves that the member is
    // written and not left out.
    EXPECT_TRUE(json.value("results").toObject().value("mean_ohm_sq").isNull());
    EXPECT_TRUE(
        json.value("correction").toObject().value("geometric").toObject().value("value").isNull());
    // The default of -1 keeps a missing or non-numeric n from passing as 0.
    EXPECT_EQ(json.value("results").toObject().value("n").toInt(-1), 0);
    const RunDocumentParse back = RunDocument::fromJson(json);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_TRUE(std::isnan(back.document->results.mean));
    EXPECT_TRUE(std::isnan(back.document->geometricFactor.value));
    EXPECT_EQ(back.document->outcome, RunDocument::Outcome::Failed);
}

// One row of the refusal table: spoil changes a valid document's JSON in place, and message is the
// complete error text, compared exactly. Rewording an error in the parser means changing its row
// here.
struct BadDocument {
    const char* name;
    std::function<void(QJsonObject&)> spoil;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadDocument; without it a failing case would be printed as raw bytes.
void PrintTo(const BadDocument& bad, std::ostream* out) {
    *out << bad.name;
}

class RunDocumentRefusal : public testing::TestWithParam<BadDocument> {};

TEST_P(RunDocumentRefusal, NamesTheMemberAtFault) {
    QJsonObject json = objectOf(completedRun(QStringLiteral("S"), QStringLiteral("op")));
    GetParam().spoil(json);
    const RunDocumentParse parsed = RunDocument::fromJson(json);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error.toStdString(), GetParam().message);
}

// QJsonObject hands out its members as copies, so the inner object is changed and then inserted
// again; without the last insert the change would be lost. An absent outer member is created.
void setIn(QJsonObject& json, const QString& outer, const QString& key, const QJsonValue& value) {
    QJsonObject inner = json.value(outer).toObject();
    inner.insert(key, value);
    json.insert(outer, inner);
}

// A whole reversal member, then key set to value.
void insertReversal(QJsonObject& json, const QString& key, const QJsonValue& value) {
    // The defaults agree with each other: the means 100.75 and 99.25 differ by 1.5, which is 1.5 %
    // of their mean 100 and above the limit of 1, hence disagree is true. Only the key given by
    // the caller departs from this.
    QJsonObject reversal{{"forward_ohm_sq", QJsonArray{100.5, 101}},
                         {"reverse_ohm_sq", QJsonArray{99.5, 99}},
                         {"difference_percent", 1.5},
                         {"limit_percent", 1},
                         {"disagree", true}};
    reversal.insert(key, value);
    json.insert("reversal", reversal);
}

// The lambda at the end turns name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Members, RunDocumentRefusal,
    testing::Values(
        BadDocument{"MissingSample", [](QJsonObject& j) { j.remove("sample"); }, "sample: missing"},
        BadDocument{"FractionalRepeats",
                    [](QJsonObject& j) { setIn(j, "settings", "repeats", 2.5); },
                    "settings.repeats: expected a whole number"},
        BadDocument{"TextForANumber",
                    [](QJsonObject& j) { setIn(j, "settings", "max_voltage_v", "12"); },
                    "settings.max_voltage_v: expected a number or null"},
        BadDocument{"UnknownOutcome", [](QJsonObject& j) { j.insert("outcome", "aborted"); },
                    "outcome: expected \"completed\", \"refused\", \"stopped\" or \"failed\", got "
                    "\"aborted\""},
        BadDocument{"UnknownSource",
                    [](QJsonObject& j) {
                        // The source lies two levels down, and setIn reaches one. It is therefore
                        // applied to a copy of correction, which is then put back.
                        QJsonObject c = j.value("correction").toObject();
                        setIn(c, "thickness", "source", "guess");
                        j.insert("correction", c);
                    },
                    "correction.thickness.source: expected \"table\", \"formula\", \"formula "
                    "beyond the table\" or \"rule\", got \"guess\""},
        BadDocument{"TimeWithoutOffset",
                    [](QJsonObject& j) { j.insert("start_time", "2024-03-05T14:07:09"); },
                    "start_time: expected an ISO 8601 time with its UTC offset, got "
                    "\"2024-03-05T14:07:09\""},
        BadDocument{"RampElementNotAnObject",
                    [](QJsonObject& j) {
                        QJsonArray ramp = j.value("ramp").toArray();
                        ramp[1] = 3;
                        j.insert("ramp", ramp);
                    },
                    "ramp[1]: expected an object"},
        BadDocument{"RepeatMemberMissing",
                    [](QJsonObject& j) {
                        QJsonArray repeats = j.value("repeats").toArray();
                        // Indices count from zero, in the error's path too: this is the third
                        // repeat, so the sample run must keep at least three.
                        QJsonObject second = repeats[2].toObject();
                        second.remove("delta_v");
                        repeats[2] = second;
                        j.insert("repeats", repeats);
                    },
                    "repeats[2].delta_v: missing"},
        BadDocument{"NewerFormat", [](QJsonObject& j) { j.insert("format_version", 2); },
                    "format_version: version 2 is not known to this program (it reads 1 to 1)"},
        BadDocument{"NotARunDocument", [](QJsonObject& j) { j.insert("format", "profile"); },
                    "format: expected \"fpp-run-document\""},
        BadDocument{"BadUuid", [](QJsonObject& j) { j.insert("uuid", "run-1"); },
                    "uuid: expected a UUID, got \"run-1\""},
        BadDocument{"FileNotText", [](QJsonObject& j) { j.insert("files", QJsonArray{1}); },
                    "files: element 0 is not a text"},
        BadDocument{"ReversalDirectionNotANumber",
                    [](QJsonObject& j) {
                        // Element 0 is a valid number, so the error has to give the position of
                        // the faulty element and not just the first.
                        insertReversal(j, "forward_ohm_sq", QJsonArray{1, "2"});
                    },
                    "reversal.forward_ohm_sq: element 1 is not a number or null"},
        BadDocument{"ReversalVerdictNotABoolean",
                    [](QJsonObject& j) { insertReversal(j, "disagree", 1); },
                    "reversal.disagree: expected true or false"},
        BadDocument{"ReversalWithoutLimit",
                    [](QJsonObject& j) {
                        // Used here only to put in a complete reversal member; the limit is then
                        // taken out by hand, since insertReversal can set a key but not remove
                        // one.
                        insertReversal(j, "disagree", false);
                        QJsonObject r = j.value("reversal").toObject();
                        r.remove("limit_percent");
                        j.insert("reversal", r);
                    },
                    "reversal.limit_percent: missing"}),
    [](const testing::TestParamInfo<BadDocument>& param) { return std::string(param.param.name); });

TEST(RunDocumentTest, TextThatIsNotADocumentIsRefusedClearly) {
    const RunDocumentParse broken = RunDocument::fromJsonText("{\"format\": ");
    EXPECT_FALSE(broken.ok());
    // Only the prefix is compared, which leaves the wording of the JSON parser's own message open.
    EXPECT_TRUE(broken.error.startsWith(QStringLiteral("not JSON: ")))
        << broken.error.toStdString();
    const RunDocumentParse array = RunDocument::fromJsonText("[1, 2]");
    EXPECT_EQ(array.error, QStringLiteral("not a run document: expected a JSON object"));
}

// The documents this program writes conform to the schema in the repository,
// judged by an independent validator; a spoiled document must fail there too,
// which shows the validator really ran.
TEST(RunDocumentTest, DocumentsConformToTheJsonSchema) {
    const fpp::test::SchemaValidator validator;
    if (!validator.available())
        GTEST_SKIP() << "no Python 3 with the jsonschema module";
    fpp::test::TempDir dir;
    RunDocument stopped = completedRun(QStringLiteral("Au-ref"), QStringLiteral(""));
    stopped.outcome = RunDocument::Outcome::Stopped;
    stopped.repeats.resize(1);
    // Computed again after the cut to one repeat, so that the results describe the repeats still
    // in the document.
    stopped.results = RunDocument::Results::of(stopped.repeats);
    RunDocument refused = failedEarly();
    refused.outcome = RunDocument::Outcome::Refused;
    QJsonObject spoiled = objectOf(completedRun(QStringLiteral("S"), QStringLiteral("op")));
    spoiled.insert("outcome", "aborted");
    QJsonObject noOffset = objectOf(completedRun(QStringLiteral("S"), QStringLiteral("op")));
    noOffset.insert("end_time", "2024-03-05T14:07:09");
    QJsonObject reversalVerdict = objectOf(completedRun(QStringLiteral("S"), QStringLiteral("op")));
    insertReversal(reversalVerdict, "disagree", "yes");

    // One document for each of the four outcomes; the stopped one also has an empty operator name.
    const QStringList good = {
        dir.writeFile("completed.json",
                      completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb")).toJsonText()),
        dir.writeFile("failed.json", failedEarly().toJsonText()),
        dir.writeFile("stopped.json", stopped.toJsonText()),
        dir.writeFile("refused.json", refused.toJsonText())};
    const QStringList bad = {
        dir.writeFile("spoiled.json", QJsonDocument(spoiled).toJson()),
        dir.writeFile("nooffset.json", QJsonDocument(noOffset).toJson()),
        dir.writeFile("reversal-verdict.json", QJsonDocument(reversalVerdict).toJson())};
    // An empty answer from validate means that the file conforms; any other text is its complaint
    // and is shown when the check fails.
    for (const QString& path : good)
        EXPECT_EQ(validator.validate(path), QString()) << path.toStdString();
    for (const QString& path : bad)
        EXPECT_NE(validator.validate(path), QString()) << path.toStdString();
}
