// SPDX-License-Identifier: MIT
// Test entry for the window tests: one QApplication with the program's
// identity, resources and style sheet, and no proxy between the tests and
// their loopback peers.
#include "gui/util/TeskorRC.h"

#include <QApplication>
#include <QFile>
#include <QNetworkProxy>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TeskorRC::qInitResources();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Teskor"));
    QCoreApplication::setApplicationName(QStringLiteral("Roror Uzezazezud"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 1;
    app.setStyleSheet(QString::fromLatin1(sheet.readAll()));
    return RUN_ALL_TESTS();
}
