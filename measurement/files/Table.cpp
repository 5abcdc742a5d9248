// SPDX-License-Identifier: MIT
#include "measurement/files/Table.h"

#include "malvorin/NumberText.h"

namespace {

// Visiting the variant picks one overload per cell type, so an integer is handed to numberText as
// an integer and is not first converted to double.
struct CellTextVisitor {
    QString operator()(const QString& text) const { return text; }
    QString operator()(long long number) const {
        return QString::fromStdString(malvorin::numberText(number));
    }
    QString operator()(double number) const {
        return QString::fromStdString(malvorin::numberText(number));
    }
};

} // namespace

QString cellText(const Cell& cell) {
    return std::visit(CellTextVisitor{}, cell);
}

int registerTableMetaType() {
    return qRegisterMetaType<Table>("Table");
}
