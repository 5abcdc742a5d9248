// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

// Checks of a path before any file is written to it. Nothing here creates or
// writes anything; the functions only ask the file system about names.
namespace ValidPath {

// Windows' invalid-name error code. (Never include <windows.h> before this
// header: it defines a macro of the same name.)
inline constexpr int ERROR_INVALID_NAME = 123;

// The drive part of a path names no existing directory (on systems without
// drives: the path is not absolute). Ordinary and recoverable.
class DriveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest path the program can write to. On Windows MAX_PATH (260) less
// the terminating NUL: Qt's own calls would go further (they give the system
// the long form, prefixed "\\?\"), but the data files are moved to their
// names through the plain path, and Explorer and most programs open nothing
// longer. Elsewhere
// PATH_MAX (4096) less the NUL, in bytes.
#ifdef Q_OS_WIN
inline constexpr int maxPathLength = 259;
#else
inline constexpr int maxPathLength = 4095;
#endif

// On Windows a path rooted without a drive ("\data\x.csv") on the drive of
// the working directory, as Explorer and cmd take it; any other path as given.
QString anchored(const QString& path);
// The length the limit applies to: of the absolute path, in UTF-16 code
// units on Windows, in bytes of the file-system encoding elsewhere.
int pathLength(const QString& path);
// The refusal of a save whose longest path, of `length`, is over
// maxPathLength: names the limit and `path`. nullopt within the limit.
std::optional<QString> lengthProblem(const QString& path, int length);

// On Windows, the first name of the folder (after its drive or share) that
// breaks a Windows name rule, refused as "Save directory name"; a trailing
// dot or space there would put the files in another folder than the one
// typed. Elsewhere nullopt: an existing folder's names are stored as they are.
std::optional<QString> folderNamesProblem(const QString& directory);

// Whether the path's syntax is acceptable to the file system. Throws DriveError
// when the path names no drive (is relative; on Windows a rooted path without
// a drive takes the working directory's).
bool pathnameValid(const QString& pathname);
// Whether the current user may create the path: write access to its directory
// (the working directory when the path has none).
bool pathCreatable(const QString& pathname);
// pathnameValid, then exists or creatable. Passes DriveError on.
bool pathExistsOrCreatable(const QString& pathname);
// (true, "") or (false, the message to show); never throws. In order: the
// directory is given and exists, a file name is given, holds none of the
// nine characters; a new file's name keeps the Windows name rules
// (WindowsNames); the path is within maxPathLength; the path is valid and
// exists or can be created.
std::pair<bool, QString> validSaveCheck(const QString& full_path);

} // namespace ValidPath
