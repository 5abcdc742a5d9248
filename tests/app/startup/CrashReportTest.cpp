// SPDX-License-Identifier: MIT
// The crash report of an error that nothing handled: what the dialog says,
// the one ERROR record in the log, standard error, and the throw site named
// in the report whether the error came from a handler, another thread or a
// library.
#include "app/CrashReporter.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "malvorin/Logging.h"
#include "tests/app/startup/LogRecords.h"
#include "tests/app/startup/StderrCapture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace startup_test {

struct ProbeFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace startup_test

namespace {

struct ShownDialog {
    QString title;
    QString text;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    bool hasWindowIcon = false;
};

// The details button that the report adds is no answer to the dialog.
int standardButtonCount(const QMessageBox& box) {
    const auto buttons = box.buttons();
    return int(std::count_if(buttons.begin(), buttons.end(), [&](QAbstractButton* b) {
        return box.standardButton(b) != QMessageBox::NoButton;
    }));
}

// Whether the report names the throw site, on `line` of this file, and what
// its innermost entry says. Linux reads the line tables. Windows' DbgHelp
// reads none of MinGW's: the report names each call by module and offset,
// and a throw from this file is a call in this program.
#if defined(_WIN32)
// "app_startup_tests.exe+0x"
QString ownModule() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral("+0x");
}

bool namesLine(const QStringList& report, int) {
    const QString entry = ownModule();
    return std::any_of(report.begin(), report.end(),
                       [&](const QString& l) { return l.contains(entry); });
}

// The innermost entry of a report split into lines, above the type line and
// the source text that follows an entry where DbgHelp has lines (Wine).
void expectThrowSiteLast(const QStringList& report, int, const QString&) {
    int entry = int(report.size()) - 3;
    while (entry > 0 && report[entry].startsWith(QLatin1String("    ")))
        --entry;
    EXPECT_TRUE(report[entry].contains(ownModule())) << report.join('\n').toStdString();
}

bool logNamesThrowSite(const QString& message) {
    return message.contains(ownModule());
}
#else
QString thisFile() {
    return QString::fromUtf8(__FILE__);
}

// The report's entry for a line of this file: 'File "<path>", line <n>, in ...'.
QString entryFor(int line) {
    return QStringLiteral("  File \"%1\", line %2, in ").arg(thisFile()).arg(line);
}

bool namesLine(const QStringList& report, int line) {
    const QString entry = entryFor(line);
    return std::any_of(report.begin(), report.end(),
                       [&](const QString& l) { return l.startsWith(entry); });
}

// The innermost entry of a report split into lines, above the type line: the
// throw at `line` of this file and its source text.
void expectThrowSiteLast(const QStringList& report, int line, const QString& code) {
    const int last = int(report.size()) - 2;
    EXPECT_EQ(report[last - 1], QStringLiteral("    ") + code);
    EXPECT_TRUE(report[last - 2].startsWith(entryFor(line))) << report[last - 2].toStdString();
}

bool logNamesThrowSite(const QString& message) {
    return message.contains(thisFile());
}
#endif

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(malvorin::logging::useFileLog(CrashReporter::logPath().toStdString()));
        CrashReporter::setPresenter([this](ErrorDialog& dialog) {
            shown.push_back({dialog.windowTitle(), dialog.text(), dialog.detailedText(),
                             dialog.icon(), dialog.standardButtons(), standardButtonCount(dialog),
                             !dialog.windowIcon().isNull()});
        });
    }
    void TearDown() override {
        CrashReporter::setPresenter([](ErrorDialog& dialog) {
            ADD_FAILURE() << "crash dialog: " << dialog.text().toStdString();
        });
    }

    std::vector<ShownDialog> shown;
};

TEST_F(CrashReportTest, ButtonHandlerErrorShowsOneDialogAndOneRecordAndTheLoopGoesOn) {
    QWidget window;
    auto* failing = new QPushButton(QStringLiteral("Fail"), &window);
    auto* working = new QPushButton(QStringLiteral("Work"), &window);
    working->move(0, 40);
    int throwLine = 0;
    int worked = 0;
    QObject::connect(failing, &QPushButton::clicked, [&] {
        throwLine = __LINE__ + 1;
        throw std::runtime_error("the handler gave up");
    });
    QObject::connect(working, &QPushButton::clicked, [&] { ++worked; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    StderrCapture err;
    QTest::mouseClick(failing, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u);
    const ShownDialog& dialog = shown.front();
    // The temporary folder the test program's main() gave the run, by
    // whichever variable the system reads it from.
    const QString logPath = QDir(QString::fromLocal8Bit(qgetenv("STARTUP_TEST_ROOT") + "/tmp"))
                                .filePath(QStringLiteral("Teskor Roror Uzezazezud.log"));
    EXPECT_EQ(CrashReporter::logPath(), logPath);
    EXPECT_EQ(dialog.title, QStringLiteral("Teskor Roror Uzezazezud Error"));
    EXPECT_EQ(dialog.text, QStringLiteral("Teskor Roror Uzezazezud has encountered an unexpected "
                                          "error.\nIt has been logged in ") +
                               logPath);
    EXPECT_EQ(dialog.icon, QMessageBox::Critical);
    EXPECT_EQ(dialog.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(dialog.buttonCount, 1);
    EXPECT_TRUE(dialog.hasWindowIcon);

    // Header, entries down to the throw site with its source text, type and message.
    const QStringList report = dialog.detailedText.split(QLatin1Char('\n'));
    ASSERT_GE(report.size(), 5);
    EXPECT_EQ(report.front(), QStringLiteral("Stack trace (most recent call last):"));
    EXPECT_EQ(report.back(), QString()) << "every line ends in a line break";
    const int last = int(report.size()) - 2;
    EXPECT_EQ(report[last], QStringLiteral("std::runtime_error: the handler gave up"));
    expectThrowSiteLast(report, throwLine,
                        QStringLiteral("throw std::runtime_error(\"the handler gave up\");"));
#if !defined(_WIN32)
    EXPECT_TRUE(dialog.detailedText.contains(QStringLiteral("GuardedApplication::notify")));
#endif

    const QVector<LogRecord> records = LogRecords::read(logPath);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].logger, QStringLiteral("root"));
    EXPECT_EQ(records[0].level, QStringLiteral("ERROR"));
    EXPECT_EQ(records[0].message, dialog.detailedText.chopped(1));
    EXPECT_TRUE(err.text().contains(dialog.detailedText.toUtf8())); // Console writes UTF-8

    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 2000));
    QTest::mouseClick(working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);
    QTest::mouseClick(failing, Qt::LeftButton);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(LogRecords::read(logPath).size(), 2);
}

// A fault that repeats while the dialog is up adds its records but no second
// dialog; once the dialog is closed, the next error shows one again.
TEST_F(CrashReportTest, ErrorWhileTheDialogIsUpIsLoggedWithoutAnotherDialog) {
    QPushButton failing(QStringLiteral("Fail"));
    QObject::connect(&failing, &QPushButton::clicked,
                     [] { throw std::runtime_error("fails every time"); });
    failing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&failing));
    int dialogs = 0;
    CrashReporter::setPresenter([&](ErrorDialog&) {
        // Again while this dialog is up; bounded, should dialogs stack up.
        if (++dialogs < 3)
            QTest::mouseClick(&failing, Qt::LeftButton);
    });

    StderrCapture err;
    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(LogRecords::read(CrashReporter::logPath()).size(), 2);
    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(LogRecords::read(CrashReporter::logPath()).size(), 4);
}

// An error caught on a worker thread and handed over as a std::exception_ptr
// is reported with the worker's stack at the throw, not the reporter's.
TEST_F(CrashReportTest, ErrorFromAnotherThreadNamesItsThrowSite) {
    struct Case {
        const char* name;
        void (*raise)(int& line);
        QString lastLine;
    };
    const Case cases[] = {
        {"standard error",
         [](int& line) {
             line = __LINE__ + 1;
             throw std::out_of_range("index 7 beyond the table");
         },
         QStringLiteral("std::out_of_range: index 7 beyond the table\n")},
        {"own error class",
         [](int& line) {
             line = __LINE__ + 1;
             throw startup_test::ProbeFault("probe 3 open");
         },
         QStringLiteral("startup_test::ProbeFault: probe 3 open\n")},
        {"not a standard error",
         [](int& line) {
             line = __LINE__ + 1;
             throw 42;
         },
         QStringLiteral("int: \n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::exception_ptr error;
        int throwLine = 0;
        std::thread worker([&] {
            try {
                c.raise(throwLine);
            } catch (...) {
                error = std::current_exception();
            }
        });
        worker.join();
        ASSERT_TRUE(error);

        const QStringList report = CrashReporter::report(error);
        ASSERT_GE(report.size(), 3);
        EXPECT_EQ(report.front(), QStringLiteral("Stack trace (most recent call last):\n"));
        EXPECT_EQ(report.back(), c.lastLine);
        EXPECT_TRUE(namesLine(report, throwLine)) << report.join(QString()).toStdString();
        for (const QString& line : report)
            EXPECT_TRUE(line.endsWith(QLatin1Char('\n')));
    }
}

// A throw inside a shared library (here the C++ library's bounds check) is
// recorded too: the report reaches the line of this file that called it.
TEST_F(CrashReportTest, ErrorRaisedInsideALibraryNamesTheCallingLine) {
    std::vector<int> table(3);
    int callLine = 0;
    std::exception_ptr error;
    try {
        callLine = __LINE__ + 1;
        table.at(7) = 1;
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    const QStringList report = CrashReporter::report(error);
    EXPECT_TRUE(
        report.back().startsWith(QStringLiteral("std::out_of_range: vector::_M_range_check")));
    EXPECT_TRUE(namesLine(report, callLine)) << report.join(QString()).toStdString();
}

// An error that escapes a worker thread ends the process, but not before its
// report is on standard error and in the log.
TEST_F(CrashReportTest, ErrorEscapingAThreadIsLoggedBeforeTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("terminate.log"));
    QFile::remove(path);
    EXPECT_DEATH(
        {
            malvorin::logging::useFileLog(path.toStdString());
            CrashReporter::installTerminateHandler();
            std::thread([] { throw startup_test::ProbeFault("lost on a worker"); }).join();
        },
        // Substrings, not a regular expression: gtest's own engine on Windows
        // has no groups.
        testing::AllOf(testing::HasSubstr("Stack trace (most recent call last):\n"),
                       testing::HasSubstr("startup_test::ProbeFault: lost on a worker")));
    const QVector<LogRecord> records = LogRecords::read(path);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].level, QStringLiteral("ERROR"));
    EXPECT_TRUE(
        records[0].message.endsWith(QStringLiteral("startup_test::ProbeFault: lost on a worker")));
    EXPECT_TRUE(logNamesThrowSite(records[0].message)) << "the throw site is named";
}

// Each start truncates the log: only the latest run's records remain.
TEST_F(CrashReportTest, OpeningTheLogAgainKeepsOnlyTheNewRecords) {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("truncation.log"));
    ASSERT_TRUE(malvorin::logging::useFileLog(path.toStdString()));
    malvorin::logging::rootLogger()->error("first run");
    malvorin::logging::rootLogger()->info("first run, more");
    ASSERT_EQ(LogRecords::read(path).size(), 2);

    ASSERT_TRUE(malvorin::logging::useFileLog(path.toStdString()));
    malvorin::logging::rootLogger()->warn("second run");
    malvorin::logging::rootLogger()->debug("below the threshold");
    const QVector<LogRecord> records = LogRecords::read(path);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].level, QStringLiteral("WARNING"));
    EXPECT_EQ(records[0].message, QStringLiteral("second run"));
}

} // namespace
