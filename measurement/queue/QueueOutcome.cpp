// SPDX-License-Identifier: MIT
#include "QueueOutcome.h"

#include "measurement/results/SiFormat.h"

#include <QJsonArray>
#include <cmath>

namespace {

// Turns what is known of a run into the state and text a queue item keeps. QueueOutcome::of takes
// the state, the kind and the first warning from the run, and the mean and spread from the
// document. sheetResult and mapResult read different members but both format through
// meanAndSpread, so a missing mean gives an empty text, which joined() then drops.
const QString perSquare = QStringLiteral("\u03A9/square");

QString firstWarning(const QJsonObject& run) {
    // first() of a missing or empty list is an undefined value, whose toString() is empty: no list
    // and no warning read alike.
    return run.value(QStringLiteral("warnings")).toArray().first().toString();
}

// Two parts of a result, either of which may be missing.
QString joined(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("; ") + second;
}

// "MEAN Ω/square ± SPREAD Ω/square", the spread left out where it is not
// known; empty without a mean.
QString meanAndSpread(const QJsonValue& mean, const QJsonValue& spread) {
    if (!mean.isDouble() || !std::isfinite(mean.toDouble()))
        return {};
    QString text = siFormat(mean.toDouble()) + perSquare;
    if (spread.isDouble() && std::isfinite(spread.toDouble()))
        text += QStringLiteral(" \u00B1 ") + siFormat(spread.toDouble()) + perSquare;
    return text;
}

} // namespace

QString QueueOutcome::sheetResult(const QJsonObject& document) {
    const QJsonObject results = document.value(QStringLiteral("results")).toObject();
    return meanAndSpread(results.value(QStringLiteral("mean_ohm_sq")),
                         results.value(QStringLiteral("deviation_ohm_sq")));
}

QString QueueOutcome::mapResult(const QJsonObject& document) {
    const QJsonObject u = document.value(QStringLiteral("uniformity")).toObject();
    const QString value = meanAndSpread(u.value(QStringLiteral("mean")),
                                        u.value(QStringLiteral("standardDeviation")));
    // Without this the site count would stand alone, as "5 sites: ".
    if (value.isEmpty())
        return {};
    return QStringLiteral("%1 sites: %2").arg(u.value(QStringLiteral("n")).toInt()).arg(value);
}

QueueOutcome QueueOutcome::of(const std::optional<QJsonObject>& run,
                              const std::optional<QJsonObject>& document) {
    QueueOutcome out;
    if (!run) {
        out.result = QStringLiteral("the run's state is no longer known");
        return out;
    }
    const QString state = run->value(QStringLiteral("state")).toString();
    const QString warning = firstWarning(*run);
    const bool map = run->value(QStringLiteral("kind")) == QLatin1String("map");
    const QString value = !document ? QString()
                          : map     ? mapResult(*document)
                                    : sheetResult(*document);
    // A completed run shows both parts: value V and warning W give Warning with "V; W", V alone
    // gives Done.
    if (state == QLatin1String("completed")) {
        out.state = warning.isEmpty() ? QueueItem::State::Done : QueueItem::State::Warning;
        out.result = joined(value, warning);
        return out;
    }
    // A state that is missing or unknown here counts as Failed too.
    out.state =
        state == QLatin1String("stopped") ? QueueItem::State::Stopped : QueueItem::State::Failed;
    // A run that did not complete says why in its first warning, else in
    // its document's outcome message.
    const QString message =
        document ? document->value(QStringLiteral("outcome_message")).toString() : QString();
    out.result = warning.isEmpty() ? message : warning;
    // Last resort, so that the result is not empty: the run's own state word, or "failed" if it
    // has none.
    if (out.result.isEmpty())
        out.result = state.isEmpty() ? QStringLiteral("failed") : state;
    return out;
}
