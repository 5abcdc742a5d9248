// SPDX-License-Identifier: MIT
// Entry of the queue's tests: the queue takes the starter's end as a queued
// call, which the waits deliver.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
