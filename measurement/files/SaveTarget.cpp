// SPDX-License-Identifier: MIT
#include "measurement/files/SaveTarget.h"

#include "measurement/files/DataFileSaver.h"
#include "measurement/files/StagedFile.h"
#include "measurement/submodules/ValidPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

#ifdef Q_OS_WIN
const QString separators = QStringLiteral("/\\");
#else
const QString separators = QStringLiteral("/");
#endif

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The three file names, as the path checks judge them.
const char* const kinds[] = {"Current-voltage-sweep", "Sheet-resistance", "Settings"};

std::optional<QString> folderProblem(const QString& directory) {
    if (QDir::isRelativePath(directory))
        return QStringLiteral("Save directory must be an absolute path: \"%1\"")
            .arg(native(directory));
    const QFileInfo info(directory);
    if (!info.exists())
        return QString::fromLatin1(DataFileSaver::noSuchDirectoryWarning);
    if (!info.isDir())
        return QStringLiteral("Save directory is not a folder: \"%1\"").arg(native(directory));
    return std::nullopt;
}

// Creates and removes a file in folder: the only test of write access that
// sees what a save will see.
std::optional<QString> unwritable(const QString& folder) {
    StagedFile probe; // removed again when it goes
    if (probe.write(folder, QByteArray()))
        return std::nullopt;
    return QStringLiteral("Cannot write to the save directory \"%1\": %2")
        .arg(native(folder), probe.error());
}

std::optional<QString> subfolderProblem(const QString& directory) {
    for (const char* name : {"I-V", "Settings"}) {
        const QString folder = directory + QLatin1Char('/') + QLatin1String(name);
        const QFileInfo info(folder);
        if (!info.exists())
            continue;
        if (!info.isDir())
            return QStringLiteral("Cannot create the folder \"%1\": a file of that name exists")
                .arg(native(folder));
        if (auto problem = unwritable(folder))
            return problem;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> SaveTarget::nameProblem(const QString& baseName) {
    if (baseName.isEmpty())
        return QString::fromLatin1(DataFileSaver::noFileNameWarning);
    for (QChar c : separators) {
        if (baseName.contains(c))
            return QStringLiteral("Sample name cannot contain \"%1\": the files would leave the "
                                  "save directory")
                .arg(c);
    }
    if (baseName == QLatin1String(".") || baseName == QLatin1String(".."))
        return QStringLiteral("Sample name cannot be \"%1\": it names a folder").arg(baseName);
    return std::nullopt;
}

std::optional<QString> SaveTarget::problem(const QString& directory, const QString& baseName) {
    if (directory.isEmpty())
        return QString::fromLatin1(DataFileSaver::noDirectoryWarning);
    if (auto problem = nameProblem(baseName))
        return problem;
    if (auto problem = folderProblem(directory))
        return problem;
    if (auto problem = unwritable(directory))
        return problem;
    for (const char* kind : kinds) {
        const QString path = directory + QLatin1Char('/') +
                             DataFileSaver::fileName(baseName, QString::fromLatin1(kind), 0);
        const auto check = ValidPath::validSaveCheck(path);
        if (!check.first)
            return check.second;
    }
    return subfolderProblem(directory);
}
