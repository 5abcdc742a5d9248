// SPDX-License-Identifier: MIT
#include "SheetResistivity.h"

#include "malvorin/Device.h"
#include "malvorin/Errors.h"
#include "malvorin/Pause.h"
#include "measurement/Pearson.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/submodules/Correction.h"

#include <cmath>
#include <fmt/format.h>

using malvorin::CallOptions;
using malvorin::Device;
using malvorin::Element;

namespace {

constexpr int digitalLine = 54;
constexpr double settleWait = 0.05;
constexpr double zeroReferenceWait = 0.01;
constexpr double applyWait = 0.1;
constexpr double linearityThreshold = 0.9;
constexpr double highTargetThreshold = 0.14;
constexpr double lowTargetThreshold = 5e-08;
constexpr int minimumRampPoints = 3;
constexpr double pi = 3.141592653589793;
constexpr double ln2 = 0.6931471805599453;
const char* const newerModel = "R-860";
const std::string complianceReply("true\0", 5);

struct RangeRow {
    int code;
    double unit;
    double limit;
    const char* limitText;
};
// The limit of each range lies 5 % above the maximum its name states (12.5 %
// for the 200 mA range); it is sent as the current limit and checked after the ramp.
const RangeRow rangeTable[] = {
    {1, 0.001, 0.225, "200 mA"},        {2, 0.001, 0.021, "20 mA"},
    {3, 1e-06, 0.0021, "2000 \u00B5A"}, {4, 1e-06, 0.00021, "200 \u00B5A"},
    {5, 1e-06, 2.1e-05, "20 \u00B5A"},
};

namespace msg {
const QString noAddress = QStringLiteral("No system address");
const QString noConnection =
    QStringLiteral("Could not connect to the system, check the connection and try again");
const QString stopped = QStringLiteral("Measurement stopped by user");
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

QString key(const char* name) {
    return QString::fromLatin1(name);
}

void pause(double seconds) {
    malvorin::pauseFor(seconds);
}

const CallOptions noReply{.response = false};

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

bool textEquals(const malvorin::Reply& reply, const std::string& expected) {
    auto* s = std::get_if<std::string>(&reply);
    return s && *s == expected;
}

} // namespace

// Working values of one run.
struct RunState {
    // The set voltage starts as the integer 0 (sent as "0") and becomes a
    // running sum of increments (sent as e.g. "0.060000000000000005").
    bool setVIsInteger = true;
    double setV = 0;
    double smuI = 0;
    double vsenseV = 0;
    int loop = 0;
    QVector<double> loopArray;

    Element setVoltage() const { return setVIsInteger ? Element(0) : Element(setV); }
    void step(double delta) {
        setV += delta;
        setVIsInteger = false;
    }
};

SheetResistivity::SheetResistivity(QObject* parent) : QThread(parent) {
    qRegisterMetaType<QVector<double>>("QVector<double>");
    qRegisterMetaType<Table>("Table");
    qRegisterMetaType<std::exception_ptr>("std::exception_ptr");
}

SheetResistivity::~SheetResistivity() {
    stop = true;
    wait();
}

void SheetResistivity::set_conn(const QString& type, const QString& address) {
    conntype = type;
    R740addr = address;
}

void SheetResistivity::set_smu(int index) {
    if (index == 0 || index == 1)
        smu = index == 0 ? QStringLiteral("smu1") : QStringLiteral("smu2");
}

void SheetResistivity::set_vsense(int index) {
    if (index == 0 || index == 1)
        vsense = index == 0 ? QStringLiteral("vsense1") : QStringLiteral("vsense2");
}

void SheetResistivity::set_range(int index) {
    if (index < 0 || index >= int(std::size(rangeTable)))
        return;
    const RangeRow& row = rangeTable[index];
    range_ = row.code;
    i_unit = row.unit;
    i_limit = row.limit;
    ilimitstr = QString::fromUtf8(row.limitText);
}

void SheetResistivity::set_osr(int index) {
    if (index >= 0 && index <= 8)
        osr = index + 1;
}

void SheetResistivity::set_spacing(double mm) {
    spacing = mm;
}
void SheetResistivity::set_i_target(double value) {
    i_target = value;
}
void SheetResistivity::set_v_max(double volts) {
    v_max = volts;
}
void SheetResistivity::set_v_inc(double volts) {
    v_inc = volts;
}
void SheetResistivity::set_repeats(int count) {
    repeats = count;
}
void SheetResistivity::set_thickness(double micrometres) {
    thickness = micrometres * 1e-06;
}
void SheetResistivity::set_geometry(const QString& name) {
    geometry = name;
}
void SheetResistivity::set_diameter(double mm) {
    diameter = mm;
}
void SheetResistivity::set_length(double mm) {
    length = mm;
}
void SheetResistivity::set_width(double mm) {
    width = mm;
}
void SheetResistivity::set_save(bool on) {
    save = on;
}
void SheetResistivity::set_stop() {
    stop = true;
}

void SheetResistivity::run() {
    emit disable(false);
    emit resetgui();
    running = true;
    stop = false;

    if (R740addr.isEmpty()) {
        emit warnsend(msg::noAddress);
        emit disable(true);
        running = false;
        return;
    }
    std::unique_ptr<Device> dev = open();
    if (!dev) {
        emit warnsend(msg::noConnection);
        emit disable(true);
        running = false;
        return;
    }
    try {
        measure(*dev);
    } catch (...) {
        auto error = std::current_exception();
        recoverAfterError(dev.get());
        dev.reset();
        emit unexpectedError(error);
    }
}

std::unique_ptr<Device> SheetResistivity::open() {
    const std::string address = R740addr.toStdString();
    try {
        if (conntype == QLatin1String(SettingsKeys::usb))
            return std::make_unique<Device>(address);
        if (conntype == QLatin1String(SettingsKeys::ethernet))
            return Device::Network(address);
    } catch (const std::exception&) {
    }
    return nullptr;
}

SheetResistivity::End SheetResistivity::measure(Device& dev) {
    const std::string s = smu.toStdString();
    const std::string v = vsense.toStdString();

    dev["io digital write"](digitalLine, 1, noReply);
    pause(settleWait);
    emit text(QStringLiteral("Connected"), QStringLiteral("g"));

    dev.serial();

    dev[s]["set"]["range"](range_, noReply);
    const double rangeInForce = realOf(dev[s]["get"]["range"]());
    emit text(QString::fromStdString("Range set to " + fmt::format("{:.0f}", rangeInForce)));

    dev[s]["set"]["osr"](osr, noReply);
    const double k = realOf(dev[s]["get"]["osr"]());
    emit text(QString::fromStdString("OSR set to " + fmt::format("{:.0f}", std::pow(2.0, 6 + k))));

    dev[v]["set"]["osr"](osr, noReply);
    dev[v]["get"]["osr"]();

    dev[s]["set"]["limiti"](i_limit, noReply);

    RunState state;
    smu_V_array = {};
    smu_I_array = {};
    Vsense_array = {};
    sheet_res_array = {};

    const auto geometric = Correction::factorDetailed(spacing, geometry, diameter, length, width);
    factor = geometric.value;
    factor_by_rule = geometric.byRule;
    emit text(QString::fromStdString("Correction factor: " + fmt::format("{:.4f}", factor)));
    if (thickness != 0) {
        const auto thick = Correction::thickFactorDetailed(spacing, thickness);
        thick_fact = thick.value;
        thick_fact_by_rule = thick.byRule;
        emit text(QString::fromStdString("Thickness correction factor: " +
                                         fmt::format("{:.4f}", thick_fact)));
    } else {
        thick_fact = 1;
        thick_fact_by_rule = true;
    }

    i_target = i_target * i_unit;
    if (v_max < 0 && i_target > 0)
        i_target = -i_target;

    if (isNewerModel(dev))
        setChannelsEnabled(dev, 1);

    if (ramp(dev, state) == End::Early)
        return End::Early;
    if (judge(dev, state) == End::Early)
        return End::Early;
    if (repeatMeasurements(dev, state) == End::Early)
        return End::Early;
    finish(dev);
    return End::Complete;
}

SheetResistivity::End SheetResistivity::ramp(Device& dev, RunState& state) {
    const std::string s = smu.toStdString();
    const std::string v = vsense.toStdString();
    int stepNumber = 0;
    while (std::fabs(state.smuI) <= std::fabs(i_target) &&
           std::fabs(state.setV) <= std::fabs(v_max)) {
        if (stop) {
            stopByUser(dev);
            return End::Early;
        }
        dev[s]["set"]["voltage"](state.setVoltage(), noReply);
        emit progress(QStringLiteral("ramp"), ++stepNumber, 0, state.setV);

        if (isNewerModel(dev) && textEquals(dev[s]["get"]["error"](), complianceReply)) {
            warnAndDisconnect(dev, msg::limitReached(ilimitstr));
            return End::Early;
        }

        const auto [volts, amps] = voltageAndCurrent(dev[s]["measure"]());
        state.smuI = amps;
        state.vsenseV = firstElement(dev[v]["measure"]());

        smu_V_array.append(volts);
        smu_I_array.append(state.smuI);
        Vsense_array.append(state.vsenseV);
        emit plotdata(smu_V_array, smu_I_array, 0);
        emit plotdata(smu_I_array, Vsense_array, 1);

        if (i_target > 0)
            state.step(v_inc);
        else if (i_target < 0)
            state.step(-v_inc);
    }
    dev[s]["oneshot"](0);
    return End::Complete;
}

SheetResistivity::End SheetResistivity::judge(Device& dev, const RunState& state) {
    const int n = smu_V_array.size();
    const double smulinear = n < 2 ? 0.0 : pearson(smu_V_array, smu_I_array);
    const double vslinear = n < 2 ? 0.0 : pearson(smu_I_array, Vsense_array);
    const double target = std::fabs(i_target);
    const double current = std::fabs(state.smuI);

    QString warning;
    if (std::fabs(state.setV) >= std::fabs(v_max) && current < target) {
        warning = msg::targetNotReached;
    } else if (state.vsenseV - Vsense_array.value(0) == 0 || vslinear < linearityThreshold) {
        warning = target > highTargetThreshold ? msg::tooConductive : msg::noVoltageChange;
    } else if (smulinear < linearityThreshold) {
        warning = target < lowTargetThreshold ? msg::tooResistive : msg::targetNotReached;
    } else {
        const bool over = current > std::fabs(i_limit);
        const bool few = n < minimumRampPoints;
        if (over && few)
            warning = msg::overLimitFewPoints(ilimitstr);
        else if (over && range_ == 1)
            warning = msg::systemLimit;
        else if (over)
            warning = msg::overLimit(ilimitstr);
        else if (few)
            warning = msg::tooFewPoints;
    }
    if (warning.isEmpty())
        return End::Complete;
    warnAndDisconnect(dev, warning);
    return End::Early;
}

SheetResistivity::End SheetResistivity::repeatMeasurements(Device& dev, RunState& state) {
    const std::string s = smu.toStdString();
    const std::string v = vsense.toStdString();
    emit text(QStringLiteral("Measuring sheet resistance"));

    // The measurement voltage is the last voltage the ramp applied.
    if (i_target > 0)
        state.step(-v_inc);
    else if (i_target < 0)
        state.step(v_inc);
    smu_I_res_array = {};
    Vsense_res_array = {};

    while (state.loop < repeats) {
        if (stop) {
            stopByUser(dev);
            return End::Early;
        }
        emit progress(QStringLiteral("repeat"), state.loop + 1, repeats, state.setV);
        double i0 = 0, v0 = 0, i1 = 0, v1 = 0;
        try {
            i0 = voltageAndCurrent(dev[s]["oneshot"](0)).second;
            pause(zeroReferenceWait);
            v0 = firstElement(dev[v]["measure"]());
            pause(applyWait);
            i1 = voltageAndCurrent(dev[s]["oneshot"](state.setVoltage())).second;
            v1 = firstElement(dev[v]["measure"]());
        } catch (const std::exception&) {
            // A failed exchange costs this repeat only.
            ++state.loop;
            continue;
        }
        const double dI = i1 - i0;
        const double dV = v1 - v0;
        smu_I_res_array.append(dI);
        Vsense_res_array.append(dV);
        dev[s]["oneshot"](0);

        const double rs = std::fabs((factor * thick_fact * (pi * dV)) / (ln2 * dI));
        sheet_res_array.append(rs);
        ++state.loop;
        state.loopArray.append(state.loop);
        emit plotdata(state.loopArray, sheet_res_array, 2);
    }
    return End::Complete;
}

void SheetResistivity::finish(Device& dev) {
    dev[smu.toStdString()]["oneshot"](0);
    emit resultsend(sheet_res_array, thickness);
    if (isNewerModel(dev))
        setChannelsEnabled(dev, 0);
    dev["io digital write"](digitalLine, 0, noReply);
    pause(settleWait);
    dev.close();
    if (save)
        create_save_data(); // the save handler says "Data saved" once the files are written
    emit text(QStringLiteral("Disconnected"), QStringLiteral("b"));
    emit text(QStringLiteral("Measurement complete"), QStringLiteral("g"));
    emit disable(true);
    running = false;
}

bool SheetResistivity::isNewerModel(Device& dev) {
    return textEquals(dev["product id"](), newerModel);
}

void SheetResistivity::setChannelsEnabled(Device& dev, int on) {
    dev[smu.toStdString()]["set"]["enabled"](on, noReply);
    pause(settleWait);
    dev[vsense.toStdString()]["set"]["enabled"](on, noReply);
    pause(settleWait);
}

void SheetResistivity::disconnect(Device& dev) {
    emit disable(true);
    if (isNewerModel(dev))
        setChannelsEnabled(dev, 0);
    dev["io digital write"](digitalLine, 0, noReply);
    pause(settleWait);
    emit text(QStringLiteral("Disconnected"), QStringLiteral("b"));
    running = false;
}

void SheetResistivity::stopByUser(Device& dev) {
    dev[smu.toStdString()]["oneshot"](0);
    emit text(msg::stopped, QStringLiteral("r"));
    disconnect(dev);
}

void SheetResistivity::warnAndDisconnect(Device& dev, const QString& message) {
    emit warnsend(message);
    disconnect(dev);
}

// After an unexpected failure the instrument should not stay energised: try
// the end sequence once; if the link is gone too, still release the window.
void SheetResistivity::recoverAfterError(Device* dev) {
    if (dev) {
        try {
            disconnect(*dev);
            return;
        } catch (const std::exception&) {
        }
    }
    emit disable(true);
    running = false;
}

void SheetResistivity::create_save_data() {
    emit disable(false);

    Table iv;
    iv.push_back({QStringLiteral("Applied outer voltage (V)"),
                  QStringLiteral("Measured outer current (A)"),
                  QStringLiteral("Measured inner voltage (V)")});
    for (int i = 0; i < smu_V_array.size(); ++i)
        iv.push_back({smu_V_array[i], smu_I_array.value(i), Vsense_array.value(i)});

    Table results;
    const bool withThickness = thickness != 0;
    if (withThickness)
        results.push_back({QStringLiteral("Applied outer current (A)"),
                           QStringLiteral("Measured inner voltage (V)"),
                           QStringLiteral("Sheet resistance (Ohms/square)"),
                           QStringLiteral("Resistivity (Ohm.m)"),
                           QStringLiteral("Conductivity (S/m)")});
    else
        results.push_back({QStringLiteral("Applied outer current (A)"),
                           QStringLiteral("Measured inner voltage (V)"),
                           QStringLiteral("Sheet resistance (Ohms per square)")});
    for (int j = 0; j < sheet_res_array.size(); ++j) {
        Row row{smu_I_res_array.value(j), Vsense_res_array.value(j), sheet_res_array[j]};
        if (withThickness) {
            const double rho = sheet_res_array[j] * thickness;
            row.push_back(rho);
            row.push_back(1 / rho);
        }
        results.push_back(std::move(row));
    }

    auto factorCell = [](double value, bool byRule) -> Cell {
        if (byRule)
            return 1LL;
        return value;
    };
    Table settings{
        {key(SettingsKeys::connectionType), conntype},
        {key(SettingsKeys::range), static_cast<long long>(range_)},
        {key(SettingsKeys::samplePerPoint), 1LL << (6 + osr)},
        {key(SettingsKeys::probeSpacing), spacing},
        {key(SettingsKeys::targetCurrent), i_target},
        {key(SettingsKeys::maximumVoltage), v_max},
        {key(SettingsKeys::voltageIncrement), v_inc},
        {key(SettingsKeys::repeats), static_cast<long long>(repeats)},
        {key(SettingsKeys::geometry), geometry},
    };
    if (geometry == QLatin1String(SettingsKeys::circular)) {
        settings.push_back({key(SettingsKeys::diameter), diameter});
    } else {
        settings.push_back({key(SettingsKeys::longSide), length});
        settings.push_back({key(SettingsKeys::shortSide), width});
    }
    settings.push_back({key(SettingsKeys::thickness), thickness});
    settings.push_back({key(SettingsKeys::correctionFactor), factorCell(factor, factor_by_rule)});
    settings.push_back({key(SettingsKeys::thicknessCorrectionFactor),
                        factorCell(thick_fact, thickness == 0 || thick_fact_by_rule)});

    emit savedata(iv, results, settings);
}
