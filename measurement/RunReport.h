// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/files/Table.h"

#include <QString>
#include <QVector>
#include <atomic>
#include <exception>

// What a run tells the front end that started it while it goes, and the two
// things it asks of it: whether a stop has been requested, and how the front
// end offers the physics' factors (the end of a note on a published factor).
// A MeasurementRun knows its front end only through this.
class RunReport {
public:
    virtual ~RunReport() = default;

    // The stop request: polled at every ramp step and repeat, and handed to
    // the link so that it also ends a wait for a reply.
    virtual const std::atomic<bool>& stopRequest() const = 0;
    virtual QString exactModeHint() const = 0;

    virtual void message(const QString& text) = 0;
    virtual void message(const QString& text, const QString& colour) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void note(const QString& text) = 0;
    // false while the run holds the controls, true once it releases them.
    virtual void controlsEnabled(bool enabled) = 0;
    virtual void runBegins() = 0;
    virtual void progress(const QString& stage, int step, int total, double volts) = 0;
    virtual void plot(const QVector<double>& x, const QVector<double>& y, int index) = 0;
    virtual void results(const QVector<double>& sheetResistances, double thickness) = 0;
    // The completed result, published before the save is asked for.
    virtual void publish(const RunResult& result) = 0;
    virtual void save(const Table& iv, const Table& results, const Table& settings) = 0;
    virtual void unexpectedError(const std::exception_ptr& error) = 0;
};
