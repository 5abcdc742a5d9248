// SPDX-License-Identifier: MIT
// Settings profiles: the list, loading by list, by dialog and at start,
// saving under a name, deleting.
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/ProfileLimits.h"
#include "measurement/files/MeasurementOptionRows.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/submodules/WindowsNames.h"

#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <algorithm>

namespace {
const QString lastUsed = QString::fromLatin1(SettingsProfile::lastUsedName);
const QString nameLabel = QStringLiteral("Settings Name (cannot contain \\ / : * ? \" < > |):");

// Why the profile file, NAME.csv, cannot carry the name, if it cannot: by
// the Windows name rules on every system, so profiles copy to any machine
// (beyond the character rules, an existing profile keeps its name).
std::optional<QString> nameProblem(const QString& name) {
    const QString file = name + QStringLiteral(".csv");
    const auto breach = WindowsNames::breach(file);
    if (!breach)
        return std::nullopt;
    switch (breach->rule) {
    case WindowsNames::Rule::ControlCharacter:
        return QStringLiteral("A settings name cannot contain a control character.");
    case WindowsNames::Rule::ForbiddenCharacter:
        return QStringLiteral("A settings name cannot contain \"%1\".").arg(breach->part);
    default:
        // A profile saved under the name before keeps it.
        if (QFile::exists(SettingsProfile::profilePath(name)))
            return std::nullopt;
        return WindowsNames::message(QStringLiteral("A settings name"), file, *breach) +
               QLatin1Char('.');
    }
}

// "Last Used" first, the others in the order a person sorts names.
QStringList sortedProfiles(QStringList names) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        if ((a == lastUsed) != (b == lastUsed))
            return a == lastUsed;
        return collator.compare(a, b) < 0;
    });
    return names;
}
} // namespace

ProfileSettings MainWindow::currentSettings() const {
    ProfileSettings s;
    s.connectionType = gui->connbox->currentText();
    s.smuIndex = gui->smubox->currentIndex();
    s.vsenseIndex = gui->vsensebox->currentIndex();
    s.rangeIndex = gui->rangebox->currentIndex();
    s.rateIndex = gui->ratebox->currentIndex();
    s.probeSpacing = gui->probespin->value();
    s.targetCurrent = gui->itargetspin->value();
    s.maxVoltage = gui->vmaxspin->value();
    s.voltageIncrement = gui->vincspin->value();
    s.repeats = gui->repeatspin->value();
    s.geometry = gui->geombox->currentText();
    s.diameter = gui->diamspin->value();
    s.longSide = gui->lengthspin->value();
    s.shortSide = gui->widthspin->value();
    s.thicknessUm = gui->thickspin->value();
    s.directory = gui->directline->text();
    s.options = options_;
    return s;
}

void MainWindow::populate_settings(const QString& name) {
    gui->setbox->clear();
    gui->setbox->addItems(sortedProfiles(SettingsProfile::listProfiles()));
    gui->setbox->setCurrentIndex(gui->setbox->findText(name, Qt::MatchExactly));
}

void MainWindow::load_box_settings(const QString& name) {
    load_settings(SettingsProfile::profilePath(name));
}

void MainWindow::load_dialog() {
    print_message(QStringLiteral("Select settings file"));
    const auto path = dialogs_->openFile(this, QStringLiteral("Select settings file"),
                                         QDir::homePath(), QStringLiteral("csv Files (*.csv)"));
    if (!path) {
        print_message(QStringLiteral("Load cancelled"));
        return;
    }
    load_settings(*path);
}

// The profile is applied to the settings as fpp-measure applies it, then the
// controls show the result. The range goes first (it resets the target and
// its limits), the geometry last (it switches the size fields); setting an
// index is no user pick, so no handler runs by itself.
void MainWindow::showLoadedSettings(const ProfileLoad& load) {
    ProfileSettings v = currentSettings();
    ProfileLimits::apply(v, load);
    gui->connbox->setCurrentIndex(v.connectionType == QLatin1String(SettingsKeys::ethernet) ? 1
                                                                                            : 0);
    gui->smubox->setCurrentIndex(v.smuIndex);
    gui->vsensebox->setCurrentIndex(v.vsenseIndex);
    if (load.has(ProfileField::RangeIndex)) {
        gui->rangebox->setCurrentIndex(v.rangeIndex);
        set_range_values(gui->rangebox->currentText());
    }
    gui->ratebox->setCurrentIndex(v.rateIndex);
    gui->probespin->setValue(v.probeSpacing);
    gui->itargetspin->setValue(v.targetCurrent);
    gui->vmaxspin->setValue(v.maxVoltage);
    gui->vincspin->setValue(v.voltageIncrement);
    gui->repeatspin->setValue(v.repeats);
    gui->diamspin->setValue(v.diameter);
    gui->lengthspin->setValue(v.longSide);
    gui->widthspin->setValue(v.shortSide);
    gui->thickspin->setValue(v.thicknessUm);
    gui->directline->setText(v.directory);
    if (load.has(ProfileField::Geometry)) {
        gui->geombox->setCurrentIndex(v.geometry == QLatin1String(SettingsKeys::circular) ? 1 : 0);
        geometry_change();
    }
    setMeasurementOptions(v.options);
    for (const QString& problem : load.optionProblems)
        print_message(problem, QStringLiteral("r"));
}

bool MainWindow::load_settings(const QString& path) {
    const ProfileLoad load = ProfileLimits::read(path);
    showLoadedSettings(load);
    for (const ClampedField& field : load.clamped)
        print_message(ProfileLimits::warning(field), QStringLiteral("r"));
    if (load.status == ProfileLoadStatus::FileNotFound) {
        print_warning(*load.warning);
        populate_settings(lastUsed);
        return false;
    }
    if (!load.loaded()) {
        print_warning(
            load.warning.value_or(QString::fromLatin1(SettingsProfile::errorLoadingWarning)));
        return false;
    }
    // The "loaded" line follows the search's findings.
    beginSearch(gui->connbox->currentText(), [this] {
        print_message(QStringLiteral("Settings successfully loaded"), QStringLiteral("g"));
    });
    return true;
}

// A "Last Used" that cannot be read must not stop the program: it is kept
// aside for inspection and the defaults take its place.
void MainWindow::loadLastUsedAtStart() {
    if (load_settings(SettingsProfile::profilePath(lastUsed)))
        return;
    if (!SettingsProfile::quarantineBrokenLastUsed())
        return;
    print_message(QStringLiteral("The last used settings could not be read; they were kept as "
                                 "\"Last Used.broken.csv\" and the defaults restored"),
                  QStringLiteral("r"));
    populate_settings(lastUsed);
    load_settings(SettingsProfile::profilePath(lastUsed));
}

void MainWindow::get_settings_filename() {
    gui->rangeguard->commitAll();
    auto name = dialogs_->askText(this, QStringLiteral("Set Filename"), nameLabel);
    // A name a file cannot carry is asked again, the typed name kept.
    while (name) {
        const auto problem = nameProblem(*name);
        if (!problem)
            break;
        name = dialogs_->askText(this, QStringLiteral("Set Filename"),
                                 *problem + QLatin1Char('\n') + nameLabel, *name);
    }
    if (!name)
        return;
    if (name->isEmpty()) {
        print_warning(QStringLiteral("No name filename given"));
        return;
    }
    if (QFile::exists(SettingsProfile::profilePath(*name)) &&
        !dialogs_->askYesNo(this, QStringLiteral("Overwrite Settings?"),
                            QStringLiteral("Settings with this name already exist, do you want to "
                                           "overwrite the previous settings?")))
        return;
    save_settings(*name);
}

void MainWindow::save_settings(const QString& name) {
    const auto [ok, message] = SettingsProfile::writeProfile(name, currentSettings());
    if (!ok) {
        print_warning(message);
        return;
    }
    populate_settings(name);
}

void MainWindow::delete_settings(const QString& name) {
    if (name == lastUsed) {
        print_warning(QStringLiteral("Cannot delete last used settings profile"));
        return;
    }
    if (!dialogs_->askYesNo(
            this, QStringLiteral("Delete Settings?"),
            QStringLiteral("Are you sure you want to delete the settings profile: ") + name))
        return;
    const QString path = SettingsProfile::profilePath(name);
    if (name.isEmpty() || !QFile::remove(path))
        throw std::runtime_error("Could not delete the settings profile " + path.toStdString());
    MeasurementOptionRows::write(path, MeasurementOptions{}); // its options file, if any
    populate_settings(lastUsed);
}
