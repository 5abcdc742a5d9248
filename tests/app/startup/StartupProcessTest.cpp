// SPDX-License-Identifier: MIT
// The program as a whole: a fault while the main window is built, and the
// log file over successive runs.
#include "app/CrashReporter.h"
#include "measurement/files/SettingsProfile.h"
#include "tests/app/startup/LogRecords.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runProgram(const QString& program, const QStringList& environment) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The program's streams are UTF-8 on every system (Console).
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The first device search of the window goes over Ethernet, to an IPv6
// loopback address that the IPv4 discovery cannot use (nothing leaves the
// machine): the search fails inside the window's construction.
class StartupFault : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(SettingsProfile::profileFolder()));
        ProfileSettings settings = SettingsProfile::defaultLastUsed(QDir::homePath());
        settings.connectionType = QStringLiteral("Ethernet");
        ASSERT_TRUE(SettingsProfile::writeProfile(
                        QString::fromLatin1(SettingsProfile::lastUsedName), settings)
                        .first);
    }
    void TearDown() override {
        QFile::remove(
            SettingsProfile::profilePath(QString::fromLatin1(SettingsProfile::lastUsedName)));
    }

    static ProgramRun failingStart() {
        return runProgram(QStringLiteral(STARTUP_CRASH_PROBE),
                          {QStringLiteral("FPP_BROADCAST_ADDRESS=::1")});
    }
};

TEST_F(StartupFault, ErrorBuildingTheWindowIsReportedAndEndsTheProgram) {
    const ProgramRun run = failingStart();
    EXPECT_EQ(run.exitCode, 1);
    const QStringList expected = {
        QStringLiteral("title: Teskor Roror Uzezazezud Error"),
        QStringLiteral("text: Teskor Roror Uzezazezud has encountered an unexpected error.\\nIt "
                       "has been logged in ") +
            CrashReporter::logPath(),
        QStringLiteral("icon: critical"),
        QStringLiteral("buttons: 1"),
        QStringLiteral("dismissed: ok"),
        QString(),
    };
    EXPECT_EQ(run.out.split(QLatin1Char('\n')), expected);

    const QVector<LogRecord> records = LogRecords::read(CrashReporter::logPath());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].level, QStringLiteral("ERROR"));
    const QString& report = records[0].message;
    EXPECT_TRUE(run.err.contains(report)) << "the report goes to standard error too";
    EXPECT_TRUE(report.startsWith(QStringLiteral("Stack trace (most recent call last):\n")));
#if defined(_WIN32)
    // DbgHelp reads none of MinGW's symbols: the program's calls are named by
    // module and offset.
    EXPECT_TRUE(report.contains(QStringLiteral("[startup_crash_probe.exe+0x")))
        << report.toStdString();
#else
    // The search runs on a thread of its own: the trace is that thread's,
    // down to the library call that failed.
    EXPECT_TRUE(report.contains(QStringLiteral("in BackgroundSearch::run()")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("in DeviceSearch::searchEthernet(")))
        << report.toStdString();
#endif
    // The last line names the instrument library's error and its message.
    const QString last = report.section(QLatin1Char('\n'), -1);
    EXPECT_TRUE(last.startsWith(QStringLiteral("malvorin::")) &&
                last.contains(QStringLiteral(": ")))
        << last.toStdString();
}

// Each run truncates the log: a second failing start leaves one report, not
// two, and a clean start after it leaves none.
TEST_F(StartupFault, EachRunStartsTheLogAfresh) {
    ASSERT_EQ(failingStart().exitCode, 1);
    ASSERT_EQ(failingStart().exitCode, 1);
    EXPECT_EQ(LogRecords::read(CrashReporter::logPath()).size(), 1);

    TearDown(); // the default profile: a USB search that finds nothing
    const ProgramRun clean =
        runProgram(QStringLiteral(FPP_MAIN), {QStringLiteral("FPP_EXIT_AFTER_SHOW=1")});
    EXPECT_EQ(clean.exitCode, 0);
    ASSERT_TRUE(QFileInfo::exists(CrashReporter::logPath()));
    const QVector<LogRecord> records = LogRecords::read(CrashReporter::logPath());
    QStringList lines;
    for (const LogRecord& r : records)
        lines << r.logger + QStringLiteral(" - ") + r.level + QStringLiteral(" - ") + r.message;
    EXPECT_TRUE(records.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace
