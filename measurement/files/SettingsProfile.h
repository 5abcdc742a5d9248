// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileLoad.h"
#include "measurement/files/ProfileSettings.h"
#include "measurement/files/Table.h"

#include <QString>
#include <QStringList>
#include <utility>

// Settings profiles: one small CSV file per profile, key and value per row,
// in the per-user application-data folder. "Last Used" always exists.
namespace SettingsProfile {

inline constexpr char lastUsedName[] = "Last Used";

inline constexpr char fileNotFoundWarning[] = "File not found, please choose a different file";
inline constexpr char notSettingsFileWarning[] = "Not a settings file, select a different file";
inline constexpr char errorLoadingWarning[] = "Error loading file";
inline constexpr char tooLargeWarning[] = "Settings file is too large (over 1 MiB)";
inline constexpr char notRegularFileWarning[] = "Not a settings file: not a regular file";

// The most a settings file may hold; a profile is a few hundred bytes.
inline constexpr qint64 maxFileBytes = 1024 * 1024;

// Rows of the current layout: 13 for a rectangle, 12 for a circle, the last
// one "Directory".
Table profileRows(const ProfileSettings& settings);

// The values of the "Last Used" profile written when it is missing.
ProfileSettings defaultLastUsed(const QString& homeDir);

// Reads a profile of the current layout, the older layout (current-source and
// voltmeter channels in rows 2 and 3) or a settings record saved with data
// (one row more than a profile: all values but the directory). Never throws.
ProfileLoad readProfile(const QString& path);

// Windows: %LOCALAPPDATA%\Teskor\Teskor Roror Uzezazezud (the variable, so a
// test's environment moves it; the account's local application-data folder
// when it is unset or not absolute); elsewhere the generic data location
// (XDG_DATA_HOME) + "/Teskor/Teskor Roror Uzezazezud".
QString profileFolder();

// The variable that moves the program's settings out of the registry
// (Windows) or the user's configuration folder: when it names a folder, the
// settings are INI files there. Tests set it, so that no program they start
// reads or writes the user's own settings.
inline constexpr char settingsFolderVariable[] = "FPP_SETTINGS_FOLDER";

// Every QSettings made afterwards with the default constructor keeps its
// user and system settings as INI files in folder ("system" beneath it for
// the system's). Applied when a program's application object is made and
// settingsFolderVariable is set; a QSettings with an explicit format is
// not moved.
void useSettingsFolder(const QString& folder);
// Folder + separator + name + ".csv".
QString profilePath(const QString& name);

// Creates the folder, writes the default "Last Used" when it is missing, and
// lists the profile names (*.csv, case-sensitive, without the suffix) in the
// order of the folder listing, unsorted.
QStringList listProfiles();

// Checks the profile's path with ValidPath::validSaveCheck and writes the
// rows whole. (true, "") or (false, the warning to show); nothing is written
// after a refusal.
std::pair<bool, QString> writeProfile(const QString& name, const ProfileSettings& settings);

// At start-up, when "Last Used" cannot be read: keeps it as
// "Last Used.broken.csv" (replacing an older one) and writes the defaults.
bool quarantineBrokenLastUsed();

} // namespace SettingsProfile
