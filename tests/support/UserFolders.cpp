// SPDX-License-Identifier: MIT
#include "tests/support/UserFolders.h"

#include <QDir>
#include <QSettings>
#include <stdexcept>

namespace fpp::test {
namespace {

// Redirects the environment variables and QSettings to folders under one root, and puts them back
// on destruction. A single table of variables drives both the change to this process and the one
// to a child's environment. Objects may be nested: each remembers the one that was current before
// it, so they must be destroyed in reverse order of creation.
const UserFolders* current = nullptr;

constexpr char settingsVariable[] = "FPP_SETTINGS_FOLDER";

QString under(const QString& root, const char* folder) {
    return QDir(root).absoluteFilePath(QString::fromLatin1(folder));
}

} // namespace

// Built on the first call, so it is ready even for a static object of another source file that
// runs before main. An empty folder name means the variable is to be unset.
const QList<UserFolders::Variable>& UserFolders::variables() {
    static const QList<Variable> list{
#ifdef Q_OS_WIN
        // The profile folder and the catalogue in it; Qt's known folders
        // ignore these, the program and the programs it starts do not.
        {"LOCALAPPDATA", "local"},
        {"APPDATA", "roaming"},
        {"USERPROFILE", "home"},
        // GetTempPath: TMP first, then TEMP.
        {"TMP", "temp"},
        {"TEMP", "temp"},
#else
        {"XDG_DATA_HOME", "data"},
        {"XDG_CONFIG_HOME", "config"},
#endif
        // The settings, out of the registry or the configuration folder.
        {settingsVariable, "settings"},
        // A lab catalogue the user names for the program's runs.
        {"FPP_CATALOGUE", ""},
    };
    return list;
}

// Also creates the folders, so what the variables name exists before anyone uses it. A nullopt
// value means unset, which differs from set but empty.
QList<std::pair<QByteArray, std::optional<QString>>> UserFolders::values(const QString& root) {
    QList<std::pair<QByteArray, std::optional<QString>>> result;
    for (const Variable& variable : variables()) {
        if (!*variable.folder) {
            result.append({variable.name, std::nullopt});
            continue;
        }
        const QString folder = under(root, variable.folder);
        if (!QDir().mkpath(folder))
            throw std::runtime_error("UserFolders: cannot create " + folder.toStdString());
        result.append({variable.name, QDir::toNativeSeparators(folder)});
    }
    // Marks the environment as already redirected: a child test program that finds this variable
    // keeps these folders instead of making its own.
    result.append({rootVariable, QDir::toNativeSeparators(QDir(root).absolutePath())});
    return result;
}

UserFolders::UserFolders(const QString& root)
    : root_(QDir(root).absolutePath()), previous_(current) {
    for (const auto& [name, value] : values(root_)) {
        // The old value is saved before it is overwritten, as raw bytes, so that restoring it
        // involves no text conversion.
        saved_.append({name, qEnvironmentVariableIsSet(name.constData())
                                 ? std::optional<QByteArray>(qgetenv(name.constData()))
                                 : std::nullopt});
        if (value)
            qputenv(name.constData(), value->toLocal8Bit());
        else
            qunsetenv(name.constData());
    }
    useSettingsFolder(folderOf(settingsVariable));
    current = this;
}

UserFolders::~UserFolders() {
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    // QSettings keeps its paths outside the environment, so restoring the variables is not enough:
    // the outer object's folder has to be set again.
    if (previous_)
        useSettingsFolder(previous_->folderOf(settingsVariable));
    else
        QSettings::setDefaultFormat(QSettings::NativeFormat);
    current = previous_;
}

// Throws for an unknown variable and also for one that is only unset, such as FPP_CATALOGUE.
QString UserFolders::folderOf(const char* variable) const {
    for (const Variable& v : variables())
        if (qstrcmp(v.name, variable) == 0 && *v.folder)
            return under(root_, v.folder);
    throw std::invalid_argument(std::string("UserFolders: no folder for ") + variable);
}

// The names must match the LOCALAPPDATA and XDG_DATA_HOME entries of variables().
QString UserFolders::dataFolderOf(const QString& root) {
#ifdef Q_OS_WIN
    return under(root, "local");
#else
    return under(root, "data");
#endif
}

// Changes only the given environment; this process's variables and QSettings stay as they are.
void UserFolders::applyTo(QProcessEnvironment& environment, const QString& root) {
    for (const auto& [name, value] : values(root)) {
        if (value)
            environment.insert(QString::fromLatin1(name), *value);
        else
            environment.remove(QString::fromLatin1(name));
    }
}

// Affects QSettings objects created afterwards. The system scope moves as well, because user
// settings fall back to it for missing keys.
void UserFolders::useSettingsFolder(const QString& folder) {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       folder + QStringLiteral("/system"));
}

} // namespace fpp::test
