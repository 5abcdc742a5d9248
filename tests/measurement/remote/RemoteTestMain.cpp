// SPDX-License-Identifier: MIT
// Entry of the API's contract tests: the waits keep Qt events flowing for
// the server process they talk to.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
