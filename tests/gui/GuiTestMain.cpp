// SPDX-License-Identifier: MIT
// Test entry for widget tests: one QApplication for the whole run, with the
// compiled resources registered and the application style sheet applied, as
// the program does at start-up.
#include "gui/util/TeskorRC.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (build-time discovery) needs no GUI; the platform
    // plugin would only add its exit-time allocations to a sanitizer report.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Test discovery runs the binary outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TeskorRC::qInitResources();
    QApplication app(argc, argv);
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 1;
    app.setStyleSheet(QString::fromLatin1(sheet.readAll()));
    return RUN_ALL_TESTS();
}
