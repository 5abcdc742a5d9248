// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace fpp::test {

// Polls predicate until it holds or timeoutMs have passed, processing pending
// Qt events in between when a QCoreApplication exists (so queued signals,
// sockets and timers of the code under test make progress) and sleeping
// briefly otherwise. Returns the predicate's last value.
//
//   ASSERT_TRUE(waitFor([&] { return spy.count() == 2; }, 2000));
bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 5000);

} // namespace fpp::test
