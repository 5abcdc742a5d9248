// SPDX-License-Identifier: MIT
// The three data files of a save: names, counters, the checks before writing,
// and the controls released after every outcome.
#include "WindowTest.h"
#include "measurement/SheetResistivity.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

using DataFilesTest = WindowTest;

// Each inner list is one row of the written file and the first row holds the headings. Three
// columns and one row of values are enough to show the layout.
const Table sweep{{QStringLiteral("Applied outer voltage (V)"),
                   QStringLiteral("Measured outer current (A)"),
                   QStringLiteral("Measured inner voltage (V)")},
                  {0.1, 0.0016, 0.012}};
// These values come back byte for byte in the expected Sheet-resistance file below, so a change
// here must be made there too.
const Table results{{QStringLiteral("Applied outer current (A)"),
                     QStringLiteral("Measured inner voltage (V)"),
                     QStringLiteral("Sheet resistance (Ohms per square)")},
                    {0.005, 0.0367, 33.3}};
// Name and value pairs, with no heading row. The repeat count is an integer, and the settings file
// must show it as "3", without a decimal point.
const Table settings{{QStringLiteral("Connection Type"), QStringLiteral("USB")},
                     {QStringLiteral("Repeats"), 3LL}};

// QDir::Files leaves folders out, so the I-V and Settings folders do not show up when the save
// folder itself is listed. Names are sorted by character, and a space comes before a full stop:
// "... (2).csv" and "... (3).csv" stand ahead of the plain ".csv", although the plain file was
// written first.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The first save takes the plain name and the second takes "(2)", so there is no "(1)". Each of
// the three folders counts in the same way.
TEST_F(DataFilesTest, RepeatedSavesTakeCountersTwoAndThree) {
    openWindow();
    gui().directline->setText(saveDir->path());
    for (int i = 0; i < 3; ++i) {
        // The controls are locked before each save, as otherwise the checks that they are enabled
        // afterwards would hold even if save_data released nothing.
        window->enable_fields(false);
        window->save_data(sweep, results, settings);
        // Measure again as far as there is an instrument to measure with.
        EXPECT_EQ(gui().gobtn->isEnabled(), gui().addrbox->count() > 0);
        EXPECT_TRUE(gui().conngroup->isEnabled());
        EXPECT_TRUE(gui().savegroup->isEnabled());
    }
    EXPECT_EQ(filesIn(saveDir->path()),
              (QStringList{QStringLiteral("Sample 1 Sheet-resistance (2).csv"),
                           QStringLiteral("Sample 1 Sheet-resistance (3).csv"),
                           QStringLiteral("Sample 1 Sheet-resistance.csv")}));
    EXPECT_EQ(filesIn(saveDir->filePath(QStringLiteral("I-V"))),
              (QStringList{QStringLiteral("Sample 1 Current-voltage-sweep (2).csv"),
                           QStringLiteral("Sample 1 Current-voltage-sweep (3).csv"),
                           QStringLiteral("Sample 1 Current-voltage-sweep.csv")}));
    EXPECT_EQ(filesIn(saveDir->filePath(QStringLiteral("Settings"))),
              (QStringList{QStringLiteral("Sample 1 Settings (2).csv"),
                           QStringLiteral("Sample 1 Settings (3).csv"),
                           QStringLiteral("Sample 1 Settings.csv")}));
    // Compared as bytes, so that the CRLF line ends count as well.
    EXPECT_EQ(readFile(saveDir->filePath(QStringLiteral("Settings/Sample 1 Settings (3).csv"))),
              QByteArray("Connection Type,USB\r\nRepeats,3\r\n"));
    EXPECT_EQ(
        readFile(saveDir->filePath(QStringLiteral("Sample 1 Sheet-resistance.csv"))),
        QByteArray("Applied outer current (A),Measured inner voltage (V),Sheet resistance (Ohms "
                   "per square)\r\n0.005,0.0367,33.3\r\n"));
    // The last save's three files by name, as the system writes paths, then
    // "Data saved".
    const auto savedTo = [this](const char* file) {
        // The names are given with forward slashes and turned into the system's form here, so that
        // the same list holds on Windows.
        return QStringLiteral("Saved to: ") +
               QDir::toNativeSeparators(saveDir->filePath(QString::fromUtf8(file)));
    };
    // One save ends with four lines, so mid(size - 4) is the last save alone: with 20 lines in the
    // log it starts at index 16.
    EXPECT_EQ(
        log().lines().mid(log().size() - 4),
        (QStringList{savedTo("I-V/Sample 1 Current-voltage-sweep (3).csv"),
                     savedTo("Sample 1 Sheet-resistance (3).csv"),
                     savedTo("Settings/Sample 1 Settings (3).csv"), QStringLiteral("Data saved")}));
    EXPECT_EQ(log().colourAt(log().size() - 1), QStringLiteral("g"));
    // These counts run over the whole log, one line for each of the three saves.
    EXPECT_EQ(log().count(QStringLiteral("Data saved")), 3);
    EXPECT_EQ(log().count(QStringLiteral("Saving...")), 3);
}

// One save that must be refused. The name becomes part of the test's name, where GoogleTest takes
// only letters, digits and underscores.
struct RefusedSave {
    const char* name;
    const char* directory; // relative to the save folder; "" for an empty line
    const char* sampleName;
    const char* warning; // "%1" stands for the folder
};

// WindowTest already is the test fixture, so only the parameter interface is added to it for
// TEST_P.
class RefusedSaveTest : public WindowTest, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(RefusedSaveTest, WarnsWritesNothingAndReleasesTheControls) {
    const RefusedSave& c = GetParam();
    openWindow();
    const QString directory = QString::fromUtf8(c.directory);
    // An empty directory has to stay an empty line: filePath("") would give a path to the save
    // folder, which exists, and the check for a missing entry would not be reached.
    gui().directline->setText(directory.isEmpty() ? QString() : saveDir->filePath(directory));
    gui().subline->setText(QString::fromUtf8(c.sampleName));
    window->enable_fields(false);
    // Makes sure the lock took hold, so that the enabled controls at the end are the work of
    // save_data.
    ASSERT_FALSE(gui().conngroup->isEnabled());

    window->save_data(sweep, results, settings);

    // "%1": the folder the warning names.
    QString warning = QString::fromUtf8(c.warning);
    // Only a text with a place marker goes through arg(), which complains at run time when there
    // is none to fill.
    if (warning.contains(QLatin1String("%1")))
        warning = warning.arg(QDir::toNativeSeparators(saveDir->filePath(directory)));
    EXPECT_EQ(gui().warningbox->text(), warning);
    EXPECT_FALSE(log().contains(QStringLiteral("Data saved")));
    // Refused before any folder or file is made.
    EXPECT_TRUE(QDir(saveDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(gui().conngroup->isEnabled());
    EXPECT_TRUE(gui().savegroup->isEnabled());
    EXPECT_TRUE(gui().loadbtn->isEnabled());
}

// Each case has one fault only. "." is the existing save folder, so the empty sample name alone is
// refused there, and the two directory cases carry a usable name.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedSaveTest,
    ::testing::Values(RefusedSave{"EmptySampleName", ".", "", "No file name specified"},
                      RefusedSave{"EmptyDirectory", "", "Sample 1", "No directory specified"},
                      RefusedSave{"MissingDirectory", "not/there", "Sample 1",
                                  "Directory does not exist: \"%1\""}),
    [](const ::testing::TestParamInfo<RefusedSave>& param) { return param.param.name; });

// With saving after the measurement on, a save folder or sample name that
// cannot take the files stops the run before the instrument is touched; with
// saving off, they do not matter yet.
TEST_F(DataFilesTest, SaveTargetIsCheckedBeforeTheInstrumentIsTouched) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    fpp::test::SimulatorProcess sim({"--no-tcp", "--no-udp"});
    // Set before the window opens, so that its first device search can find the simulator.
    setExtraPorts({sim.ptyPath()});
    openWindow();
    configureShortRun(1);
    // Kept to show further down that a refused start leaves this profile as it was.
    const QByteArray lastUsed = readFile(profilePath(QStringLiteral("Last Used")));
    const QString missing = saveDir->filePath(QStringLiteral("missing"));
    // The first case joins a good folder with a bad name, the second a good name with a missing
    // folder.
    const struct {
        QString directory;
        QString name;
        QString warning;
    } cases[] = {
        {saveDir->path(), QStringLiteral("../escaped"),
         QStringLiteral("Sample name cannot contain \"/\": the files would leave the save "
                        "directory")},
        {missing, QStringLiteral("Sample 1"),
         QStringLiteral("Directory does not exist: \"%1\"").arg(QDir::toNativeSeparators(missing))},
    };
    for (const auto& c : cases) {
        gui().directline->setText(c.directory);
        gui().subline->setText(c.name);
        window->start_measurement();
        EXPECT_EQ(gui().warningbox->text(), c.warning);
        EXPECT_FALSE(window->sr->isRunning()); // a run starts at once when it starts
    }
    EXPECT_EQ(readFile(profilePath(QStringLiteral("Last Used"))), lastUsed);
    // The same command is expected after the real run below, which shows that its absence here
    // means something.
    EXPECT_FALSE(sim.commands().contains(QStringLiteral("io digital write 54 1")));

    // The fields still hold the missing folder of the last case. With saving off the run must go
    // through all the same, and must not create that folder.
    gui().autono->setChecked(true);
    window->print_warning(QString());
    ASSERT_TRUE(measureAndWait());
    EXPECT_TRUE(sim.commands().contains(QStringLiteral("io digital write 54 1")));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(DataFilesTest, ChoosingTheDirectoryAndCancelling) {
    openWindow();
    // The answers are taken in order: a folder for the first question, then a cancelled dialog.
    dialogs.directories = {saveDir->path(), std::nullopt};
    gui().directline->open->trigger();
    EXPECT_EQ(gui().directline->text(), saveDir->path());
    EXPECT_EQ(log().lines().last(), QStringLiteral("Save directory set to: ") + saveDir->path());
    EXPECT_EQ(dialogs.asked.last(),
              QStringLiteral("Select Directory|") + QDir::toNativeSeparators(userHome()));

    // The second dialog starts at the folder chosen before, no longer at the user's home, and
    // cancelling it leaves the line as it was.
    gui().directline->open->trigger();
    EXPECT_EQ(gui().directline->text(), saveDir->path());
    EXPECT_EQ(log().lines().last(), QStringLiteral("Selection cancelled"));
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("Select Directory|") + saveDir->path());
}

} // namespace
