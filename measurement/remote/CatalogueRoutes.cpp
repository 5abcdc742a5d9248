// SPDX-License-Identifier: MIT
#include "CatalogueRoutes.h"

#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/IsoTime.h"
#include "measurement/remote/ApiError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Answers catalogue queries as JSON: list checks the query string, turns it into a RunFilter and
// returns one page of summaries, and one returns a single stored run with its document. Both
// validate their input before they open the catalogue, and they open it anew for each request, so
// no connection is shared between calls. This array holds the parameter names list accepts; a name
// missing here is refused even if list reads it.
const char* const parameters[] = {"sample", "operator", "map", "from", "to", "limit", "offset"};

QJsonValue numberOrNull(double v) {
    // JSON has no NaN or infinity, so such a result is sent as null and its key stays in place.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonObject summaryJson(const RunSummary& s) {
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("start"), IsoTime::format(s.start)},
            {QStringLiteral("sample"), s.sample},
            {QStringLiteral("operator"), s.operatorName},
            {QStringLiteral("outcome"), RunDocument::outcomeWord(s.outcome)},
            {QStringLiteral("mean"), numberOrNull(s.results.mean)},
            {QStringLiteral("deviation"), numberOrNull(s.results.deviation)},
            {QStringLiteral("n"), s.results.n},
            {QStringLiteral("pending"), s.pending}};
}

ApiResponse ok(const QJsonObject& body) {
    ApiResponse r;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

std::optional<int> wholeNumber(const QString& text, int minimum, int maximum) {
    bool valid = false;
    // toInt clears valid for empty text, for "1.5" and for numbers too large for an int, so all of
    // these end as nothing, like a number out of range.
    const int n = text.toInt(&valid);
    return valid && n >= minimum && n <= maximum ? std::optional<int>(n) : std::nullopt;
}

} // namespace

ApiResponse CatalogueRoutes::list(const QUrlQuery& query) const {
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // An unknown name is refused because a misspelt filter such as "sampel" would otherwise be
        // ignored and the unfiltered runs returned.
        bool known = false;
        for (const char* p : parameters)
            known = known || key == QLatin1String(p);
        if (!known)
            return ApiError::response(400, QStringLiteral("unknown parameter \"%1\"").arg(key));
    }
    const auto item = [&](const char* key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    RunFilter filter;
    filter.sample = item("sample");
    filter.operatorName = item("operator");
    filter.map = item("map");
    for (const auto& [key, time] : {std::pair{"from", &filter.from}, std::pair{"to", &filter.to}}) {
        // item() gives the same empty text for a missing parameter and an empty one. Only a
        // missing one may leave the filter's time unset; an empty one goes on to the parser.
        if (!query.hasQueryItem(QString::fromLatin1(key)))
            continue;
        const auto parsed = IsoTime::parse(item(key));
        if (!parsed)
            return ApiError::response(
                400, QStringLiteral("\"%1\" must be an ISO 8601 time with its offset, "
                                    "e.g. 2024-03-05T14:07:09+01:00")
                         .arg(QLatin1String(key)));
        *time = *parsed;
    }
    int limit = defaultLimit;
    int offset = 0;
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        const auto n = wholeNumber(item("limit"), 1, maximumLimit);
        if (!n)
            return ApiError::response(
                400,
                QStringLiteral("\"limit\" must be a whole number from 1 to %1").arg(maximumLimit));
        limit = *n;
    }
    if (query.hasQueryItem(QStringLiteral("offset"))) {
        // The upper bound keeps the sums below within an int: 1073741824 + 500 + 1 is still under
        // 2147483647.
        const auto n = wholeNumber(item("offset"), 0, 1 << 30);
        if (!n)
            return ApiError::response(400,
                                      QStringLiteral("\"offset\" must be a whole number from 0"));
        offset = *n;
    }
    auto opened = Catalogue::open(url_);
    if (!opened.ok())
        return ApiError::response(503, opened.error);
    // One more than the page tells whether another page follows.
    filter.limit = offset + limit + 1;
    // The summaries start from the first match, not from the offset: offset 100 and limit 50 ask
    // for up to 151, of which numbers 100 to 149, counted from 0, are sent.
    const auto found = (*opened.value)->summaries(filter);
    if (!found.ok())
        return ApiError::response(503, found.error);
    QJsonArray runs;
    const std::vector<RunSummary>& all = *found.value;
    // An offset past the last match skips the loop and gives an empty page, not an error.
    for (std::size_t i = std::size_t(offset); i < all.size() && runs.size() < limit; ++i)
        runs.append(summaryJson(all[i]));
    return ok({{QStringLiteral("runs"), runs},
               {QStringLiteral("offset"), offset},
               {QStringLiteral("limit"), limit},
               {QStringLiteral("more"), all.size() > std::size_t(offset + limit)}});
}

ApiResponse CatalogueRoutes::one(const QString& id) const {
    bool valid = false;
    // Text that is no number, or one too large for 64 bits, names no stored run and so gets the
    // same 404 as an id of zero or less.
    const qint64 number = id.toLongLong(&valid);
    if (!valid || number <= 0)
        return ApiError::response(404, QStringLiteral("No stored run %1").arg(id));
    auto opened = Catalogue::open(url_);
    if (!opened.ok())
        return ApiError::response(503, opened.error);
    const auto stored = (*opened.value)->get(number);
    if (!stored.ok())
        return ApiError::response(404, stored.error);
    return ok({{QStringLiteral("id"), stored.value->id},
               {QStringLiteral("pending"), stored.value->pending},
               {QStringLiteral("document"), stored.value->document.toJson()}});
}
