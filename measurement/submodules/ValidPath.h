// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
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

// Whether the path's syntax is acceptable to the file system. Throws DriveError.
bool pathnameValid(const QString& pathname);
// Whether the current user may create the path: write access to its directory
// (the working directory when the path has none).
bool pathCreatable(const QString& pathname);
// pathnameValid, then exists or creatable. Passes DriveError on.
bool pathExistsOrCreatable(const QString& pathname);
// (true, "") or (false, the message to show); never throws.
std::pair<bool, QString> validSaveCheck(const QString& full_path);

} // namespace ValidPath
