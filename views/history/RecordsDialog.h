// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class CatalogueProbe;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The records preferences: which catalogue the window stores its runs in and
// lists in History. Empty means the station's own SQLite catalogue in the
// profile folder; otherwise "sqlite:PATH" or "postgresql://USER@HOST:PORT/DB"
// (never with a password, which comes from PGPASSWORD or ~/.pgpass). An
// address that cannot be read is said under the field and cannot be taken.
//
// OK asks the address whether it answers (off the window's thread) before
// the dialog closes: one that answers is taken at once; one that does not is
// said under the field, and OK, now "Use Anyway", takes it all the same
// (runs wait in the station's catalogue until it answers).
class RecordsDialog : public QDialog {
    Q_OBJECT

public:
    RecordsDialog(const QString& current, const QString& defaultUrl, QWidget* parent = nullptr);

    // The address as typed, trimmed; empty for the local catalogue.
    QString url() const;
    // Why the typed address is refused; empty when it is usable.
    QString problem() const;
    // After OK: whether the address answered, in words for the log.
    QString answer() const { return answer_; }

    QLineEdit* urlLine = nullptr;
    QLabel* problemLine = nullptr;
    QLabel* answerLine = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void check();
    void ask();
    void answered(const QString& url, const QString& problem);
    QPushButton* okButton() const;

    CatalogueProbe* probe_ = nullptr;
    QString unanswered_; // the address that did not answer, taken at a second OK
    QString answer_;
};
