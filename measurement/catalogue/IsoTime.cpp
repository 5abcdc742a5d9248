// SPDX-License-Identifier: MIT
#include "measurement/catalogue/IsoTime.h"

#include <QRegularExpression>
#include <cstdlib>

namespace IsoTime {

// Converts between QDateTime and the records' time text; an invalid time becomes an empty text,
// which parse() refuses.
QString format(const QDateTime& time) {
    if (!time.isValid())
        return {};
    const int offset = time.offsetFromUtc();
    const QDateTime shown = time.toOffsetFromUtc(offset);
    // The sign is written apart, so the digits come from the absolute offset: -12600 s gives 210
    // minutes, written as -03:30.
    const int minutes = std::abs(offset) / 60;
    return shown.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parse(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?(Z|[+-]\\d{2}:\\d{2})$"));
    // Qt would take a text without an offset as local time, so the shape is checked first.
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The right shape can still name no real date, such as 30 February.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace IsoTime
