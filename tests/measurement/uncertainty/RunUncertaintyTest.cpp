// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/RunUncertainty.h"

#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Five repeats at 1 mA and 2 mV on range 1 of a 20 x 15 mm rectangle at
// 1.27 mm, in "Published tables" mode.
RunResult handRun() {
    RunResult r;
    r.outcome = RunOutcome::Completed;
    r.settings.range_ = 1;
    r.settings.spacing = 1.27;
    r.settings.geometry = QStringLiteral("Rectangular");
    r.settings.length = 20;
    r.settings.width = 15;
    r.sheetResistances = {10.0, 10.2, 9.9, 10.1, 9.8};
    r.repeatI = {1e-3, 1e-3, 1e-3, 1e-3, 1e-3};
    r.repeatV = {2e-3, 2e-3, 2e-3, 2e-3, 2e-3};
    r.validRepeats = 5;
    r.factor = {0.95082, false, Correction::Source::Table};
    r.publishedFactor = 0.95082;
    r.exactFactor = 0.9517;
    return r;
}

InstrumentAccuracy handAccuracy() {
    InstrumentAccuracy a;
    a.setRange(1, RangeAccuracy{{0.1, 1e-6}, {0.05, 2e-6}});
    return a;
}

const UncertaintyComponent* find(const UncertaintyBudget& b, const char* name) {
    for (const auto& c : b.components())
        if (c.name == QLatin1String(name))
            return &c;
    return nullptr;
}

struct Row {
    const char* name;
    double u, sensitivity, contribution, share;
};

void expectRows(const UncertaintyBudget& b, const std::vector<Row>& rows) {
    ASSERT_EQ(b.components().size(), rows.size());
    for (const Row& row : rows) {
        const auto* c = find(b, row.name);
        ASSERT_TRUE(c) << row.name;
        EXPECT_NEAR(c->standardUncertainty, row.u, 1e-9 * std::fabs(row.u)) << row.name;
        EXPECT_NEAR(c->sensitivity, row.sensitivity, 1e-7 * std::fabs(row.sensitivity)) << row.name;
        EXPECT_NEAR(c->contribution(), row.contribution, 1e-7 * row.contribution) << row.name;
        EXPECT_NEAR(c->share, row.share, 1e-7) << row.name;
    }
}

// The budget worked by hand (python3, independently of this code):
//   mean 10, s = sqrt((0 + .04 + .01 + .01 + .04) / 4) = 0.158113883, s/sqrt 5 = 0.0707106781
//   current: gain 0.1 % of 1 mA = 1e-6 A, offsets sqrt 2 * 1e-6 A, both rectangular:
//     u = sqrt(1e-12 + 2e-12) / sqrt 3 = 1e-6 A; c = -10 / 1e-3 = -1e4; 0.01
//   voltage: gain 0.05 % of 2 mV = 1e-6 V, offsets sqrt 2 * 2e-6 V:
//     u = sqrt(1e-12 + 8e-12) / sqrt 3 = 1.7320508e-6 V; c = 10 / 2e-3 = 5000; 0.0086602540
//   model: |0.95082 - 0.9517| / sqrt 3 = 5.08068237e-4; c = 10 / 0.95082 = 10.5172378;
//     0.0053434744
//   u_c = sqrt(sum of squares) = 0.0721356550, U = 0.1442713100
//   shares 0.96088197, 0.01921764, 0.01441323, 0.00548716
TEST(RunUncertainty, SheetResistanceBudgetAsWorkedByHand) {
    const RunUncertainty u = RunUncertainty::compute(handRun(), handAccuracy());
    ASSERT_TRUE(u.sheet);
    EXPECT_TRUE(u.accuracyEntered);
    EXPECT_TRUE(u.notes.isEmpty()) << u.notes.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(u.sheet->value(), 10.0);
    expectRows(*u.sheet,
               {{"Repeatability", 0.07071067811865449, 1, 0.07071067811865449, 0.9608819723563331},
                {"Current reading", 1e-06, -10000, 0.01, 0.019217639447126806},
                {"Voltage reading", 1.7320508075688774e-06, 5000, 0.008660254037844387,
                 0.014413229585345105},
                {"Correction factor model", 0.000508068236886866, 10.517237752676637,
                 0.005343474441922404, 0.0054871586111947}});
    EXPECT_NEAR(u.sheet->combinedStandardUncertainty(), 0.07213565497804426, 1e-12);
    EXPECT_NEAR(u.sheet->expandedUncertainty(), 0.14427130995608853, 1e-12);
    EXPECT_EQ(u.sheet->expandedText(), QStringLiteral("\u00B1 144.3 m\u03A9/square (k = 2)"));
    EXPECT_EQ(RunUncertainty::expandedLine(*u.sheet),
              QStringLiteral("Expanded uncertainty (k = 2): \u00B1 144.3 m\u03A9/square"));
    EXPECT_FALSE(u.resistivity);
    EXPECT_FALSE(u.temperature);
    EXPECT_TRUE(u.temperatureJson().isEmpty());
}

// With a 100 nm film and a +-0.01 um thickness tolerance (hand, python3):
//   rho = 10 * 1e-7 = 1e-6 ohm m; thickness u = 1e-8 / sqrt 3, c = rho / t = 10
//   (the thickness factor is 1 by rule at t/s = 8e-5, so only rho = Rs t moves);
//   the other rows scaled by t; u_c = 5.81839227e-8, U = 1.16367845e-7
//   conductivity: mean of 1 / (Rs_i t) = 1000200.068 S/m, its own s/sqrt n, the
//   rest relative as rho's; u_c = 58195.744, U = 116391.488
TEST(RunUncertainty, ResistivityAndConductivityCarryTheThickness) {
    RunResult r = handRun();
    r.settings.thickness = 1e-7;
    r.settings.options.thicknessToleranceUm = 0.01;
    const RunUncertainty u = RunUncertainty::compute(r, handAccuracy());
    ASSERT_TRUE(u.resistivity);
    ASSERT_TRUE(u.conductivity);
    EXPECT_NEAR(u.resistivity->value(), 1e-6, 1e-18);
    EXPECT_NEAR(u.resistivity->expandedUncertainty(), 1.163678453959589e-07, 1e-16);
    const auto* thickness = find(*u.resistivity, "Film thickness");
    ASSERT_TRUE(thickness);
    EXPECT_NEAR(thickness->sensitivity, 10.0, 1e-9);
    EXPECT_NEAR(thickness->standardUncertainty, 1e-8 / std::sqrt(3.0), 1e-20);
    // The sheet resistance does not depend on a thin film's thickness.
    EXPECT_EQ(find(*u.sheet, "Film thickness")->sensitivity, 0.0);
    EXPECT_NEAR(u.sheet->expandedUncertainty(), 0.14427130995608853, 1e-12);
    EXPECT_NEAR(u.conductivity->value(), 1000200.0680260103, 1e-6);
    EXPECT_NEAR(u.conductivity->expandedUncertainty(), 116391.48802334472, 1e-4);
}

// At 30 deg C with alpha 0.004/K (u 0.5 K and 0.0002/K), to 23 deg C (hand, python3):
//   d = 1.028, Rs(23) = 9.72762646; c_T = -10 * 0.004 / d^2 = -0.0378506866,
//   c_alpha = -10 * 7 / d^2 = -66.2387016; the other rows divided by d;
//   u_c = 0.0738757222, U = 0.1477514443
TEST(RunUncertainty, AtTheReferenceTemperatureAsWorkedByHand) {
    RunResult r = handRun();
    r.settings.options.temperatureC = 30;
    r.settings.options.tcrPerKelvin = 0.004;
    r.settings.options.temperatureUncertaintyK = 0.5;
    r.settings.options.tcrUncertaintyPerKelvin = 0.0002;
    const RunUncertainty u = RunUncertainty::compute(r, handAccuracy());
    ASSERT_TRUE(u.sheetAtReference);
    EXPECT_NEAR(u.sheetAtReference->value(), 9.727626459143968, 1e-12);
    EXPECT_NEAR(u.sheetAtReference->expandedUncertainty(), 0.14775144430561596, 1e-12);
    EXPECT_NEAR(find(*u.sheetAtReference, "Temperature")->sensitivity, -0.03785068661145514, 1e-12);
    EXPECT_NEAR(find(*u.sheetAtReference, "Temperature coefficient")->sensitivity,
                -66.23870157004649, 1e-9);
    EXPECT_NEAR(find(*u.sheetAtReference, "Current reading")->sensitivity, -10000 / 1.028, 1e-8);
    // The result at the sample's temperature keeps its own budget.
    EXPECT_NEAR(u.sheet->expandedUncertainty(), 0.14427130995608853, 1e-12);
    EXPECT_EQ(u.referenceLabel(), QStringLiteral("at 23 \u00B0C (measured at 30 \u00B0C)"));
    const QJsonObject t = u.temperatureJson();
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("divisor")).toDouble(), 1.028);
    EXPECT_NEAR(t.value(QStringLiteral("sheet_resistance_ohm_sq")).toDouble(), 9.727626459143968,
                1e-12);
}

TEST(RunUncertainty, WhatIsNotKnownIsLeftOutAndSaid) {
    RunResult one = handRun();
    one.sheetResistances = {10.0, NAN, std::numeric_limits<double>::infinity()};
    RunResult exact = handRun();
    exact.settings.options.factorMode = Correction::FactorMode::Exact;
    exact.factor = {0.9517, false, Correction::Source::Formula};
    // A map site: its factor is the physics in both modes and comes from its
    // place, so only the thickness tolerance is carried.
    RunResult site = handRun();
    site.settings.siteFactor = 0.93;
    site.publishedFactor = site.exactFactor = 0.93;
    site.settings.thickness = 1e-7;
    site.settings.options.spacingToleranceMm = 0.01;
    site.settings.options.thicknessToleranceUm = 0.01;
    struct Case {
        const char* what;
        RunResult run;
        std::optional<InstrumentAccuracy> accuracy;
        std::vector<const char*> names;
        std::vector<const char*> notes;
    };
    InstrumentAccuracy otherRange;
    otherRange.setRange(2, RangeAccuracy{{0.1, 1e-6}, {0.05, 2e-6}});
    const Case cases[] = {
        {"no accuracy",
         handRun(),
         std::nullopt,
         {"Repeatability", "Correction factor model"},
         {"instrument accuracy not entered"}},
        {"another range's accuracy",
         handRun(),
         otherRange,
         {"Repeatability", "Correction factor model"},
         {"instrument accuracy not entered"}},
        {"one valid repeat",
         one,
         handAccuracy(),
         {"Current reading", "Voltage reading", "Correction factor model"},
         {"one valid repeat: no repeatability component"}},
        {"exact factors",
         exact,
         handAccuracy(),
         {"Repeatability", "Current reading", "Voltage reading"},
         {}},
        {"map site",
         site,
         handAccuracy(),
         {"Repeatability", "Current reading", "Voltage reading", "Film thickness"},
         {"map site: the spacing and size tolerances are not carried through the site's factor"}},
    };
    for (const Case& c : cases) {
        const RunUncertainty u = RunUncertainty::compute(c.run, c.accuracy);
        ASSERT_TRUE(u.sheet) << c.what;
        ASSERT_EQ(u.sheet->components().size(), c.names.size()) << c.what;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(u.sheet->components()[i].name, QLatin1String(c.names[i])) << c.what;
        ASSERT_EQ(u.notes.size(), int(c.notes.size())) << c.what;
        for (std::size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_EQ(u.notes[int(i)], QLatin1String(c.notes[i])) << c.what;
        EXPECT_EQ(u.toJson().value(QStringLiteral("instrument_accuracy_entered")).toBool(),
                  u.accuracyEntered);
    }
    RunResult none = handRun();
    none.sheetResistances = {NAN};
    EXPECT_TRUE(RunUncertainty::compute(none, handAccuracy()).empty());
    EXPECT_TRUE(RunUncertainty::compute(none, handAccuracy()).toJson().isEmpty());
}

// The code differentiates with a central difference of step 1e-4 x; the
// reference here is a five-point stencil with a step a hundred times larger,
// of the factor functions as the correction gives them.
double fivePoint(const std::function<double(double)>& f, double x, double h) {
    return (-f(x + 2 * h) + 8 * f(x + h) - 8 * f(x - h) + f(x - 2 * h)) / (12 * h);
}

TEST(RunUncertainty, SensitivitiesToTheTolerancesAgainstAnIndependentDerivative) {
    struct Case {
        const char* what;
        QString geometry;
        double length, width, diameter, thicknessM;
        Correction::FactorMode mode;
    };
    const Case cases[] = {
        {"rectangle, exact", QStringLiteral("Rectangular"), 8, 5, 0, 0,
         Correction::FactorMode::Exact},
        {"rectangle, published", QStringLiteral("Rectangular"), 20, 15, 0, 0,
         Correction::FactorMode::Published},
        {"disc, thick film", QStringLiteral("Circular"), 0, 0, 7, 2.5e-3,
         Correction::FactorMode::Exact},
    };
    for (const Case& c : cases) {
        RunResult r = handRun();
        RunSettings& s = r.settings;
        s.geometry = c.geometry;
        s.length = c.length;
        s.width = c.width;
        s.diameter = c.diameter;
        s.thickness = c.thicknessM;
        s.options.factorMode = c.mode;
        s.options.spacingToleranceMm = 0.01;
        s.options.lengthToleranceMm = 0.1;
        s.options.widthToleranceMm = 0.1;
        s.options.diameterToleranceMm = 0.1;
        s.options.thicknessToleranceUm = 10;
        auto geometric = [&](double sp, double l, double w, double d) {
            return Correction::factor(sp, c.geometry, d, l, w, c.mode);
        };
        auto thick = [&](double sp, double t) {
            return t != 0 ? Correction::thickFactor(sp, t, c.mode) : 1.0;
        };
        const double f = geometric(s.spacing, s.length, s.width, s.diameter);
        const double ft = thick(s.spacing, s.thickness);
        const double rs = 10.0; // the runs's mean
        const double dSpacing =
            fivePoint([&](double v) { return geometric(v, s.length, s.width, s.diameter); },
                      s.spacing, 1e-3) /
                f +
            fivePoint([&](double v) { return thick(v, s.thickness); }, s.spacing, 1e-3) / ft;
        std::vector<std::pair<const char*, double>> expected{{"Probe spacing", rs * dSpacing}};
        if (c.geometry == QLatin1String("Circular")) {
            expected.push_back(
                {"Sample diameter",
                 rs *
                     fivePoint([&](double v) { return geometric(s.spacing, 0, 0, v); }, s.diameter,
                               1e-2) /
                     f});
        } else {
            expected.push_back(
                {"Sample length",
                 rs *
                     fivePoint([&](double v) { return geometric(s.spacing, v, s.width, 0); },
                               s.length, 1e-2) /
                     f});
            expected.push_back(
                {"Sample width",
                 rs *
                     fivePoint([&](double v) { return geometric(s.spacing, s.length, v, 0); },
                               s.width, 1e-2) /
                     f});
        }
        if (c.thicknessM != 0)
            expected.push_back(
                {"Film thickness",
                 rs * fivePoint([&](double v) { return thick(s.spacing, v); }, s.thickness, 1e-6) /
                     ft});
        const RunUncertainty u = RunUncertainty::compute(r, handAccuracy());
        for (const auto& [name, sensitivity] : expected) {
            const auto* component = find(*u.sheet, name);
            ASSERT_TRUE(component) << c.what << " " << name;
            EXPECT_NE(sensitivity, 0.0) << c.what << " " << name;
            EXPECT_NEAR(component->sensitivity, sensitivity, 1e-3 * std::fabs(sensitivity) + 1e-9)
                << c.what << " " << name;
        }
    }
}

} // namespace
