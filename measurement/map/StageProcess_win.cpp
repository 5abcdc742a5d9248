// SPDX-License-Identifier: MIT
// The Windows side: the stage and what it starts are held in a job object
// that ends them all when it is terminated.
#include "measurement/map/StageProcess.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <utility>
#include <windows.h>

struct StageProcess::Group {
    HANDLE job = nullptr;
};

namespace {

constexpr int endWaitMs = 1000;

} // namespace

StageProcess::StageProcess() : group_(std::make_unique<Group>()) {}

StageProcess::~StageProcess() {
    endGroup();
}

void StageProcess::startInGroup(const QString& program, const QStringList& arguments) {
    // Its own console process group: a Ctrl-C at the console reaches this
    // program, which ends the stage itself.
    setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NEW_PROCESS_GROUP; });
    start(program, arguments);
    if (!waitForStarted())
        return;
    group_->job = CreateJobObjectW(nullptr, nullptr);
    if (!group_->job)
        return;
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(processId()));
    if (process) {
        AssignProcessToJobObject(group_->job, process);
        CloseHandle(process);
    }
}

void StageProcess::endGroup() {
    if (state() == QProcess::NotRunning) {
        if (group_->job)
            CloseHandle(std::exchange(group_->job, nullptr));
        return;
    }
    if (group_->job) {
        TerminateJobObject(group_->job, 1);
        CloseHandle(group_->job);
        group_->job = nullptr;
    }
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(endWaitMs);
    }
}
