// SPDX-License-Identifier: MIT
// The simulator's mapped sample against the program's site factors: two
// image sums taken along different axes, which must agree, and the sample's
// profile as read through the instrument's commands.
#include "tools/malvorin-sim/MappedSample.h"

#include "measurement/map/SiteFactor.h"
#include "tests/support/TempDir.h"
#include "tools/malvorin-sim/Instrument.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using malvorin::sim::Instrument;
using malvorin::sim::MappedSample;
using malvorin::sim::SimOptions;

// The factor the sample presents: 2 ln2 over the inner potential difference.
double presentedFactor(const MappedSample& sample, double x, double y, double direction) {
    return 2 * std::numbers::ln2 / sample.potentialDifference(x, y, direction);
}

TEST(MappedSampleTest, PresentsTheGeometricFactorOfEachSite) {
    struct Case {
        bool disc;
        double a, b; // diameter, or length x width
        double x, y, direction;
    };
    const Case cases[] = {
        {true, 100, 0, 0, 0, 0},    {true, 100, 0, 46.8, 0, 0},  {true, 100, 0, 0, 48.5, 0},
        {true, 20, 0, -4, 5, 120},  {false, 20, 15, 0, 0, 0},    {false, 20, 15, 7, 5, 0},
        {false, 10, 6, -2.5, 2, 0}, {false, 3, 2, 0, 0, 0},      {false, 120, 0.5, 30, 0, 0},
        {false, 4, 40, 0, 10, 0},   {false, 10, 6, 2, -0.5, 90},
    };
    for (const Case& c : cases) {
        MappedSample::Settings s;
        s.disc = c.disc;
        s.diameter = c.a;
        s.length = c.a;
        s.width = c.b;
        s.spacing = c.disc ? 1.27 : 1.0;
        const MappedSample sample(s);
        const SampleShape shape =
            c.disc ? SampleShape::disc(c.a) : SampleShape::rectangle(c.a, c.b);
        EXPECT_NEAR(presentedFactor(sample, c.x, c.y, c.direction) /
                        SiteFactor::at(shape, c.x, c.y, s.spacing, c.direction),
                    1, 1e-9)
            << c.a << " " << c.b << " at " << c.x << ", " << c.y;
    }
}

TEST(MappedSampleTest, ProfileGrowsAsSetTowardsTheEdges) {
    MappedSample::Settings s;
    s.diameter = 100;
    s.centreSheetResistance = 50;
    s.radialGradient = 10;
    s.linearGradient = -4;
    const MappedSample sample(s);
    EXPECT_DOUBLE_EQ(sample.sheetResistanceAt(0, 0), 50);
    EXPECT_DOUBLE_EQ(sample.sheetResistanceAt(0, 50), 55);
    EXPECT_DOUBLE_EQ(sample.sheetResistanceAt(50, 0), 50 * (1 + 0.10 - 0.04));
    EXPECT_DOUBLE_EQ(sample.sheetResistanceAt(-25, 0), 50 * (1 + 0.025 + 0.02));
}

// Through the instrument: the inner voltage per ampere follows the probe's
// position file, and a host evaluating F pi/ln2 dV/dI with the site's factor
// gets the profile's value back.
TEST(MappedSampleTest, ReadingsFollowThePositionFile) {
    fpp::test::TempDir dir;
    const QString position = dir.filePath("position");
    SimOptions options;
    options.outerResistance = 100;
    options.contactResistance = 0;
    MappedSample::Settings s;
    s.diameter = 100;
    s.centreSheetResistance = 80;
    s.radialGradient = 20;
    s.positionFile = position;
    options.sheetResistance = 80;
    options.map = s;
    Instrument instrument(options);
    instrument.execute("smu1 set voltage 1");

    auto rsAt = [&](double x, double y) {
        QFile f(position);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(x) + " " + QByteArray::number(y) + "\n");
        f.close();
        const auto reply = instrument.execute("vsense1 measure");
        EXPECT_TRUE(reply.has_value());
        const QByteArray text = reply->text.trimmed();
        const double volts = text.mid(1, text.size() - 2).toDouble(); // "[v]"
        const double amps = 1.0 / 100;
        const double f0 = SiteFactor::at(SampleShape::disc(100), x, y, 1.27, 0);
        return f0 * std::numbers::pi / std::numbers::ln2 * volts / amps;
    };
    EXPECT_NEAR(rsAt(0, 0), 80, 1e-9);
    EXPECT_NEAR(rsAt(45, 0), 80 * (1 + 0.2 * 0.81), 1e-9);
    EXPECT_NEAR(rsAt(-10, 30), 80 * (1 + 0.2 * 0.4), 1e-9);
}

} // namespace
