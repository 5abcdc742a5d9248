// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/CurrentReversal.h"
#include "measurement/RunResult.h"

#include <QString>
#include <exception>
#include <memory>
#include <string>

namespace malvorin {
class Device;
}
class RunReport;
struct RunState;

// One run of the measurement on the thread that calls execute(): opens the
// instrument, ramps towards the target current, judges the ramp, repeats the
// measurement, and ends however it ends with the instrument returned to idle
// where the link allows. It works on its own copy of the settings, reports
// through the front end's RunReport and returns its result.
class MeasurementRun {
public:
    MeasurementRun(RunReport& report, RunSettings settings);

    RunResult execute();

private:
    enum class End { Complete, Early };
    // The end sequence shared by every early end of a run: releases the
    // controls and returns the instrument to idle.
    void endSequence(malvorin::Device& dev);
    std::unique_ptr<malvorin::Device> open(QString& reason);
    std::string address() const;
    std::exception_ptr measureOn(malvorin::Device& dev);
    std::exception_ptr handleFailure(malvorin::Device& dev, const std::exception_ptr& error);
    End measure(malvorin::Device& dev);
    void findFactors();
    End ramp(malvorin::Device& dev, RunState& state);
    End judge(malvorin::Device& dev, const RunState& state);
    End repeatMeasurements(malvorin::Device& dev, RunState& state);
    CurrentReversal::Readings readRepeat(malvorin::Device& dev, const RunState& state);
    void recordRepeat(const CurrentReversal::Readings& readings, double factors);
    void compareDirections();
    void finish(malvorin::Device& dev);
    void stopByUser(malvorin::Device& dev);
    void recoverAfterError(malvorin::Device* dev);
    void warnAndDisconnect(malvorin::Device& dev, const QString& message, RunOutcome outcome);
    void releaseControls();
    void endWith(RunOutcome outcome, const QString& message);
    bool isNewerModel(malvorin::Device& dev);
    void setChannelsEnabled(malvorin::Device& dev, int on);

    RunReport& report_;
    const RunSettings s_;
    const std::string smu_;
    const std::string vsense_;
    RunResult result_;
    bool released_ = false;
};
