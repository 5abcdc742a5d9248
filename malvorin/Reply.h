// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace malvorin {

using Vector = std::vector<double>;
using Matrix = std::vector<std::vector<double>>;
using Lines = std::vector<std::string>;

// A parsed instrument reply: absent (no connection), text, a real, a vector of
// reals, a matrix of reals, or a sequence of text lines.
using Reply = std::variant<std::monostate, std::string, double, Vector, Matrix, Lines>;

enum class ReplyKind { Absent, Text, Real, Vector, Matrix, Lines };
inline ReplyKind kindOf(const Reply& r) {
    return static_cast<ReplyKind>(r.index());
}
const char* kindName(ReplyKind kind); // "absent", "text", "real", "vector", "matrix", "lines"

} // namespace malvorin
