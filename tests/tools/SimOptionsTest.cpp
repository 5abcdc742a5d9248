// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/SimOptions.h"

#include "tools/malvorin-sim/SerialLink.h"

#include <gtest/gtest.h>

namespace {

using malvorin::sim::SimOptions;

// Puts a program name in front, as in a real argument list, so the tests list options alone. The
// list is taken by value, so the caller's copy stays as it was; the help text is dropped.
std::optional<SimOptions> parse(QStringList args, QString& error) {
    QString help;
    args.prepend("malvorin-sim");
    return SimOptions::parse(args, error, help);
}

TEST(SimOptionsTest, LongOptionsTakeTheirValueEitherWay) {
    QString error;
    // Covers both spellings, "--name=value" and "--name value". Port 0 must count as a given
    // value, and a repeated --garbage adds to the list in order, whereas a second --tcp-port is
    // refused (see BadInputIsRefusedByName).
    const auto o = parse(
        {"--sheet-resistance=42.5", "--tcp-port", "0", "--garbage", "smu1", "--garbage=vsense1"},
        error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_DOUBLE_EQ(o->sheetResistance, 42.5);
    EXPECT_EQ(o->tcpPort, 0);
    EXPECT_EQ(o->garbagePrefixes, QStringList({"smu1", "vsense1"}));
}

TEST(SimOptionsTest, ContactFaults) {
    QString error;
    // The value -2.5e-4 starts with a dash and must still be read as the value of --thermal-emf,
    // not as another option.
    const auto o = parse({"--thermal-emf", "-2.5e-4", "--contact-asymmetry", "0.03"}, error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_DOUBLE_EQ(o->thermalEmf, -2.5e-4);
    EXPECT_DOUBLE_EQ(o->contactAsymmetry, 0.03);
    const auto plain = parse({}, error);
    EXPECT_EQ(plain->thermalEmf, 0.0);
    EXPECT_EQ(plain->contactAsymmetry, 0.0);
}

TEST(SimOptionsTest, MappedSampleOptions) {
    QString error;
    // --sheet-resistance comes after --map-disc here and must still reach the map's centre value,
    // so the map cannot be completed before all options are read.
    const auto disc = parse({"--map-disc", "100", "--radial-gradient", "5", "--position-file",
                             "/tmp/pos", "--sheet-resistance", "20"},
                            error);
    ASSERT_TRUE(disc) << error.toStdString();
    ASSERT_TRUE(disc->map);
    EXPECT_TRUE(disc->map->disc);
    EXPECT_DOUBLE_EQ(disc->map->diameter, 100);
    EXPECT_DOUBLE_EQ(disc->map->radialGradient, 5);
    EXPECT_DOUBLE_EQ(disc->map->centreSheetResistance, 20);
    EXPECT_EQ(disc->map->positionFile, "/tmp/pos");

    // The text is split at the "x": 30 becomes the length and 20.5 the width.
    const auto rect = parse({"--map-rectangle=30x20.5"}, error);
    ASSERT_TRUE(rect) << error.toStdString();
    EXPECT_FALSE(rect->map->disc);
    EXPECT_DOUBLE_EQ(rect->map->length, 30);
    EXPECT_DOUBLE_EQ(rect->map->width, 20.5);
    EXPECT_FALSE(parse({}, error)->map);
}

// The serial link exists where the system has pseudo-terminals; elsewhere
// (Windows) it is off, and asking for a link to it is a usage error.
TEST(SimOptionsTest, SerialLinkFollowsThePseudoTerminals) {
    // An empty reason means that pseudo-terminals are available, so the same test holds on every
    // platform.
    const QString unavailable = malvorin::sim::SerialLink::unavailableReason();
    QString error;
    const auto plain = parse({}, error);
    ASSERT_TRUE(plain) << error.toStdString();
    EXPECT_EQ(plain->serial, unavailable.isEmpty());
    const auto off = parse({"--no-serial"}, error);
    ASSERT_TRUE(off) << error.toStdString();
    EXPECT_FALSE(off->serial);

    const auto linked = parse({"--link", "/tmp/instrument"}, error);
    if (unavailable.isEmpty()) {
        ASSERT_TRUE(linked) << error.toStdString();
        EXPECT_EQ(linked->link, "/tmp/instrument");
    } else {
        EXPECT_FALSE(linked);
        EXPECT_EQ(error, "--link: " + unavailable);
    }
}

TEST(SimOptionsTest, BadInputIsRefusedByName) {
    // Each row pairs the arguments with a piece of text the error must contain; the rest of the
    // message is free. The asymmetry rows 1 and -0.1 lie outside the accepted range, while 0.03 is
    // accepted above.
    const std::pair<QStringList, const char*> cases[] = {
        {{"--sheet-resistance", "nan"}, "--sheet-resistance"},
        {{"--tcp-port", "1", "--tcp-port", "2"}, "--tcp-port given more than once"},
        {{"--map-rectangle", "30"}, "--map-rectangle"},
        {{"--map-rectangle", "30x-2"}, "--map-rectangle"},
        {{"--map-disc", "0"}, "--map-disc"},
        {{"--map-disc", "50", "--map-rectangle", "3x2"}, "not both"},
        {{"--radial-gradient", "3"}, "--radial-gradient needs --map-disc"},
        {{"--thermal-emf", "inf"}, "--thermal-emf"},
        {{"--contact-asymmetry", "1"}, "--contact-asymmetry"},
        {{"--contact-asymmetry", "-0.1"}, "--contact-asymmetry"},
    };
    for (const auto& [args, expected] : cases) {
        // Declared anew for each row, so a message left by an earlier row cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(parse(args, error)) << args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(expected)) << error.toStdString();
    }
}

} // namespace
