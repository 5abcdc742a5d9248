// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QStringList>

// The crash report shown for an error nothing else handled: names the log file
// that holds the report and shows the report itself behind "Show Details...".
class ErrorDialog : public QMessageBox {
    Q_OBJECT

public:
    // reportLines each end in a line break already and are joined as they are.
    ErrorDialog(const QString& software, const QStringList& reportLines, const QString& logPath,
                QWidget* parent = nullptr);
};
