// SPDX-License-Identifier: MIT
#pragma once

#include "Reply.h"

#include <optional>
#include <string>
#include <string_view>

namespace malvorin {

// The reply formatters, by name: "strip", "array", "matrix", "number", "none"
// and "auto". Conversions throw ParseError on a reply of the wrong form.
std::string process_strip(std::string_view text);
Vector process_array(std::string_view text);
Matrix process_matrix(std::string_view text);
double process_number(std::string_view text);
Reply process_auto(const std::optional<std::string>& text);

bool hasFormatter(std::string_view name);
// Applies the named formatter; a name not in the table gives the text unparsed.
Reply format(std::string_view name, const std::optional<std::string>& text);

} // namespace malvorin
