// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The update check needs an event loop; the tests reach only 127.0.0.1, never
// through a proxy that the environment may name. Settings are the run's own
// (RunFolders, before main).
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Teskor"));
    QCoreApplication::setApplicationName(QStringLiteral("Roror Uzezazezud"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
