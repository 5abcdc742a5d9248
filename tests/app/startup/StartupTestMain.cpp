// SPDX-License-Identifier: MIT
#include "app/CrashReporter.h"
#include "app/GuardedApplication.h"
#include "gui/util/TeskorRC.h"
#include "malvorin/Logging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The tests run behind the program's own guard, with its resources, and keep
// everything the program writes in one throw-away folder: the log (through
// the temporary directory), the settings profiles and the window state. The
// programs these tests start inherit the same folders, and so does this
// program when a death test runs it again.
int main(int argc, char** argv) {
    std::unique_ptr<QTemporaryDir> root;
    QByteArray base = qgetenv("STARTUP_TEST_ROOT");
    if (base.isEmpty()) {
        root = std::make_unique<QTemporaryDir>();
        if (!root->isValid())
            return 2;
        base = QDir(root->path()).absolutePath().toLocal8Bit();
        qputenv("STARTUP_TEST_ROOT", base);
    }
    for (const char* folder : {"/tmp", "/data", "/config", "/runtime"})
        QDir().mkpath(QString::fromLocal8Bit(base + folder));
    QFile::setPermissions(QString::fromLocal8Bit(base + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TMPDIR", base + "/tmp");
    // Windows takes its temporary folder from TMP (or TEMP).
    qputenv("TMP", base + "/tmp");
    qputenv("TEMP", base + "/tmp");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    // No extra ports (a simulator's) from the calling environment.
    qputenv("MALVORIN_EXTRA_PORTS", QByteArray());
    // Test discovery runs the program without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    malvorin::logging::useFileLog(CrashReporter::logPath().toStdString());
    TeskorRC::qInitResources();
    GuardedApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
