// SPDX-License-Identifier: MIT
// The correction factors where the published tables do not reach, where they
// hand over to the physics, and what the callers are told about each factor.
#include "IndependentPhysics.h"
#include "measurement/submodules/Correction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Correction::Source;

const QString rectangular = QStringLiteral("Rectangular");
const QString circular = QStringLiteral("Circular");

double thick(double k) {
    return Correction::thickFactor(1.0, k * 1e-3); // 1 mm spacing: thickness k mm
}

// ---- Thickness -------------------------------------------------------------

// The reference values, through the program's entry point, against the
// Bessel form. At t/s = 5 the table's last kept point meets the series.
TEST(ThicknessCorrection, FollowsThePhysicsOverTheReferenceTable) {
    const struct {
        double k;
        double reference;
        double tolerance;
    } rows[] = {{0.4, 0.999507, 1e-4},    {1, 0.921457, 1e-4},  {2, 0.633656, 1e-4},
                {3.3333, 0.406663, 1e-4}, {5, 0.275335, 1e-3},  {7, 0.197531, 1e-4},
                {8.512, 0.162628, 1e-4},  {10, 0.138506, 1e-4}, {12, 0.115465, 1e-4},
                {100, 0.0138629, 1e-4}};
    for (const auto& row : rows) {
        const double physics = IndependentPhysics::thicknessFactor(row.k);
        ASSERT_NEAR(physics / row.reference, 1.0, 1e-5) << "t/s = " << row.k;
        EXPECT_NEAR(thick(row.k) / physics, 1.0, row.tolerance) << "t/s = " << row.k;
    }
}

// The table's spline below t/s = 5 stays within 0.7 % of the physics between
// its points; above 5 the factor is the physics.
TEST(ThicknessCorrection, TableSplineAndSeriesAgainstThePhysicsOnAGrid) {
    for (double k = 0.4; k <= 30.0; k += 0.05) {
        const auto f = Correction::thickFactorDetailed(1.0, k * 1e-3);
        const double physics = IndependentPhysics::thicknessFactor(k);
        const double tolerance = f.source == Source::Table ? 7e-3 : 1e-8;
        EXPECT_NEAR(f.value / physics, 1.0, tolerance) << "t/s = " << k;
    }
}

TEST(ThicknessCorrection, ContinuousAtTheJoinAndThePhysicsAboveIt) {
    const auto atJoin = Correction::thickFactorDetailed(1.0, 0.005);
    const auto above = Correction::thickFactorDetailed(1.0, 0.005 * (1 + 1e-12));
    EXPECT_EQ(atJoin.source, Source::Table);
    EXPECT_EQ(above.source, Source::BeyondTable);
    EXPECT_NEAR(above.value / atJoin.value, 1.0, 1e-3);
    // The spline continued past 5 fell to -0.0706 at t/s = 12.
    EXPECT_NEAR(thick(12), 0.115465, 1e-6);
    // 10 mm on 0.001 mm probes: the bulk limit 2 ln 2 / k, not -2.2e9.
    EXPECT_NEAR(Correction::thickFactor(0.001, 0.01) / 1.386294e-4, 1.0, 1e-5);
}

// Positive everywhere and falling with thickness. At t/s = 5 the table's point
// (0.2753) lies 3.5e-5 below the series (0.275335), the rounding of the
// published four digits; each side is monotonic and the step is that rounding.
TEST(ThicknessCorrection, PositiveAndDecreasingUpToTenThousandSpacings) {
    double previous = 1.0;
    for (double k = 0.3; k <= 1e4; k *= 1.002) {
        const auto f = Correction::thickFactorDetailed(1.0, k * 1e-3);
        ASSERT_TRUE(Correction::usable(f.value)) << "t/s = " << k;
        const double stepAllowed = (k > 5.0 && k / 1.002 <= 5.0) ? 5e-5 : 0.0;
        ASSERT_LE(f.value, previous + stepAllowed) << "t/s = " << k;
        previous = f.value;
    }
}

// ---- Rectangle -------------------------------------------------------------

// Samples the tables do not reach, in millimetres, against the mode expansion.
TEST(RectangleCorrection, BeyondTheTablesFollowsThePhysics) {
    const struct {
        double length;
        double width;
        double spacing;
        const char* where;
    } cases[] = {
        {3, 2, 1, "1 < r < 2 below its first width (3)"},
        {3.3, 2.5, 1, "1 < r < 2 below its first width (3)"},
        {4.8, 2.5, 1, "1 < r < 2 below its first width (3)"},
        {3.0, 1.2, 1, "2 < r < 3 below its first width (1.5)"},
        {3.15, 0.9, 1, "3 < r < 4 below its first width (1)"},
        {3.5, 0.5, 1, "r >= 4 below its first width (1)"},
        {600, 1, 5, "r >= 4, a long strip 0.2 spacings wide"},
        {10, 0.5, 2, "r >= 4, images with ends near"},
        {3, 5, 1, "wider than long, no column"},
        {12.7, 25.4, 1.27, "wider than long, no column"},
    };
    for (const auto& c : cases) {
        const auto f = Correction::factorDetailed(c.spacing, rectangular, 0, c.length, c.width);
        const double physics =
            IndependentPhysics::rectangleFactor(c.length / c.spacing, c.width / c.spacing);
        EXPECT_EQ(f.source, Source::BeyondTable) << c.where;
        EXPECT_FALSE(f.byRule) << c.where;
        EXPECT_NEAR(f.value / physics, 1.0, 1e-10) << c.where;
    }
    // The two cases the spline got wrong: -12.5 % and +7 %.
    EXPECT_NEAR(Correction::factor(1, rectangular, 0, 3, 2), 0.418718, 1e-6);
    EXPECT_NEAR(Correction::factor(5, rectangular, 0, 600, 1), 0.0441271, 1e-7);
}

// The reference rectangles: in the tables to their four digits, beyond them the
// physics. 4 x 3 and 3.75 x 1.5 lie in the columns published as a * r + b
// (1 < r < 2 and 2 < r < 3) at their first width, which depart from the physics
// by 4.9 % and 0.32 %; in Published mode those columns stay as published, so
// those two are held to the physics only in Exact mode, where every rectangle is.
TEST(RectangleCorrection, ReferenceRectangles) {
    const struct {
        double length;
        double width;
        double reference;
        bool linearColumn;
    } rows[] = {{3, 3, 0.541919, false},     {5, 5, 0.774376, false}, {10, 10, 0.931261, false},
                {20, 20, 0.981779, false},   {4, 3, 0.589053, true},  {3, 2, 0.418718, false},
                {3.75, 1.5, 0.328492, true}, {3, 1, 0.220374, false}, {3.5, 0.5, 0.110318, false},
                {120, 0.2, 0.0441271, false}};
    for (const auto& row : rows) {
        const double physics = IndependentPhysics::rectangleFactor(row.length, row.width);
        ASSERT_NEAR(physics / row.reference, 1.0, 1e-5);
        const auto exact = Correction::factorDetailed(1.0, rectangular, 0, row.length, row.width,
                                                      Correction::FactorMode::Exact);
        EXPECT_EQ(exact.source, Source::Formula);
        EXPECT_NEAR(exact.value / physics, 1.0, 1e-9) << row.length << " x " << row.width;
        const auto f = Correction::factorDetailed(1.0, rectangular, 0, row.length, row.width);
        if (row.linearColumn) {
            EXPECT_EQ(f.source, Source::Table);
            continue;
        }
        const double tolerance = f.source == Source::Table ? 1e-3 : 1e-4;
        EXPECT_NEAR(f.value / physics, 1.0, tolerance) << row.length << " x " << row.width;
    }
}

// The sample every new user starts with: 20 x 15 mm under 1.27 mm probes. The
// published column gives 0.95082, the physics 0.9517: 0.09 % apart, under the
// limit of the disagreement note.
TEST(RectangleCorrection, DefaultSampleInBothModes) {
    const auto published = Correction::factorDetailed(1.27, rectangular, 0, 20, 15);
    const auto exact =
        Correction::factorDetailed(1.27, rectangular, 0, 20, 15, Correction::FactorMode::Exact);
    EXPECT_NEAR(published.value, 0.95082, 6e-6);
    EXPECT_EQ(published.source, Source::Table);
    EXPECT_NEAR(exact.value, 0.9517, 5e-5);
    EXPECT_NEAR(exact.value / IndependentPhysics::rectangleFactor(20 / 1.27, 15 / 1.27), 1, 1e-9);
    EXPECT_FALSE(Correction::disagreementNote(QStringLiteral("Correction factor"), published, exact,
                                              QStringLiteral("--factors exact uses it")));
}

// Exact mode takes the physics for every sample and thickness, whether or not
// a table or rule covers it: the image sum for every rectangle (also more than
// 40 spacings wide, where Published mode's rule gives 1), the disc formula,
// the thick-film series below t/s = 0.4 and inside the table.
TEST(ExactFactors, ThePhysicsEverywhere) {
    using Correction::FactorMode;
    for (double ratio : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 3.5, 5.0})
        for (double w : {1.0, 1.5, 3.0, 7.5, 25.0, 40.0, 60.0}) {
            if (ratio * w < 3)
                continue;
            const auto f =
                Correction::factorDetailed(1.0, rectangular, 0, ratio * w, w, FactorMode::Exact);
            EXPECT_EQ(f.source, Source::Formula);
            EXPECT_FALSE(f.byRule);
            EXPECT_NEAR(f.value / IndependentPhysics::rectangleFactor(ratio * w, w), 1, 1e-9)
                << ratio << " x " << w;
            EXPECT_FALSE(Correction::beyondTableNote(QStringLiteral("Correction factor"), f));
        }
    for (double d : {3.0, 5.0, 40.0}) {
        const auto f = Correction::factorDetailed(1.0, circular, d, 0, 0, FactorMode::Exact);
        EXPECT_NEAR(f.value / IndependentPhysics::discFactor(d), 1.0, 1e-12);
    }
    for (double k : {0.01, 0.1, 0.3, 0.4, 1.0, 2.0, 4.0, 5.0, 12.0}) {
        const auto f = Correction::thickFactorDetailed(1.0, k * 1e-3, FactorMode::Exact);
        EXPECT_EQ(f.source, Source::Formula);
        EXPECT_FALSE(f.byRule);
        EXPECT_NEAR(f.value / IndependentPhysics::thicknessFactor(k), 1.0, 1e-7) << "t/s = " << k;
    }
    // The outer probes off the sample give no factor in either mode.
    EXPECT_TRUE(std::isnan(Correction::factor(1.0, rectangular, 0, 2.5, 5, FactorMode::Exact)));
    EXPECT_TRUE(std::isnan(Correction::factor(1.0, circular, 2.5, 0, 0, FactorMode::Exact)));
}

// Published mode: between whole aspect ratios and inside the column's widths
// the factor is the spline of the column evaluated at the sample's ratio, as
// published; below the column's first width the physics, with its note.
TEST(RectangleCorrection, BetweenWholeAspectRatiosThePublishedColumnHolds) {
    for (double ratio : {1.2, 1.5, 1.9, 2.1, 2.5, 2.9})
        for (double w : {1.5, 2.0, 3.0, 5.0, 7.5, 10.0, 25.0, 40.0}) {
            if (ratio * w < 3)
                continue;
            const auto f = Correction::factorDetailed(1.0, rectangular, 0, ratio * w, w);
            const double firstWidth = ratio < 2 ? 3.0 : 1.5;
            const Source expected = w < firstWidth ? Source::BeyondTable : Source::Table;
            EXPECT_EQ(f.source, expected) << ratio << " " << w;
            EXPECT_EQ(
                Correction::beyondTableNote(QStringLiteral("Correction factor"), f).has_value(),
                expected == Source::BeyondTable);
            if (expected == Source::BeyondTable) {
                EXPECT_NEAR(f.value / IndependentPhysics::rectangleFactor(ratio * w, w), 1, 1e-9);
            }
        }
    // A table width of the 1 < r < 2 column: the spline passes through a * r + b.
    EXPECT_NEAR(Correction::factor(1.0, rectangular, 0, 1.5 * 10, 10), 0.0032 * 1.5 + 0.9281,
                1e-12);
    EXPECT_NEAR(Correction::factor(1.0, rectangular, 0, 2.5 * 5, 5), 0.7887, 1e-12);
}

// The note line for a published factor more than 0.1 % from the physics: the
// worst of the a * r + b columns (4 x 3 spacings: 0.0535 * 4/3 + 0.4887 =
// 0.56003 against the image sum's 0.589053), signed and rounded as a person
// would read it; none where they agree or the factor is no table value.
TEST(CorrectionNotes, PublishedAgainstExact) {
    using Correction::FactorMode;
    const QString remedy = QStringLiteral("--factors exact uses it");
    const auto note = [&](double length, double width) {
        return Correction::disagreementNote(
            QStringLiteral("Correction factor"),
            Correction::factorDetailed(1.0, rectangular, 0, length, width),
            Correction::factorDetailed(1.0, rectangular, 0, length, width, FactorMode::Exact),
            remedy);
    };
    ASSERT_TRUE(note(4, 3));
    EXPECT_EQ(*note(4, 3), QStringLiteral("the published table gives 0.5600 here; the method of "
                                          "images gives 0.5891 (\u22124.9 %); --factors exact "
                                          "uses it"));
    EXPECT_FALSE(note(10, 10));  // table point 0.9313 against 0.931261
    EXPECT_FALSE(note(2.9, 1));  // beyond the table: the physics already
    EXPECT_FALSE(note(100, 50)); // the rule: a sample wider than 40 spacings
    // Thickness: the table against the series, 0.1 % apart or more.
    const auto thickNote = [&](double k) {
        return Correction::disagreementNote(
            QStringLiteral("Thickness correction factor"),
            Correction::thickFactorDetailed(1, k * 1e-3),
            Correction::thickFactorDetailed(1, k * 1e-3, FactorMode::Exact), remedy);
    };
    EXPECT_FALSE(thickNote(1.0));
    for (double k = 0.4; k <= 5.0; k += 0.01) {
        const double published = Correction::thickFactor(1, k * 1e-3);
        const double exact = IndependentPhysics::thicknessFactor(k);
        const auto line = thickNote(k);
        EXPECT_EQ(line.has_value(), std::fabs(published / exact - 1) > 1e-3) << k;
        if (line) {
            EXPECT_TRUE(line->contains(QLatin1String("the thick-film series gives")));
        }
    }
}

// Where a column's first width hands over to the images, the factor steps by
// no more than the table's own rounding.
TEST(RectangleCorrection, ContinuousWhereTheTablesEnd) {
    const struct {
        double ratio;
        double firstWidth;
    } joins[] = {{1.0, 3.0},  {3.0, 1.0}, {3.05, 1.0}, {3.5, 1.0},
                 {3.95, 1.0}, {4.0, 1.0}, {10.0, 1.0}, {600.0, 1.0}};
    for (const auto& j : joins) {
        const double w = j.firstWidth;
        const auto inside = Correction::factorDetailed(1.0, rectangular, 0, j.ratio * w, w);
        // Just below the first width; at r = 1 and r = 3 that is a length a
        // rounding short of 3 spacings, which still counts as 3.
        const double below = w * (1 - 1e-10);
        const auto outside =
            Correction::factorDetailed(1.0, rectangular, 0, j.ratio * below, below);
        EXPECT_EQ(inside.source, Source::Table) << "r = " << j.ratio;
        EXPECT_EQ(outside.source, Source::BeyondTable) << "r = " << j.ratio;
        EXPECT_NEAR(outside.value / inside.value, 1.0, 1e-3) << "r = " << j.ratio;
    }
}

// ---- Disc ------------------------------------------------------------------

TEST(DiscCorrection, FormulaAgainstTheImageInTheRim) {
    const struct {
        double ratio;
        double reference;
    } rows[] = {{3, 0.5}, {5, 0.741882}, {10, 0.920312}, {40, 0.994619}};
    for (const auto& row : rows) {
        const auto f = Correction::factorDetailed(1.0, circular, row.ratio, 0, 0);
        EXPECT_NEAR(f.value / IndependentPhysics::discFactor(row.ratio), 1.0, 1e-12);
        EXPECT_NEAR(f.value / row.reference, 1.0, 1e-5) << "D/s = " << row.ratio;
        EXPECT_EQ(f.source, Source::Formula);
        EXPECT_FALSE(Correction::beyondTableNote(QStringLiteral("Correction factor"), f));
    }
}

// ---- What callers are told -------------------------------------------------

TEST(CorrectionSource, EachPathSaysWhereItsFactorCameFrom) {
    const struct {
        Correction::CorrectionValue value;
        Source source;
        bool byRule;
    } cases[] = {
        {Correction::factorDetailed(1, rectangular, 0, 20, 10), Source::Table, false},
        {Correction::factorDetailed(1, rectangular, 0, 3, 2), Source::BeyondTable, false},
        {Correction::factorDetailed(1, rectangular, 0, 100, 41), Source::Rule, true},
        {Correction::factorDetailed(1, circular, 10, 0, 0), Source::Formula, false},
        {Correction::thickFactorDetailed(1, 2e-3), Source::Table, false},
        {Correction::thickFactorDetailed(1, 7e-3), Source::BeyondTable, false},
        {Correction::thickFactorDetailed(1, 1e-4), Source::Rule, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.source, c.source) << Correction::sourceName(c.source).toStdString();
        EXPECT_EQ(c.value.byRule, c.byRule) << Correction::sourceName(c.source).toStdString();
        if (c.byRule) {
            EXPECT_EQ(c.value.value, 1.0);
        }
    }
}

TEST(CorrectionSource, Names) {
    EXPECT_EQ(Correction::sourceName(Source::Table), QStringLiteral("table"));
    EXPECT_EQ(Correction::sourceName(Source::Formula), QStringLiteral("formula"));
    EXPECT_EQ(Correction::sourceName(Source::BeyondTable),
              QStringLiteral("formula beyond the table"));
    EXPECT_EQ(Correction::sourceName(Source::Rule), QStringLiteral("rule"));
}

TEST(CorrectionSource, NoteLineOnlyForFactorsBeyondTheTables) {
    const QString geometric = QStringLiteral("Correction factor");
    const QString thickness = QStringLiteral("Thickness correction factor");
    EXPECT_EQ(
        Correction::beyondTableNote(geometric, Correction::factorDetailed(1, rectangular, 0, 3, 2)),
        QStringLiteral("Correction factor 0.4187 computed by the method of images beyond "
                       "the published table"));
    EXPECT_EQ(Correction::beyondTableNote(thickness, Correction::thickFactorDetailed(0.5, 6e-3)),
              QStringLiteral("Thickness correction factor 0.1155 computed from the thick-film "
                             "series beyond the published table"));
    const Correction::CorrectionValue quiet[] = {
        Correction::factorDetailed(1, rectangular, 0, 20, 10),
        Correction::factorDetailed(1, rectangular, 0, 100, 41),
        Correction::factorDetailed(1, circular, 10, 0, 0),
        Correction::thickFactorDetailed(1, 2e-3),
        Correction::thickFactorDetailed(1, 1e-4),
        // No line that would dress up a factor the run must not use.
        {std::nan(""), false, Source::BeyondTable},
        {0.0, false, Source::BeyondTable},
    };
    for (const auto& value : quiet)
        EXPECT_FALSE(Correction::beyondTableNote(geometric, value))
            << Correction::sourceName(value.source).toStdString() << " " << value.value;
}

TEST(CorrectionSource, UsableOnlyWhenFiniteAndPositive) {
    const struct {
        double f;
        bool usable;
    } cases[] = {{0.4187, true},        {1.0, true},       {1e-300, true},
                 {0.0, false},          {-0.0706, false},  {-0.0, false},
                 {std::nan(""), false}, {INFINITY, false}, {-INFINITY, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Correction::usable(c.f), c.usable) << c.f;
}

// ---- Outer probes off the sample -------------------------------------------

TEST(GeometryProblem, OuterProbesOffTheSample) {
    const QString lengthText =
        QStringLiteral("The outer probes lie outside the sample: the sample length must be at "
                       "least 3 probe spacings (%1 mm); use a longer sample or a smaller probe "
                       "spacing");
    const QString diameterText =
        QStringLiteral("The outer probes lie outside the sample: the sample diameter must be at "
                       "least 3 probe spacings (%1 mm); use a larger sample or a smaller probe "
                       "spacing");
    const struct {
        double spacing;
        QString geometry;
        double diameter;
        double length;
        double width;
        QString warning; // empty: none
    } cases[] = {
        {1.27, rectangular, 0, 3.81, 3.81, QString()}, // exactly 3 spacings
        {1.27, rectangular, 0, 3.80, 3.80, lengthText.arg("3.81")},
        {5, rectangular, 0, 10, 10, lengthText.arg("15")},
        {5, rectangular, 0, 600, 1, QString()}, // the width may be narrow
        {0.001, rectangular, 0, 1, 1, QString()},
        {1.234, rectangular, 0, 3.7, 2, lengthText.arg("3.702")},
        {1.27, rectangular, 3.0, 20, 15, QString()}, // the diameter is a circle's
        {1.27, circular, 3.81, 0, 0, QString()},
        {1.27, circular, 2, 0, 0, diameterText.arg("3.81")},
        {1.0, circular, 1.5, 99, 99, diameterText.arg("3")},
        {0.5, circular, 1.499, 0, 0, diameterText.arg("1.5")},
        {1.27, QStringLiteral("Square"), 0, 1, 1, QString()},
    };
    for (const auto& c : cases) {
        const auto warning =
            Correction::geometryProblem(c.spacing, c.geometry, c.diameter, c.length, c.width);
        EXPECT_EQ(warning.value_or(QString()), c.warning)
            << c.geometry.toStdString() << " s = " << c.spacing << " D = " << c.diameter
            << " L = " << c.length;
        // A sample the probes overhang gets no factor at all, never a plausible one.
        const double f = Correction::factor(c.spacing, c.geometry, c.diameter, c.length, c.width);
        if (warning) {
            EXPECT_TRUE(std::isnan(f));
        }
    }
}

// Over the input limits (spacing 0.001..5 mm, sizes 1..600 mm, thickness
// 0..10000 um) every factor is usable unless the outer probes overhang.
TEST(CorrectionLimits, EveryInputInTheLimitsGivesAUsableFactorOrAWarning) {
    const std::vector<double> spacings{0.001, 0.01, 0.1, 0.333, 1, 1.27, 2, 3.3, 5};
    const std::vector<double> sizes{1,  1.5, 2,  2.5, 3,   3.81, 4.4, 5,   7,  10,
                                    15, 20,  33, 50,  100, 199,  300, 450, 600};
    const std::vector<double> thicknessesUm{0,   0.001, 1,    10,   100,  399,
                                            400, 1000,  2500, 5000, 10000};
    for (double s : spacings) {
        for (double length : sizes) {
            for (double width : sizes) {
                const auto f = Correction::factorDetailed(s, rectangular, 0, length, width);
                const bool refused =
                    Correction::geometryProblem(s, rectangular, 0, length, width).has_value();
                ASSERT_NE(Correction::usable(f.value), refused)
                    << "s = " << s << " " << length << " x " << width << ": " << f.value;
            }
            const auto disc = Correction::factorDetailed(s, circular, length, 0, 0);
            ASSERT_NE(Correction::usable(disc.value),
                      Correction::geometryProblem(s, circular, length, 0, 0).has_value())
                << "s = " << s << " D = " << length;
        }
        for (double t : thicknessesUm) {
            const double f = Correction::thickFactor(s, t * 1e-6);
            ASSERT_TRUE(Correction::usable(f)) << "s = " << s << " t = " << t << " um: " << f;
            ASSERT_LE(f, 1.0);
        }
    }
}

} // namespace
