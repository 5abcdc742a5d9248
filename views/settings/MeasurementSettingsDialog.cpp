// SPDX-License-Identifier: MIT
#include "views/settings/MeasurementSettingsDialog.h"

#include "measurement/files/MeasurementOptionFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

namespace views {
namespace {

using MeasurementOptionFields::Field;
using MeasurementOptionFields::Kind;

// An empty unit gives no suffix at all, so a number without a unit isn't followed by a stray
// space; otherwise the space keeps unit and digits apart.
QString unitSuffix(const Field& field) {
    const QString unit = QString::fromUtf8(field.unit);
    return unit.isEmpty() ? QString() : QStringLiteral(" ") + unit;
}

// Range and decimals go in before the value because a QDoubleSpinBox clamps and rounds whatever it
// is given. With Qt's default of two decimals, for example, 0.0005 would be stored as 0.00. The
// box has no parent yet; the form layout it is added to gives it one.
QDoubleSpinBox* numberBox(const Field& field, double value) {
    auto* box = new QDoubleSpinBox;
    box->setRange(field.minimum, field.maximum);
    box->setDecimals(field.decimals);
    box->setSuffix(unitSuffix(field));
    // While a number is being typed no valueChanged is sent; it comes once the entry is finished.
    box->setKeyboardTracking(false);
    box->setValue(value);
    box->setAccessibleName(QString::fromUtf8(field.label));
    return box;
}

const char* const factorModeHelp =
    "Published tables: the values of the published correction tables wherever they reach "
    "(as other stations and stored results use them), the physics beyond them. Exact: the "
    "method of images, the disc formula and the thick-film series for every sample.";

} // namespace

// Walks the options' table once and builds one control per row, so a new row of a known kind needs
// no code here. The dialog works on the controls alone: the options passed in are only read, and
// the caller collects the result through options().
MeasurementSettingsDialog::MeasurementSettingsDialog(const MeasurementOptions& options,
                                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Measurement Settings"));
    auto* layout = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    const char* group = nullptr;
    for (std::size_t i = 0; i < MeasurementOptionFields::fields.size(); ++i) {
        const Field& field = MeasurementOptionFields::fields[i];
        // A new box starts whenever the group's text differs from the row before, so rows of one
        // group must stand together in the table or the group gets a second box. The null test
        // makes the first row open a box, which sets the form before it is used.
        if (!group || std::strcmp(group, field.group) != 0) {
            group = field.group;
            auto* box = new QGroupBox(QString::fromUtf8(group));
            form = new QFormLayout(box);
            layout->addWidget(box);
        }
        QWidget* control = makeControl(i, options);
        // Stored before the kinds branch off, so that controls_[i] belongs to fields[i] for every
        // row; showTemperatureState(), options() and control() rely on that shared index.
        controls_.push_back(control);
        // A check box carries its own text, so it takes the whole row without a label.
        if (field.kind == Kind::Switch) {
            form->addRow(control);
            continue;
        }
        // There is one temperatureGiven_ pointer, so the table can hold only one row of this kind;
        // a second would replace the first's check box. The check box takes the label's place and
        // isn't in controls_, so it stays usable when its group is disabled.
        if (field.kind == Kind::OptionalNumber) {
            temperatureGiven_ = new QCheckBox(QString::fromUtf8(field.label));
            temperatureGiven_->setChecked((options.*field.optionalNumber).has_value());
            form->addRow(temperatureGiven_, control);
            connect(temperatureGiven_, &QCheckBox::toggled, this,
                    [this] { showTemperatureState(); });
            continue;
        }
        auto* label = new QLabel(QString::fromUtf8(field.label));
        label->setBuddy(control);
        form->addRow(label, control);
        if (field.kind == Kind::FactorMode) {
            auto* help = new QLabel(tr(factorModeHelp));
            help->setWordWrap(true);
            form->addRow(help);
        }
    }
    // Sets the initial state by hand, after the loop, since it needs the check box and the
    // controls of all rows.
    showTemperatureState();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The field's kind decides the widget's class, and options() casts back by the same kind, so both
// switches must change together.
QWidget* MeasurementSettingsDialog::makeControl(std::size_t index,
                                                const MeasurementOptions& options) {
    const Field& field = MeasurementOptionFields::fields[index];
    QWidget* control = nullptr;
    switch (field.kind) {
    case Kind::FactorMode: {
        auto* box = new QComboBox;
        for (const auto& name : Correction::factorModeNames)
            box->addItem(QString::fromLatin1(name.label), static_cast<int>(name.mode));
        // The mode travels as item data, so the order of the names doesn't matter. findData gives
        // -1 for a mode missing from the names, which would leave nothing selected.
        box->setCurrentIndex(box->findData(static_cast<int>(options.factorMode)));
        box->setAccessibleName(QString::fromUtf8(field.label));
        control = box;
        break;
    }
    case Kind::Switch: {
        auto* box = new QCheckBox(QString::fromUtf8(field.label));
        box->setChecked(options.*field.flag);
        control = box;
        break;
    }
    case Kind::Number:
        control = numberBox(field, options.*field.number);
        break;
    case Kind::OptionalNumber:
        // With no temperature given the box still needs a number to show, here 23.0. It reaches
        // the result only if the check box is ticked.
        control = numberBox(field, (options.*field.optionalNumber).value_or(23.0));
        break;
    }
    control->setObjectName(QString::fromLatin1(field.option));
    return control;
}

void MeasurementSettingsDialog::showTemperatureState() {
    // Without a temperature nothing is corrected: its coefficient, reference
    // and uncertainties have nothing to act on.
    const bool given = temperatureGiven_ && temperatureGiven_->isChecked();
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Field& field = MeasurementOptionFields::fields[i];
        // Matches by group name, so a row added to the temperature group follows the check box
        // without a change here.
        if (std::strcmp(field.group, MeasurementOptionFields::temperatureGroup) == 0)
            controls_[i]->setEnabled(given);
    }
}

// Starts from default options and overwrites them row by row. Disabled controls are read too, so
// the temperature group's plain numbers keep their values while no temperature is given.
MeasurementOptions MeasurementSettingsDialog::options() const {
    MeasurementOptions out;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Field& field = MeasurementOptionFields::fields[i];
        QWidget* control = controls_[i];
        switch (field.kind) {
        case Kind::FactorMode:
            out.factorMode = static_cast<Correction::FactorMode>(
                static_cast<QComboBox*>(control)->currentData().toInt());
            break;
        case Kind::Switch:
            out.*field.flag = static_cast<QCheckBox*>(control)->isChecked();
            break;
        case Kind::Number:
            out.*field.number = static_cast<QDoubleSpinBox*>(control)->value();
            break;
        case Kind::OptionalNumber:
            // Unticked, the field keeps the default of MeasurementOptions and the number in the
            // box is ignored.
            if (temperatureGiven_->isChecked())
                out.*field.optionalNumber = static_cast<QDoubleSpinBox*>(control)->value();
            break;
        }
    }
    return out;
}

// Searches the table rather than the widgets' object names; the row found gives the index of the
// control.
QWidget* MeasurementSettingsDialog::control(const char* option) const {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (std::strcmp(MeasurementOptionFields::fields[i].option, option) == 0)
            return controls_[i];
    return nullptr;
}

} // namespace views
