// SPDX-License-Identifier: MIT
#include "malvorin/Logging.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, not an error, so a caller must also check
// for text it expects to find.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Logging, RecordsHaveTheHouseFormatAndTheFileIsTruncated) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("run.log").toStdString();
    {
        // The inner block closes the stream, so the old text is on disk before the log opens the
        // same file.
        std::ofstream old(path);
        old << "left over from an earlier run\n";
    }
    ASSERT_TRUE(malvorin::logging::useFileLog(path));
    auto lib = malvorin::logging::libraryLogger();
    // The two dropped records fail at different places: the info record at this logger's own
    // level, the debug record of the root logger at the file's threshold.
    lib->set_level(spdlog::level::warn);
    lib->error("Can't send command 'x'");
    lib->info("below the library threshold");
    malvorin::logging::rootLogger()->warn("careful");
    malvorin::logging::rootLogger()->debug("below the file threshold");

    // The loggers are still open and nothing is flushed here, so the records must have reached the
    // file by themselves.
    const std::string text = slurp(path);
    EXPECT_EQ(text.find("left over"), std::string::npos);
    // Both dropped records contain "below", so one search covers them.
    EXPECT_EQ(text.find("below"), std::string::npos);
    // QRegularExpression: std::regex trips GCC 12's uninitialised-use warning
    // under the sanitizers.
    const QRegularExpression line(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} - Malvorin - ERROR - Can't send command 'x'\n)"
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} - root - WARNING - careful\n)")));
    // The pattern is anchored at both ends, so the file must hold exactly these two lines in this
    // order. An empty file fails here too.
    EXPECT_TRUE(line.match(QString::fromStdString(text)).hasMatch()) << text;
}

// A user folder with letters outside the ANSI code page still gets its log,
// at the name given (UTF-8 in, the same name on disk).
TEST(Logging, FileInAFolderNamedInAnyScript) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("\u00FC \u03A9"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/\u0141og.log");
    ASSERT_TRUE(malvorin::logging::useFileLog(path.toStdString()));
    malvorin::logging::rootLogger()->warn("written beside \u03A9");

    // The folder must hold this one name and no other, so a log written under a garbled name would
    // show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("\u0141og.log")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // Only the end is compared, because the line starts with the time.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" - root - WARNING - written beside \u03A9\n")))
        << text.toStdString();
}

// Qt's own messages reach the log under "Qt", with their category where it
// names one; at a warning threshold (LOG=warning) its debug chatter stays out.
TEST(Logging, QtMessagesGoToTheLog) {
    const auto qt = malvorin::logging::namedLogger("Qt");
    qt->set_level(spdlog::level::warn);
    // The capture is a further sink on the logger, so it sees only what passes the warning level
    // set above.
    malvorin::test::LogCapture capture(qt);
    malvorin::logging::routeQtMessages();
    qWarning("QPainter::begin: Paint device returned engine == 0");
    // A message with a named category gets that name as a prefix. The plain qWarning above uses
    // Qt's default category, which is left out.
    const QLoggingCategory fonts("qt.qpa.fonts");
    qCCritical(fonts, "no fonts found");
    qDebug("only at LOG=debug");
    // A null handler brings back Qt's own, so messages from later tests do not end up in the log.
    qInstallMessageHandler(nullptr);

    EXPECT_EQ(capture.text(), "Qt - warning - QPainter::begin: Paint device returned engine == 0\n"
                              "Qt - error - qt.qpa.fonts: no fonts found\n");
}

TEST(Logging, ThresholdFromTheLogVariable) {
    using malvorin::logging::thresholdFromEnv;
    // A null pointer is what getenv gives for a variable that is not set.
    EXPECT_EQ(thresholdFromEnv(nullptr), spdlog::level::warn);
    // Upper and lower case make no difference.
    EXPECT_EQ(thresholdFromEnv("DEBUG"), spdlog::level::debug);
    EXPECT_EQ(thresholdFromEnv("info"), spdlog::level::info);
    EXPECT_EQ(thresholdFromEnv("Error"), spdlog::level::err);
    // An unknown word counts as no setting and gives the default, warn.
    EXPECT_EQ(thresholdFromEnv("verbose"), spdlog::level::warn);
}

} // namespace
