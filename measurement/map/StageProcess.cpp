// SPDX-License-Identifier: MIT
// The POSIX side: the stage runs as the leader of a new process group.
#include "measurement/map/StageProcess.h"

#include <QElapsedTimer>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

struct StageProcess::Group {
    pid_t id = 0;
};

namespace {

constexpr int graceMs = 1000;

} // namespace

StageProcess::StageProcess() : group_(std::make_unique<Group>()) {}

StageProcess::~StageProcess() {
    endGroup();
}

void StageProcess::setupChildProcess() {
    // In the child, before the program starts: a group of its own.
    ::setpgid(0, 0);
}

void StageProcess::startInGroup(const QString& program, const QStringList& arguments) {
    start(program, arguments);
    if (waitForStarted())
        group_->id = pid_t(processId());
}

void StageProcess::endGroup() {
    if (group_->id <= 0)
        return;
    const pid_t group = std::exchange(group_->id, 0);
    if (state() == QProcess::NotRunning)
        return; // a command that ended by itself keeps what it left running
    ::kill(-group, SIGTERM);
    if (!waitForFinished(graceMs)) {
        ::kill(-group, SIGKILL);
        waitForFinished(graceMs);
    }
    // Whatever of the group outlived its leader.
    ::kill(-group, SIGKILL);
}
