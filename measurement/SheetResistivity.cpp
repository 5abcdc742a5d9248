// SPDX-License-Identifier: MIT
#include "SheetResistivity.h"

#include "measurement/InputLimits.h"
#include "measurement/MeasurementRun.h"
#include "measurement/RunRecords.h"
#include "measurement/RunReport.h"

#include <QThread>
#include <iterator>

// The run's reports become the engine's signals.
class SheetResistivity::Report final : public RunReport {
public:
    // Keeps a reference only. run() makes the report on its own stack, so the engine outlives it.
    explicit Report(SheetResistivity& engine) : e_(engine) {}

    // Hands out the atomic itself, not its value, so a stop set later from another thread is seen
    // at the next poll.
    const std::atomic<bool>& stopRequest() const override { return e_.stop; }
    QString exactModeHint() const override { return e_.exactModeHint(); }
    void message(const QString& text) override { emit e_.text(text); }
    void message(const QString& text, const QString& colour) override {
        emit e_.text(text, colour);
    }
    void warning(const QString& text) override { emit e_.warnsend(text); }
    void note(const QString& text) override { emit e_.note(text); }
    // The signal's argument means "enabled" despite the signal's name: false holds the controls,
    // true releases them.
    void controlsEnabled(bool enabled) override { emit e_.disable(enabled); }
    void runBegins() override { emit e_.resetgui(); }
    void progress(const QString& stage, int step, int total, double volts) override {
        emit e_.progress(stage, step, total, volts);
    }
    void plot(const QVector<double>& x, const QVector<double>& y, int index) override {
        emit e_.plotdata(x, y, index);
    }
    void results(const QVector<double>& sheetResistances, double thickness) override {
        emit e_.resultsend(sheetResistances, thickness);
    }
    // A direct call, not a signal: the result is stored before the run goes on to ask for the
    // save, even when the receivers are queued.
    void publish(const RunResult& result) override { e_.publish(result); }
    void save(const Table& iv, const Table& results, const Table& settings) override {
        emit e_.savedata(iv, results, settings);
    }
    void unexpectedError(const std::exception_ptr& error) override {
        emit e_.unexpectedError(error);
    }

private:
    SheetResistivity& e_;
};

// A queued signal copies its arguments through Qt's meta-type system, which looks the types up by
// these names. Without the registration, signals from the worker carrying them could not be
// delivered to another thread.
SheetResistivity::SheetResistivity(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QVector<double>>("QVector<double>");
    qRegisterMetaType<Table>("Table");
    qRegisterMetaType<std::exception_ptr>("std::exception_ptr");
    qRegisterMetaType<RunResult>("RunResult");
}

// The worker's function uses this object, so the thread must have ended before any member goes.
// The wait has no time limit; it ends once the run has noticed the stop.
SheetResistivity::~SheetResistivity() {
    stop = true;
    wait();
}

RunSettings SheetResistivity::settings() const {
    std::lock_guard guard(lock_);
    return next_;
}

RunResult SheetResistivity::lastResult() const {
    std::lock_guard guard(lock_);
    return last_;
}

// The setters' common path: the change runs on next_ under the lock, so settings() copies either
// all fields of one change or none. The callable must not call anything that takes lock_ again,
// because std::mutex is not recursive.
template <typename Change> void SheetResistivity::change(Change&& apply) {
    std::lock_guard guard(lock_);
    apply(next_);
}

void SheetResistivity::set_conn(const QString& type, const QString& address) {
    change([&](RunSettings& s) {
        s.conntype = type;
        s.R740addr = address;
    });
}

// An index other than 0 or 1, such as -1 for no selection, leaves the channel as it was.
void SheetResistivity::set_smu(int index) {
    if (index == 0 || index == 1)
        change([&](RunSettings& s) {
            s.smu = index == 0 ? QStringLiteral("smu1") : QStringLiteral("smu2");
        });
}

void SheetResistivity::set_vsense(int index) {
    if (index == 0 || index == 1)
        change([&](RunSettings& s) {
            s.vsense = index == 0 ? QStringLiteral("vsense1") : QStringLiteral("vsense2");
        });
}

// Takes code, unit and both forms of the limit from one table row in a single change, so a run
// cannot start with one range's code and another's current limit. An index outside the table
// changes nothing.
void SheetResistivity::set_range(int index) {
    if (index < 0 || index >= int(std::size(InputLimits::targetRanges)))
        return;
    const InputLimits::TargetRange& row = InputLimits::targetRanges[index];
    change([&](RunSettings& s) {
        s.range_ = row.code;
        s.i_unit = row.amperesPerUnit;
        s.i_limit = row.limitAmperes;
        s.ilimitstr = QString::fromUtf8(row.limitText);
    });
}

// Stores the code that InputLimits gives for the list index, not the index itself.
void SheetResistivity::set_osr(int index) {
    if (index >= 0 && index < InputLimits::rateCount)
        change([&](RunSettings& s) { s.osr = InputLimits::oversamplingCode(index); });
}

void SheetResistivity::set_spacing(double mm) {
    change([&](RunSettings& s) { s.spacing = mm; });
}
void SheetResistivity::set_i_target(double value) {
    change([&](RunSettings& s) { s.i_target = value; });
}
void SheetResistivity::set_v_max(double volts) {
    change([&](RunSettings& s) { s.v_max = volts; });
}
void SheetResistivity::set_v_inc(double volts) {
    change([&](RunSettings& s) { s.v_inc = volts; });
}
void SheetResistivity::set_repeats(int count) {
    change([&](RunSettings& s) { s.repeats = count; });
}
// Stored in metres: 0.5 micrometres becomes 5e-7. Zero stays zero, which means "not given".
void SheetResistivity::set_thickness(double micrometres) {
    change([&](RunSettings& s) { s.thickness = micrometres * 1e-06; });
}
void SheetResistivity::set_geometry(const QString& name) {
    change([&](RunSettings& s) { s.geometry = name; });
}
void SheetResistivity::set_diameter(double mm) {
    change([&](RunSettings& s) { s.diameter = mm; });
}
void SheetResistivity::set_length(double mm) {
    change([&](RunSettings& s) { s.length = mm; });
}
void SheetResistivity::set_width(double mm) {
    change([&](RunSettings& s) { s.width = mm; });
}
void SheetResistivity::set_save(bool on) {
    change([&](RunSettings& s) { s.save = on; });
}
void SheetResistivity::set_site_factor(double factor) {
    change([&](RunSettings& s) { s.siteFactor = factor; });
}
void SheetResistivity::set_options(const MeasurementOptions& options) {
    change([&](RunSettings& s) { s.options = options; });
}
// Locks by itself instead of using change(), because the hint is not part of the run's settings.
void SheetResistivity::set_exact_mode_hint(const QString& hint) {
    std::lock_guard guard(lock_);
    exactModeHint_ = hint;
}
QString SheetResistivity::exactModeHint() const {
    std::lock_guard guard(lock_);
    return exactModeHint_;
}
void SheetResistivity::set_stop() {
    stop = true;
}

void SheetResistivity::publish(const RunResult& result) {
    std::lock_guard guard(lock_);
    last_ = result;
}

void SheetResistivity::begin() {
    if (isRunning())
        return;
    wait(); // the last worker has ended; it is joined before it goes
    // The stop request is cleared here, when the run is asked for, not when
    // its thread gets going: a stop pressed in between is the run's.
    stop = false;
    // Tells run() that the stop flag is already cleared, so it must not clear it again and lose a
    // stop set since.
    begun_ = true;
    // Replacing the pointer destroys the previous QThread, which must not be running then; hence
    // the wait above.
    worker_.reset(QThread::create([this] { run(); }));
    // Passed on from the worker itself, as its end is: after runFinished.
    connect(worker_.get(), &QThread::finished, this, &SheetResistivity::finished,
            Qt::DirectConnection);
    // Started last, so even a very short run cannot end before its finished signal is connected.
    worker_->start();
}

// Knows only the worker: a run() on the caller's thread shows in `running`, not here.
bool SheetResistivity::isRunning() const {
    return worker_ && worker_->isRunning();
}

bool SheetResistivity::wait(unsigned long ms) {
    return !worker_ || worker_->wait(ms);
}

void SheetResistivity::run() {
    running = true;
    // exchange reads the flag and resets it in one step, so it counts for one run. A direct run()
    // finds it false and drops any earlier stop request.
    if (!begun_.exchange(false))
        stop = false;
    Report report(*this);
    // settings() returns a copy taken under the lock; setters called from here on affect the next
    // run.
    const RunResult result = MeasurementRun(report, settings()).execute();
    // Stored before runFinished goes out, so a slot that calls lastResult() gets this run.
    publish(result);
    running = false;
    emit runFinished(result);
}

// Works from a copy of the last result, not from the signals of the run. Before the first run the
// I-V and results tables hold their header row only.
void SheetResistivity::create_save_data() {
    emit disable(false);
    const RunRecords records = RunRecords::build(lastResult());
    emit savedata(records.iv, records.results, records.settings);
}
