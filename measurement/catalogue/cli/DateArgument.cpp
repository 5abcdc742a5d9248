// SPDX-License-Identifier: MIT
#include "measurement/catalogue/cli/DateArgument.h"

namespace DateArgument {

// Turns a --from or --to text into a moment: a plain day is tried first, then a date with a time.
std::optional<QDateTime> parse(const QString& text, Bound bound) {
    const QString trimmed = text.trimmed();
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    // QDate can accept a longer text by its date part alone, so the length check keeps
    // "2024-03-05T14:07" for the time branch below.
    if (day.isValid() && trimmed.size() == 10) {
        if (bound == Bound::Start)
            return QDateTime(day, QTime(0, 0), Qt::LocalTime);
        // Next local midnight less 1 ms also fits days of 23 or 25 hours.
        return QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime).addMSecs(-1);
    }
    // Only a date with a time: "2024-03-05T14" is no time.
    if (trimmed.size() < 16)
        return std::nullopt;
    QString iso = trimmed;
    if (iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString forms() {
    return QStringLiteral("YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], optionally with Z or +HH:MM");
}

} // namespace DateArgument
