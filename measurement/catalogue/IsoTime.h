// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Times of the run records: ISO 8601 with milliseconds and the UTC offset
// always written out as digits ("2024-03-05T14:07:09.250+01:00"), so a reader
// knows both the instant and the station's local time.
namespace IsoTime {

// The time in its own offset (local time for a local QDateTime). An invalid
// time gives an empty text.
QString format(const QDateTime& time);

// Accepts date, 'T', time with optional fraction, and "Z" or "+HH:MM"/"-HH:MM";
// a time without an offset is refused, as it names no instant.
std::optional<QDateTime> parse(const QString& text);

} // namespace IsoTime
