// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <utility>

// The value of a catalogue operation, or the message to show when it failed.
template <typename T> class CatalogueResult {
public:
    std::optional<T> value;
    QString error;

    static CatalogueResult success(T v) {
        CatalogueResult r;
        r.value = std::move(v);
        return r;
    }
    static CatalogueResult failure(QString message) {
        CatalogueResult r;
        r.error = std::move(message);
        return r;
    }

    bool ok() const { return value.has_value(); }
};
