// SPDX-License-Identifier: MIT
// The stored-run panel shows what the settings record saved with the run's
// data says, row for row: the same fields in the same order, the same values.
#include "views/history/StoredRunPanel.h"

#include "measurement/RunRecords.h"
#include "measurement/catalogue/RunDocumentBuilder.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "measurement/files/Table.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <variant>

namespace {

// A number as the panel shows it ("450 µA", "20 mm", "0.01 V", "1024",
// "3 (up to 2.1 mA)") in the unit of the record: the SI prefix undone here.
std::optional<double> shownNumber(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(-?[0-9.]+(?:e[-+]?[0-9]+)?)(?: mm| ([pnu\u00B5\u03BCmk]?)(?:A|V|m))?"
                       "(?: \\(up to .*\\))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString prefix = m.captured(2);
    double scale = 1;
    if (prefix == QLatin1String("k"))
        scale = 1e3;
    else if (prefix == QLatin1String("m"))
        scale = 1e-3;
    else if (prefix == QLatin1String("u") || prefix == QStringLiteral("\u00B5") ||
             prefix == QStringLiteral("\u03BC"))
        scale = 1e-6;
    else if (prefix == QLatin1String("n"))
        scale = 1e-9;
    else if (prefix == QLatin1String("p"))
        scale = 1e-12;
    return m.captured(1).toDouble() * scale;
}

struct PanelCase {
    const char* name;
    bool circular;
    double thickness;                // m
    std::vector<const char*> labels; // the plan's rows the panel must show, in order
};

RunResult resultOf(const PanelCase& c) {
    RunResult r;
    r.outcome = RunOutcome::Completed;
    RunSettings& s = r.settings;
    s.conntype = QStringLiteral("Ethernet");
    s.R740addr = QStringLiteral("127.0.0.1");
    s.range_ = 3;
    s.i_unit = 1e-06;
    s.i_limit = 0.0021;
    s.osr = 4; // 2^10 readings a point
    s.spacing = 1.27;
    s.i_target = 450;
    s.v_max = 8.5;
    s.v_inc = 0.025;
    s.repeats = 7;
    s.geometry = c.circular ? QStringLiteral("Circular") : QStringLiteral("Rectangular");
    s.diameter = 50.8;
    s.length = 20;
    s.width = 15.5;
    s.thickness = c.thickness;
    r.targetCurrent = s.targetAmperes();
    r.started = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    r.ended = r.started.addSecs(5);
    return r;
}

class StoredRunPanelAgrees : public testing::TestWithParam<PanelCase> {};

TEST_P(StoredRunPanelAgrees, WithTheSettingsRecordRowForRow) {
    const PanelCase& c = GetParam();
    const RunResult result = resultOf(c);
    const Table record = RunRecords::build(result).settings;
    // The panel shows the document as the catalogue gives it back.
    const RunDocument built = RunDocumentBuilder::build(result, RunContext{});
    const RunDocumentParse read = RunDocument::fromJsonText(built.toJsonText());
    ASSERT_TRUE(read.document.has_value()) << read.error.toStdString();

    StoredRunPanel panel;
    panel.showRun(*read.document);
    const auto shown = panel.shownRows();
    // The run's own rows come first; the two factor rows of the record are
    // results, which the panel's neighbours show.
    constexpr std::size_t runRows = 4;
    constexpr std::size_t factorRows = 2;
    ASSERT_EQ(record.size() - factorRows, c.labels.size());
    ASSERT_EQ(shown.size(), runRows + c.labels.size());
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
        const auto& [label, text] = shown[runRows + i];
        const Row& row = record[i];
        const std::string key = std::get<QString>(row[0]).toStdString();
        EXPECT_EQ(label, QString::fromUtf8(c.labels[i])) << key;
        if (const auto* word = std::get_if<QString>(&row[1])) {
            EXPECT_EQ(text, *word) << key;
            continue;
        }
        const double value = std::holds_alternative<long long>(row[1])
                                 ? double(std::get<long long>(row[1]))
                                 : std::get<double>(row[1]);
        if (label == QLatin1String("Thickness") && value == 0) {
            EXPECT_EQ(text, QStringLiteral("not given"));
            continue;
        }
        const auto number = shownNumber(text);
        ASSERT_TRUE(number.has_value()) << key << ": " << text.toStdString();
        EXPECT_NEAR(*number / value, 1, 1e-9) << key << ": " << text.toStdString();
    }
}

// The values by hand, so that the two cannot agree on a wrong one.
TEST(StoredRunPanel, ShowsTheRunsSettingsInTheirUnits) {
    const RunResult result = resultOf({"rectangle", false, 200e-9, {}});
    StoredRunPanel panel;
    panel.showRun(RunDocumentBuilder::build(result, RunContext{}));
    const std::pair<const char*, const char*> expected[] = {
        {"Connection", "Ethernet"},
        {"Current range", "3 (up to 2.1 mA)"},
        {"Samples per point", "1024"},
        {"Source / sense", "smu1 / vsense1"},
        {"Probe spacing", "1.27 mm"},
        {"Target current", "450 \u00B5A"},
        {"Maximum voltage", "8.5 V"},
        {"Voltage increment", "25 mV"},
        {"Repeats", "7"},
        {"Sample shape", "Rectangular"},
        {"Long side", "20 mm"},
        {"Short side", "15.5 mm"},
        {"Thickness", "200 nm"},
        {"Diameter", ""}, // not a rectangle's
    };
    for (const auto& [label, text] : expected)
        EXPECT_EQ(panel.rowText(QString::fromUtf8(label)), QString::fromUtf8(text)) << label;
}

const std::vector<const char*> rectangleLabels{
    "Connection",     "Current range",   "Samples per point", "Probe spacing",
    "Target current", "Maximum voltage", "Voltage increment", "Repeats",
    "Sample shape",   "Long side",       "Short side",        "Thickness"};
const std::vector<const char*> discLabels{
    "Connection",     "Current range",   "Samples per point", "Probe spacing",
    "Target current", "Maximum voltage", "Voltage increment", "Repeats",
    "Sample shape",   "Diameter",        "Thickness"};

INSTANTIATE_TEST_SUITE_P(Shapes, StoredRunPanelAgrees,
                         testing::Values(PanelCase{"rectangle", false, 200e-9, rectangleLabels},
                                         PanelCase{"disc", true, 0, discLabels}),
                         [](const testing::TestParamInfo<PanelCase>& shape) {
                             return std::string(shape.param.name);
                         });

} // namespace
