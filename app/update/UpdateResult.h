// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <QString>

namespace fpp::update {

enum class Outcome { Available, UpToDate, Error };

// What one update check found. `version` is the remote version in normalised
// form when one was read; `detail` says why a check failed (for the log).
struct Result {
    Outcome outcome = Outcome::Error;
    QString version;
    QString detail;
};

} // namespace fpp::update

Q_DECLARE_METATYPE(fpp::update::Result)
