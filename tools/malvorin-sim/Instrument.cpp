// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/Instrument.h"

#include "malvorin/NumberText.h"

#include <cmath>
#include <numbers>

namespace malvorin::sim {

namespace {

// Numbers as the instrument writes them: lower-case "e" and no plus sign in
// the exponent, which is what the host's reply pattern accepts.
QString replyNumber(double value) {
    QString text = QString::fromStdString(numberText(value));
    // For example "1e+20" becomes "1e20"; a negative exponent has no plus sign and passes
    // unchanged.
    text.replace("e+", "e");
    return text;
}

std::optional<double> argument(const QString& word) {
    const auto value = parseReal(word.toStdString());
    // Infinity and NaN are refused like unreadable text, which keeps the stored voltages and
    // limits finite.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// Both bounds are included. A value outside them is refused, not clamped, so callers can keep the
// old setting.
std::optional<int> intArgument(const QString& word, int minimum, int maximum) {
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Turns "smu1" or "smu2" into index 0 or 1. The match is exact, so "smu3" gives -1 and execute()
// goes on to the system commands.
int channelIndex(const QString& word, const char* kind) {
    for (int i = 0; i < 2; ++i) {
        if (word == QString::fromLatin1(kind) + QString::number(i + 1)) {
            return i;
        }
    }
    return -1;
}

constexpr std::uint64_t kEepromSerialLow = 16383; // least significant byte

} // namespace

Instrument::Instrument(const SimOptions& options)
    : options_(options), serial_(options.serialNumber), random_(options.seed), gauss_(0.0, 1.0) {
    if (options.map) {
        mapped_.emplace(*options.map);
    }
    // The older model ignores the "enabled" setting, so its channels must start switched on or
    // they could not be used at all. The new model starts as the options say.
    const bool switchedOn = !options.isNewModel() || options.powerOnEnabled;
    for (Source& s : sources_) {
        s.enabled = switchedOn;
    }
    for (Voltmeter& v : voltmeters_) {
        v.enabled = switchedOn;
    }
}

// Splits on spaces, ignoring repeated ones, and passes the words on by their first word. An empty
// result means that nothing is sent back: that goes for blank or unknown commands and equally for
// settings that were accepted.
std::optional<Instrument::Reply> Instrument::execute(const QString& command) {
    const Words w = command.split(' ', Qt::SkipEmptyParts);
    if (w.isEmpty()) {
        return std::nullopt;
    }
    if (const int smu = channelIndex(w[0], "smu"); smu >= 0) {
        return sourceCommand(smu, w);
    }
    if (const int vs = channelIndex(w[0], "vsense"); vs >= 0) {
        return voltmeterCommand(vs, w);
    }
    return systemCommand(w);
}

std::optional<Instrument::Reply> Instrument::sourceCommand(int smu, const Words& w) {
    if (w.size() == 2 && w[1] == "measure") {
        return sourceReading(smu);
    }
    if (w.size() == 3 && w[1] == "oneshot") {
        const auto volts = argument(w[2]);
        if (!volts) {
            return std::nullopt;
        }
        // The one-shot voltage stays set, so a later "measure" on this channel uses it too. An
        // unreadable number returns above, before anything has changed.
        sources_[static_cast<std::size_t>(smu)].setVoltage = *volts;
        return sourceReading(smu);
    }
    if (w.size() == 3 && w[1] == "get") {
        return sourceQuery(smu, w[2]);
    }
    if (w.size() == 4 && w[1] == "set") {
        sourceSetting(smu, w[2], w[3]);
    }
    return std::nullopt;
}

// Noise goes on the voltage; the current is reported as calculated. The channel's osr decides how
// long the reading takes.
Instrument::Reply Instrument::sourceReading(int smu) {
    const Output out = output(smu);
    const double volts = noisy(out.voltage);
    return text("[" + replyNumber(volts) + "," + replyNumber(out.current) + "]",
                readingSeconds(sources_[static_cast<std::size_t>(smu)].osr));
}

std::optional<Instrument::Reply> Instrument::sourceQuery(int smu, const QString& what) const {
    const Source& s = sources_[static_cast<std::size_t>(smu)];
    if (what == "range") {
        return text(QString::number(s.range));
    }
    if (what == "osr") {
        return text(QString::number(s.osr));
    }
    // Compliance is worked out from the present settings, not remembered from the last reading, so
    // raising the limit clears it without a new measurement.
    if (what == "error" && options_.isNewModel()) {
        // The instrument's firmware ends "true" with a NUL character.
        return output(smu).compliance ? text(QString("true") + QChar(0)) : text("false");
    }
    return std::nullopt;
}

// A setting whose value is not valid for it leaves the setting as it was.
void Instrument::sourceSetting(int smu, const QString& what, const QString& value) {
    Source& s = sources_[static_cast<std::size_t>(smu)];
    if (what == "voltage") {
        s.setVoltage = argument(value).value_or(s.setVoltage);
    } else if (what == "limiti") {
        // The sign is dropped because output() applies the limit as a magnitude to either
        // polarity: "-0.01" sets 0.01.
        s.limit = std::fabs(argument(value).value_or(s.limit));
    } else if (what == "range") {
        s.range = intArgument(value, 1, 5).value_or(s.range);
    } else if (what == "osr") {
        s.osr = intArgument(value, 1, 9).value_or(s.osr);
    } else if (what == "enabled" && options_.isNewModel()) {
        s.enabled = intArgument(value, 0, 1).value_or(s.enabled ? 1 : 0) != 0;
    }
}

std::optional<Instrument::Reply> Instrument::voltmeterCommand(int vs, const Words& w) {
    Voltmeter& v = voltmeters_[static_cast<std::size_t>(vs)];
    if (w.size() == 2 && w[1] == "measure") {
        // A disabled voltmeter still answers, with zero volts plus noise.
        const double volts = v.enabled ? innerVoltage() : 0.0;
        return text("[" + replyNumber(noisy(volts)) + "]", readingSeconds(v.osr));
    }
    if (w.size() == 3 && w[1] == "get" && w[2] == "osr") {
        return text(QString::number(v.osr));
    }
    if (w.size() == 4 && w[1] == "set" && w[2] == "osr") {
        v.osr = intArgument(w[3], 1, 9).value_or(v.osr);
    } else if (w.size() == 4 && w[1] == "set" && w[2] == "enabled" && options_.isNewModel()) {
        v.enabled = intArgument(w[3], 0, 1).value_or(v.enabled ? 1 : 0) != 0;
    }
    return std::nullopt;
}

std::optional<Instrument::Reply> Instrument::systemCommand(const Words& w) {
    const QString joined = w.join(' ');
    if (joined == "product id") {
        return text(options_.model);
    }
    if (joined == "serial") {
        // Six bytes as twelve upper-case hex digits, padded with zeros: 0xAB reads "0000000000AB".
        return text(QStringLiteral("%1").arg(serial_, 12, 16, QChar('0')).toUpper());
    }
    if (joined == "zize hello") {
        return text("Hello World");
    }
    if (w[0] == "eeprom") {
        return eepromCommand(w);
    }
    if (w.size() == 5 && w[0] == "io" && w[1] == "digital" && w[2] == "write") {
        const auto line = intArgument(w[3], 0, 255);
        const auto level = intArgument(w[4], 0, 1);
        if (line && level) {
            digitalLines_[*line] = *level;
        }
    }
    return std::nullopt;
}

// The serial number lives in the last six EEPROM bytes, most significant
// first, so "eeprom set 16383 B" changes its lowest byte.
std::optional<Instrument::Reply> Instrument::eepromCommand(const Words& w) {
    const auto address = w.size() >= 3 ? intArgument(w[2], 0, 16383) : std::nullopt;
    if (!address) {
        return std::nullopt;
    }
    // The byte's bit position in the serial number: address 16383 gives 0, 16382 gives 8 and 16378
    // gives 40. Address 16377 gives 48 and is ordinary memory. The range check must come before
    // any shift, as shifting a 64-bit value by 64 or more is undefined.
    const int shift = 8 * static_cast<int>(kEepromSerialLow - static_cast<std::uint64_t>(*address));
    const bool inSerial = shift >= 0 && shift < 48;
    if (w.size() == 4 && w[1] == "set") {
        const auto byte = intArgument(w[3], 0, 255);
        if (!byte) {
            return std::nullopt;
        }
        if (inSerial) {
            // Clears the old byte, then inserts the new one: writing 18 (0x12) to address 16382
            // turns 0xABCD into 0x12CD. The mask has to be 64 bits wide because shifts go up to
            // 40.
            serial_ =
                (serial_ & ~(0xFFULL << shift)) | (static_cast<std::uint64_t>(*byte) << shift);
        } else {
            eeprom_[*address] = *byte;
        }
        return std::nullopt;
    }
    if (w.size() == 3 && w[1] == "get") {
        // A byte that has not been written reads as 255.
        const int byte =
            inSerial ? static_cast<int>((serial_ >> shift) & 0xFF) : eeprom_.value(*address, 0xFF);
        return text(QString::number(byte));
    }
    return std::nullopt;
}

Instrument::Output Instrument::output(int smu) const {
    const Source& s = sources_[static_cast<std::size_t>(smu)];
    if (!s.enabled) {
        return {};
    }
    const double loop = options_.outerResistance + 2.0 * options_.contactResistance;
    // |V|^P keeps the sign of V; P = 1 is Ohm's law.
    const double driven =
        std::copysign(std::pow(std::fabs(s.setVoltage), options_.currentExponent), s.setVoltage);
    Output out{s.setVoltage, driven / loop, false};
    // A current exactly at the limit does not count as compliance. With exponent 1, 2 V over a
    // loop of 1000 ohms drives 2 mA; a 1 mA limit cuts that to 1 mA and the voltage to 1 V.
    if (!options_.noCurrentLimit && std::fabs(out.current) > s.limit) {
        out.current = std::copysign(s.limit, out.current);
        // Inverts the current law to find the voltage that drives the limited current, so the
        // reported pair still lies on the same curve.
        out.voltage = std::copysign(
            std::pow(std::fabs(out.current) * loop, 1.0 / options_.currentExponent), out.current);
        out.compliance = true;
    }
    return out;
}

double Instrument::innerVoltage() {
    // Both sources feed the same sample, so equal and opposite currents cancel.
    const double total = output(0).current + output(1).current;
    // A rectifying contact lets part of a negative current bypass the sheet.
    const double passing = total < 0 ? total * (1.0 - options_.contactAsymmetry) : total;
    // Without a map this is the four-point relation solved for voltage: 1 mA through a 100
    // ohm/square sheet with factor 1 gives 0.1 * ln 2 / pi = 22 mV.
    const double ohmic = mapped_ ? passing * mapped_->transferResistance() / options_.geometryFactor
                                 : passing * options_.sheetResistance * std::numbers::ln2 /
                                       (std::numbers::pi * options_.geometryFactor);
    // The thermal voltage keeps its sign when the current reverses, so a host can separate it by
    // measuring both polarities. It is left out when no net current flows.
    return total != 0 ? ohmic + options_.thermalEmf : ohmic;
}

double Instrument::noisy(double volts) {
    // Draws even when noise is off, so each reading advances the generator by one draw whatever
    // the noise level.
    const double draw = gauss_(random_);
    return options_.noise > 0 ? volts + options_.noise * draw : volts;
}

double Instrument::readingSeconds(int osr) const {
    // Each osr step doubles the time: 5 takes the configured reading time, 9 sixteen times as long
    // and 1 a sixteenth.
    return options_.readingTime * std::ldexp(1.0, osr - 5);
}

Instrument::Reply Instrument::text(const QString& value, double busy) {
    return {value.toUtf8() + '\n', busy};
}

} // namespace malvorin::sim
