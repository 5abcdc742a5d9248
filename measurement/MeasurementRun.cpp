// SPDX-License-Identifier: MIT
#include "MeasurementRun.h"

#include "malvorin/Device.h"
#include "malvorin/Errors.h"
#include "malvorin/Logging.h"
#include "malvorin/Pause.h"
#include "measurement/CurrentReversal.h"
#include "measurement/InputLimits.h"
#include "measurement/Pearson.h"
#include "measurement/RunRecords.h"
#include "measurement/RunReport.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/submodules/Correction.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>

using malvorin::CallOptions;
using malvorin::Device;
using malvorin::Element;

namespace {

// Runs one sheet resistance measurement on an instrument, from opening the link to saving the
// records. execute() opens the device and measure() takes it through setup, correction factors, a
// voltage ramp towards the target current, a judgement of that ramp and the repeats, each phase
// starting only if the one before succeeded. The phases share result_, which gathers data and
// outcome, and a RunState that carries the set voltage from the ramp to the repeats. A phase that
// ends early has already recorded the outcome and run the end sequence; exceptions go to
// handleFailure() instead.
constexpr int digitalLine = 54;
constexpr double settleWait = 0.05;
constexpr double zeroReferenceWait = 0.01;
constexpr double applyWait = 0.1;
// Lowest Pearson coefficient at which judge() takes a ramp for a straight line.
constexpr double linearityThreshold = 0.9;
// In amperes, 140 mA and, below, 50 nA: judge() compares the target with them to choose between
// two explanations of the same symptom.
constexpr double highTargetThreshold = 0.14;
constexpr double lowTargetThreshold = 5e-08;
constexpr int minimumRampPoints = 3;
const char* const newerModel = "R-860";
// The explicit length of 5 keeps the NUL after "true" in the string; built from the literal alone
// it would end at four characters and not equal a reply that carries the NUL.
const std::string complianceReply("true\0", 5);
// Repeats whose exchange failed in the transport, one after the other, that
// end the run: the line has gone silent or away.
constexpr int transportFailuresToGiveUp = 2;

namespace msg {
const QString noAddress = QStringLiteral("No system address");
const QString noConnection =
    QStringLiteral("Could not connect to the system, check the connection and try again");
const QString stopped = QStringLiteral("Measurement stopped by user");
const QString complete = QStringLiteral("Measurement complete");
const QString targetNotReached = QStringLiteral(
    "Could not achieve target current, try using a lower target current or higher voltage maximum");
const QString tooConductive =
    QStringLiteral("No change in voltage measured, sample may be too conductive to measure.");
const QString noVoltageChange =
    QStringLiteral("No change in voltage measured, try using a higher target current");
const QString tooResistive =
    QStringLiteral("Could not apply target current, sample may be too resistive to measure.");
const QString systemLimit = QStringLiteral(
    "Measured current greater than system limit (200 mA), your sample may be too conductive");
const QString tooFewPoints =
    QStringLiteral("Too few data points, try using a smaller voltage increment");
QString noValidReading(int repeats) {
    return QStringLiteral("None of the %1 repeats gave a valid reading, check the contact of the "
                          "probes with the sample and try again")
        .arg(repeats);
}
QString someValidReadings(int valid, int repeats) {
    return QStringLiteral("Only %1 of %2 repeats gave a valid reading").arg(valid).arg(repeats);
}
// Used during the ramp, when the instrument itself reports its limit; the two over-limit texts
// below are chosen afterwards from the measured current.
QString limitReached(const QString& limit) {
    return QStringLiteral("Current limit reached for this range (%1), try using a higher current "
                          "range or smaller voltage increment")
        .arg(limit);
}
QString overLimitFewPoints(const QString& limit) {
    return QStringLiteral("Measured current over limit for this range (%1), try using a higher "
                          "current range or smaller voltage increment")
        .arg(limit);
}
QString overLimit(const QString& limit) {
    return QStringLiteral(
               "Measured current over limit for this range (%1), try using a higher current range")
        .arg(limit);
}
} // namespace msg

void pause(double seconds) {
    malvorin::pauseFor(seconds);
}

// For commands that are written without waiting for an answer. The queries leave it out, because
// their replies are used or at least awaited.
const CallOptions noReply{.response = false};

// Being noreturn, it lets the helpers below end on a call to it without returning a value. During
// a repeat the ParseError costs that repeat only; elsewhere in the run it ends the run as an
// unexpected error.
[[noreturn]] void wrongShape(const char* what, const malvorin::Reply& reply) {
    throw malvorin::ParseError(fmt::format("expected {} in the reply, got {}", what,
                                           malvorin::kindName(malvorin::kindOf(reply))));
}

double realOf(const malvorin::Reply& reply) {
    if (auto* v = std::get_if<double>(&reply))
        return *v;
    wrongShape("a number", reply);
}

// First row of a one-row matrix "[voltage,current]".
std::pair<double, double> voltageAndCurrent(const malvorin::Reply& reply) {
    auto* m = std::get_if<malvorin::Matrix>(&reply);
    // Further rows and columns are tolerated and ignored; only a first row with fewer than two
    // values is refused.
    if (!m || m->empty() || m->front().size() < 2)
        wrongShape("a matrix of voltage and current", reply);
    return {m->front()[0], m->front()[1]};
}

double firstElement(const malvorin::Reply& reply) {
    auto* v = std::get_if<malvorin::Vector>(&reply);
    if (!v || v->empty())
        wrongShape("a vector", reply);
    return v->front();
}

// Four decimals, as the factor lines show them; a NaN of either sign is "nan".
QString fourDecimals(double value) {
    // Formatting a NaN directly would print "-nan" when its sign bit is set.
    if (std::isnan(value))
        return QStringLiteral("nan");
    return QString::fromStdString(fmt::format("{:.4f}", value));
}

// A factor multiplies the sheet resistance: one that is zero, negative or not
// a finite number would give a wrong result that looks like a measurement.
std::optional<QString> unusableFactor(const RunFactor& geometric, const RunFactor& thickness) {
    // Both tests are needed: infinity is greater than zero, and a finite factor may still be zero
    // or negative.
    auto usable = [](double f) { return std::isfinite(f) && f > 0; };
    if (!usable(geometric.value))
        return QStringLiteral("Cannot measure with a correction factor of %1: check the probe "
                              "spacing and the sample size")
            .arg(fourDecimals(geometric.value));
    if (!usable(thickness.value))
        return QStringLiteral("Cannot measure with a thickness correction factor of %1: check "
                              "the thickness and the probe spacing")
            .arg(fourDecimals(thickness.value));
    return std::nullopt;
}

std::shared_ptr<spdlog::logger> logger() {
    return malvorin::logging::namedLogger("Measurement");
}

// A failure of the link itself, as opposed to a reply of the wrong shape.
bool isTransportFailure(const std::exception& e) {
    // These types decide two things: whether a failed repeat counts towards giving up, and whether
    // the run ends with a lost-link warning rather than as an unexpected error.
    return dynamic_cast<const malvorin::TimeoutError*>(&e) ||
           dynamic_cast<const malvorin::ConnectionClosedError*>(&e) ||
           dynamic_cast<const malvorin::WriteTimeoutError*>(&e);
}

// The warning for an instrument that was lost or stopped answering; nothing
// for other failures.
std::optional<QString> lostLinkWarning(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. The time-out has its
        // own handler ahead of the general one because its text names the wait and the command.
        std::rethrow_exception(error);
    } catch (const malvorin::TimeoutError& e) {
        // An exception that carries no positive duration falls back on the general reply time-out,
        // so the message does not speak of 0 s.
        const double seconds = e.seconds() > 0 ? e.seconds() : malvorin::replyTimeout();
        QString text = QStringLiteral("The instrument did not answer within %1 s")
                           .arg(QString::number(seconds, 'g', 6));
        if (!e.command().empty())
            text += QStringLiteral(" (command '%1')").arg(QString::fromStdString(e.command()));
        return text + QStringLiteral(", check that it is switched on and connected");
    } catch (const std::exception& e) {
        // Another kind of exception drops out of the handler to the nullopt at the end, which
        // tells handleFailure() that the link is not to blame.
        if (isTransportFailure(e))
            return QStringLiteral("Connection to the instrument lost: ") +
                   QString::fromUtf8(e.what());
    } catch (...) {
    }
    return std::nullopt;
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const malvorin::CancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString whatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}

} // namespace

// Working values of one run.
struct RunState {
    // The set voltage starts as the integer 0 (sent as "0") and becomes a
    // running sum of increments (sent as e.g. "0.060000000000000005").
    bool setVIsInteger = true;
    // During the ramp this is the voltage of the coming step, so after the ramp it lies one
    // increment beyond the last voltage applied.
    double setV = 0;
    double smuI = 0;
    double vsenseV = 0;
    int loop = 0;
    QVector<double> loopArray;

    Element setVoltage() const { return setVIsInteger ? Element(0) : Element(setV); }
    // The measurement voltage with the current reversed.
    Element reversedVoltage() const { return setVIsInteger ? Element(0) : Element(-setV); }
    // The first call switches the voltage to floating point for the rest of the run, even if a
    // later sum comes back to zero.
    void step(double delta) {
        setV += delta;
        setVIsInteger = false;
    }
};

// The names of the two channels are read from s_, since settings has been moved from by then.
// Members are initialised in the order the class declares them, so s_ has to be declared before
// smu_ and vsense_.
MeasurementRun::MeasurementRun(RunReport& report, RunSettings settings)
    : report_(report), s_(std::move(settings)), smu_(s_.smu.toStdString()),
      vsense_(s_.vsense.toStdString()) {
    result_.settings = s_;
    // In amperes and with its sign, which decides the direction of the ramp.
    result_.targetCurrent = s_.targetAmperes();
}

// Every return path hands back result_ with an outcome set by endWith(). A missing address or a
// failed opening ends here, before there is a device that would need the end sequence.
RunResult MeasurementRun::execute() {
    result_.started = QDateTime::currentDateTime();
    report_.controlsEnabled(false);
    report_.runBegins();
    if (s_.R740addr.isEmpty()) {
        report_.warning(msg::noAddress);
        releaseControls();
        endWith(RunOutcome::Refused, msg::noAddress);
        return result_;
    }
    QString reason;
    std::unique_ptr<Device> dev = open(reason);
    if (!dev) {
        logger()->error("Could not open the instrument at {}: {}", address(), reason.toStdString());
        const QString warning =
            msg::noConnection + QStringLiteral(" (") + reason + QLatin1Char(')');
        report_.warning(warning);
        releaseControls();
        endWith(RunOutcome::Failed, warning);
        // An instrument that could not be opened is flagged like one that was lost during the run.
        result_.instrumentLost = true;
        return result_;
    }
    // A stop request ends a wait for a reply, not only the next step.
    dev->set_cancel_flag(&report_.stopRequest());
    // An error comes back only when handleFailure() found neither a stop nor a lost link. The
    // device is destroyed before that error is reported, so the link is no longer held while the
    // report is handled.
    const std::exception_ptr error = measureOn(*dev);
    dev.reset();
    if (error)
        report_.unexpectedError(error);
    return result_;
}

std::string MeasurementRun::address() const {
    return s_.conntype.toStdString() + " " + s_.R740addr.toStdString();
}

// Gives nullptr with the cause in reason, both for an unknown connection type and for a
// std::exception thrown while connecting, so the caller has one failure path.
std::unique_ptr<Device> MeasurementRun::open(QString& reason) {
    const std::string address = s_.R740addr.toStdString();
    try {
        if (s_.conntype == QLatin1String(SettingsKeys::usb))
            return std::make_unique<Device>(address);
        if (s_.conntype == QLatin1String(SettingsKeys::ethernet))
            return Device::Network(address);
        reason = QStringLiteral("unknown connection type '%1'").arg(s_.conntype);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    return nullptr;
}

// Turns whatever measure() throws into a value, so that execute() can drop the device first and
// report afterwards.
std::exception_ptr MeasurementRun::measureOn(Device& dev) {
    try {
        measure(dev);
        return nullptr;
    } catch (...) {
        return handleFailure(dev, std::current_exception());
    }
}

// A stop that ended a wait, a lost link and a reply time-out are ends the user
// can act on; anything else goes on to the crash reporter.
std::exception_ptr MeasurementRun::handleFailure(Device& dev, const std::exception_ptr& error) {
    // Cancellation is looked at first: it is the user's wish and must not be presented as a
    // failure of the instrument.
    if (isCancellation(error)) {
        logger()->info("Stop request ended a wait for the instrument at {}", address());
        try {
            // The stop sequence talks to the instrument and can fail itself. stopByUser() records
            // the Stopped outcome before its first command, so the outcome stands and only the
            // controls remain to be released.
            stopByUser(dev);
        } catch (const std::exception& e) {
            logger()->error("The end sequence after the stop failed: {}", e.what());
            releaseControls();
        }
        return nullptr;
    }
    if (const auto warning = lostLinkWarning(error)) {
        logger()->error("Instrument at {} lost: {}", address(), whatOf(error).toStdString());
        // The outcome is recorded and the warning given before the recovery, which queries the
        // instrument again and may have to wait for a line that no longer answers.
        endWith(RunOutcome::Failed, *warning);
        result_.instrumentLost = true;
        report_.warning(*warning);
        recoverAfterError(&dev);
        return nullptr;
    }
    logger()->error("The run at {} ended in an unexpected error: {}", address(),
                    whatOf(error).toStdString());
    endWith(RunOutcome::Failed, whatOf(error));
    recoverAfterError(&dev);
    return error;
}

// A later call replaces an earlier one: if the end sequence of a refused run loses the link,
// handleFailure() turns Refused into Failed and the end time moves with it.
void MeasurementRun::endWith(RunOutcome outcome, const QString& message) {
    result_.outcome = outcome;
    result_.message = message;
    result_.ended = QDateTime::currentDateTime();
}

void MeasurementRun::releaseControls() {
    // Several end paths can pass through here in one run, for instance the end sequence and then
    // the recovery after it failed. The flag makes the report hear of it once.
    if (released_)
        return;
    released_ = true;
    report_.controlsEnabled(true);
}

MeasurementRun::End MeasurementRun::measure(Device& dev) {
    // The line is raised before any other command and lowered again by finish() or endSequence();
    // the pause lets it settle.
    dev["io digital write"](digitalLine, 1, noReply);
    pause(settleWait);
    report_.message(QStringLiteral("Connected"), QStringLiteral("g"));

    result_.serialNumber = dev.serial();

    dev[smu_]["set"]["range"](s_.range_, noReply);
    // The message shows the range read back from the instrument, not the one requested.
    const double rangeInForce = realOf(dev[smu_]["get"]["range"]());
    report_.message(QString::fromStdString("Range set to " + fmt::format("{:.0f}", rangeInForce)));

    dev[smu_]["set"]["osr"](s_.osr, noReply);
    // The clamp keeps the narrowing to int in bounds without hiding a strange code. Code 5 gives
    // index 4 and 2^11 = 2048 samples, while 64 would need the exponent 70, for which
    // samplesPerCode() answers 0.
    const long long code = std::llround(realOf(dev[smu_]["get"]["osr"]()));
    report_.message(QStringLiteral("OSR set to %1")
                        .arg(InputLimits::samplesPerCode(int(std::clamp(code, -64LL, 64LL)))));

    dev[vsense_]["set"]["osr"](s_.osr, noReply);
    dev[vsense_]["get"]["osr"]();

    // judge() later compares the measured current with this same limit.
    dev[smu_]["set"]["limiti"](s_.i_limit, noReply);

    RunState state;
    findFactors();

    // The factors are settled before the ramp, so a sample that cannot be evaluated is refused
    // before the ramp applies a voltage to it.
    if (const auto problem = unusableFactor(result_.factor, result_.thicknessFactor)) {
        warnAndDisconnect(dev, *problem, RunOutcome::Refused);
        return End::Early;
    }

    if (isNewerModel(dev))
        setChannelsEnabled(dev, 1);

    // A phase that returns Early has already recorded its outcome and run the end sequence, so
    // nothing more may be sent to the device here.
    if (ramp(dev, state) == End::Early)
        return End::Early;
    if (judge(dev, state) == End::Early)
        return End::Early;
    if (repeatMeasurements(dev, state) == End::Early)
        return End::Early;
    compareDirections();
    finish(dev);
    return End::Complete;
}

// The factors of both modes, the mode's own for the run, and the lines that
// say where they came from: the published value beyond the tables, or more
// than 0.1 % from the physics inside them.
void MeasurementRun::findFactors() {
    using Correction::FactorMode;
    const FactorMode mode = s_.options.factorMode;
    const auto geometricIn = [&](FactorMode m) {
        // A positive site factor replaces the computed one in both modes, so published and exact
        // are then the same value.
        return s_.siteFactor > 0
                   ? Correction::CorrectionValue{s_.siteFactor, false, Correction::Source::Formula}
                   : Correction::factorDetailed(s_.spacing, s_.geometry, s_.diameter, s_.length,
                                                s_.width, m);
    };
    // Both modes are worked out whichever one is in force, because the result keeps both values
    // and the disagreement note compares them.
    const Correction::CorrectionValue published = geometricIn(FactorMode::Published);
    const Correction::CorrectionValue exact = geometricIn(FactorMode::Exact);
    const Correction::CorrectionValue& geometric = mode == FactorMode::Exact ? exact : published;
    result_.publishedFactor = published.value;
    result_.exactFactor = exact.value;
    result_.factor = {geometric.value, geometric.byRule, geometric.source};
    report_.message(QStringLiteral("Correction factor: ") + fourDecimals(result_.factor.value));
    const QString which = QStringLiteral("Correction factor");
    if (const auto note = Correction::beyondTableNote(which, geometric))
        report_.note(*note);
    // The note points to the exact mode, so it has no place in a run that already uses it.
    if (mode == FactorMode::Published)
        if (const auto note =
                Correction::disagreementNote(which, published, exact, report_.exactModeHint()))
            report_.note(*note);
    // A thickness of 0 means no thickness correction: the thickness fields of result_ keep their
    // initial values, and execution goes on with those.
    if (s_.thickness == 0)
        return;
    const auto thickPublished =
        Correction::thickFactorDetailed(s_.spacing, s_.thickness, FactorMode::Published);
    const auto thickExact =
        Correction::thickFactorDetailed(s_.spacing, s_.thickness, FactorMode::Exact);
    const auto& thick = mode == FactorMode::Exact ? thickExact : thickPublished;
    result_.publishedThicknessFactor = thickPublished.value;
    result_.exactThicknessFactor = thickExact.value;
    result_.thicknessFactor = {thick.value, thick.byRule, thick.source};
    report_.message(QStringLiteral("Thickness correction factor: ") +
                    fourDecimals(result_.thicknessFactor.value));
    const QString thickWhich = QStringLiteral("Thickness correction factor");
    if (const auto note = Correction::beyondTableNote(thickWhich, thick))
        report_.note(*note);
    if (mode == FactorMode::Published)
        if (const auto note = Correction::disagreementNote(thickWhich, thickPublished, thickExact,
                                                           report_.exactModeHint()))
            report_.note(*note);
}

// Raises the voltage from 0 in steps of v_inc, towards the sign of the target, and records source
// voltage, source current and sensed voltage at each step. It ends once the current exceeds the
// target or the next voltage would exceed the maximum. With a target of 1 mA and 0.5 V steps that
// read 0, 0.4, 0.8 and 1.2 mA, it stops after 1.5 V, leaving setV at 2.0.
MeasurementRun::End MeasurementRun::ramp(Device& dev, RunState& state) {
    const double target = result_.targetCurrent;
    int stepNumber = 0;
    // The current tested is that of the previous step, the voltage that of the coming one.
    // Absolute values let one condition serve both signs.
    while (std::fabs(state.smuI) <= std::fabs(target) &&
           std::fabs(state.setV) <= std::fabs(s_.v_max)) {
        if (report_.stopRequest()) {
            stopByUser(dev);
            return End::Early;
        }
        dev[smu_]["set"]["voltage"](state.setVoltage(), noReply);
        // The total is passed as 0, since the number of steps depends on the currents still to be
        // measured.
        report_.progress(QStringLiteral("ramp"), ++stepNumber, 0, state.setV);

        if (isNewerModel(dev)) {
            // Asked after the voltage is set and before measuring, so a step taken at the limit
            // does not enter the data. A reply that is not text, or differs from complianceReply,
            // lets the ramp go on.
            const malvorin::Reply error = dev[smu_]["get"]["error"]();
            const auto* text = std::get_if<std::string>(&error);
            if (text && *text == complianceReply) {
                warnAndDisconnect(dev, msg::limitReached(s_.ilimitstr), RunOutcome::Refused);
                return End::Early;
            }
        }

        const auto [volts, amps] = voltageAndCurrent(dev[smu_]["measure"]());
        state.smuI = amps;
        state.vsenseV = firstElement(dev[vsense_]["measure"]());

        // The three arrays grow together, one entry per step, because the plots and the
        // correlations pair them by index.
        result_.smuV.append(volts);
        result_.smuI.append(state.smuI);
        result_.vsenseV.append(state.vsenseV);
        report_.plot(result_.smuV, result_.smuI, 0);
        report_.plot(result_.smuI, result_.vsenseV, 1);

        // A zero target would never step the voltage; CheckedRun refuses one before a run.
        if (target > 0)
            state.step(s_.v_inc);
        else if (target < 0)
            state.step(-s_.v_inc);
    }
    // Takes the source back to 0 V before the ramp is judged.
    dev[smu_]["oneshot"](0);
    return End::Complete;
}

// Decides whether the ramp is fit to base the repeats on. The tests go in order of priority and
// the first that applies supplies the only warning: target not reached, no usable change in the
// sensed voltage, a source curve that is not straight, then current over the limit or too few
// points.
MeasurementRun::End MeasurementRun::judge(Device& dev, const RunState& state) {
    const int n = result_.smuV.size();
    // A correlation needs two points; 0 for fewer falls below the threshold. The sign is kept, so
    // a strong negative correlation fails too. A negative target still gives a positive one here,
    // as voltage and current fall together.
    const double smulinear = n < 2 ? 0.0 : pearson(result_.smuV, result_.smuI);
    const double vslinear = n < 2 ? 0.0 : pearson(result_.smuI, result_.vsenseV);
    const double target = std::fabs(result_.targetCurrent);
    const double current = std::fabs(state.smuI);

    QString warning;
    if (std::fabs(state.setV) >= std::fabs(s_.v_max) && current < target) {
        warning = msg::targetNotReached;
    } else if (state.vsenseV - result_.vsenseV.value(0) == 0 || vslinear < linearityThreshold) {
        // Without a change in voltage, a target above 140 mA leaves little room for a higher
        // current, so the sample is named as the cause; below that the advice is to raise the
        // target.
        warning = target > highTargetThreshold ? msg::tooConductive : msg::noVoltageChange;
    } else if (smulinear < linearityThreshold) {
        warning = target < lowTargetThreshold ? msg::tooResistive : msg::targetNotReached;
    } else {
        // A single point has already been caught above, as its sensed voltage equals the first
        // one. Too few therefore means exactly two points by the time this is reached.
        const bool over = current > std::fabs(s_.i_limit);
        const bool few = n < minimumRampPoints;
        // The combined case comes first so that its text can also suggest a smaller increment.
        // Range code 1 is the 200 mA range, the highest, where advice to choose a higher one would
        // be useless.
        if (over && few)
            warning = msg::overLimitFewPoints(s_.ilimitstr);
        else if (over && s_.range_ == 1)
            warning = msg::systemLimit;
        else if (over)
            warning = msg::overLimit(s_.ilimitstr);
        else if (few)
            warning = msg::tooFewPoints;
    }
    if (warning.isEmpty())
        return End::Complete;
    warnAndDisconnect(dev, warning, RunOutcome::Refused);
    return End::Early;
}

// Takes the repeats at the voltage the ramp ended on and collects one sheet resistance from each
// that succeeds. A lost repeat is not made up for: it uses up its number and leaves no entry in
// the result arrays.
MeasurementRun::End MeasurementRun::repeatMeasurements(Device& dev, RunState& state) {
    report_.message(QStringLiteral("Measuring sheet resistance"));
    const double target = result_.targetCurrent;
    const double factors = result_.factor.value * result_.thicknessFactor.value;

    // The measurement voltage is the last voltage the ramp applied.
    if (target > 0)
        state.step(-s_.v_inc);
    else if (target < 0)
        state.step(s_.v_inc);

    // Counts consecutive failures only: time-outs in repeats 3 and 4 end the run, while in 3 and 5
    // they do not if 4 succeeded or merely gave a malformed reply.
    int transportFailures = 0;
    while (state.loop < s_.repeats) {
        if (report_.stopRequest()) {
            stopByUser(dev);
            return End::Early;
        }
        report_.progress(QStringLiteral("repeat"), state.loop + 1, s_.repeats, state.setV);
        CurrentReversal::Readings readings;
        try {
            readings = readRepeat(dev, state);
        } catch (const std::exception& e) {
            // A stop request also arrives as an exception; swallowed here it would pass for a lost
            // repeat, so it goes on to handleFailure().
            if (dynamic_cast<const malvorin::CancelledError*>(&e))
                throw;
            logger()->warn("Repeat {} of {} lost: {}", state.loop + 1, s_.repeats, e.what());
            // A failed exchange costs this repeat only, unless the line has
            // failed twice in a row: then it is gone, and waiting out every
            // remaining repeat would only delay the warning.
            transportFailures = isTransportFailure(e) ? transportFailures + 1 : 0;
            // The rethrown error reaches handleFailure(), which words it as a lost link.
            if (transportFailures >= transportFailuresToGiveUp)
                throw;
            ++state.loop;
            continue;
        }
        transportFailures = 0;
        recordRepeat(readings, factors);
        // Back to 0 V between repeats. This lies outside the try block, so a failure here ends the
        // run instead of costing one repeat.
        dev[smu_]["oneshot"](0);
        ++state.loop;
        // The repeat's number is stored, not its position, which keeps the plot right after a
        // loss: with repeat 2 of 3 lost, the points stand at 1 and 3.
        state.loopArray.append(state.loop);
        report_.plot(state.loopArray, result_.sheetResistances, 2);
    }
    result_.validRepeats = int(result_.validSheetResistances().size());
    if (result_.validRepeats == 0) {
        // The last repeat may have failed with the voltage applied and skipped the return to 0 V
        // in the loop.
        dev[smu_]["oneshot"](0);
        warnAndDisconnect(dev, msg::noValidReading(s_.repeats), RunOutcome::Failed);
        return End::Early;
    }
    // Some valid repeats are enough for a result; the user is told and the run goes on to its
    // normal end.
    if (result_.validRepeats < s_.repeats)
        report_.message(msg::someValidReadings(result_.validRepeats, s_.repeats),
                        QStringLiteral("r"));
    return End::Complete;
}

// One repeat's readings: a 0 V reference, then the measurement voltage and,
// with the current reversed, its negative.
CurrentReversal::Readings MeasurementRun::readRepeat(Device& dev, const RunState& state) {
    CurrentReversal::Readings r;
    // The order matters: the reference has to be read at 0 V before the measurement voltage is
    // applied, because both directions are later taken as differences from it. The current is the
    // second value of each pair.
    r.i0 = voltageAndCurrent(dev[smu_]["oneshot"](0)).second;
    pause(zeroReferenceWait);
    r.v0 = firstElement(dev[vsense_]["measure"]());
    pause(applyWait);
    r.iForward = voltageAndCurrent(dev[smu_]["oneshot"](state.setVoltage())).second;
    r.vForward = firstElement(dev[vsense_]["measure"]());
    // Without reversal the reverse readings stay 0, and recordRepeat() does not look at them.
    if (s_.options.reverseCurrent) {
        pause(applyWait);
        r.iReverse = voltageAndCurrent(dev[smu_]["oneshot"](state.reversedVoltage())).second;
        r.vReverse = firstElement(dev[vsense_]["measure"]());
    }
    return r;
}

void MeasurementRun::recordRepeat(const CurrentReversal::Readings& r, double factors) {
    // In one direction the repeat is the plain change from the reference, and the forward and
    // reverse arrays stay empty.
    if (!s_.options.reverseCurrent) {
        const double dI = r.iForward - r.i0;
        const double dV = r.vForward - r.v0;
        result_.repeatI.append(dI);
        result_.repeatV.append(dV);
        result_.sheetResistances.append(CurrentReversal::sheetResistance(factors, dV, dI));
        return;
    }
    // All five arrays get their entry together, so that compareDirections() can match them by
    // index.
    const CurrentReversal::Repeat repeat = CurrentReversal::evaluate(r, factors);
    result_.repeatI.append(repeat.deltaI);
    result_.repeatV.append(repeat.deltaV);
    result_.sheetResistances.append(repeat.sheetResistance);
    result_.forwardSheetResistances.append(repeat.forwardSheetResistance);
    result_.reverseSheetResistances.append(repeat.reverseSheetResistance);
}

// After reversed repeats: how far the two directions are apart, and a
// warning past the limit. The result stands either way.
void MeasurementRun::compareDirections() {
    if (!s_.options.reverseCurrent)
        return;
    const double percent = CurrentReversal::differencePercent(
        result_.sheetResistances, result_.forwardSheetResistances, result_.reverseSheetResistances);
    report_.message(CurrentReversal::differenceLine(percent));
    // Written as a negation so that NaN, which fails every comparison, counts as disagreement.
    // With a limit of 1 %, exactly 1 passes and 2.02 does not.
    result_.directionsDisagree = !(percent <= s_.options.reverseLimitPercent);
    if (result_.directionsDisagree) {
        const QString warning =
            CurrentReversal::disagreementWarning(percent, s_.options.reverseLimitPercent);
        logger()->warn("{}", warning.toStdString());
        report_.message(warning, QStringLiteral("r"));
    }
}

// The end of a run that succeeded. Unlike endSequence() it closes the device and releases the
// controls last, after the records have been handed over for saving.
void MeasurementRun::finish(Device& dev) {
    dev.set_cancel_flag(nullptr); // the stop is honoured up to the last repeat
    dev[smu_]["oneshot"](0);
    report_.results(result_.validSheetResistances(), s_.thickness);
    if (isNewerModel(dev))
        setChannelsEnabled(dev, 0);
    dev["io digital write"](digitalLine, 0, noReply);
    pause(settleWait);
    dev.close();
    // Set before publishing, so that the published result already carries its outcome and end
    // time. An exception from the saving below would still replace it with Failed.
    endWith(RunOutcome::Completed, msg::complete);
    if (s_.save) {
        const RunRecords records = RunRecords::build(result_);
        // The save handler says "Data saved" once the files are written; it
        // finds the whole result in lastResult() for the document beside them.
        report_.publish(result_);
        report_.save(records.iv, records.results, records.settings);
    }
    report_.message(QStringLiteral("Disconnected"), QStringLiteral("b"));
    report_.message(msg::complete, QStringLiteral("g"));
    releaseControls();
}

// Asks the instrument on every call, which costs one exchange per ramp step and can throw like any
// other query. As a side effect it notes the model in the result, whichever one answers; a reply
// that is not text counts as not newer.
bool MeasurementRun::isNewerModel(Device& dev) {
    const malvorin::Reply reply = dev["product id"]();
    const auto* text = std::get_if<std::string>(&reply);
    if (text)
        result_.model = QString::fromStdString(*text);
    return text && *text == newerModel;
}

// Each channel gets its own settling pause, so a call takes at least 0.1 s.
void MeasurementRun::setChannelsEnabled(Device& dev, int on) {
    dev[smu_]["set"]["enabled"](on, noReply);
    pause(settleWait);
    dev[vsense_]["set"]["enabled"](on, noReply);
    pause(settleWait);
}

void MeasurementRun::endSequence(Device& dev) {
    // The end sequence runs to its end even when a stop ended the run.
    dev.set_cancel_flag(nullptr);
    // The controls are released before the first exchange, so the window is usable again even if
    // the instrument no longer answers. The outcome is not set here; callers record it beforehand.
    releaseControls();
    if (isNewerModel(dev))
        setChannelsEnabled(dev, 0);
    dev["io digital write"](digitalLine, 0, noReply);
    pause(settleWait);
    report_.message(QStringLiteral("Disconnected"), QStringLiteral("b"));
}

void MeasurementRun::stopByUser(Device& dev) {
    // The stop flag is still raised at this point and would cut short the wait for the reply to
    // the command below, so it is detached first.
    dev.set_cancel_flag(nullptr);
    endWith(RunOutcome::Stopped, msg::stopped);
    dev[smu_]["oneshot"](0);
    report_.message(msg::stopped, QStringLiteral("r"));
    endSequence(dev);
}

// Serves both refused and failed runs; the caller chooses the outcome. The warning goes out before
// the end sequence, which may throw if the link fails.
void MeasurementRun::warnAndDisconnect(Device& dev, const QString& message, RunOutcome outcome) {
    endWith(outcome, message);
    report_.warning(message);
    endSequence(dev);
}

// After an unexpected failure the instrument should not stay energised: try
// the end sequence once; if the link is gone too, still release the window.
void MeasurementRun::recoverAfterError(Device* dev) {
    if (dev) {
        try {
            // The failure may have come with the source at a voltage (either
            // direction of a repeat); a command that awaits no answer still
            // reaches an instrument that has stopped answering.
            (*dev)[smu_]["set"]["voltage"](0, noReply);
            // If this throws after releasing the controls, the call at the end of the function has
            // no further effect. The exception is logged and goes no further, so the original
            // failure remains the one reported.
            endSequence(*dev);
            return;
        } catch (const std::exception& e) {
            logger()->error("Could not return the instrument at {} to idle: {}", address(),
                            e.what());
        }
    }
    releaseControls();
}
