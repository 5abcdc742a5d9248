// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QNetworkProxy>
#include <gtest/gtest.h>

// The update check needs an event loop; the tests reach only 127.0.0.1, never
// through a proxy that the environment may name.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
