// SPDX-License-Identifier: MIT
// Entry of every widget test program: one QApplication for the whole run,
// carrying the program's identity, its compiled resources and its style
// sheet as at start-up; settings and the user's folders are the run's own
// (RunFolders, before main) and network requests go straight to their
// loopback peers.
#include "app/_version.h"
#include "gui/util/TeskorRC.h"

#include <QApplication>
#include <QFile>
#include <QNetworkProxy>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (build-time discovery) needs no GUI; the platform
    // plugin would only add its exit-time allocations to a sanitizer report.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Discovery and hand runs start the binary outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TeskorRC::qInitResources();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(fpp::organisation));
    QApplication::setApplicationName(QString::fromLatin1(fpp::app_name));
    QApplication::setApplicationVersion(QString::fromLatin1(fpp::version));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 1;
    app.setStyleSheet(QString::fromLatin1(sheet.readAll()));
    return RUN_ALL_TESTS();
}
