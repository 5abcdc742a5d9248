// SPDX-License-Identifier: MIT
#include "measurement/files/DataFileSaver.h"

#include "tests/support/FileBytes.h"
#include "tests/support/MountedFolder.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using fpp::test::MountedFolder;
using fpp::test::readBytes;
using fpp::test::ReadOnlyFolder;
using fpp::test::writeBytes;

const Table sweep{{QStringLiteral("Applied outer voltage (V)"),
                   QStringLiteral("Measured outer current (A)"),
                   QStringLiteral("Measured inner voltage (V)")},
                  {0.01, 1.5e-06, 0.0001},
                  {0.02, 3e-06, 0.0002}};
const Table results{{QStringLiteral("Applied outer current (A)"),
                     QStringLiteral("Measured inner voltage (V)"),
                     QStringLiteral("Sheet resistance (Ohms per square)")},
                    {3e-06, 0.0002, 302.1}};
const Table settings{{QStringLiteral("Connection Type"), QStringLiteral("USB")},
                     {QStringLiteral("Range"), 1LL},
                     {QStringLiteral("Thickness Correction Factor"), 1LL}};

const QByteArray sweepBytes = "Applied outer voltage (V),Measured outer current (A),"
                              "Measured inner voltage (V)\r\n"
                              "0.01,1.5e-06,0.0001\r\n"
                              "0.02,3e-06,0.0002\r\n";
const QByteArray resultBytes = "Applied outer current (A),Measured inner voltage (V),"
                               "Sheet resistance (Ohms per square)\r\n"
                               "3e-06,0.0002,302.1\r\n";
const QByteArray settingsBytes =
    "Connection Type,USB\r\nRange,1\r\nThickness Correction Factor,1\r\n";

class DataFileSaverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString in(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    SaveOutcome save(const QString& base = QStringLiteral("Sample 1")) {
        return DataFileSaver::save(dir.path(), base, sweep, results, settings);
    }
    QStringList everyFile() const {
        QStringList found;
        for (const QString& sub :
             {QString(), QStringLiteral("/I-V"), QStringLiteral("/Settings")}) {
            for (const QString& name : QDir(dir.path() + sub).entryList(QDir::Files | QDir::Hidden))
                found.append(sub + QLatin1Char('/') + name);
        }
        found.sort();
        return found;
    }

    QTemporaryDir dir;
};

TEST_F(DataFileSaverTest, FirstSaveCreatesFoldersAndTheThreeFiles) {
    const SaveOutcome outcome = save();
    ASSERT_TRUE(outcome.saved) << outcome.warning.toStdString();
    EXPECT_TRUE(outcome.warning.isEmpty());
    EXPECT_EQ(outcome.savedDirectory, dir.path());
    const QStringList expected{in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv")),
                               in(QStringLiteral("Sample 1 Sheet-resistance.csv")),
                               in(QStringLiteral("Settings/Sample 1 Settings.csv"))};
    EXPECT_EQ(outcome.files, expected);
    EXPECT_EQ(readBytes(expected[0]), sweepBytes);
    EXPECT_EQ(readBytes(expected[1]), resultBytes);
    EXPECT_EQ(readBytes(expected[2]), settingsBytes);
    // Nothing else is left behind (no temporaries).
    EXPECT_EQ(everyFile(),
              (QStringList{"/I-V/Sample 1 Current-voltage-sweep.csv",
                           "/Sample 1 Sheet-resistance.csv", "/Settings/Sample 1 Settings.csv"}));
}

TEST_F(DataFileSaverTest, FurtherSavesTakeTheNextCounter) {
    ASSERT_TRUE(save().saved);
    // The folder as a user types it (native separators on Windows): the
    // paths come back in the one form all the same.
    const SaveOutcome second = DataFileSaver::save(
        QDir::toNativeSeparators(dir.path()), QStringLiteral("Sample 1"), sweep, results, settings);
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.savedDirectory, dir.path());
    EXPECT_EQ(second.files,
              (QStringList{in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep (2).csv")),
                           in(QStringLiteral("Sample 1 Sheet-resistance (2).csv")),
                           in(QStringLiteral("Settings/Sample 1 Settings (2).csv"))}));
    const SaveOutcome third = save();
    ASSERT_TRUE(third.saved);
    EXPECT_EQ(third.files[1], in(QStringLiteral("Sample 1 Sheet-resistance (3).csv")));
    EXPECT_EQ(readBytes(third.files[2]), settingsBytes);
    EXPECT_EQ(everyFile().size(), 9);
}

// A document that lists the paths it was made for, so a document written
// under one counter that names the files of another shows.
QByteArray listing(const QStringList& files) {
    return files.join(QLatin1Char('\n')).toUtf8() + "\n";
}

TEST_F(DataFileSaverTest, TheDocumentGoesBesideTheSheetFileWithItsCounterAndNamesAllFour) {
    for (const char* counter : {"", " (2)"}) {
        const QString c = QString::fromLatin1(counter);
        const SaveOutcome outcome = DataFileSaver::save(dir.path(), QStringLiteral("Sample 1"),
                                                        sweep, results, settings, listing);
        ASSERT_TRUE(outcome.saved) << outcome.warning.toStdString();
        const QStringList expected{in("I-V/Sample 1 Current-voltage-sweep" + c + ".csv"),
                                   in("Sample 1 Sheet-resistance" + c + ".csv"),
                                   in("Settings/Sample 1 Settings" + c + ".csv"),
                                   in("Sample 1 Run" + c + ".json")};
        EXPECT_EQ(outcome.files, expected);
        EXPECT_EQ(readBytes(expected[3]), listing(expected));
        // The CSV files are those of a save without a document, byte for byte.
        EXPECT_EQ(readBytes(expected[0]), sweepBytes);
        EXPECT_EQ(readBytes(expected[1]), resultBytes);
        EXPECT_EQ(readBytes(expected[2]), settingsBytes);
    }
    EXPECT_EQ(everyFile().size(), 8); // no temporaries
    // A save without a document next to them writes its three files only.
    const SaveOutcome plain = save();
    ASSERT_TRUE(plain.saved);
    EXPECT_EQ(plain.files.size(), 3);
    EXPECT_EQ(plain.files[1], in(QStringLiteral("Sample 1 Sheet-resistance (3).csv")));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Sample 1 Run (3).json"))));
}

// The document's name taken by a file of its own (a copy, a file of another
// program) moves all four to the next counter; the document is made anew for
// that counter and the file that held the name is left as it was.
TEST_F(DataFileSaverTest, ATakenDocumentNameMovesAllFourAndTheDocumentFollows) {
    ASSERT_TRUE(writeBytes(in(QStringLiteral("Sample 1 Run.json")), "someone else's"));
    int made = 0;
    const auto counting = [&made](const QStringList& files) {
        ++made;
        return listing(files);
    };
    const SaveOutcome outcome = DataFileSaver::save(dir.path(), QStringLiteral("Sample 1"), sweep,
                                                    results, settings, counting);
    ASSERT_TRUE(outcome.saved) << outcome.warning.toStdString();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(outcome.files[1], in(QStringLiteral("Sample 1 Sheet-resistance (2).csv")));
    EXPECT_EQ(outcome.files[3], in(QStringLiteral("Sample 1 Run (2).json")));
    EXPECT_EQ(readBytes(outcome.files[3]), listing(outcome.files));
    EXPECT_EQ(readBytes(in(QStringLiteral("Sample 1 Run.json"))), "someone else's");
    EXPECT_EQ(everyFile(),
              (QStringList{"/I-V/Sample 1 Current-voltage-sweep (2).csv", "/Sample 1 Run (2).json",
                           "/Sample 1 Run.json", "/Sample 1 Sheet-resistance (2).csv",
                           "/Settings/Sample 1 Settings (2).csv"}));
}

// A save never replaces a file: any of the three names being taken moves all
// three to the next counter, and a gap left by deleting a whole set is filled.
TEST_F(DataFileSaverTest, AnyTakenNameMovesTheCounterAndNoFileIsReplaced) {
    ASSERT_TRUE(save().saved);
    ASSERT_TRUE(save().saved);
    ASSERT_TRUE(QFile::remove(in(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
    ASSERT_TRUE(writeBytes(in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv")), "old"));
    const SaveOutcome again = save();
    ASSERT_TRUE(again.saved);
    EXPECT_EQ(again.files[1], in(QStringLiteral("Sample 1 Sheet-resistance (3).csv")));
    EXPECT_EQ(readBytes(in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv"))), "old");
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Sample 1 Sheet-resistance.csv"))));

    for (const QString& name : {QStringLiteral("I-V/Sample 1 Current-voltage-sweep (2).csv"),
                                QStringLiteral("Sample 1 Sheet-resistance (2).csv"),
                                QStringLiteral("Settings/Sample 1 Settings (2).csv")})
        ASSERT_TRUE(QFile::remove(in(name)));
    EXPECT_EQ(DataFileSaver::chooseCounter(dir.path(), QStringLiteral("Sample 1")), 2);
    EXPECT_EQ(save().files[2], in(QStringLiteral("Settings/Sample 1 Settings (2).csv")));
}

TEST_F(DataFileSaverTest, ALoneSettingsFileMovesTheCounter) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings")));
    ASSERT_TRUE(writeBytes(in(QStringLiteral("Settings/Sample 1 Settings.csv")), "old"));
    EXPECT_EQ(DataFileSaver::chooseCounter(dir.path(), QStringLiteral("Sample 1")), 2);
}

TEST_F(DataFileSaverTest, RefusalsComeInOrderAndWriteNothing) {
    const struct {
        QString directory;
        QString base;
        std::string warning;
    } cases[] = {
        {QString(), QString(), "No directory specified"},
        {dir.path(), QString(), "No file name specified"},
        {in(QStringLiteral("missing")), QStringLiteral("S"),
         "Directory does not exist: \"" +
             QDir::toNativeSeparators(in(QStringLiteral("missing"))).toStdString() + "\""},
        // The sample name is checked by the path check before anything is written.
        {dir.path(), QStringLiteral("bad:name"),
         "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
        {dir.path(), QString(300, QLatin1Char('n')),
         "Sample name is too long: a name can have at most 255 characters, \"" +
             std::string(300, 'n') + "\" has 300"},
        {dir.path(), QStringLiteral("../escaped"),
         "Sample name cannot contain \"/\": the files would leave the save directory"},
        {dir.path(), QStringLiteral(".."), "Sample name cannot be \"..\": it names a folder"},
    };
    for (const auto& c : cases) {
        const SaveOutcome outcome =
            DataFileSaver::save(c.directory, c.base, sweep, results, settings);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.warning, QString::fromStdString(c.warning));
        EXPECT_TRUE(outcome.files.isEmpty());
    }
    EXPECT_TRUE(everyFile().isEmpty());
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/..")).entryList({"escaped*"}).isEmpty());
}

// An existing relative directory would be judged against whatever the working
// directory is at the time of saving: refused.
TEST_F(DataFileSaverTest, RelativeDirectoryIsRefused) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("rel")));
    const SaveOutcome outcome =
        DataFileSaver::save(QStringLiteral("rel"), QStringLiteral("S"), sweep, results, settings);
    QDir::setCurrent(previous);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.warning, QStringLiteral("Save directory must be an absolute path: \"rel\""));
}

TEST_F(DataFileSaverTest, FolderThatCannotBeCreatedCancelsWithAReport) {
    // A plain file where the "Settings" folder should go.
    ASSERT_TRUE(writeBytes(in(QStringLiteral("Settings")), "not a folder"));
    const SaveOutcome outcome = save();
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.warning,
              QStringLiteral("Cannot create the folder \"%1\": a file of that name exists")
                  .arg(QDir::toNativeSeparators(in(QStringLiteral("Settings")))));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("I-V"))));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
}

// Whatever holds a name, even a folder, is left alone: the set moves on.
TEST_F(DataFileSaverTest, AFolderUnderAFileNameIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("Settings/Sample 1 Settings.csv"))));
    const SaveOutcome outcome = save();
    ASSERT_TRUE(outcome.saved) << outcome.warning.toStdString();
    EXPECT_EQ(outcome.files[2], in(QStringLiteral("Settings/Sample 1 Settings (2).csv")));
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("Settings/Sample 1 Settings.csv"))).isDir());
    EXPECT_EQ(everyFile().size(), 3);
}

// A folder no file can be created in refuses the save with the system's
// reason, for a user and for root alike, and nothing appears in it.
TEST_F(DataFileSaverTest, ReadOnlyDirectoryRefusesWithoutWriting) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("I-V")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings")));
    QString whyNot;
    const auto readOnly = ReadOnlyFolder::of(dir.path(), whyNot);
    if (!readOnly)
        GTEST_SKIP() << whyNot.toStdString();
    const SaveOutcome outcome =
        DataFileSaver::save(readOnly->path(), QStringLiteral("Sample 1"), sweep, results, settings);
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(outcome.warning.startsWith(QStringLiteral("Cannot write to the save directory \"") +
                                           QDir::toNativeSeparators(readOnly->path()) +
                                           QStringLiteral("\": ")))
        << outcome.warning.toStdString();
    EXPECT_TRUE(everyFile().isEmpty());
}

// Every file of a folder tree with its bytes, temporaries included.
std::map<QString, QByteArray> contentsOf(const QString& root) {
    std::map<QString, QByteArray> found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() != QLatin1String("filler"))
            found[path.mid(root.size())] = readBytes(path);
    }
    return found;
}

// A save that cannot write must say so with the folder and the system's
// reason, and leave every file there as it was: no new file, no temporary,
// the earlier save intact.
void expectFailedSaveChangedNothing(const QString& root,
                                    const std::map<QString, QByteArray>& before,
                                    const SaveOutcome& outcome, const QString& reason) {
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(outcome.files.isEmpty());
    EXPECT_TRUE(outcome.warning.startsWith(QStringLiteral("Unable to write data files in \"") +
                                           QDir::toNativeSeparators(root)))
        << outcome.warning.toStdString();
    EXPECT_TRUE(outcome.warning.contains(reason)) << outcome.warning.toStdString();
    EXPECT_EQ(contentsOf(root), before);
}

// A full file system: the disk takes the files' names but none of their
// bytes. Needs the right to mount a tmpfs.
TEST(DataFileSaverFullDisk, FullFileSystemFailsTheSaveAndKeepsTheEarlierFiles) {
    QString whyNot;
    const auto disk = MountedFolder::tmpfs(256 * 1024, whyNot);
    if (!disk)
        GTEST_SKIP() << whyNot.toStdString();
    ASSERT_TRUE(
        DataFileSaver::save(disk->path(), QStringLiteral("Same"), sweep, results, settings).saved);
    ASSERT_TRUE(disk->fill());
    const auto before = contentsOf(disk->path());
    ASSERT_EQ(before.size(), 3u);

    const SaveOutcome outcome =
        DataFileSaver::save(disk->path(), QStringLiteral("Same"), sweep, results, settings);
    expectFailedSaveChangedNothing(disk->path(), before, outcome,
                                   QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

#ifndef _WIN32 // a file-size limit (RLIMIT_FSIZE)
// The same fault on any machine: a file-size limit makes the system refuse
// writes past its size ("File too large"), here only for the largest of the
// three files, the last one written, so the first two were already written
// whole when the third fails.
// Runs `save` with files limited to 1 KiB, as a full quota would stop them:
// writes past the limit fail with EFBIG instead of raising SIGXFSZ.
SaveOutcome underFileSizeLimit(const std::function<SaveOutcome()>& save) {
    rlimit previous{};
    if (::getrlimit(RLIMIT_FSIZE, &previous) != 0) {
        ADD_FAILURE() << "getrlimit";
        return {};
    }
    rlimit limit = previous;
    limit.rlim_cur = 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::signal(SIGXFSZ, oldHandler);
        ADD_FAILURE() << "setrlimit";
        return {};
    }
    SaveOutcome outcome = save();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    return outcome;
}

TEST_F(DataFileSaverTest, WriteErrorOnTheLastFileWritesNoneOfTheThree) {
    ASSERT_TRUE(save().saved);
    const auto before = contentsOf(dir.path());
    Table bigSettings = settings;
    for (int i = 0; i < 100; ++i)
        bigSettings.push_back({QStringLiteral("Padding row"), static_cast<long long>(i)});

    const SaveOutcome outcome = underFileSizeLimit([&] {
        return DataFileSaver::save(dir.path(), QStringLiteral("Sample 1"), sweep, results,
                                   bigSettings);
    });

    expectFailedSaveChangedNothing(dir.path(), before, outcome,
                                   QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_TRUE(outcome.warning.contains(QStringLiteral("Settings"))); // the folder that failed
}

// The document is the largest file and the last one written: when it cannot
// be written, none of the four is there.
TEST_F(DataFileSaverTest, WriteErrorOnTheDocumentWritesNoneOfTheFour) {
    ASSERT_TRUE(save().saved);
    const auto before = contentsOf(dir.path());
    const SaveOutcome outcome = underFileSizeLimit([&] {
        return DataFileSaver::save(dir.path(), QStringLiteral("Sample 1"), sweep, results, settings,
                                   [](const QStringList&) { return QByteArray(4096, 'x'); });
    });
    expectFailedSaveChangedNothing(dir.path(), before, outcome,
                                   QString::fromLocal8Bit(std::strerror(EFBIG)));
}

#endif

#ifndef _WIN32 // fork()
// Each concurrent saver marks its three tables with its number, so a set
// whose files came from different saves, or a file replaced by another
// save, shows.
Table marked(const Table& table, int saver) {
    Table copy = table;
    copy.push_back({QStringLiteral("Saver"), static_cast<long long>(saver)});
    return copy;
}

// Odd savers also write a document: their mark and the paths it was made for.
void saveMarked(const QString& directory, int saver, std::latch& start, std::atomic<int>& failed) {
    const auto document = [saver](const QStringList& files) {
        return "Saver," + QByteArray::number(saver) + "\r\n" + listing(files);
    };
    start.arrive_and_wait();
    const SaveOutcome outcome = DataFileSaver::save(
        directory, QStringLiteral("Same"), marked(sweep, saver), marked(results, saver),
        marked(settings, saver), saver % 2 ? DataFileSaver::Document(document) : nullptr);
    if (!outcome.saved) {
        std::fprintf(stderr, "save %d: %s\n", saver, qPrintable(outcome.warning));
        ++failed;
    }
}

// Stations saving "Same" into one shared folder at the same moment, as
// threads of several processes: every save lands as a complete set of its
// own, under its own counter.
TEST_F(DataFileSaverTest, ConcurrentSavesOfOneNameAllLandAsCompleteSets) {
    constexpr int processes = 4;
    constexpr int threadsEach = 4;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            (void)::read(gate[0], &byte, 1); // released together when the gate closes
            std::latch start(threadsEach);
            std::atomic<int> failed{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < threadsEach; ++t)
                threads.emplace_back(saveMarked, dir.path(), p * threadsEach + t, std::ref(start),
                                     std::ref(failed));
            for (std::thread& thread : threads)
                thread.join();
            ::_exit(failed.load()); // the number of saves that failed
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
    }

    const int saves = processes * threadsEach;
    EXPECT_EQ(everyFile().size(), 3 * saves + saves / 2);
    int documents = 0;
    std::set<QByteArray> savers;
    for (int counter = 0; counter <= saves; ++counter) {
        if (counter == 1)
            continue;
        const auto name = [&](const char* folder, const char* kind) {
            return in(QString::fromLatin1(folder) +
                      DataFileSaver::fileName(QStringLiteral("Same"), QString::fromLatin1(kind),
                                              counter));
        };
        const QByteArray sheet = readBytes(name("", "Sheet-resistance"));
        ASSERT_TRUE(sheet.startsWith(resultBytes)) << counter;
        const QByteArray mark = sheet.mid(resultBytes.size());
        EXPECT_TRUE(mark.startsWith("Saver,")) << counter;
        EXPECT_EQ(readBytes(name("I-V/", "Current-voltage-sweep")), sweepBytes + mark) << counter;
        EXPECT_EQ(readBytes(name("Settings/", "Settings")), settingsBytes + mark) << counter;
        savers.insert(mark);
        const QString document = in(DataFileSaver::documentName(QStringLiteral("Same"), counter));
        if (QFileInfo::exists(document)) {
            ++documents;
            const QStringList files{name("I-V/", "Current-voltage-sweep"),
                                    name("", "Sheet-resistance"), name("Settings/", "Settings"),
                                    document};
            EXPECT_EQ(readBytes(document), mark + listing(files)) << counter;
        }
    }
    EXPECT_EQ(int(savers.size()), saves);
    EXPECT_EQ(documents, saves / 2);
}
#endif

TEST(DataFileNames, CounterFormsOfTheThreeKinds) {
    EXPECT_EQ(DataFileSaver::fileName(QStringLiteral("B"), QStringLiteral("Sheet-resistance"), 0),
              QStringLiteral("B Sheet-resistance.csv"));
    EXPECT_EQ(DataFileSaver::fileName(QStringLiteral("B"), QStringLiteral("Settings"), 12),
              QStringLiteral("B Settings (12).csv"));
    EXPECT_EQ(DataFileSaver::documentName(QStringLiteral("B"), 0), QStringLiteral("B Run.json"));
    EXPECT_EQ(DataFileSaver::documentName(QStringLiteral("B"), 2),
              QStringLiteral("B Run (2).json"));
}

} // namespace
