// SPDX-License-Identifier: MIT
// Entry of the command-line tests: the PostgreSQL fixture uses Qt SQL, whose
// drivers load as plugins and need an application object.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
