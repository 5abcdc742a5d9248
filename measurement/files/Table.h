// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <QString>
#include <variant>
#include <vector>

// One record as it goes to a CSV file: rows of cells, each a text, an integer
// or a double. Integers and doubles stay apart because the file writes 1 and
// 1.0 differently.
using Cell = std::variant<QString, long long, double>;
using Row = std::vector<Cell>;
using Table = std::vector<Row>;

Q_DECLARE_METATYPE(Table)

// Texts as they are, integers in plain decimal, doubles in the system's one
// number text (shortest round trip, locale-proof).
QString cellText(const Cell& cell);

// Registers Table for queued signal connections; call once before connecting.
// Returns the meta-type id.
int registerTableMetaType();
