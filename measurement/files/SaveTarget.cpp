// SPDX-License-Identifier: MIT
#include "measurement/files/SaveTarget.h"

#include "measurement/files/DataFileSaver.h"
#include "measurement/files/StagedFile.h"
#include "measurement/submodules/ValidPath.h"
#include "measurement/submodules/WindowsNames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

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
    if (auto problem = ValidPath::folderNamesProblem(directory))
        return problem;
    const QFileInfo info(directory);
    if (!info.exists())
        return QStringLiteral("%1: \"%2\"")
            .arg(QLatin1String(DataFileSaver::noSuchDirectoryWarning), native(directory));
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

// The files of a save, each in its folder under D ("" = D itself), as
// DataFileSaver places them; the document (" Run.json") goes into D.
struct Placed {
    const char* folder;
    const char* kind; // nullptr: the document
};
const Placed placed[] = {{"I-V", "Current-voltage-sweep"},
                         {"", "Sheet-resistance"},
                         {"Settings", "Settings"},
                         {"", nullptr}};

// Every file is first written to a temporary beside its name, moved to the
// name afterwards: ".fpp-save-PID-SEQUENCE-XXXXXXXX.tmp" (StagedFile), at most
// this long with a ten-digit process id and a seven-digit sequence.
constexpr int temporaryNameLength = 41;

// The names with the counter the save would take now, and the temporaries
// beside them: each name within a name's limit, the longest path within the
// path's.
std::optional<QString> lengthProblem(const QString& directory, const QString& baseName) {
    const int counter = DataFileSaver::chooseCounter(directory, baseName);
    QString longestPath;
    int longest = 0;
    for (const Placed& file : placed) {
        const QString folder =
            *file.folder ? directory + QLatin1Char('/') + QLatin1String(file.folder) : directory;
        const QString name =
            file.kind ? DataFileSaver::fileName(baseName, QLatin1String(file.kind), counter)
                      : DataFileSaver::documentName(baseName, counter);
        if (name.size() > WindowsNames::maxLength)
            return WindowsNames::problem(QStringLiteral("File name"), name);
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
        const int length = ValidPath::pathLength(path);
        const int temporary =
            ValidPath::pathLength(folder + QLatin1Char('/') + QString(temporaryNameLength, u'x'));
        if (length > longest || longestPath.isEmpty())
            longestPath = path;
        longest = std::max({longest, length, temporary});
    }
    return ValidPath::lengthProblem(longestPath, longest);
}

// The file names under baseName, with the counter, fit their names and
// paths and pass the path checks.
std::optional<QString> namesInFolderProblem(const QString& directory, const QString& baseName) {
    if (auto problem = lengthProblem(directory, baseName))
        return problem;
    for (const char* kind : kinds) {
        const QString path = directory + QLatin1Char('/') +
                             DataFileSaver::fileName(baseName, QString::fromLatin1(kind), 0);
        const auto check = ValidPath::validSaveCheck(path);
        if (!check.first)
            return check.second;
    }
    return std::nullopt;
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
    // The name starts the file names; the nine characters are refused with
    // those, as they always were.
    const auto breach = WindowsNames::breach(baseName, WindowsNames::Position::Start);
    if (breach && breach->rule != WindowsNames::Rule::ForbiddenCharacter)
        return WindowsNames::message(QStringLiteral("Sample name"), baseName, *breach);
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
    if (auto problem = namesInFolderProblem(directory, baseName))
        return problem;
    return subfolderProblem(directory);
}

std::optional<QString> SaveTarget::fileNamesProblem(const QString& directory,
                                                    const QString& baseName) {
    if (auto problem = nameProblem(baseName))
        return problem;
    return namesInFolderProblem(directory, baseName);
}
