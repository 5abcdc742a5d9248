// SPDX-License-Identifier: MIT
#include "Reply.h"

namespace malvorin {

// Maps a ReplyKind to a string literal, which the caller must not free.
const char* kindName(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Absent:
        return "absent";
    case ReplyKind::Text:
        return "text";
    case ReplyKind::Real:
        return "real";
    case ReplyKind::Vector:
        return "vector";
    case ReplyKind::Matrix:
        return "matrix";
    case ReplyKind::Lines:
        return "lines";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

} // namespace malvorin
