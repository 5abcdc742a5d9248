// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The value of a catalogue operation, or the message to show when it failed.
// A failure is `unreachable` when the catalogue's place could not be reached
// (a server that does not answer, a share that is not there): worth keeping a
// run locally for later. Any other failure is the catalogue's own fault (a
// damaged file, a newer schema) and waiting would not mend it. `warnings`
// name what a successful read passed over.
template <typename T> class CatalogueResult {
public:
    std::optional<T> value;
    QString error;
    bool unreachable = false;
    QStringList warnings;

    static CatalogueResult success(T v) {
        CatalogueResult r;
        r.value = std::move(v);
        return r;
    }
    static CatalogueResult failure(QString message, bool unreachable = false) {
        CatalogueResult r;
        r.error = std::move(message);
        r.unreachable = unreachable;
        return r;
    }
    // The failure of another result, with its kind.
    template <typename U> static CatalogueResult failureOf(const CatalogueResult<U>& other) {
        return failure(other.error, other.unreachable);
    }

    bool ok() const { return value.has_value(); }
};
