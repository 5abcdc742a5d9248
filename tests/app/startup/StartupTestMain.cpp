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
// everything the program writes in throw-away folders: the settings profiles
// and the window state in the run's user folders (RunFolders, before main),
// the log in a temporary directory of this root. The programs these tests
// start inherit the same folders, and so does this program when a death test
// runs it again.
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
    for (const char* folder : {"/tmp", "/runtime"})
        QDir().mkpath(QString::fromLocal8Bit(base + folder));
    QFile::setPermissions(QString::fromLocal8Bit(base + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_WIN
    const QByteArray temporary =
        QDir::toNativeSeparators(QString::fromLocal8Bit(base + "/tmp")).toLocal8Bit();
    qputenv("TMP", temporary);
    qputenv("TEMP", temporary);
#else
    qputenv("TMPDIR", base + "/tmp");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
#endif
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
