// SPDX-License-Identifier: MIT
#pragma once

#include <QSettings>
#include <QString>

namespace fpp::update {

inline constexpr int defaultTimeoutS = 15;

// The update check's time-out in milliseconds, from the setting
// "Defaults/update_timeout_s" in the program's QSettings store; a setting
// outside 1..300 s is ignored. Call after the application object is named.
inline int timeoutMsFromSettings() {
    bool ok = false;
    const int seconds = QSettings().value(QStringLiteral("Defaults/update_timeout_s")).toInt(&ok);
    const bool usable = ok && seconds >= 1 && seconds <= 300;
    return (usable ? seconds : defaultTimeoutS) * 1000;
}

} // namespace fpp::update
