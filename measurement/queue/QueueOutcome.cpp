// SPDX-License-Identifier: MIT
#include "QueueOutcome.h"

#include "measurement/results/SiFormat.h"

#include <QJsonArray>
#include <cmath>

namespace {

const QString perSquare = QStringLiteral("\u03A9/square");

QString firstWarning(const QJsonObject& run) {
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

} // namespace

QString QueueOutcome::sheetResult(const QJsonObject& document) {
    const QJsonObject results = document.value(QStringLiteral("results")).toObject();
    const QJsonValue mean = results.value(QStringLiteral("mean_ohm_sq"));
    const QJsonValue deviation = results.value(QStringLiteral("deviation_ohm_sq"));
    if (!mean.isDouble() || !std::isfinite(mean.toDouble()))
        return {};
    QString text = siFormat(mean.toDouble()) + perSquare;
    if (deviation.isDouble() && std::isfinite(deviation.toDouble()))
        text += QStringLiteral(" \u00B1 ") + siFormat(deviation.toDouble()) + perSquare;
    return text;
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
    const QString value = document ? sheetResult(*document) : QString();
    if (state == QLatin1String("completed")) {
        out.state = warning.isEmpty() ? QueueItem::State::Done : QueueItem::State::Warning;
        out.result = joined(value, warning);
        return out;
    }
    out.state =
        state == QLatin1String("stopped") ? QueueItem::State::Stopped : QueueItem::State::Failed;
    // A run that did not complete says why in its first warning, else in
    // its document's outcome message.
    const QString message =
        document ? document->value(QStringLiteral("outcome_message")).toString() : QString();
    out.result = warning.isEmpty() ? message : warning;
    if (out.result.isEmpty())
        out.result = state.isEmpty() ? QStringLiteral("failed") : state;
    return out;
}
