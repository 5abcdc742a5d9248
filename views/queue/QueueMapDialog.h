// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// A map for the queue: its plan ("5", "9", "3x4" or a site-list file) over
// the main window's sample and settings, and the station's stage command,
// which places the probe at each site (run with the site's x and y in mm
// appended). Nothing is queued until OK.
class QueueMapDialog : public QDialog {
    Q_OBJECT

public:
    QueueMapDialog(const QString& plan, const QString& stageCommand, QWidget* parent = nullptr);

    QString plan() const;
    QString stageCommand() const;
    QLineEdit* planEdit() const { return plan_; }
    QLineEdit* stageCommandEdit() const { return stage_; }

private:
    void showState();

    QLineEdit* plan_ = nullptr;
    QLineEdit* stage_ = nullptr;
    QPushButton* ok_ = nullptr;
};
