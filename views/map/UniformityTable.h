// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QTableWidget>

namespace views {

// The uniformity figures of a map, each with its name, its definition and
// its value; the minimum and maximum name the site they were found at.
class UniformityTable : public QTableWidget {
    Q_OBJECT

public:
    enum Column { Name, Definition, Value, ColumnCount };

    explicit UniformityTable(QWidget* parent = nullptr);

    void display(const MapSession& session);
};

} // namespace views
