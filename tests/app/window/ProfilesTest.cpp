// SPDX-License-Identifier: MIT
// Settings profiles from the window: the first "Last Used", saving under a
// name, loading by list and by dialog, both file layouts, deleting, and
// files that cannot be read.
#include "WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using ProfilesTest = WindowTest;

// The expected file, byte for byte. The form of the numbers counts as well: whole values of
// decimal fields keep their .0, counts have none, and the 100 mA target is written as 0.1 A. The
// directory is encoded as a file name, so the caller passes it with the system's own separators.
QByteArray defaultLastUsed(const QString& home) {
    return "Connection Type,USB\r\n"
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
           "Thickness (m),0.0\r\n"
           "Directory," +
           QFile::encodeName(home) + "\r\n";
}

// Keeps the order of the list, so comparing with it also catches an entry that is doubled or out
// of place.
QStringList entries(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST_F(ProfilesTest, FirstRunCreatesTheFolderAndTheDefaultLastUsed) {
    // The folder must be absent at this point, otherwise the test could not show that opening the
    // window creates it.
    ASSERT_FALSE(QFileInfo::exists(profileFolder()));
    openWindow();

    EXPECT_EQ(readFile(profilePath(QStringLiteral("Last Used"))),
              defaultLastUsed(QDir::toNativeSeparators(userHome())));
    EXPECT_EQ(entries(gui().setbox), QStringList{QStringLiteral("Last Used")});
    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("Last Used"));
    // The defaults are in the controls, and the load ended in a search.
    EXPECT_EQ(gui().connbox->currentText(), QStringLiteral("USB"));
    // The rates double from 128 at index 0, so the default of 2048 stands at index 4.
    EXPECT_EQ(gui().ratebox->currentIndex(), 4);
    // The file holds 0.1 A and the first range shows mA, so the field reads 100.
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), 100);
    EXPECT_EQ(gui().directline->text(), QDir::toNativeSeparators(userHome()));
    EXPECT_TRUE(log().contains(QStringLiteral("Searching USB ports for connected systems...")));
    EXPECT_EQ(log().colourOf(QStringLiteral("Settings successfully loaded")), QStringLiteral("g"));
}

TEST_F(ProfilesTest, SaveUnderANameAsksBeforeOverwriting) {
    openWindow();
    gui().itargetspin->setValue(12.34);
    gui().thickspin->setValue(1.5);
    // The scripted dialogs answer in place of the user: texts holds the replies to the name
    // question, and asked collects each question as its title and label joined by a bar.
    dialogs.texts = {QStringLiteral("A")};
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);

    const QByteArray first = readFile(profilePath(QStringLiteral("A")));
    // A rectangular profile has 13 rows. The values go out in base units: 12.34 mA becomes 0.01234
    // A, and 1.5 um becomes 1.5e-06 m.
    EXPECT_EQ(first.count("\r\n"), 13);
    EXPECT_TRUE(first.contains("Target Current (A),0.01234\r\n"));
    EXPECT_TRUE(first.contains("Thickness (m),1.5e-06\r\n"));
    EXPECT_TRUE(first.endsWith("Directory," +
                               QFile::encodeName(QDir::toNativeSeparators(userHome())) + "\r\n"));
    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("A"));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0],
              QStringLiteral("Set Filename|Settings Name (cannot contain \\ / : * ? \" < > |):"));

    // Answering No keeps the earlier file as it was.
    pick(gui().geombox, QStringLiteral("Circular"));
    // The answers are set again for each click. The geometry was changed just before, so a write
    // that went ahead in spite of the No would alter the file and be seen.
    dialogs.texts = {QStringLiteral("A")};
    dialogs.yesNo = {false};
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);
    EXPECT_EQ(readFile(profilePath(QStringLiteral("A"))), first);
    EXPECT_EQ(dialogs.asked.last(),
              QStringLiteral("Overwrite Settings?|Settings with this name already exist, do you "
                             "want to overwrite the previous settings?"));

    // Yes replaces it: a circle has 12 rows with its diameter in row 10.
    dialogs.texts = {QStringLiteral("A")};
    dialogs.yesNo = {true};
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);
    // A circle has one size row where a rectangle has two, hence 12 rows in place of 13. Splitting
    // at the line feed leaves a carriage return at the end of each piece, so the row is compared
    // by its beginning.
    const QList<QByteArray> rows = readFile(profilePath(QStringLiteral("A"))).split('\n');
    ASSERT_EQ(rows.size(), 13); // 12 rows and the empty rest after the last row end
    EXPECT_TRUE(rows[9].startsWith("Diameter (mm),"));
}

// A name the profile file cannot carry on Windows is asked again, on every
// system, with the typed name kept and the reason first; nothing is written.
TEST_F(ProfilesTest, NameAWindowsFileCannotCarryIsAskedAgain) {
    openWindow();
    const QString label = QStringLiteral("Settings Name (cannot contain \\ / : * ? \" < > |):");
    // Each name breaks a rule of its own: a forbidden character, a device name in lower case, a
    // control character, and a device name followed by an extension. The empty optional at the end
    // is a Cancel, which ends the asking.
    dialogs.texts = {QStringLiteral("a:b"), QStringLiteral("nul"), QStringLiteral("x\ty"),
                     QStringLiteral("Com1.old"), std::nullopt};
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);
    // Five questions for five answers. From the second on, each starts with the reason the name
    // before it was refused and ends with that name, offered again for editing.
    const QStringList expected = {
        QStringLiteral("Set Filename|") + label,
        QStringLiteral("Set Filename|A settings name cannot contain \":\".\n") + label +
            QStringLiteral("|a:b"),
        QStringLiteral("Set Filename|A settings name cannot be \"nul.csv\": Windows keeps the "
                       "name NUL for a device, with any extension.\n") +
            label + QStringLiteral("|nul"),
        QStringLiteral("Set Filename|A settings name cannot contain a control character.\n") +
            label + QStringLiteral("|x\ty"),
        QStringLiteral("Set Filename|A settings name cannot be \"Com1.old.csv\": Windows keeps "
                       "the name COM1 for a device, with any extension.\n") +
            label + QStringLiteral("|Com1.old"),
    };
    EXPECT_EQ(dialogs.asked, expected);
    // Only the profile made when the window opened may be there; a refused name must not leave a
    // file behind.
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Files),
              QStringList{QStringLiteral("Last Used.csv")});
#ifndef Q_OS_WIN
    // A profile of such a name made before is saved over as ever.
    writeProfile(QStringLiteral("aux"), "older\r\n");
    // The profile exists already, so its name is accepted although a new one of that name would be
    // refused. Clearing the record lets the two questions be counted from here: the name, then the
    // overwrite.
    dialogs.asked.clear();
    dialogs.texts = {QStringLiteral("aux")};
    dialogs.yesNo = {true};
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.asked.size(), 2) << dialogs.asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.asked.last().startsWith(QStringLiteral("Overwrite Settings?|")));
    EXPECT_TRUE(readFile(profilePath(QStringLiteral("aux"))).startsWith("Connection Type,USB\r\n"));
    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("aux"));
#endif
}

TEST_F(ProfilesTest, SaveWithoutANameWarnsAndCancelWritesNothing) {
    openWindow();
    // An empty string is an OK with nothing typed, and an empty optional is a Cancel. Each click
    // uses up one of them.
    dialogs.texts = {QString(), std::nullopt};
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);
    EXPECT_EQ(gui().warningbox->text(), QStringLiteral("No name filename given"));
    // The first warning has to go, or the check after the Cancel could not tell an old warning
    // from a new one.
    window->print_warning(QString());
    QTest::mouseClick(gui().setbtn, Qt::LeftButton);
    EXPECT_TRUE(gui().warningbox->text().isEmpty());
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Files),
              QStringList{QStringLiteral("Last Used.csv")});
}

// A current-layout circular profile with every value away from the defaults.
const QByteArray circularProfile = "Connection Type,USB\r\n"
                                   "Range,4\r\n"
                                   "Sample per Point,512\r\n"
                                   "Probe Spacing (mm),2.5\r\n"
                                   "Target Current (A),5e-05\r\n"
                                   "Maximum Voltage (V),-4.5\r\n"
                                   "Voltage Increment (V),0.02\r\n"
                                   "Repeats,7\r\n"
                                   "Geometry,Circular\r\n"
                                   "Diameter (mm),33.0\r\n"
                                   "Thickness (m),2.5e-07\r\n"
                                   "Directory,/data/films\r\n";

// The values follow from the profile by conversion: range 4 is index 3 and shows uA, so 5e-05 A
// reads 50. 512 samples are index 2, and 2.5e-07 m reads 0.25 um. The circle must also switch the
// diameter field on and the length field off.
void expectCircularProfile(const MainLayout& gui) {
    EXPECT_EQ(gui.rangebox->currentIndex(), 3);
    EXPECT_EQ(gui.itargetlabel->text(), QStringLiteral("Target Current <b>(\u03BCA)</b>"));
    EXPECT_EQ(gui.ratebox->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(gui.probespin->value(), 2.5);
    EXPECT_DOUBLE_EQ(gui.itargetspin->value(), 50);
    EXPECT_DOUBLE_EQ(gui.vmaxspin->value(), -4.5);
    EXPECT_DOUBLE_EQ(gui.vincspin->value(), 0.02);
    EXPECT_EQ(gui.repeatspin->value(), 7);
    EXPECT_EQ(gui.geombox->currentText(), QStringLiteral("Circular"));
    EXPECT_TRUE(gui.diamspin->isEnabled());
    EXPECT_FALSE(gui.lengthspin->isEnabled());
    EXPECT_DOUBLE_EQ(gui.diamspin->value(), 33);
    EXPECT_DOUBLE_EQ(gui.thickspin->value(), 0.25);
    EXPECT_EQ(gui.directline->text(), QStringLiteral("/data/films"));
}

TEST_F(ProfilesTest, LoadFromTheListSetsEveryControlAndSearches) {
    writeProfile(QStringLiteral("Film"), circularProfile);
    openWindow();
    ASSERT_TRUE(entries(gui().setbox).contains(QStringLiteral("Film")));
    // Opening the window has already searched once, so the load is measured by the increase, which
    // must be exactly one.
    const int searches =
        log().count(QStringLiteral("Searching USB ports for connected systems..."));

    pick(gui().setbox, QStringLiteral("Film"));

    expectCircularProfile(gui());
    EXPECT_EQ(log().count(QStringLiteral("Searching USB ports for connected systems...")),
              searches + 1);
    EXPECT_EQ(log().lines().last(), QStringLiteral("Settings successfully loaded"));
}

TEST_F(ProfilesTest, LoadThroughTheDialogAndCancel) {
    // The file lies outside the profile folder, so it can be reached only through the file dialog
    // and not from the list.
    const QString path = home->writeFile(QStringLiteral("elsewhere/film.csv"), circularProfile);
    openWindow();
    // The first click gets the path and the second gets a Cancel.
    dialogs.files = {path, std::nullopt};

    QTest::mouseClick(gui().loadbtn, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());
    expectCircularProfile(gui());
    ASSERT_FALSE(dialogs.asked.isEmpty());
    EXPECT_EQ(dialogs.asked[0], QStringLiteral("Select settings file|") + userHome() +
                                    QStringLiteral("|csv Files (*.csv)"));
    EXPECT_TRUE(log().contains(QStringLiteral("Select settings file")));

    QTest::mouseClick(gui().loadbtn, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());
    // As the last line of the log it also shows that neither a search nor a success message
    // followed the Cancel.
    EXPECT_EQ(log().lines().last(), QStringLiteral("Load cancelled"));
}

TEST_F(ProfilesTest, OlderLayoutSelectsSecondChannelsAndKeepsSpacingAndDirectory) {
    // This layout has rows for the SMU and the voltmeter, but none for the probe spacing or the
    // directory. The loader has to tell the two layouts apart by their rows.
    const QString path = home->writeFile(QStringLiteral("old.csv"), "Connection Type,USB\r\n"
                                                                    "SMU,SMU 2\r\n"
                                                                    "Vsense,Vsense 2\r\n"
                                                                    "Range,2\r\n"
                                                                    "Sample per Point,128\r\n"
                                                                    "Target Current (A),0.0125\r\n"
                                                                    "Maximum Voltage (V),3.0\r\n"
                                                                    "Voltage Increment (V),0.05\r\n"
                                                                    "Repeats,4\r\n"
                                                                    "Geometry,Rectangular\r\n"
                                                                    "Long Side (mm),22.0\r\n"
                                                                    "Short Side (mm),11.0\r\n"
                                                                    "Thickness (m),1e-06\r\n");
    openWindow();
    // Differs from the default of 1.27, so a spacing that was kept can be told from one that was
    // reset.
    gui().probespin->setValue(2.2);
    const QString directory = gui().directline->text();
    dialogs.files = {path};

    QTest::mouseClick(gui().loadbtn, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());

    // The names in the file count from one and the lists from zero, so SMU 2 and Vsense 2 both
    // give index 1.
    EXPECT_EQ(gui().smubox->currentIndex(), 1);
    EXPECT_EQ(gui().vsensebox->currentIndex(), 1);
    EXPECT_EQ(gui().rangebox->currentIndex(), 1);
    EXPECT_EQ(gui().ratebox->currentIndex(), 0);
    // The second range shows mA as well, so 0.0125 A reads 12.5.
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), 12.5);
    EXPECT_DOUBLE_EQ(gui().vmaxspin->value(), 3);
    EXPECT_EQ(gui().repeatspin->value(), 4);
    EXPECT_DOUBLE_EQ(gui().lengthspin->value(), 22);
    EXPECT_DOUBLE_EQ(gui().widthspin->value(), 11);
    EXPECT_DOUBLE_EQ(gui().thickspin->value(), 1);
    EXPECT_DOUBLE_EQ(gui().probespin->value(), 2.2);
    EXPECT_EQ(gui().directline->text(), directory);
    EXPECT_EQ(log().lines().last(), QStringLiteral("Settings successfully loaded"));
}

TEST_F(ProfilesTest, SavedSettingsRecordLoadsValuesButLeavesTheDirectory) {
    // As saved with measurement data: no directory, two correction factors.
    const QString path = home->writeFile(QStringLiteral("Sample 1 Settings.csv"),
                                         "Connection Type,Ethernet\r\n"
                                         "Range,1\r\n"
                                         "Sample per Point,2048\r\n"
                                         "Probe Spacing (mm),1.0\r\n"
                                         "Target Current (A),0.005\r\n"
                                         "Maximum Voltage (V),10.0\r\n"
                                         "Voltage Increment (V),0.1\r\n"
                                         "Repeats,3\r\n"
                                         "Geometry,Rectangular\r\n"
                                         "Long Side (mm),20.0\r\n"
                                         "Short Side (mm),15.0\r\n"
                                         "Thickness (m),0.0\r\n"
                                         "Correction Factor,0.9788\r\n"
                                         "Thickness Correction Factor,1\r\n");
    openWindow();
    // Set to a folder other than the one the window starts with, so that a load which put back the
    // default directory would be noticed.
    gui().directline->setText(saveDir->path());
    dialogs.files = {path};

    QTest::mouseClick(gui().loadbtn, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());

    // The connection type comes from the file too, and the search that follows the load goes by
    // it: over the network, not over the USB ports. The two rows of correction factors do not stop
    // the load.
    EXPECT_EQ(gui().connbox->currentText(), QStringLiteral("Ethernet"));
    EXPECT_DOUBLE_EQ(gui().probespin->value(), 1);
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), 5);
    EXPECT_EQ(gui().repeatspin->value(), 3);
    EXPECT_EQ(gui().directline->text(), saveDir->path());
    EXPECT_TRUE(log().contains(QStringLiteral("Searching network for connected systems...")));
}

TEST_F(ProfilesTest, LoadedValuesAreClampedAndRoundedByTheirFields) {
    const QString path =
        home->writeFile(QStringLiteral("wild.csv"), "Connection Type,USB\r\n"
                                                    "Range,1\r\n"
                                                    "Sample per Point,2048\r\n"
                                                    "Probe Spacing (mm),1.23456\r\n"
                                                    "Target Current (A),0.5\r\n"
                                                    "Maximum Voltage (V),12.5\r\n"
                                                    "Voltage Increment (V),0.12345\r\n"
                                                    "Repeats,9999\r\n"
                                                    "Geometry,Rectangular\r\n"
                                                    "Long Side (mm),20.004\r\n"
                                                    "Short Side (mm),-3.0\r\n"
                                                    "Thickness (m),0.0\r\n"
                                                    "Directory,/x\r\n");
    openWindow();
    dialogs.files = {path};
    QTest::mouseClick(gui().loadbtn, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());

    // Values within the limits are only rounded to the decimals of their field: 1.23456 to 1.235,
    // 0.12345 to 0.123 and 20.004 to 20.
    EXPECT_DOUBLE_EQ(gui().probespin->value(), 1.235);
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), 200); // 500 mA clamped to the range
    EXPECT_DOUBLE_EQ(gui().vmaxspin->value(), 10);
    EXPECT_DOUBLE_EQ(gui().vincspin->value(), 0.123);
    // Compared with the field's own maximum, while the message further down gives that limit as
    // the number 500.
    EXPECT_EQ(gui().repeatspin->value(), gui().repeatspin->maximum());
    EXPECT_DOUBLE_EQ(gui().lengthspin->value(), 20);
    EXPECT_DOUBLE_EQ(gui().widthspin->value(), gui().widthspin->minimum());
    // Every value the file held beyond a limit is named in the message log.
    for (const char* line :
         {"Settings file: Target current 500 mA is beyond the limit 200 mA; 200 mA is used",
          "Settings file: Maximum voltage 12.5 V is beyond the limit 10 V; 10 V is used",
          "Settings file: Repeats 9999 is beyond the limit 500; 500 is used",
          "Settings file: Short side -3 mm is beyond the limit 1 mm; 1 mm is used"}) {
        EXPECT_TRUE(log().contains(QString::fromUtf8(line))) << line;
        EXPECT_EQ(log().colourOf(QString::fromUtf8(line)), QStringLiteral("r"));
    }
    // One message for each of the four clamped values. The three that were only rounded are not
    // reported.
    EXPECT_EQ(log().lines().filter(QStringLiteral("Settings file:")).size(), 4);
}

TEST_F(ProfilesTest, DeleteAsksFirstAndLastUsedIsRefused) {
    writeProfile(QStringLiteral("A"), circularProfile);
    openWindow();

    dialogs.yesNo = {false};
    // The profile has to be the selected one, because deleting acts on the selection in the list.
    gui().setbox->setCurrentIndex(gui().setbox->findText(QStringLiteral("A")));
    QTest::mouseClick(gui().delbtn, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(profilePath(QStringLiteral("A"))));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0], QStringLiteral("Delete Settings?|Are you sure you want to delete "
                                               "the settings profile: A"));

    dialogs.yesNo = {true};
    // After the No the profile is still there and still selected, so the same click now deletes
    // it.
    QTest::mouseClick(gui().delbtn, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(profilePath(QStringLiteral("A"))));
    EXPECT_EQ(entries(gui().setbox), QStringList{QStringLiteral("Last Used")});
    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("Last Used"));

    // The deletion has moved the selection to the last used profile, so the next click tries to
    // delete that one. It must be refused before any question is put, which the unchanged count
    // shows.
    const int asked = int(dialogs.asked.size());
    QTest::mouseClick(gui().delbtn, Qt::LeftButton);
    EXPECT_EQ(gui().warningbox->text(), QStringLiteral("Cannot delete last used settings profile"));
    EXPECT_EQ(dialogs.asked.size(), asked);
    EXPECT_TRUE(QFileInfo::exists(profilePath(QStringLiteral("Last Used"))));
}

// The controls after the failed load; the window starts from the defaults
// (USB, SMU 1, range 1, 1.27 mm, 100 mA, 10 V).
struct ControlsAfter {
    const char* connection;
    // Indices count from zero, so SMU 1 and range 1 are both 0.
    int smuIndex;
    int rangeIndex;
    double probe;
    // In the unit of the range that is set by then: 100 is in mA for the first range, while 250
    // after a load of range 3 is in uA.
    double target;
    double vmax;
};

// Expected for files turned down before any control is set. That includes the one whose first row
// is valid and names Ethernet: its second row has a single field, and the connection still stays
// at USB.
const ControlsAfter untouched{"USB", 0, 0, 1.27, 100, 10};

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The contents are written to the file as they stand, row ends included.
struct BadFileCase {
    const char* name;
    QByteArray contents;
    const char* warning;
    ControlsAfter after;
};

class BadProfile : public WindowTest, public ::testing::WithParamInterface<BadFileCase> {};

// The controls read before the failure keep their new values; no search, no
// success line.
TEST_P(BadProfile, WarnsAndKeepsTheControlsSetSoFar) {
    const BadFileCase& c = GetParam();
    const QString path = home->writeFile(QStringLiteral("bad.csv"), c.contents);
    openWindow();
    // Removes any warning left from opening the window, so that the one checked below can only
    // come from the load.
    window->print_warning(QString());
    // Both kinds of search are added up, because a file may have switched the connection to
    // Ethernet before it failed, and a search of either kind would be wrong.
    const int searches =
        log().count(QStringLiteral("Searching USB ports for connected systems...")) +
        log().count(QStringLiteral("Searching network for connected systems..."));
    const int loaded = log().count(QStringLiteral("Settings successfully loaded"));
    dialogs.files = {path};

    QTest::mouseClick(gui().loadbtn, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());

    EXPECT_EQ(gui().warningbox->text(), QString::fromUtf8(c.warning));
    EXPECT_EQ(log().count(QStringLiteral("Settings successfully loaded")), loaded);
    EXPECT_EQ(log().count(QStringLiteral("Searching USB ports for connected systems...")) +
                  log().count(QStringLiteral("Searching network for connected systems...")),
              searches);
    EXPECT_EQ(gui().connbox->currentText(), QString::fromUtf8(c.after.connection));
    EXPECT_EQ(gui().smubox->currentIndex(), c.after.smuIndex);
    EXPECT_EQ(gui().rangebox->currentIndex(), c.after.rangeIndex);
    EXPECT_DOUBLE_EQ(gui().probespin->value(), c.after.probe);
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), c.after.target);
    EXPECT_DOUBLE_EQ(gui().vmaxspin->value(), c.after.vmax);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadProfile,
    ::testing::Values(
        BadFileCase{"BadVoltageNumber",
                    "Connection Type,Ethernet\r\nRange,3\r\nSample per Point,2048\r\n"
                    "Probe Spacing (mm),3.0\r\nTarget Current (A),0.00025\r\n"
                    "Maximum Voltage (V),ten\r\n",
                    "Error loading file",
                    {"Ethernet", 0, 2, 3, 250, 10}},
        BadFileCase{"UnknownGeometry",
                    "Connection Type,USB\r\nRange,2\r\nSample per Point,2048\r\n"
                    "Probe Spacing (mm),2.0\r\nTarget Current (A),0.005\r\n"
                    "Maximum Voltage (V),4.0\r\nVoltage Increment (V),0.01\r\nRepeats,25\r\n"
                    "Geometry,Triangular\r\nLong Side (mm),20.0\r\n",
                    "Error loading file",
                    {"USB", 0, 1, 2, 5, 4}},
        BadFileCase{"OlderLayoutUnknownVoltmeter",
                    "Connection Type,USB\r\nSMU,SMU 2\r\nVsense,vsense3\r\nRange,3\r\n",
                    "Error loading file",
                    {"USB", 1, 0, 1.27, 100, 10}},
        BadFileCase{"RowWithOneField", "Connection Type,Ethernet\r\nRange\r\n",
                    "Error loading file", untouched},
        BadFileCase{"EmptyFile", "", "Error loading file", untouched},
        BadFileCase{"NotASettingsFile", "Name,Value\r\nRange,3\r\n",
                    "Not a settings file, select a different file", untouched}),
    [](const ::testing::TestParamInfo<BadFileCase>& param) { return param.param.name; });

TEST_F(ProfilesTest, MissingFileWarnsAndResetsTheListToLastUsed) {
    writeProfile(QStringLiteral("A"), circularProfile);
    openWindow();
    gui().setbox->setCurrentIndex(gui().setbox->findText(QStringLiteral("A")));
    // The file goes after the window has listed it, so the list still offers a profile that is no
    // longer on disk.
    QFile::remove(profilePath(QStringLiteral("A")));

    window->load_box_settings(QStringLiteral("A"));
    ASSERT_TRUE(awaitSearch());

    EXPECT_EQ(gui().warningbox->text(),
              QStringLiteral("File not found, please choose a different file"));
    // The failed load also reads the folder again: the vanished profile drops out of the list and
    // the selection falls back to the one that is left.
    EXPECT_EQ(entries(gui().setbox), QStringList{QStringLiteral("Last Used")});
    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("Last Used"));
}

TEST_F(ProfilesTest, BrokenLastUsedAtStartIsKeptAsideAndTheDefaultsWritten) {
    // The first two rows are valid and the third has a word where a number belongs, so reading
    // fails partway through. The file has to be in place before the window opens, since it is read
    // at the start.
    const QByteArray broken = "Connection Type,USB\r\nRange,1\r\nSample per Point,lots\r\n";
    writeProfile(QStringLiteral("Last Used"), broken);

    openWindow();

    EXPECT_TRUE(window->isVisible());
    // The unreadable file is kept unchanged under another name, so writing the defaults does not
    // cost the user its contents.
    EXPECT_EQ(readFile(profilePath(QStringLiteral("Last Used.broken"))), broken);
    EXPECT_EQ(readFile(profilePath(QStringLiteral("Last Used"))),
              defaultLastUsed(QDir::toNativeSeparators(userHome())));
    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("Last Used"));
    EXPECT_EQ(gui().ratebox->currentIndex(), 4);
    // The start ends like an ordinary one: the fresh defaults were loaded after the broken file
    // had been set aside, which also puts the rate back to index 4.
    EXPECT_EQ(log().lines().last(), QStringLiteral("Settings successfully loaded"));
}

} // namespace
