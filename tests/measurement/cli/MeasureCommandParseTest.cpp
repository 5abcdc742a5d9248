// SPDX-License-Identifier: MIT
// fpp-measure's option line read in-process: the values that reach the run.
#include "measurement/cli/MeasureCommand.h"

#include <gtest/gtest.h>

namespace {

// Checks how MeasureCommand::parse reads an option line, without starting a program or touching an
// instrument. Each table row is parsed by a command of its own, so no value carries over, and then
// the request and, in the first test, one setting are compared. field is a pointer to member,
// which lets one loop check a different setting for each row.
struct Given {
    QStringList args;
    double ProfileSettings::*field;
    double expected;
};

// Values that begin with a dash are values, in either spelling.
TEST(MeasureCommandParse, ValuesInBothSpellingsIncludingNegativeNumbers) {
    // The --vinc row shows that reading goes on properly after a value with a dash. In the last
    // row 1.2346 comes back as 1.235, rounded to three decimals.
    const Given cases[] = {
        {{"--vmax=-5"}, &ProfileSettings::maxVoltage, -5},
        {{"--vmax", "-5"}, &ProfileSettings::maxVoltage, -5},
        {{"--vmax", "-2.5", "--vinc=0.25"}, &ProfileSettings::voltageIncrement, 0.25},
        {{"--range=3", "--target", "-150.5"}, &ProfileSettings::targetCurrent, -150.5},
        {{"--range", "3", "--target=-150.5"}, &ProfileSettings::targetCurrent, -150.5},
        {{"--spacing=1.2346"}, &ProfileSettings::probeSpacing, 1.235},
    };
    for (const auto& c : cases) {
        MeasureCommand command;
        const auto error = command.parse(c.args);
        // parse returns an optional error text, so an empty result means success.
        ASSERT_FALSE(error) << c.args.join(' ').toStdString() << ": " << error->toStdString();
        EXPECT_EQ(command.request(), MeasureCommand::Request::Run);
        EXPECT_DOUBLE_EQ(command.settings().*c.field, c.expected) << c.args.join(' ').toStdString();
    }
}

TEST(MeasureCommandParse, HelpAndVersionOnlyAsOptions) {
    // An option that needs a value takes the next argument even if it looks like an option, so the
    // last two rows remain ordinary runs.
    const std::pair<QStringList, MeasureCommand::Request> cases[] = {
        {{"--help"}, MeasureCommand::Request::Help},
        {{"-h"}, MeasureCommand::Request::Help},
        {{"--version"}, MeasureCommand::Request::Version},
        {{"--name", "--help"}, MeasureCommand::Request::Run},        // a sample named "--help"
        {{"--save-dir", "--version"}, MeasureCommand::Request::Run}, // a folder named so
    };
    for (const auto& [args, request] : cases) {
        MeasureCommand command;
        ASSERT_FALSE(command.parse(args)) << args.join(' ').toStdString();
        EXPECT_EQ(command.request(), request) << args.join(' ').toStdString();
    }
}

} // namespace
