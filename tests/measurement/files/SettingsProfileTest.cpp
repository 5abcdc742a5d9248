// SPDX-License-Identifier: MIT
#include "measurement/files/SettingsProfile.h"

#include "measurement/files/CsvFile.h"
#include "measurement/files/MeasurementOptionRows.h"
#include "tests/support/FileBytes.h"
#include "tests/support/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <vector>

namespace {

using fpp::test::readBytes;
using fpp::test::writeBytes;

using F = ProfileField;

// Twelve rows, up to the thickness and without a directory, so that a test can append the ending
// it needs: a "Directory" row makes the 13 rows of a rectangular profile, and two factor rows make
// a saved settings record. Lines end in CRLF, and byte comparisons below depend on that.
const QByteArray defaultRows = "Connection Type,USB\r\n"
                               "Range,1\r\n"
                               "Sample per Point,2048\r\n"
                               "Probe Spacing (mm),1.27\r\n"
                               "Target Current (A),0.1\r\n"
                               "Maximum Voltage (V),10.0\r\n"
                               "Voltage Increment (V),0.01\r\n"
                               "Repeats,25\r\n"
                               "Geometry,Rectangular\r\n"
                               "Long Side (mm),20.0\r\n"
                               "Short Side (mm),15.0\r\n"
                               "Thickness (m),0.0\r\n";

// The counterpart to the defaults: circular, on the fifth range, with negative voltage. Indices
// count from 0 while the file's range counts from 1, so rangeIndex 4 is written as "Range,5", and
// rateIndex 8 as 32768 samples (128 doubled eight times). The comma and quotes in the directory
// force the CSV writer to quote that field.
ProfileSettings circularRange5() {
    ProfileSettings s = SettingsProfile::defaultLastUsed(QStringLiteral("/data/runs"));
    s.connectionType = QStringLiteral("Ethernet");
    s.rangeIndex = 4;
    s.rateIndex = 8;
    s.probeSpacing = 1.0;
    s.targetCurrent = 10.0; // uA
    s.maxVoltage = -5.0;
    s.voltageIncrement = 0.05;
    s.repeats = 3;
    s.geometry = QStringLiteral("Circular");
    s.diameter = 25.0;
    s.thicknessUm = 1.5;
    s.directory = QStringLiteral("/data/a, \"b\"");
    return s;
}

// Gives a test its own temporary folder and points the user folders into it, so that listing and
// writing profiles works on files the test owns and not on the account's real ones.
class ProfileFiles : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without a usable
    // folder. TearDown still runs then, and resetting the empty pointer does nothing.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folders = std::make_unique<fpp::test::UserFolders>(dir.path());
    }
    // The redirection ends here, while the temporary folder still exists: dir is removed later,
    // when the fixture object itself is destroyed.
    void TearDown() override { folders.reset(); }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Takes the bytes through a real file, as the program would, and returns what readProfile
    // makes of them. Repeated calls in one test overwrite the same "profile.csv". The write is
    // checked with EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a
    // value.
    ProfileLoad load(const QByteArray& bytes) {
        const QString file = path("profile.csv");
        EXPECT_TRUE(writeBytes(file, bytes));
        return SettingsProfile::readProfile(file);
    }

    // Declared before folders, so it is destroyed after it. Swapping the two would remove the
    // directory while the redirection into it could still be in force.
    QTemporaryDir dir;
    std::unique_ptr<fpp::test::UserFolders> folders;
};

TEST_F(ProfileFiles, DefaultLastUsedIsWrittenByteForByte) {
    // Rows are built first and written separately, so the count and the bytes are checked apart: a
    // wrong count points to profileRows, wrong bytes with the right count to a value or to the CSV
    // format.
    const Table rows = SettingsProfile::profileRows(
        SettingsProfile::defaultLastUsed(QStringLiteral("/home/user")));
    EXPECT_EQ(rows.size(), 13u);
    ASSERT_TRUE(CsvFile::write(path("d.csv"), rows).ok);
    EXPECT_EQ(readBytes(path("d.csv")), defaultRows + "Directory,/home/user\r\n");
}

TEST_F(ProfileFiles, CircularProfileConvertsUnitsAndQuotesTheDirectory) {
    const Table rows = SettingsProfile::profileRows(circularRange5());
    // One row fewer than a rectangular profile: a single diameter takes the place of the long and
    // short sides.
    EXPECT_EQ(rows.size(), 12u);
    ASSERT_TRUE(CsvFile::write(path("c.csv"), rows).ok);
    // The conversion to amperes is pinned down to its rounding: 10 uA times 1e-6 is
    // 9.999999999999999e-06 in double arithmetic, not 1e-05. Changing how the factor is applied
    // would change this text. In the last row the comma makes the field quoted, and the quotes
    // inside it are doubled.
    EXPECT_EQ(readBytes(path("c.csv")), QByteArray("Connection Type,Ethernet\r\n"
                                                   "Range,5\r\n"
                                                   "Sample per Point,32768\r\n"
                                                   "Probe Spacing (mm),1.0\r\n"
                                                   "Target Current (A),9.999999999999999e-06\r\n"
                                                   "Maximum Voltage (V),-5.0\r\n"
                                                   "Voltage Increment (V),0.05\r\n"
                                                   "Repeats,3\r\n"
                                                   "Geometry,Circular\r\n"
                                                   "Diameter (mm),25.0\r\n"
                                                   "Thickness (m),1.5e-06\r\n"
                                                   "Directory,\"/data/a, \"\"b\"\"\"\r\n"));
}

// Writes settings and reads them back. Two fields are moved off their defaults, so a reader that
// merely returned default values would fail.
TEST_F(ProfileFiles, CurrentLayoutRoundTripsEveryField) {
    ProfileSettings s = SettingsProfile::defaultLastUsed(QStringLiteral("/home/user"));
    s.targetCurrent = 12.34; // mA on range 1: written 0.01234
    s.shortSide = 7.5;
    ASSERT_TRUE(CsvFile::write(path("p.csv"), SettingsProfile::profileRows(s)).ok);
    EXPECT_TRUE(readBytes(path("p.csv")).contains("Target Current (A),0.01234\r\n"));

    const ProfileLoad got = SettingsProfile::readProfile(path("p.csv"));
    ASSERT_TRUE(got.loaded());
    EXPECT_FALSE(got.warning.has_value());
    // The order list records the fields as they were read, which is the row order of the file. The
    // failure tests further down use the same list to show how far a load got.
    const std::vector<F> order{
        F::ConnectionType, F::RangeIndex,       F::RateIndex, F::ProbeSpacing, F::TargetCurrent,
        F::MaxVoltage,     F::VoltageIncrement, F::Repeats,   F::Geometry,     F::LongSide,
        F::ShortSide,      F::ThicknessUm,      F::Directory};
    EXPECT_EQ(got.order, order);
    const ProfileSettings& v = got.values;
    EXPECT_EQ(v.connectionType, QStringLiteral("USB"));
    EXPECT_EQ(v.rangeIndex, 0);
    // The file holds the sample count, the settings hold an index: 2048 is 128 doubled four times,
    // so index 4.
    EXPECT_EQ(v.rateIndex, 4);
    EXPECT_EQ(v.probeSpacing, 1.27);
    // The current is divided on writing and multiplied on reading, which may cost the last digit,
    // so it is compared with a tolerance. Values without a unit change must come back exactly.
    EXPECT_NEAR(v.targetCurrent, 12.34, 1e-12);
    EXPECT_EQ(v.maxVoltage, 10.0);
    EXPECT_EQ(v.voltageIncrement, 0.01);
    EXPECT_EQ(v.repeats, 25);
    EXPECT_EQ(v.geometry, QStringLiteral("Rectangular"));
    EXPECT_EQ(v.longSide, 20.0);
    EXPECT_EQ(v.shortSide, 7.5);
    EXPECT_EQ(v.thicknessUm, 0.0);
    EXPECT_EQ(v.directory, QStringLiteral("/home/user"));
}

// The range decides the unit of the current in memory. On range 5 the file's 9.999999999999999e-06
// A must come back as 10 uA, where range 1 in the test above gives milliamps. Range therefore has
// to be known before the current is converted.
TEST_F(ProfileFiles, CircularProfileReadsMicroampsAndMicrometres) {
    ASSERT_TRUE(CsvFile::write(path("c.csv"), SettingsProfile::profileRows(circularRange5())).ok);
    const ProfileLoad got = SettingsProfile::readProfile(path("c.csv"));
    ASSERT_TRUE(got.loaded());
    EXPECT_EQ(got.values.rangeIndex, 4);
    EXPECT_EQ(got.values.rateIndex, 8);
    EXPECT_NEAR(got.values.targetCurrent, 10.0, 1e-12);
    EXPECT_NEAR(got.values.thicknessUm, 1.5, 1e-12);
    EXPECT_EQ(got.values.diameter, 25.0);
    EXPECT_EQ(got.values.directory, QStringLiteral("/data/a, \"b\""));
    // has() tells a value that was read from one that merely holds its default. Without it a
    // caller could not see that this file said nothing about the sides or the SMU channel.
    EXPECT_TRUE(got.has(F::Diameter));
    EXPECT_FALSE(got.has(F::LongSide));
    EXPECT_FALSE(got.has(F::SmuIndex));
}

// This layout has two channel rows where the current one has probe spacing and directory, so a
// rectangular profile has 13 rows in both. The row count alone cannot tell them apart.
TEST_F(ProfileFiles, OlderLayoutSetsChannelsButNeitherSpacingNorDirectory) {
    const ProfileLoad got = load("Connection Type,Ethernet\r\n"
                                 "SMU,SMU 2\r\n"
                                 "Vsense,Vsense 2\r\n"
                                 "Range,3 - Max 2 mA\r\n"
                                 "Sample per Point,128\r\n"
                                 "Target Current (A),0.0005\r\n"
                                 "Maximum Voltage (V),2.0\r\n"
                                 "Voltage Increment (V),0.1\r\n"
                                 "Repeats,10\r\n"
                                 "Geometry,Rectangular\r\n"
                                 "Long Side (mm),30.0\r\n"
                                 "Short Side (mm),10.0\r\n"
                                 "Thickness (m),2e-06\r\n");
    ASSERT_TRUE(got.loaded());
    const std::vector<F> order{
        F::ConnectionType, F::SmuIndex,   F::VsenseIndex,      F::RangeIndex, F::RateIndex,
        F::TargetCurrent,  F::MaxVoltage, F::VoltageIncrement, F::Repeats,    F::Geometry,
        F::LongSide,       F::ShortSide,  F::ThicknessUm};
    EXPECT_EQ(got.order, order);
    EXPECT_EQ(got.values.connectionType, QStringLiteral("Ethernet"));
    EXPECT_EQ(got.values.smuIndex, 1);
    EXPECT_EQ(got.values.vsenseIndex, 1);
    // The range row may carry a description after its number: "3 - Max 2 mA" is range 3, index 2.
    // The "2" later in the text must not be taken for the range.
    EXPECT_EQ(got.values.rangeIndex, 2);
    EXPECT_EQ(got.values.rateIndex, 0);
    EXPECT_NEAR(got.values.targetCurrent, 500.0, 1e-9); // range 3: microamps
    EXPECT_EQ(got.values.repeats, 10);
    EXPECT_EQ(got.values.longSide, 30.0);
    EXPECT_NEAR(got.values.thicknessUm, 2.0, 1e-12);
}

// Labels after the first row are all "x", so the values must be found by their position. The
// channel names appear here as "smu1" and "vsense1" and must give the same kind of index as "SMU
// 2" and "Vsense 2" do in the test above.
TEST_F(ProfileFiles, OlderCircularLayoutWithCommandChannelNames) {
    const ProfileLoad got = load("Connection Type,USB\r\nx,smu1\r\nx,vsense1\r\nx,2\r\n"
                                 "x,2048\r\nx,0.05\r\nx,10.0\r\nx,0.01\r\nx,5\r\n"
                                 "x,Circular\r\nx,12.5\r\nx,0.0\r\n");
    ASSERT_TRUE(got.loaded());
    EXPECT_EQ(got.values.smuIndex, 0);
    EXPECT_EQ(got.values.vsenseIndex, 0);
    EXPECT_EQ(got.values.rangeIndex, 1);
    EXPECT_EQ(got.values.rateIndex, 4);
    // 0.05 A on range 2 becomes 50, against 500 for 0.0005 A on range 3: the change from milliamps
    // to microamps lies between these two ranges.
    EXPECT_NEAR(got.values.targetCurrent, 50.0, 1e-12); // range 2: milliamps
    EXPECT_EQ(got.values.diameter, 12.5);
    EXPECT_EQ(got.order.back(), F::ThicknessUm);
}

// A settings record saved with data has one row more than a profile of its
// geometry (the two factor rows instead of the directory): every value loads,
// the directory is not touched.
TEST_F(ProfileFiles, SavedSettingsRecordLoadsAllButTheDirectory) {
    // Twelve rows plus the two factors make 14, one more than the 13 of a rectangular profile.
    const QByteArray rectangle = defaultRows + "Correction Factor,0.9313\r\n"
                                               "Thickness Correction Factor,1\r\n";
    const ProfileLoad rect = load(rectangle);
    ASSERT_TRUE(rect.loaded());
    EXPECT_EQ(rect.order.back(), F::ThicknessUm);
    // If the last row were taken for the directory regardless of its label or the row count, the
    // thickness correction factor "1" would end up as the save folder.
    EXPECT_FALSE(rect.has(F::Directory));
    EXPECT_EQ(rect.values.shortSide, 15.0);

    // Eleven rows plus two factors make 13, the same number as a rectangular profile with its
    // directory, so geometry has to be considered along with the count. The "nan" factor must not
    // stop the load, although "nan" as a setting does: the factor is not loaded into any field.
    const ProfileLoad circle = load("Connection Type,USB\r\nRange,5\r\nSample per Point,4096\r\n"
                                    "Probe Spacing (mm),1.0\r\n"
                                    "Target Current (A),-9.999999999999999e-06\r\n"
                                    "Maximum Voltage (V),-1.0\r\nVoltage Increment (V),0.01\r\n"
                                    "Repeats,4\r\nGeometry,Circular\r\nDiameter (mm),3.0\r\n"
                                    "Thickness (m),1e-06\r\nCorrection Factor,nan\r\n"
                                    "Thickness Correction Factor,1\r\n");
    ASSERT_TRUE(circle.loaded());
    EXPECT_FALSE(circle.has(F::Directory));
    EXPECT_EQ(circle.values.rateIndex, 5);
    // The sign survives the unit change: about -1e-05 A on range 5 is -10 uA.
    EXPECT_NEAR(circle.values.targetCurrent, -10.0, 1e-9);
}

// One malformed file and the point at which its load must stop. An empty order means that no field
// was accepted, even if rows before the damage were well formed.
struct BrokenCase {
    const char* name;
    QByteArray content;
    ProfileLoadStatus status;
    std::vector<F> order; // fields read before the load stopped
};

// GoogleTest appends this to the test's name, so a case name must be unique and made of letters
// and digits. Spaces or dashes would be rejected.
std::string caseName(const ::testing::TestParamInfo<BrokenCase>& param) {
    return param.param.name;
}

// Inheriting from the fixture as well as the parameter interface gives the parameterized cases the
// same temporary folder and load() as the plain tests.
class BrokenProfile : public ProfileFiles, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenProfile, StopsWithItsWarningKeepingEarlierFields) {
    const auto& c = GetParam();
    const ProfileLoad got = load(c.content);
    EXPECT_EQ(got.status, c.status);
    // Fatal, because the next line dereferences the warning.
    ASSERT_TRUE(got.warning.has_value());
    // The text follows from the status, so a case needs to state the status alone.
    EXPECT_EQ(*got.warning, c.status == ProfileLoadStatus::NotSettingsFile
                                ? QStringLiteral("Not a settings file, select a different file")
                                : QStringLiteral("Error loading file"));
    // The field that failed must be missing from the list and the ones before it present, in
    // order. A reader that recorded a field before checking its value would fail here.
    EXPECT_EQ(got.order, c.order);
}

// Two valid rows of the older layout, ending at the SMU channel. Cases append a voltmeter row and
// what follows, to fail either on that row or later, when the rows run out.
const QByteArray olderHead = "Connection Type,USB\r\nx,SMU 1\r\n";

// Faults in the row structure, such as a blank line or a row with one field, must leave the order
// empty even after valid rows; a bad value keeps the fields before it. Many cases cut the default
// rows just before a label and append a bad row in its place. In the first case, mid(21) drops
// "Connection Type,USB" with its line end, 19 + 2 bytes. "BinaryGarbage" passes its length of 10,
// since QByteArray would otherwise stop at the leading zero byte.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BrokenProfile,
    ::testing::Values(
        BrokenCase{"WrongFirstValue",
                   "Connection Type,Serial\r\n" + defaultRows.mid(21),
                   ProfileLoadStatus::NotSettingsFile,
                   {}},
        BrokenCase{"OlderWrongFirstValue",
                   "Connection Type,GPIB\r\nx,SMU 1\r\nx,vsense1\r\n",
                   ProfileLoadStatus::NotSettingsFile,
                   {}},
        BrokenCase{"EmptyFile", "", ProfileLoadStatus::ErrorLoading, {}},
        BrokenCase{"OneRow", "Connection Type,USB\r\n", ProfileLoadStatus::ErrorLoading, {}},
        BrokenCase{
            "RowWithOneField", defaultRows + "Directory\r\n", ProfileLoadStatus::ErrorLoading, {}},
        BrokenCase{"BlankLine",
                   "Connection Type,USB\r\n\r\nRange,1\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {}},
        BrokenCase{"UnknownVoltmeter",
                   olderHead + "x,Vsense 3\r\nx,1\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::SmuIndex}},
        BrokenCase{"OlderTooShort",
                   olderHead + "x,vsense2\r\nx,1\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::SmuIndex, F::VsenseIndex, F::RangeIndex}},
        BrokenCase{"RangeNotADigit",
                   "Connection Type,USB\r\nRange,x\r\nSample per Point,128\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType}},
        BrokenCase{"RangeEmpty",
                   "Connection Type,USB\r\nRange,\r\nSample per Point,128\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType}},
        BrokenCase{"SamplesNotANumber",
                   "Connection Type,USB\r\nRange,1\r\nSample per Point,many\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex}},
        BrokenCase{"SamplesZero",
                   "Connection Type,USB\r\nRange,1\r\nSample per Point,0\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex}},
        BrokenCase{"SpacingWithDecimalComma",
                   "Connection Type,USB\r\nRange,1\r\nSample per Point,128\r\n"
                   "Probe Spacing (mm),\"1,27\"\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex, F::RateIndex}},
        // Not numbers: "nan" passed every range check and reached the instrument.
        BrokenCase{"SpacingNotANumber",
                   "Connection Type,USB\r\nRange,1\r\nSample per Point,128\r\n"
                   "Probe Spacing (mm),nan\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex, F::RateIndex}},
        BrokenCase{
            "VoltageInfinite",
            defaultRows.left(defaultRows.indexOf("Maximum")) + "Maximum Voltage (V),inf\r\n",
            ProfileLoadStatus::ErrorLoading,
            {F::ConnectionType, F::RangeIndex, F::RateIndex, F::ProbeSpacing, F::TargetCurrent}},
        BrokenCase{"ThicknessNegativeInfinite",
                   defaultRows.left(defaultRows.indexOf("Thickness")) + "Thickness (m),-inf\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex, F::RateIndex, F::ProbeSpacing,
                    F::TargetCurrent, F::MaxVoltage, F::VoltageIncrement, F::Repeats, F::Geometry,
                    F::LongSide, F::ShortSide}},
        BrokenCase{"RepeatsNotWhole",
                   defaultRows.left(defaultRows.indexOf("Repeats")) + "Repeats,2.5\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex, F::RateIndex, F::ProbeSpacing,
                    F::TargetCurrent, F::MaxVoltage, F::VoltageIncrement}},
        BrokenCase{"UnknownGeometry",
                   defaultRows.left(defaultRows.indexOf("Geometry")) + "Geometry,Square\r\n",
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex, F::RateIndex, F::ProbeSpacing,
                    F::TargetCurrent, F::MaxVoltage, F::VoltageIncrement, F::Repeats}},
        BrokenCase{"SizeMissing",
                   defaultRows.left(defaultRows.indexOf("Short Side")),
                   ProfileLoadStatus::ErrorLoading,
                   {F::ConnectionType, F::RangeIndex, F::RateIndex, F::ProbeSpacing,
                    F::TargetCurrent, F::MaxVoltage, F::VoltageIncrement, F::Repeats, F::Geometry,
                    F::LongSide}},
        BrokenCase{"BinaryGarbage",
                   QByteArray("\x00\xff\xfe,\x01\r\n\x80,\x81", 10),
                   ProfileLoadStatus::NotSettingsFile,
                   {}}),
    caseName);

// What is not a small regular file is refused unread: a device without end
// (/dev/zero ended in an out-of-memory abort), a pipe (would wait for ever),
// a folder, and a file past the size limit, however valid it begins. (Windows
// has neither the device nor the pipe as a path in a folder.)
TEST_F(ProfileFiles, OnlySmallRegularFilesAreRead) {
    // A valid profile whose directory makes it exactly as large as allowed.
    const QByteArray head = defaultRows + "Directory,/home/";
    // The padding is the limit less the head and less 2 for the line end, so the total is the
    // limit to the byte. The padding extends the directory's name, which keeps the file a valid
    // profile.
    const QByteArray atLimit =
        head + QByteArray(int(SettingsProfile::maxFileBytes) - head.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(atLimit.size(), SettingsProfile::maxFileBytes);
    const QString bigFile = path("big.csv");
    ASSERT_TRUE(writeBytes(bigFile, atLimit));
    EXPECT_TRUE(SettingsProfile::readProfile(bigFile).loaded());
    // One more byte of padding in the same file. The content is otherwise just as valid, so the
    // size alone can cause the refusal that follows.
    ASSERT_TRUE(writeBytes(bigFile, head + 'x' + atLimit.mid(head.size())));

    const char* const notRegular = "Not a settings file: not a regular file";
    struct Case {
        QString file;
        const char* warning;
    };
    std::vector<Case> cases = {
        {dir.path(), notRegular},
        {bigFile, "Settings file is too large (over 1 MiB)"},
    };
#ifndef _WIN32
    // Nothing ever opens the pipe for writing, so a reader that opened it in the usual blocking
    // way would hang the test instead of failing it. The kind of file has to be checked before it
    // is opened.
    const QString fifo = path("pipe.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    cases.push_back({QStringLiteral("/dev/zero"), notRegular});
    cases.push_back({fifo, notRegular});
#endif
    for (const auto& c : cases) {
        const ProfileLoad got = SettingsProfile::readProfile(c.file);
        EXPECT_EQ(got.status, ProfileLoadStatus::ErrorLoading) << c.file.toStdString();
        EXPECT_EQ(got.warning.value_or(QString()), QString::fromLatin1(c.warning));
        // No field may have been accepted, though the oversized file begins with twelve valid
        // rows.
        EXPECT_TRUE(got.order.empty());
    }
}

// Every truncation of a valid profile, and fixed-seed byte corruptions of it,
// end in a result: never a throw, and a warning exactly when not loaded.
TEST_F(ProfileFiles, DamagedFilesNeverThrow) {
    const QByteArray valid = defaultRows + "Directory,/home/user\r\n";
    std::vector<QByteArray> damaged;
    // Cut lengths run from 0, the empty file, to one byte short of the whole, so the undamaged
    // profile itself is not in the list.
    for (int cut = 0; cut < valid.size(); ++cut)
        damaged.push_back(valid.left(cut));
    // The generator's raw output is used without a distribution: the standard fixes the sequence
    // of mt19937 for a given seed, while distributions may differ between libraries. A failure
    // therefore comes back with the same bytes.
    std::mt19937 random(20261218);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = valid;
        // One to four bytes are overwritten, by round modulo 4. A draw can hit the same place
        // twice or write the byte already there, so some rounds change fewer bytes than flips
        // counts.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[static_cast<int>(random() % static_cast<unsigned>(bytes.size()))] =
                static_cast<char>(random() % 256);
        damaged.push_back(bytes);
    }
    int loaded = 0;
    for (const QByteArray& bytes : damaged) {
        ProfileLoad got;
        ASSERT_NO_THROW(got = load(bytes)) << bytes.toStdString();
        // Holds in both directions: a failed load without a warning would leave the user without a
        // reason, and a loaded profile with one would report an error that did not happen.
        EXPECT_EQ(got.warning.has_value(), !got.loaded());
        loaded += got.loaded() ? 1 : 0;
    }
    // Cuts inside the directory row still load; the test saw both outcomes.
    EXPECT_GT(loaded, 0);
    // If nothing in the list were refused, the check above would never have exercised a failing
    // load.
    EXPECT_LT(loaded, static_cast<int>(damaged.size()));
}

// The two failures must stay distinct: a path where nothing exists has a status and text of its
// own, while one that exists but cannot be read gives the general loading error.
TEST_F(ProfileFiles, MissingFileAndFolderAreReportedNotThrown) {
    const ProfileLoad missing = SettingsProfile::readProfile(path("nothing.csv"));
    EXPECT_EQ(missing.status, ProfileLoadStatus::FileNotFound);
    EXPECT_EQ(missing.warning, QStringLiteral("File not found, please choose a different file"));
    EXPECT_TRUE(missing.order.empty());
    // A folder exists but cannot be read as a file.
    const ProfileLoad folder = SettingsProfile::readProfile(dir.path());
    EXPECT_EQ(folder.status, ProfileLoadStatus::ErrorLoading);
    EXPECT_TRUE(folder.order.empty());
}

// Under the data folder a test's environment names: XDG_DATA_HOME, and on
// Windows LOCALAPPDATA, which Qt's known folder would not follow.
TEST_F(ProfileFiles, ProfileFolderFollowsTheDataLocation) {
    const QString expected =
        folders->dataFolder() + QStringLiteral("/Teskor/Teskor Roror Uzezazezud");
    // The result uses the platform's separators, so the expected path, built with "/", is
    // converted before the comparison. On Windows the two would differ otherwise.
    EXPECT_EQ(SettingsProfile::profileFolder(), QDir::toNativeSeparators(expected));
    EXPECT_EQ(SettingsProfile::profilePath(QStringLiteral("A")),
              QDir::toNativeSeparators(expected + QStringLiteral("/A.csv")));
}

#ifdef Q_OS_WIN
// Without the variable (or with a relative one) the account's own folder.
TEST_F(ProfileFiles, ProfileFolderWithoutTheVariableIsTheAccountsLocalData) {
    const QString known = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // The fixture has already set this variable for the test, so its value is kept and put back at
    // the end. The checks in the loop are EXPECTs, which do not return early, so the restoring
    // line is reached even after a failure.
    const QByteArray previous = qgetenv("LOCALAPPDATA");
    for (const QByteArray& value : {QByteArray(), QByteArray("relative\\folder")}) {
        // On Windows, qputenv with an empty value removes the variable, which makes the first pass
        // the case without it.
        qputenv("LOCALAPPDATA", value);
        EXPECT_EQ(SettingsProfile::profileFolder(),
                  known + QStringLiteral("\\Teskor\\Teskor Roror Uzezazezud"));
    }
    qputenv("LOCALAPPDATA", previous);
}
#endif

// The variable tests set moves the settings of a program into INI files of
// that folder when the program makes its application object.
TEST_F(ProfileFiles, SettingsFolderVariableMovesTheSettings) {
    const QString folder = dir.filePath(QStringLiteral("moved"));
    // The variable belongs to the whole process and outlives this test, so its value is saved
    // before the change.
    const QByteArray previous = qgetenv(SettingsProfile::settingsFolderVariable);
    qputenv(SettingsProfile::settingsFolderVariable, QFile::encodeName(folder));
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both are declared before it in the same block. There can be one application object at a
        // time, so the block also ends its life before the test goes on.
        int argc = 1;
        char name[] = "files_tests";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        // The default QSettings constructor takes its file from these two names, so they have to
        // be set before the settings object is made. They give the folder and the file name of the
        // INI path expected below.
        QCoreApplication::setOrganizationName(QStringLiteral("Teskor"));
        QCoreApplication::setApplicationName(QStringLiteral("SettingsTest"));
        QSettings settings;
        settings.setValue(QStringLiteral("MainWindow/auto_save"), 1);
        // Writes the value out now. Without it the status could still read NoError because nothing
        // had been attempted on disk.
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(QDir::cleanPath(settings.fileName()),
                  QDir::cleanPath(folder + QStringLiteral("/Teskor/SettingsTest.ini")));
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Teskor/SettingsTest.ini")).isFile());
    qputenv(SettingsProfile::settingsFolderVariable, previous);
    // The location of INI files is process-wide in QSettings, and putting the variable back does
    // not by itself change a location already set. The helper is given the earlier folder so that
    // later tests do not write into this one.
    fpp::test::UserFolders::useSettingsFolder(QString::fromLocal8Bit(previous));
}

// Listing has a side effect that other tests rely on: they call it first so that the profile
// folder exists before they write into it.
TEST_F(ProfileFiles, FirstListingCreatesFolderAndDefaultLastUsed) {
    const QStringList names = SettingsProfile::listProfiles();
    EXPECT_EQ(names, QStringList{QStringLiteral("Last Used")});
    const QString lastUsed = SettingsProfile::profilePath(QStringLiteral("Last Used"));
    EXPECT_EQ(readBytes(lastUsed), defaultRows + "Directory," +
                                       QDir::toNativeSeparators(QDir::homePath()).toUtf8() +
                                       "\r\n");
    // An existing "Last Used" is left alone.
    ASSERT_TRUE(writeBytes(lastUsed, "Connection Type,Ethernet\r\n"));
    // The file now holds a single row, which does not load as a profile, yet the listing must not
    // replace it: it looks at whether the file exists, not at what is in it.
    SettingsProfile::listProfiles();
    EXPECT_EQ(readBytes(lastUsed), QByteArray("Connection Type,Ethernet\r\n"));
}

TEST_F(ProfileFiles, ListsOnlyLowerCaseCsvNames) {
    // Makes the folder, without which the writes below would fail.
    SettingsProfile::listProfiles();
    const QString folder = SettingsProfile::profileFolder() + QLatin1Char('/');
    for (const char* name : {"A.csv", "B.CSV", "notes.txt", "x.csv.bak", "with space.csv"})
        ASSERT_TRUE(writeBytes(folder + QString::fromLatin1(name), "x,y\r\n"));
    const QStringList names = SettingsProfile::listProfiles();
    const QSet<QString> got(names.begin(), names.end());
    EXPECT_EQ(got, (QSet<QString>{QStringLiteral("Last Used"), QStringLiteral("A"),
                                  QStringLiteral("with space")}));
    // The set above hides duplicates, so the length is checked too: a name listed twice would pass
    // the comparison and fail here.
    EXPECT_EQ(names.size(), 3);
}

// The name is refused with the message the save target gives for such characters, and no file may
// appear under it.
TEST_F(ProfileFiles, WriteProfileChecksThePathFirst) {
    SettingsProfile::listProfiles();
    const ProfileSettings s = circularRange5();
    const auto refused = SettingsProfile::writeProfile(QStringLiteral("A?B"), s);
    EXPECT_FALSE(refused.first);
    EXPECT_EQ(refused.second,
              QStringLiteral("Specified file name not valid, cannot contain \\ / : * ? \" < > |"));
    EXPECT_FALSE(QFile::exists(SettingsProfile::profilePath(QStringLiteral("A?B"))));

    const auto saved = SettingsProfile::writeProfile(QStringLiteral("A"), s);
    ASSERT_TRUE(saved.first) << saved.second.toStdString();
    // Reading the file back shows that a reported success stands for a complete, loadable profile.
    const ProfileLoad back = SettingsProfile::readProfile(SettingsProfile::profilePath("A"));
    ASSERT_TRUE(back.loaded());
    EXPECT_EQ(back.values.geometry, QStringLiteral("Circular"));
}

TEST_F(ProfileFiles, BrokenLastUsedIsKeptAsideAndReplacedByDefaults) {
    SettingsProfile::listProfiles();
    const QString lastUsed = SettingsProfile::profilePath(QStringLiteral("Last Used"));
    const QString broken = SettingsProfile::profilePath(QStringLiteral("Last Used.broken"));
    // An earlier kept file is already in the way. A plain QFile rename does not overwrite an
    // existing file, so this makes sure that the newer broken file still gets its place.
    ASSERT_TRUE(writeBytes(broken, "older broken\r\n"));
    ASSERT_TRUE(writeBytes(lastUsed, "Connection Type,USB\r\nRange\r\n"));
    // Confirms the starting point: if this content loaded, the test would set aside a good profile
    // and prove nothing about a broken one.
    ASSERT_FALSE(SettingsProfile::readProfile(lastUsed).loaded());

    EXPECT_TRUE(SettingsProfile::quarantineBrokenLastUsed());
    // The latest broken content is kept byte for byte and the older one is gone, so at most one
    // such copy remains under this name.
    EXPECT_EQ(readBytes(broken), QByteArray("Connection Type,USB\r\nRange\r\n"));
    EXPECT_TRUE(SettingsProfile::readProfile(lastUsed).loaded());
}

// Values read as "1.27" whatever the user's locale.
TEST_F(ProfileFiles, ReadsNumbersUnderAGermanLocale) {
    ASSERT_TRUE(writeBytes(path("de.csv"), defaultRows + "Directory,/x\r\n"));
    const QLocale previous;
    // Two separate settings matter: Qt's default locale here, and the C library's LC_NUMERIC
    // below, which governs functions such as strtod and printf. With a decimal comma in force,
    // "1.27" could be read as 1 and written as "1,27".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // LOCPATH (set by the build) provides the locale; without it only Qt's
    // default locale is German.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const ProfileLoad got = SettingsProfile::readProfile(path("de.csv"));
    const bool written =
        CsvFile::write(path("de2.csv"), SettingsProfile::profileRows(got.values)).ok;
    // Both locales are put back before the first ASSERT, since an ASSERT that fails returns at
    // once and would leave the following tests running in German.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
    // With LOCPATH set, the locale has to be found. Otherwise a build that failed to provide it
    // would pass without ever testing the C library's side.
    if (qEnvironmentVariableIsSet("LOCPATH")) {
        EXPECT_TRUE(german);
    }
    ASSERT_TRUE(got.loaded());
    EXPECT_EQ(got.values.probeSpacing, 1.27);
    EXPECT_EQ(got.values.voltageIncrement, 0.01);
    ASSERT_TRUE(written);
    // Covers writing as well as reading: the values went through the parser and the formatter
    // under the German locale, and the bytes must be unchanged.
    EXPECT_EQ(readBytes(path("de2.csv")), defaultRows + "Directory,/x\r\n");
}

} // namespace

// ---- Measurement options beside a profile ----------------------------------

// Options away from their default go into "Options/NAME.csv" beside the
// profile; the profile's own rows stay the 13 an older version reads by
// position, so it still finds its directory in the last row.
TEST_F(ProfileFiles, OptionsLiveBesideTheProfileAndRoundTrip) {
    // Six options are moved off their defaults, and they are the six rows expected in the options
    // file below.
    ProfileSettings s = SettingsProfile::defaultLastUsed(QStringLiteral("/home/user"));
    s.options.factorMode = Correction::FactorMode::Exact;
    s.options.reverseCurrent = true;
    s.options.reverseLimitPercent = 2.5;
    s.options.temperatureC = 25.5;
    s.options.tcrPerKelvin = 0.0039;
    s.options.thicknessToleranceUm = 0.02;
    SettingsProfile::listProfiles(); // makes the folder, as the window's first listing does
    const auto [written, problem] = SettingsProfile::writeProfile(QStringLiteral("Film"), s);
    ASSERT_TRUE(written) << problem.toStdString();

    const QString profile = SettingsProfile::profilePath(QStringLiteral("Film"));
    // Byte for byte the same as a profile without options: nothing about them may leak into the
    // profile itself.
    EXPECT_EQ(readBytes(profile), defaultRows + "Directory,/home/user\r\n");
    EXPECT_EQ(readBytes(MeasurementOptionRows::companionPath(profile)),
              QByteArray("Correction Factors,exact\r\n"
                         "Reverse Current,1\r\n"
                         "Reverse Limit (%),2.5\r\n"
                         "Sample Temperature (C),25.5\r\n"
                         "Temperature Coefficient (1/K),0.0039\r\n"
                         "Thickness Tolerance (um),0.02\r\n"));
    const ProfileLoad load = SettingsProfile::readProfile(profile);
    ASSERT_TRUE(load.loaded());
    // Compares the whole options struct, so options that were not written must come back at their
    // defaults as well.
    EXPECT_EQ(load.values.options, s.options);
    EXPECT_EQ(load.values.directory, QStringLiteral("/home/user"));
    // The profile list shows the profile once, not its options file.
    EXPECT_EQ(SettingsProfile::listProfiles().count(QStringLiteral("Film")), 1);
    EXPECT_FALSE(SettingsProfile::listProfiles().contains(QStringLiteral("Options")));

    // Back to the defaults: the options file goes, the profile is as before.
    s.options = MeasurementOptions{};
    // A leftover options file would be picked up at the next load and bring back options the user
    // had reset, so saving the defaults has to remove it and not just skip writing.
    ASSERT_TRUE(SettingsProfile::writeProfile(QStringLiteral("Film"), s).first);
    EXPECT_FALSE(QFileInfo::exists(MeasurementOptionRows::companionPath(profile)));
    EXPECT_EQ(readBytes(profile), defaultRows + "Directory,/home/user\r\n");
}

// A bad row of the options file is named and keeps its option's default; the
// others, and keys of a newer version, do not stop the load.
TEST_F(ProfileFiles, BadOptionRowsAreNamedAndTheRestLoads) {
    ASSERT_TRUE(writeBytes(path("p.csv"), defaultRows + "Directory,/d\r\n"));
    // The options file is found by place and name: it has the profile's own file name, in the
    // folder "Options" beside it. This works for a profile in any folder, not just the one that is
    // listed.
    QDir().mkpath(path("Options"));
    ASSERT_TRUE(writeBytes(path("Options/p.csv"), "Correction Factors,images\r\n"
                                                  "Reverse Current,1\r\n"
                                                  "Reverse Limit (%),500\r\n"
                                                  "Sample Temperature (C),\r\n"
                                                  "Some Future Option,7\r\n"
                                                  "Long Side Tolerance (mm),0.05\r\n"));
    const ProfileLoad load = SettingsProfile::readProfile(path("p.csv"));
    // A bad option does not fail the load, unlike a bad value in the profile's own rows, which
    // ends it with a warning.
    ASSERT_TRUE(load.loaded());
    // Two problems from six rows: "images" is not a known mode and 500 lies above 100 %. The empty
    // temperature counts as not set and the unknown key is passed over, so neither is reported.
    // The order is that of the rows.
    EXPECT_EQ(load.optionProblems,
              (QStringList{"Correction Factors: must be published or exact",
                           "Reverse Limit (%): must be a number from 0.01 to 100 %"}));
    // Starts from the defaults and sets the two good rows, of which the second stands after both
    // bad ones: reading has to carry on to the end of the file.
    MeasurementOptions expected;
    expected.reverseCurrent = true;
    expected.lengthToleranceMm = 0.05;
    EXPECT_EQ(load.values.options, expected);
}
