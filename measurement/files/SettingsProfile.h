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

// Windows: %LOCALAPPDATA%\Teskor\Teskor Roror Uzezazezud; elsewhere the generic
// data location (XDG_DATA_HOME) + "/Teskor/Teskor Roror Uzezazezud".
QString profileFolder();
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
