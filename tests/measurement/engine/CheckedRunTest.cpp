// SPDX-License-Identifier: MIT
// The input checks both front ends make before a run: inputs that can never
// give a measurement are refused with advice, before the instrument is touched.
#include "measurement/CheckedRun.h"

#include "QuickRamp.h"
#include "tests/measurement/engine/SimulatorLink.h"
#include "tests/support/SimulatorProcess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using fpp::test::SimulatorProcess;

namespace {

// Each case starts from its own copy of a quick ramp profile and changes only what it tests, so a
// refusal can be put down to that change. The expected texts below need this profile's probe
// spacing to be 1.27 mm.
ProfileSettings valid() {
    return fpp::test::quickRamp();
}

struct InputCase {
    const char* name;
    std::function<void(ProfileSettings&)> change;
    // The full text expected, compared exactly rather than searched for.
    const char* warning; // nullptr: passes
};

// The length in brackets is worked out from the spacing: 3 x 1.27 = 3.81 mm. Both the direct check
// and the front end run below expect this wording, so a change to it must reach both.
const char* const shortSample =
    "The outer probes lie outside the sample: the sample length must be at least 3 probe "
    "spacings (3.81 mm); use a longer sample or a smaller probe spacing";
const char* const narrowDisc =
    "The outer probes lie outside the sample: the sample diameter must be at least 3 probe "
    "spacings (3.81 mm); use a larger sample or a smaller probe spacing";

class InputChecks : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputChecks, RefuseWhatCanNeverMeasureAndPassTheRest) {
    ProfileSettings s = valid();
    GetParam().change(s);
    const auto checked = CheckedRun::check(s, QStringLiteral("/dev/ttyACM0"), false);
    // The check returns a variant whose QString alternative is the refusal. get_if gives null when
    // the settings passed, which is how the two outcomes are told apart.
    const QString* problem = std::get_if<QString>(&checked);
    // An unexpected pass is compared as an empty string, so the case fails with a readable
    // difference instead of dereferencing null. In the other branch the message is built only on
    // failure, when the pointer is set.
    if (GetParam().warning)
        EXPECT_EQ(problem ? *problem : QString(), QString::fromUtf8(GetParam().warning));
    else
        EXPECT_FALSE(problem) << problem->toStdString();
}

// The lambda at the end turns each case name into a test name suffix, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputChecks,
    ::testing::Values(
        InputCase{"ZeroTarget", [](ProfileSettings& s) { s.targetCurrent = 0; },
                  "Target current must not be zero"},
        InputCase{"NegativeTarget", [](ProfileSettings& s) { s.targetCurrent = -0.01; }, nullptr},
        // 3 x 3 mm at 1.27 mm: the outer probes stand 1.905 mm from the centre.
        InputCase{"RectangleShorterThanThreeSpacings",
                  [](ProfileSettings& s) {
                      // Just under the limit: half of 3.8 is 1.9 mm, short of the 1.905 mm where
                      // the outer probes stand.
                      s.longSide = 3.8;
                      s.shortSide = 3;
                  },
                  shortSample},
        InputCase{"RectangleOfExactlyThreeSpacings",
                  [](ProfileSettings& s) {
                      // The limit itself is allowed, so the comparison must not refuse equality or
                      // trip over rounding in 3 x 1.27.
                      s.longSide = 3.81;
                      s.shortSide = 1;
                  },
                  nullptr},
        InputCase{"TenMillimetreSquareAtFiveMillimetres",
                  [](ProfileSettings& s) {
                      // Another spacing moves the limit: 3 x 5 = 15 mm, more than the 10 mm side,
                      // and the warning must quote 15 rather than 3.81.
                      s.probeSpacing = 5;
                      s.longSide = 10;
                      s.shortSide = 10;
                  },
                  "The outer probes lie outside the sample: the sample length must be at least "
                  "3 probe spacings (15 mm); use a longer sample or a smaller probe spacing"},
        InputCase{"DiscNarrowerThanThreeSpacings",
                  [](ProfileSettings& s) {
                      // For a disc the diameter is what counts; 3.809 misses the limit by 0.001
                      // mm.
                      s.geometry = QStringLiteral("Circular");
                      s.diameter = 3.809;
                  },
                  narrowDisc},
        InputCase{"DiscOfExactlyThreeSpacings",
                  [](ProfileSettings& s) {
                      s.geometry = QStringLiteral("Circular");
                      s.diameter = 3.81;
                  },
                  nullptr},
        // A long narrow strip is measured along its length: the width may be small.
        InputCase{"NarrowStrip",
                  [](ProfileSettings& s) {
                      s.longSide = 600;
                      s.shortSide = 1;
                  },
                  nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The refusals through a front end against the simulated instrument: a
// warning, exit status 3, and not one command on the line.
TEST(InputRefusals, ReachNoInstrument) {
    // One simulator serves all the runs, so its command list at the end covers every case.
    SimulatorProcess sim;
    QTemporaryDir home;
    const fpp::test::Link link = fpp::test::runLink();
    const QStringList base{"--address",    fpp::test::linkAddress(sim, link),
                           "--connection", fpp::test::connectionType(link),
                           "--vinc",       "0.1",
                           "--save-dir",   home.path()};
    // No spacing is passed, so the last two cases rely on the program's own default giving the
    // 3.81 mm limit.
    const std::pair<QStringList, QString> cases[] = {
        {{"--target", "0"}, QStringLiteral("Target current must not be zero")},
        {{"--target", "5", "--length", "3", "--width", "3"}, QString::fromUtf8(shortSample)},
        {{"--target", "5", "--geometry", "Circular", "--diameter", "3"},
         QString::fromUtf8(narrowDisc)},
    };
    for (const auto& [args, warning] : cases) {
        QProcess fpp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points to the temporary directory, which keeps settings looked up there from
        // affecting the result.
        env.insert("HOME", home.path());
        fpp.setProcessEnvironment(env);
        fpp.start(FPP_MEASURE_PATH, base + args);
        ASSERT_TRUE(fpp.waitForFinished(30000));
        const QString out = QString::fromUtf8(fpp.readAllStandardOutput());
        EXPECT_EQ(fpp.exitCode(), 3) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("warning: ") + warning)) << out.toStdString();
    }
    EXPECT_TRUE(sim.commands().isEmpty()) << sim.commands().join('\n').toStdString();
}

} // namespace
