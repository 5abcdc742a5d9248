// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

#include <QWidget>
#include <utility>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Beside the window while a stored run is shown in it: says that the plots
// and results are a stored run's, not the measurement's, and shows what the
// run was measured with (sample, operator, notes, instrument and settings),
// read-only. "Back to the Current Run" asks for the window as it was.
class StoredRunPanel : public QWidget {
    Q_OBJECT

public:
    explicit StoredRunPanel(QWidget* parent = nullptr);

    void showRun(const RunDocument& d);
    // The text of the row with this label, "" when none is shown.
    QString rowText(const QString& label) const;
    // The rows shown, label and text, in order: the run's, then its plan's
    // in the order of the settings record (RunPlanFields).
    std::vector<std::pair<QString, QString>> shownRows() const;

    QLabel* heading = nullptr;
    QLineEdit* sampleLine = nullptr;
    QLineEdit* operatorLine = nullptr;
    QPlainTextEdit* notesText = nullptr;
    QPushButton* backButton = nullptr;

signals:
    void backRequested();

private:
    QFormLayout* settingsForm_ = nullptr;
    std::vector<QLabel*> values_; // the form's value of every row, shown or not
};
