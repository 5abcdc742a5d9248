// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace presenters {

// The maps begun or resumed lately, the latest first, kept in the user's
// settings; a map whose file has gone is left out.
class RecentMaps {
public:
    static constexpr int kept = 8;

    static QStringList list();
    static void add(const QString& path);
};

} // namespace presenters
