// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/MeasurementOptions.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QWidget;

namespace views {

// The measurement options beyond the main window's fields, one control per
// row of the options' table, in its groups: correction factors, current
// reversal, temperature, tolerances. Values are range-checked by their
// controls; nothing changes until OK.
class MeasurementSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit MeasurementSettingsDialog(const MeasurementOptions& options,
                                       QWidget* parent = nullptr);

    // What the controls hold now.
    MeasurementOptions options() const;

    // The controls, by the field's option name ("reverse-limit"), for tests
    // and for the window's own additions; nullptr for an unknown name.
    QWidget* control(const char* option) const;
    // The box that says whether the sample temperature is given.
    QCheckBox* temperatureGiven() const { return temperatureGiven_; }

private:
    QWidget* makeControl(std::size_t field, const MeasurementOptions& options);
    void showTemperatureState();

    std::vector<QWidget*> controls_;
    QCheckBox* temperatureGiven_ = nullptr;
};

} // namespace views
