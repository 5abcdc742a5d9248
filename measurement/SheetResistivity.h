// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/RunSettings.h"
#include "measurement/files/Table.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <mutex>

class QThread;

// One sheet-resistance measurement against the source measure unit: the
// parameters of the next run, the run itself and the result of the last run.
//
// The setters fill the settings of the next run; a run takes a copy of them
// when it starts (a MeasurementRun does the work) and hands out one RunResult
// at its end through runFinished, the last signal of every run. Nothing the
// run fills is read from another thread: lastResult() and create_save_data()
// work on a copy taken under a lock.
//
// The run may execute on the caller's thread (run()) or on the worker thread
// the object owns (begin()). Either way the signals come in the same order; on
// the worker they reach the window queued, every sequence travelling as a
// copy, and the stop request may be set from any thread. The destructor asks a
// run on the worker to stop and joins it.
class SheetResistivity : public QObject {
    Q_OBJECT

public:
    explicit SheetResistivity(QObject* parent = nullptr);
    ~SheetResistivity() override;

    // What the next run starts with.
    RunSettings settings() const;
    // The result of the last run that has ended; a default result before the first.
    RunResult lastResult() const;

    // Run state: `running` is read by the window's close handling, `stop` is
    // the request polled at the top of every ramp step and every repeat, and
    // it ends a wait for a reply within a fraction of a second.
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};

public slots:
    void set_conn(const QString& type, const QString& address);
    void set_smu(int index);
    void set_vsense(int index);
    void set_range(int index);
    void set_osr(int index);
    void set_spacing(double mm);
    void set_i_target(double value);
    void set_v_max(double volts);
    void set_v_inc(double volts);
    void set_repeats(int count);
    void set_thickness(double micrometres);
    void set_geometry(const QString& name);
    void set_diameter(double mm);
    void set_length(double mm);
    void set_width(double mm);
    void set_save(bool on);
    // The geometric factor of a map site (> 0), or 0 for the sample's centre.
    void set_site_factor(double factor);
    // Factor mode, current reversal, temperature and tolerances.
    void set_options(const MeasurementOptions& options);
    // How the front end offers the physics' factors, ending the line that says
    // a published factor stands apart from them: "--factors exact uses it".
    void set_exact_mode_hint(const QString& hint);
    QString exactModeHint() const;
    void set_stop();

    // Builds the I-V, results and settings records of the last run and hands
    // them over with `savedata`.
    void create_save_data();

signals:
    void text(const QString& message);
    void text(const QString& message, const QString& colour);
    void warnsend(const QString& message);
    void disable(bool enabled);
    void resetgui();
    void plotdata(const QVector<double>& x, const QVector<double>& y, int index);
    // The valid sheet resistances of a run that measured, and the thickness (m).
    void resultsend(const QVector<double>& sheetResistances, double thickness);
    void savedata(const Table& iv, const Table& results, const Table& settings);
    // A failure that the run does not handle itself (a reply of the wrong
    // shape, a fault of the program). The instrument has been returned to
    // idle where it could be and the controls released; the error goes on to
    // the crash reporter.
    void unexpectedError(const std::exception_ptr& error);
    // Progress for a command-line front end: ramp step and voltage, repeat k of n.
    void progress(const QString& stage, int step, int total, double volts);
    // A line worth knowing that is no warning: a correction factor computed
    // beyond the published tables.
    void note(const QString& message);
    // The whole result of a run, once, after every other signal of the run.
    void runFinished(const RunResult& result);
    // The worker thread is about to end, after runFinished; emitted on it.
    void finished();

public:
    // One whole measurement on the calling thread; a stop asked for before it
    // has no effect. begin() runs it on the object's worker thread instead,
    // and a stop asked for from begin() on ends it; a begin() while the
    // worker runs does nothing.
    void run();
    void begin();
    // Whether the worker thread is running a measurement begun by begin().
    bool isRunning() const;
    // Waits for the worker to end, at most `ms` milliseconds; true when it
    // has ended or was never started.
    bool wait(unsigned long ms = ULONG_MAX);

private:
    class Report;
    template <typename Change> void change(Change&& apply);
    // The result as lastResult() gives it; the run publishes a completed
    // result before it asks for the save, so the save handler sees it whole.
    void publish(const RunResult& result);

    // The worker of the last begin(); a new one for every begin().
    std::unique_ptr<QThread> worker_;

    // begin() cleared the stop request for the run about to start.
    std::atomic<bool> begun_{false};
    mutable std::mutex lock_; // guards next_, last_ and exactModeHint_
    QString exactModeHint_ = QStringLiteral("--factors exact uses it");
    RunSettings next_;
    RunResult last_;
};

Q_DECLARE_METATYPE(std::exception_ptr)
