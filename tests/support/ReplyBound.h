// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Connection.h"

namespace fpp::test {

// Shortens the library's bound on a reply for one test, and puts it back.
class ReplyBound {
public:
    explicit ReplyBound(double seconds) : saved_(malvorin::replyTimeout()) {
        malvorin::setReplyTimeout(seconds);
    }
    ~ReplyBound() { malvorin::setReplyTimeout(saved_); }
    ReplyBound(const ReplyBound&) = delete;
    ReplyBound& operator=(const ReplyBound&) = delete;

private:
    double saved_;
};

} // namespace fpp::test
