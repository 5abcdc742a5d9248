// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QDialogButtonBox;

namespace views {

// The reading accuracy of one instrument, per current range: current and
// voltage, each as % of reading + offset (A, V). A range left empty has no
// accuracy entered. The dialog holds plain numbers; the window reads and
// stores them per serial number.
class InstrumentAccuracyDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int rangeCount = 5;
    struct Row {
        double currentPercent = 0;
        double currentOffset = 0; // A
        double voltagePercent = 0;
        double voltageOffset = 0; // V
    };
    using Rows = std::array<std::optional<Row>, rangeCount>;

    explicit InstrumentAccuracyDialog(QWidget* parent = nullptr);

    void setSerial(const QString& serial);
    QString serial() const;
    void setRows(const Rows& rows);
    // The rows as entered; nothing when a field is not a number of 0 or more
    // or a range is filled in part (problem() says which).
    std::optional<Rows> rows() const;
    QString problem() const { return problem_; }

    QLineEdit* serialLine = nullptr;
    // [range][column]: current %, current offset, voltage %, voltage offset.
    std::array<std::array<QLineEdit*, 4>, rangeCount> fields{};
    QLabel* problemLabel = nullptr;
    QDialogButtonBox* buttons = nullptr;

signals:
    // OK with a serial number and valid rows; the dialog closes after it.
    void saveRequested(const QString& serial, const views::InstrumentAccuracyDialog::Rows& rows);

private:
    void trySave();
    mutable QString problem_;
};

} // namespace views
