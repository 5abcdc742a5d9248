// SPDX-License-Identifier: MIT
#include "gui/util/TeskorRC.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widgets need an application object; it carries the program's identity as the
// program sets it at start, and settings go to a throw-away folder.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also when the tests are only listed
    }
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    TeskorRC::qInitResources();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Teskor"));
    QApplication::setApplicationName(QStringLiteral("Roror Uzezazezud"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.1"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
