// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <utility>

namespace fpp::test {

// The user's folders, moved into a test's own root: the variables through
// which the program and Qt find the profile folder, the catalogue beside it,
// the settings and the temporary folder, each pointed at a sub-folder of the
// root; the variables that would name the user's own records cleared; and
// this process's QSettings in the root's "settings" folder. While an object
// lives its root is the current one; the previous values come back when it
// goes, so a fixture can give each test a fresh root inside the run's.
//
// Every test program gets one for the whole run before main (fpp_add_test
// links it in); programs a test starts inherit the variables.
class UserFolders {
public:
    // A variable and the sub-folder of the root it names; an empty
    // sub-folder: the variable is removed.
    struct Variable {
        const char* name;
        const char* folder;
    };
    // This system's list, the one place that knows it.
    static const QList<Variable>& variables();

    // The variable a test program's children find the run's root in; a test
    // program started with it set (a death test's child) is isolated already.
    static constexpr char rootVariable[] = "FPP_TEST_ROOT";

    // Creates the sub-folders, then sets the variables and the settings.
    explicit UserFolders(const QString& root);
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    const QString& root() const { return root_; }
    // root() + "/" + the variable's folder.
    QString folderOf(const char* variable) const;
    // The folder the program's per-user data (profiles, catalogue) go under:
    // LOCALAPPDATA's on Windows, XDG_DATA_HOME's elsewhere.
    QString dataFolder() const { return dataFolderOf(root_); }
    // The same for a root given to applyTo.
    static QString dataFolderOf(const QString& root);

    // The same variables in an environment for a program to be started,
    // with root as its root; nothing of this process changes.
    static void applyTo(QProcessEnvironment& environment, const QString& root);

    // The QSettings of this process as INI files in folder.
    static void useSettingsFolder(const QString& folder);

private:
    // Each variable with its value under root, nullopt for one to remove;
    // the sub-folders are made.
    static QList<std::pair<QByteArray, std::optional<QString>>> values(const QString& root);

    QString root_;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
    const UserFolders* previous_ = nullptr;
};

} // namespace fpp::test
