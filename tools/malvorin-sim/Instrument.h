// SPDX-License-Identifier: MIT
#pragma once

#include "tools/malvorin-sim/SimOptions.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <random>

namespace malvorin::sim {

// The source measure unit with an in-line four-point-probe sample attached.
//
// Physical model. Each current-source channel applies its set voltage V
// across the two outer probes. The loop it drives is the sample's resistance
// between the outer probes plus one contact resistance at each outer probe,
// so the current is I = V / (outer + 2 * contact). When |I| would exceed the
// channel's current limit ("set limiti"), the source goes into compliance:
// I is held at the limit (same sign), the voltage at the terminals sags to
// I * (outer + 2 * contact), and "get error" reports the limit for
// as long as the output stays there, so a host that asks right after setting
// the voltage learns of it before it takes the reading. The
// inner probes sit on an (ideally) large thin sheet, where the voltage between
// them is V_in = I * Rs * ln 2 / (pi * F), F being the product of geometric
// and thickness corrections the sample presents. A host that evaluates
// Rs = F * pi / ln 2 * dV / dI therefore gets the true Rs back. Both
// voltmeter channels read the same inner probes; the currents of both sources
// add there (only one normally drives). Gaussian noise of the given standard
// deviation is added to every voltage reading, drawn from one generator
// seeded at start, so a given command sequence always reads the same values.
// Two contact faults, both off by default: a thermoelectric EMF that adds
// to the inner voltage whenever current flows, whatever its direction (the
// contacts' Joule heat; gone at 0 V), and a rectifying contact through which
// a fraction of a negative current leaks away before the inner probes. A host
// that reverses the current and takes the half-differences cancels the
// first; the second shows as two directions that disagree.
// Oversampling does not change values, only how long a reading takes:
// reading-time at code 5, doubled for each code above, halved for each below.
//
// On the R-860, channels have an output switch ("set enabled"); they come up
// off, as after power-on, unless --power-on-enabled is given. A source that
// is off drives no current; a voltmeter that is off reads 0 V. The R740 has
// no switch and knows neither "set enabled" nor "get error".
//
// With a mapped sample (see MappedSample) the inner voltage is instead
// I * (the sample's transfer resistance at the probe's site) / F, F then
// standing for the thickness correction alone.
class Instrument {
public:
    struct Reply {
        QByteArray text;        // with its line feed
        double busySeconds = 0; // how long the instrument takes before answering
    };

    explicit Instrument(const SimOptions& options);

    // Carries out one command; yields the reply when the command awaits one.
    // Unknown or malformed commands change nothing and yield no reply.
    std::optional<Reply> execute(const QString& command);

    // Level last written to a digital output line (0 if never written).
    int digitalLine(int line) const { return digitalLines_.value(line, 0); }

private:
    struct Source {
        double setVoltage = 0;
        double limit = 0.225;
        int range = 1;
        int osr = 5;
        bool enabled = true;
    };
    struct Voltmeter {
        int osr = 5;
        bool enabled = true;
    };
    struct Output {
        double voltage = 0;
        double current = 0;
        bool compliance = false;
    };

    using Words = QStringList;
    std::optional<Reply> sourceCommand(int smu, const Words& w);
    Reply sourceReading(int smu);
    std::optional<Reply> sourceQuery(int smu, const QString& what) const;
    void sourceSetting(int smu, const QString& what, const QString& value);
    std::optional<Reply> voltmeterCommand(int vs, const Words& w);
    std::optional<Reply> systemCommand(const Words& w);
    std::optional<Reply> eepromCommand(const Words& w);

    Output output(int smu) const;
    double innerVoltage();
    double noisy(double volts);
    double readingSeconds(int osr) const;
    static Reply text(const QString& value, double busy = 0);

    SimOptions options_;
    std::array<Source, 2> sources_;
    std::array<Voltmeter, 2> voltmeters_;
    std::uint64_t serial_;
    QHash<int, int> eeprom_;
    QHash<int, int> digitalLines_;
    std::mt19937_64 random_;
    std::normal_distribution<double> gauss_;
    std::optional<MappedSample> mapped_;
};

} // namespace malvorin::sim
