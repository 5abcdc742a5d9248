// SPDX-License-Identifier: MIT
#include "RunEvents.h"

#include <QJsonArray>
#include <cmath>

namespace {

// JSON has no NaN: an invalid reading is null.
QJsonValue numberOrNull(double v) {
    // Infinities become null too, as JSON has no text for them either.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Stamps the members common to all events. They are inserted last, so they would replace a member
// of the same name. `seq` is raised before use: the first event of a run is 1, and a client that
// sees 4 followed by 6 has missed one.
QJsonObject RunEvents::event(const char* type, QJsonObject members) {
    members.insert(QStringLiteral("type"), QString::fromLatin1(type));
    members.insert(QStringLiteral("run"), runId_);
    members.insert(QStringLiteral("seq"), ++seq_);
    return members;
}

QJsonObject RunEvents::message(const QString& text, const QString& colour) {
    return event("message", {{QStringLiteral("text"), text}, {QStringLiteral("colour"), colour}});
}

QJsonObject RunEvents::warning(const QString& text) {
    return event("warning", {{QStringLiteral("text"), text},
                             {QStringLiteral("colour"), QString::fromLatin1(warningColour)}});
}

// The colour is sent as an empty string, not left out, so message, warning and note share the same
// members.
QJsonObject RunEvents::note(const QString& text) {
    return event("note", {{QStringLiteral("text"), text}, {QStringLiteral("colour"), QString()}});
}

QJsonObject RunEvents::progress(const QString& stage, int step, int total, double volts) {
    return event("progress", {{QStringLiteral("stage"), stage},
                              {QStringLiteral("step"), step},
                              {QStringLiteral("total"), total},
                              {QStringLiteral("volts"), numberOrNull(volts)}});
}

QJsonObject RunEvents::reading(const QVector<double>& x, const QVector<double>& y, int index) {
    // The two series may differ in length for a moment; only points with both values count. With 5
    // x and 4 y, n is 4 and the reading is x[3], y[3]. With either series empty, count is 0 and x
    // and y are null.
    const int n = int(std::min(x.size(), y.size()));
    return event("reading", {{QStringLiteral("plot"), index},
                             {QStringLiteral("count"), n},
                             {QStringLiteral("x"), n > 0 ? numberOrNull(x[n - 1]) : QJsonValue()},
                             {QStringLiteral("y"), n > 0 ? numberOrNull(y[n - 1]) : QJsonValue()}});
}

QJsonObject RunEvents::end(const QString& state) {
    return event("end", {{QStringLiteral("state"), state}});
}

// `value` may be NaN for a site without a result and is then sent as null.
QJsonObject RunEvents::site(const Site& s) {
    QJsonObject members{{QStringLiteral("index"), s.index},
                        {QStringLiteral("count"), s.count},
                        {QStringLiteral("label"), s.label},
                        {QStringLiteral("x"), s.x},
                        {QStringLiteral("y"), s.y},
                        {QStringLiteral("outcome"), s.outcome},
                        {QStringLiteral("value"), numberOrNull(s.value)}};
    // The member is absent, not empty, when the site has nothing to report.
    if (!s.message.isEmpty())
        members.insert(QStringLiteral("message"), s.message);
    return event("site", members);
}
