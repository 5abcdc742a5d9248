// SPDX-License-Identifier: MIT
#include "measurement/submodules/ValidPath.h"

#include "measurement/submodules/WindowsNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_WIN
// Captured before <windows.h> replaces the name with a macro.
static constexpr unsigned long invalidNameCode = ValidPath::ERROR_INVALID_NAME;
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ValidPath {
namespace {

bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
#else
    return c == QLatin1Char('/');
#endif
}

int lastSeparator(const QString& path) {
    for (int i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)))
            return i;
    }
    return -1;
}

// Directory part as a path split gives it: everything before the last
// separator, trailing separators dropped unless only separators remain ("/x"
// gives "/").
QString directoryPart(const QString& path) {
    const int cut = lastSeparator(path);
    if (cut < 0)
        return {};
    QString head = path.left(cut + 1);
    int end = head.size();
    while (end > 0 && isSeparator(head.at(end - 1)))
        --end;
    if (end == 0)
        return head;
#ifdef Q_OS_WIN
    // "C:\" keeps its separator: without it the drive means its current folder.
    if (end == 2 && head.at(1) == QLatin1Char(':'))
        return head;
#endif
    return head.left(end);
}

QString fileNamePart(const QString& path) {
    return path.mid(lastSeparator(path) + 1);
}

struct DriveSplit {
    QString drive;
    QString rest;
};

#ifdef Q_OS_WIN
// "C:" or the "\\server\share" of a network path.
DriveSplit splitDrive(const QString& path) {
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return {path.left(2), path.mid(2)};
    if (path.size() >= 2 && isSeparator(path.at(0)) && isSeparator(path.at(1))) {
        int server = 2;
        while (server < path.size() && !isSeparator(path.at(server)))
            ++server;
        int share = server + 1;
        while (share < path.size() && !isSeparator(path.at(share)))
            ++share;
        if (server > 2 && share > server + 1)
            return {path.left(share), path.mid(share)};
    }
    return {QString(), path};
}

// "\data" and "/data" start at the root of the working directory's drive.
bool rootedWithoutDrive(const QString& path) {
    return !path.isEmpty() && isSeparator(path.at(0)) &&
           !(path.size() > 1 && isSeparator(path.at(1)));
}

QString rootOf(const QString& drive) {
    QString root = drive;
    while (!root.isEmpty() && isSeparator(root.back()))
        root.chop(1);
    return root + QLatin1Char('\\');
}

// Only the invalid-name error refuses; a piece that is merely absent does not.
bool pieceRefused(const QString& query) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(reinterpret_cast<const wchar_t*>(query.utf16()), GetFileExInfoStandard,
                             &data))
        return false;
    return GetLastError() == invalidNameCode;
}
#else
// Without drive letters the root of the file system plays the drive: an
// absolute path has "/", a relative one none.
DriveSplit splitDrive(const QString& path) {
    if (!path.isEmpty() && path.at(0) == QLatin1Char('/'))
        return {QStringLiteral("/"), path.mid(1)};
    return {QString(), path};
}

QString rootOf(const QString&) {
    return QStringLiteral("/");
}

// Asks for the status of the name itself (a symbolic link is not followed).
// Only a name too long or a result out of range refuses.
bool pieceRefused(const QString& query) {
    const QByteArray native = QFile::encodeName(query);
    struct stat status {};
    if (::lstat(native.constData(), &status) == 0)
        return false;
    return errno == ENAMETOOLONG || errno == ERANGE;
}
#endif

QStringList piecesOf(const QString& rest) {
    QStringList pieces;
    QString piece;
    for (QChar c : rest) {
        if (isSeparator(c)) {
            pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    pieces.append(piece);
    return pieces;
}

const QString invalidPathMessage = QStringLiteral("Save directory or file name not valid");

QString forbiddenMessage() {
    QString message = QStringLiteral("Specified file name not valid, cannot contain");
    for (QChar c : WindowsNames::forbiddenCharacters())
        message += QLatin1Char(' ') + c;
    return message;
}

#ifdef Q_OS_WIN
// Characters, as the system counts a path's length.
int systemLength(const QString& absolute) {
    return QDir::toNativeSeparators(absolute).size();
}
#else
int systemLength(const QString& absolute) {
    return QFile::encodeName(absolute).size();
}
#endif

constexpr const char* lengthUnit =
#ifdef Q_OS_WIN
    "characters";
#else
    "bytes";
#endif

} // namespace

QString anchored(const QString& path) {
#ifdef Q_OS_WIN
    if (rootedWithoutDrive(path))
        return splitDrive(QDir::toNativeSeparators(QDir::currentPath())).drive + path;
#endif
    return path;
}

int pathLength(const QString& path) {
    return systemLength(QDir::cleanPath(QDir::current().absoluteFilePath(anchored(path))));
}

std::optional<QString> lengthProblem(const QString& path, int length) {
    if (length <= maxPathLength)
        return std::nullopt;
    return QStringLiteral("Save path too long: the files would have paths of up to %1 %2, over "
                          "the limit of %3, as \"%4\"")
        .arg(length)
        .arg(QLatin1String(lengthUnit))
        .arg(maxPathLength)
        .arg(QDir::toNativeSeparators(path));
}

std::optional<QString> folderNamesProblem(const QString& directory) {
#ifdef Q_OS_WIN
    for (const QString& name : piecesOf(splitDrive(anchored(directory)).rest)) {
        if (auto problem = WindowsNames::problem(QStringLiteral("Save directory name"), name))
            return problem;
    }
#else
    Q_UNUSED(directory)
#endif
    return std::nullopt;
}

bool pathnameValid(const QString& given) {
    if (given.isEmpty())
        return false;
    // A NUL cannot reach the file system; no name holds one.
    if (given.contains(QChar(u'\0')))
        return false;
    const QString pathname = anchored(given);
    const DriveSplit split = splitDrive(pathname);
    if (split.drive.isEmpty() || !QFileInfo(split.drive).isDir())
        throw DriveError("the drive of the path names no existing directory");
    // Each piece is tried directly under the root: the query tests whether the
    // name itself is acceptable, so pieces need not exist.
    const QString root = rootOf(split.drive);
    for (const QString& piece : piecesOf(split.rest)) {
        // Windows' own query may not see a name over the limit as invalid.
        if (piece.size() > WindowsNames::maxLength || pieceRefused(root + piece))
            return false;
    }
    return true;
}

bool pathCreatable(const QString& pathname) {
    QString directory = directoryPart(pathname);
    if (directory.isEmpty())
        directory = QDir::currentPath();
#ifdef Q_OS_WIN
    // The access check consults only the read-only attribute, which folders
    // ignore: every existing folder passes.
    return QFileInfo(directory).isDir();
#else
    return ::access(QFile::encodeName(directory).constData(), W_OK) == 0;
#endif
}

bool pathExistsOrCreatable(const QString& pathname) {
    // The drive error of pathnameValid goes on to the caller. The queries
    // below report failures as results and raise nothing.
    if (!pathnameValid(pathname))
        return false;
    return QFileInfo::exists(pathname) || pathCreatable(pathname);
}

std::pair<bool, QString> validSaveCheck(const QString& full_path) {
    const QString directory = directoryPart(full_path);
    if (directory.isEmpty())
        return {false, QStringLiteral("No save directory specified")};
    if (!QFileInfo(directory).isDir())
        return {false, QStringLiteral("Specified save directory does not exist")};
    const QString name = fileNamePart(full_path);
    if (name.isEmpty())
        return {false, QStringLiteral("No file name specified")};
    for (QChar c : WindowsNames::forbiddenCharacters()) {
        if (name.contains(c))
            return {false, forbiddenMessage()};
    }
    // A NUL cannot reach the file system: the path is not valid, as ever.
    if (name.contains(QChar(u'\0')))
        return {false, invalidPathMessage};
    // A file already there keeps its name; a new one gets a name every
    // system stores.
    if (!QFileInfo::exists(full_path)) {
        if (const auto problem = WindowsNames::problem(QStringLiteral("File name"), name))
            return {false, *problem};
    }
    if (const auto problem = lengthProblem(full_path, pathLength(full_path)))
        return {false, *problem};
    try {
        if (!pathExistsOrCreatable(full_path))
            return {false, invalidPathMessage};
    } catch (const DriveError&) {
        return {false, invalidPathMessage};
    }
    return {true, QString()};
}

} // namespace ValidPath
