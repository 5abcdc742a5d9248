// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QStringList>
#include <memory>

// A stage command with everything it starts: on POSIX a process group of its
// own (so that a terminal's Ctrl-C reaches this program, not the stage, and
// ending the stage reaches its children too), on Windows a job object that
// holds the command and what it starts.
class StageProcess : public QProcess {
public:
    StageProcess();
    ~StageProcess() override; // ends the group when it is still running

    void startInGroup(const QString& program, const QStringList& arguments);
    // Ends a running command and every process of its group at once (a
    // polite request first, where the system has one, then the end within a
    // second). A command that already ended leaves its group alone.
    void endGroup();

protected:
#ifndef Q_OS_WIN
    void setupChildProcess() override;
#endif

private:
    struct Group;
    std::unique_ptr<Group> group_;
};
