// SPDX-License-Identifier: MIT
#include "malvorin/Connection.h"

#include "LogCapture.h"
#include "malvorin/Logging.h"

#include <gtest/gtest.h>

namespace {

// Checks the base connection and the shared reply bound. The base class does no I/O: each
// operation logs one error through the root logger, which is captured before the object is used,
// and a read still returns an empty string.
TEST(ConnectionBase, EveryOperationLogsThatItIsNotImplemented) {
    malvorin::test::LogCapture log(malvorin::logging::rootLogger());
    malvorin::Connection base;
    EXPECT_EQ(base.read(), "");
    base.write("smu1 measure");
    base.close();
    EXPECT_EQ(log.text(), "root - error - Method not implemented (read of <Connection />)\n"
                          "root - error - Method not implemented (write of <Connection />)\n"
                          "root - error - Method not implemented (close of <Connection />)\n");
}

TEST(ReplyBound, SettingIgnoresNonPositiveValues) {
    // The bound outlives this test, so the old value is put back at the end.
    const double saved = malvorin::replyTimeout();
    malvorin::setReplyTimeout(0.25);
    EXPECT_DOUBLE_EQ(malvorin::replyTimeout(), 0.25);
    malvorin::setReplyTimeout(0);
    malvorin::setReplyTimeout(-1);
    EXPECT_DOUBLE_EQ(malvorin::replyTimeout(), 0.25);
    malvorin::setReplyTimeout(saved);
}

} // namespace
