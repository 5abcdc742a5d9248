// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QTableWidget;

namespace views {

// The uncertainty budget of a result: one row per component (component,
// value, standard uncertainty, sensitivity, contribution, share), the texts as
// the window formats them, and lines under the table (the combined and
// expanded uncertainty, what is left out). A modeless pop-up.
class UncertaintyBudgetDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QStringList columns{QStringLiteral("Component"),
                                            QStringLiteral("Value"),
                                            QStringLiteral("Standard uncertainty"),
                                            QStringLiteral("Sensitivity"),
                                            QStringLiteral("Contribution"),
                                            QStringLiteral("Share")};

    explicit UncertaintyBudgetDialog(QWidget* parent = nullptr);

    void showBudget(const QString& title, const std::vector<QStringList>& rows,
                    const QStringList& lines);

    QLabel* titleLabel = nullptr;
    QTableWidget* table = nullptr;
    QLabel* summaryLabel = nullptr;
};

} // namespace views
