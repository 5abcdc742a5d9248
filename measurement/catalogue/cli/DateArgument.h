// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A date or time given on the command line for --from and --to: a day
// ("2024-03-05", the whole day in local time), or a time in ISO 8601
// ("2024-03-05T14:07", "2024-03-05 14:07:09", with Z or an offset such as
// +01:00; local time without one).
namespace DateArgument {

// Which end of a range the text gives: a day from its first millisecond,
// or to its last.
enum class Bound { Start, End };

std::optional<QDateTime> parse(const QString& text, Bound bound);

// The forms accepted, for messages.
QString forms();

} // namespace DateArgument
