// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The records preferences: which catalogue the window stores its runs in and
// lists in History. Empty means the station's own SQLite catalogue in the
// profile folder; otherwise "sqlite:PATH" or "postgresql://USER@HOST:PORT/DB"
// (never with a password, which comes from PGPASSWORD or ~/.pgpass). An
// address that cannot be read is said under the field and cannot be taken.
class RecordsDialog : public QDialog {
    Q_OBJECT

public:
    RecordsDialog(const QString& current, const QString& defaultUrl, QWidget* parent = nullptr);

    // The address as typed, trimmed; empty for the local catalogue.
    QString url() const;
    // Why the typed address is refused; empty when it is usable.
    QString problem() const;

    QLineEdit* urlLine = nullptr;
    QLabel* problemLine = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void check();
};
