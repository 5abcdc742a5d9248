// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// One data file on its way to its name. The bytes go into a new hidden
// temporary in the target's folder, every step checked (write, flush, sync to
// disk, close), so a full disk or a failing device is seen before the file has
// a name. Only then is the temporary moved to its name, and never over an
// existing file: a name another save holds is reported as taken.
class StagedFile {
public:
    enum class Claim { Done, Taken, Failed };

    StagedFile() = default;
    ~StagedFile(); // removes the temporary when it was not moved to a name
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes the bytes into a new temporary in folder. False with error() set
    // when anything failed; no temporary is left then.
    bool write(const QString& folder, const QByteArray& bytes);
    // Moves the written temporary to path unless something exists there.
    Claim claim(const QString& path);
    // Undoes a claim: the file goes back to its temporary.
    bool release();

    // The system's reason for the last failure.
    const QString& error() const { return error_; }
    // The folder the temporary was written in.
    const QString& folder() const { return folder_; }

private:
    bool fill(QFile& file, const QByteArray& bytes);

    QString folder_;
    QString temporary_;
    QString claimed_;
    QString error_;
};
