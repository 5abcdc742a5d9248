// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"

#include <QString>
#include <QUrlQuery>

// The catalogue through the API: the runs that match the filters, newest
// first, a page at a time, and one stored run's document.
class CatalogueRoutes {
public:
    explicit CatalogueRoutes(QString catalogueUrl) : url_(std::move(catalogueUrl)) {}

    // ?sample=&operator=&map=&from=&to= (ISO 8601 with an offset), &limit=
    // (1..500, default 50) and &offset= (from 0).
    ApiResponse list(const QUrlQuery& query) const;
    ApiResponse one(const QString& id) const;

    static constexpr int defaultLimit = 50;
    static constexpr int maximumLimit = 500;

private:
    QString url_;
};
