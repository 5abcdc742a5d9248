// SPDX-License-Identifier: MIT
#include "CancelDuringRead.h"

#include "malvorin/Connection.h"
#include "malvorin/Errors.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace malvorin::test {

void expectCancelEndsTheWait(Connection& link, std::atomic<bool>& cancel) {
    malvorin::setReplyTimeout(60);
    cancel = false;
    link.setCancelFlag(&cancel);
    std::thread stopper([&cancel] {
        // The stop request comes while the read is waiting for a reply.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(link.read(), malvorin::CancelledError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "not the 60 s bound";
    stopper.join();
}

} // namespace malvorin::test
