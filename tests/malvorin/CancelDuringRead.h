// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

namespace malvorin {
class Connection;
}

namespace malvorin::test {

// Reads from `link` with a 60 s reply bound while another thread raises
// `cancel`, handed to the link as its flag, 50 ms in: the read must end
// with CancelledError long before the bound. The flag stays raised and set.
void expectCancelEndsTheWait(Connection& link, std::atomic<bool>& cancel);

} // namespace malvorin::test
