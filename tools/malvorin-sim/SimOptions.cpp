// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/SimOptions.h"

#include "malvorin/NumberText.h"
#include "tools/malvorin-sim/SerialLink.h"

#include <QCommandLineParser>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace malvorin::sim {

namespace {

// Turns the simulator's command line into a SimOptions, an error message or the help text. One
// table of specs feeds both the parser and the check for repeated options. The values are then
// read in two passes into the same SimOptions: text options and switches first, then the numbers,
// which a Reader checks against their ranges before storing them. The sample map is read at the
// end of the numeric pass because it takes over a value read there. Both passes report through one
// shared error string, and the options are handed out only if it is still empty afterwards.
struct OptionSpec {
    const char* name;
    const char* valueName; // nullptr: a flag
    const char* description;
};

// The names must match the literals used by the functions below: for an undeclared name, Qt's
// isSet prints a warning and returns false, so the option would count as not given. The defaults
// quoted in the texts are plain prose, apart from the serial number's, so a default changed in
// SimOptions has to be changed here too.
const std::vector<OptionSpec> kOptions{
    {"listen", "ADDR",
     "TCP and UDP listen address (default 127.0.0.1; 0.0.0.0 to be found by broadcast)"},
    {"tcp-port", "P", "command port (default 8888; 0 = any free port)"},
    {"udp-port", "P", "discovery port (default 8889; 0 = any free port)"},
    {"no-tcp", nullptr, "no TCP command port"},
    {"no-udp", nullptr, "no discovery responder"},
    {"no-serial", nullptr, "no pseudo-terminal"},
    {"link", "PATH", "also make PATH a symlink to the pseudo-terminal (removed on exit)"},
    {"model", "R740|R-860", "what \"product id\" answers (default R740)"},
    {"serial", "HEX", "48-bit serial number (default %1)"},
    {"power-on-enabled", nullptr,
     "R-860: channels start enabled (default: off until \"set enabled 1\")"},
    {"seed", "N", "noise seed (default 1)"},
    {"sheet-resistance", "OHM", "true sheet resistance of the sample (default 100)"},
    {"geometry-factor", "F", "geometric x thickness correction the sample presents (default 1)"},
    {"outer-resistance", "OHM", "sample resistance between the outer probes (default 50)"},
    {"contact-resistance", "OHM", "resistance of each outer contact (default 5)"},
    {"noise", "V", "standard deviation of gaussian noise on each voltage reading (default 0)"},
    {"reading-time", "S", "time per reading at oversampling code 5 (default 0)"},
    {"current-exponent", "P",
     "a non-ohmic sample: current grows as |V|^P (volts) over the loop resistance (default 1)"},
    {"no-current-limit", nullptr, "the source never limits its current (a failed limit circuit)"},
    {"thermal-emf", "V",
     "thermoelectric EMF in series with the inner probes while current flows, of the same sign "
     "in either direction and gone at 0 V (the contacts' Joule heat; default 0)"},
    {"contact-asymmetry", "FRACTION",
     "a rectifying contact: with the current negative this fraction (0 to below 1) of it leaks "
     "into the substrate and never passes the inner probes (default 0)"},
    {"map-disc", "MM",
     "a disc of this diameter under a moving probe: readings follow the profile and the "
     "geometric factor at the probe's site"},
    {"map-rectangle", "LxW", "the same for a rectangle, length along x by width (mm)"},
    {"probe-spacing", "MM", "probe spacing of the mapped sample's probe head (default 1.27)"},
    {"radial-gradient", "PCT",
     "mapped sample: sheet resistance this many percent higher at the edge, growing as r^2"},
    {"linear-gradient", "PCT",
     "mapped sample: sheet resistance this many percent higher at the +x edge, linear in x"},
    {"position-file", "PATH",
     "mapped sample: the probe's position, \"x y [direction]\" in mm and degrees, read "
     "whenever the file changes (default: the centre)"},
    {"drop-after", "N", "close TCP (and ignore the serial line) after N commands"},
    {"garbage", "PREFIX",
     "answer commands starting with PREFIX with \"#?!\" instead of their reply (repeatable)"},
    {"silent", "PREFIX", "never answer commands starting with PREFIX (repeatable)"},
    {"answer-twice", nullptr, "answer each discovery datagram twice"},
    {"reply-delay-ms", "N", "delay before each reply, discovery answers included"},
    {"split-reply-ms", "N", "send each TCP reply in two pieces N ms apart"},
    {"command-gap-ms", "N",
     "a pause this long ends a command that ends in an argument (default 5)"},
    {"log", "FILE", "command log file, appended to (default: standard error)"},
};

// Each numeric option: how to read it and where it goes. Errors name the option.
class Reader {
public:
    Reader(const QCommandLineParser& parser, QString& error) : parser_(parser), error_(error) {}

    // An absent or refused option leaves target alone, so the field's default stands. The minimum
    // itself is accepted unless strictlyAbove is set: "0" passes for --noise but not for
    // --geometry-factor, which the instrument's formula divides by.
    void real(const char* name, double& target, double minimum, bool strictlyAbove = false) {
        if (!parser_.isSet(name)) {
            return;
        }
        const auto value = parseReal(parser_.value(name).toStdString());
        // NaN compares false with everything and would pass both tests against minimum, so
        // finiteness is tested separately; that also keeps out infinities.
        if (!value || !std::isfinite(*value) || *value < minimum ||
            (strictlyAbove && *value == minimum)) {
            fail(name);
            return;
        }
        target = *value;
    }

    void integer(const char* name, int& target, int minimum, int maximum) {
        if (!parser_.isSet(name)) {
            return;
        }
        bool ok = false;
        const int value = parser_.value(name).toInt(&ok);
        // toInt returns 0 for text it cannot read, and 0 lies within the range of a port, so the
        // range alone would not catch it.
        if (!ok || value < minimum || value > maximum) {
            fail(name);
            return;
        }
        target = value;
    }

    void unsignedValue(const char* name, std::uint64_t& target, int base, std::uint64_t maximum) {
        if (!parser_.isSet(name)) {
            return;
        }
        bool ok = false;
        const std::uint64_t value = parser_.value(name).toULongLong(&ok, base);
        // Overflow beyond 64 bits shows up in ok. For the seed, whose maximum is UINT64_MAX, the
        // comparison can never be true and ok alone decides.
        if (!ok || value > maximum) {
            fail(name);
            return;
        }
        target = value;
    }

    void fail(const char* name) {
        // Keeps the first message when several values are bad. The value is quoted as typed, not
        // as converted.
        if (error_.isEmpty()) {
            error_ = QStringLiteral("invalid value for --%1: \"%2\"")
                         .arg(QString::fromLatin1(name), parser_.value(name));
        }
    }

private:
    const QCommandLineParser& parser_;
    // The caller's string, also written directly by the functions that use a Reader; it must
    // outlive the Reader, as must the parser.
    QString& error_;
};

void readMap(const QCommandLineParser& parser, SimOptions& o, Reader& r, QString& error) {
    const bool disc = parser.isSet("map-disc");
    const bool rectangle = parser.isSet("map-rectangle");
    if (!disc && !rectangle) {
        // These options only describe a mapped sample, so without a shape they are refused rather
        // than left without effect.
        for (const char* name :
             {"probe-spacing", "radial-gradient", "linear-gradient", "position-file"}) {
            if (parser.isSet(name) && error.isEmpty()) {
                error = QStringLiteral("--%1 needs --map-disc or --map-rectangle").arg(name);
            }
        }
        return;
    }
    if (disc && rectangle) {
        error = "give --map-disc or --map-rectangle, not both";
        return;
    }
    MappedSample::Settings m;
    m.disc = disc;
    if (disc) {
        r.real("map-disc", m.diameter, 0.0, true);
    } else {
        const QStringList sides = parser.value("map-rectangle").split('x');
        auto side = [&](int i) {
            // "20x15" gives length 20 and width 15. "20", "20x15x3" and "20xabc" all end up as NaN
            // on at least one side, which the test below refuses.
            const auto v = sides.size() == 2 ? parseReal(sides[i].toStdString()) : std::nullopt;
            return v.value_or(std::nan(""));
        };
        m.length = side(0);
        m.width = side(1);
        // Written as !(side > 0) because NaN must fail here: side <= 0 would be false for it.
        if (!(m.length > 0) || !(m.width > 0) || !std::isfinite(m.length) ||
            !std::isfinite(m.width)) {
            r.fail("map-rectangle");
            return;
        }
    }
    r.real("probe-spacing", m.spacing, 0.0, true);
    // The lower bound keeps the profile's edge above zero: a radial gradient of -99 with no linear
    // one gives 1 - 0.99 = 0.01 of the centre value there.
    r.real("radial-gradient", m.radialGradient, -99.0);
    r.real("linear-gradient", m.linearGradient, -99.0);
    // Empty if not given; MappedSample then looks for no file and the probe stays at the centre.
    m.positionFile = parser.value("position-file");
    // Relies on --sheet-resistance having been read already; read any later, the map would get the
    // default instead.
    m.centreSheetResistance = o.sheetResistance;
    o.map = m;
}

void readNumbers(const QCommandLineParser& parser, SimOptions& o, QString& error) {
    Reader r(parser, error);
    r.integer("tcp-port", o.tcpPort, 0, 65535);
    r.integer("udp-port", o.udpPort, 0, 65535);
    // The limit is 2^48 - 1, or FFFFFFFFFFFF: at most twelve significant hexadecimal digits.
    r.unsignedValue("serial", o.serialNumber, 16, (1ULL << 48) - 1);
    r.unsignedValue("seed", o.seed, 10, UINT64_MAX);
    r.real("sheet-resistance", o.sheetResistance, 0.0);
    r.real("geometry-factor", o.geometryFactor, 0.0, true);
    r.real("outer-resistance", o.outerResistance, 0.0);
    r.real("contact-resistance", o.contactResistance, 0.0);
    r.real("noise", o.noise, 0.0);
    r.real("reading-time", o.readingTime, 0.0);
    r.real("current-exponent", o.currentExponent, 0.0, true);
    // A minimum of minus infinity lets through every finite value, since this voltage may have
    // either sign.
    r.real("thermal-emf", o.thermalEmf, -std::numeric_limits<double>::infinity());
    r.real("contact-asymmetry", o.contactAsymmetry, 0.0);
    // real() has no upper bound, so a value such as 1.5 has already been stored by now; the error
    // makes parse drop it with the rest.
    if (o.contactAsymmetry >= 1.0) {
        r.fail("contact-asymmetry");
    }
    r.integer("drop-after", o.dropAfter, 0, INT32_MAX);
    r.integer("reply-delay-ms", o.replyDelayMs, 0, 3600000);
    r.integer("split-reply-ms", o.splitReplyMs, 0, 3600000);
    r.integer("command-gap-ms", o.commandGapMs, 1, 1000);
    readMap(parser, o, r, error);
    // This sum is the loop resistance the source voltage is divided by. Neither term can be
    // negative, so it is 0 only if both are: 0 and 5 ohms give 10 and pass. It can only be checked
    // once both have been read.
    if (error.isEmpty() && o.outerResistance + 2 * o.contactResistance <= 0.0) {
        error = "the outer and contact resistances must not both be 0";
    }
}

void readText(const QCommandLineParser& parser, SimOptions& o, QString& error) {
    if (parser.isSet("listen")) {
        o.listenText = parser.value("listen");
        // setAddress reads numeric addresses and resolves no names, so "localhost" is refused;
        // "::1" is readable but fails the IPv4 test.
        if (!o.listen.setAddress(o.listenText) ||
            o.listen.protocol() != QAbstractSocket::IPv4Protocol) {
            error = QStringLiteral("invalid value for --listen: \"%1\"").arg(o.listenText);
        }
    }
    if (parser.isSet("model")) {
        o.model = parser.value("model");
        if (o.model != "R740" && o.model != "R-860") {
            error = QStringLiteral("invalid value for --model: \"%1\"").arg(o.model);
        }
    }
    o.tcp = !parser.isSet("no-tcp");
    o.udp = !parser.isSet("no-udp");
    o.serial = !parser.isSet("no-serial");
    o.powerOnEnabled = parser.isSet("power-on-enabled");
    o.answerTwice = parser.isSet("answer-twice");
    o.noCurrentLimit = parser.isSet("no-current-limit");
    o.link = parser.value("link");
    const QString noSerial = SerialLink::unavailableReason();
    // Must follow the reading of --no-serial, which would otherwise switch the link on again. On a
    // system without pseudo-terminals the serial side is simply off; only an explicit --link is an
    // error.
    if (!noSerial.isEmpty()) {
        o.serial = false;
        if (parser.isSet("link") && error.isEmpty()) {
            error = "--link: " + noSerial;
        }
    }
    o.logPath = parser.value("log");
    o.garbagePrefixes = parser.values("garbage");
    o.silentPrefixes = parser.values("silent");
}

} // namespace

// An empty result means either failure, with error set, or a request for help, with help set and
// error untouched; the caller tells them apart by that. error must be empty on entry, since text
// already in it counts as a failure. The first argument must be the program name, which Qt skips.
std::optional<SimOptions> SimOptions::parse(const QStringList& arguments, QString& error,
                                            QString& help) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A simulated source measure unit with a four-point-probe sample attached.");
    const QCommandLineOption helpOption = parser.addHelpOption();
    // Padded to twelve digits, the full width of 48 bits: 255 would show as 0000000000FF.
    const QString defaultSerial =
        QStringLiteral("%1").arg(SimOptions{}.serialNumber, 12, 16, QChar('0')).toUpper();
    for (const OptionSpec& spec : kOptions) {
        QString description = QString::fromUtf8(spec.description);
        // Only texts with a place marker go through arg(), which prints a warning when there is
        // none to fill.
        if (description.contains("%1")) {
            description = description.arg(defaultSerial);
        }
        parser.addOption(spec.valueName == nullptr
                             ? QCommandLineOption(spec.name, description)
                             : QCommandLineOption(spec.name, description, spec.valueName));
    }
    // parse() only reports, whereas process() would print a message and end the program itself.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // Checked before any value is, so --help still works next to an invalid port; an unknown
    // option has already failed above.
    if (parser.isSet(helpOption)) {
        help = parser.helpText();
        return std::nullopt;
    }
    for (const OptionSpec& spec : kOptions) {
        const QString name = QString::fromLatin1(spec.name);
        const bool repeatable = name == "garbage" || name == "silent";
        // value() returns the last of several values, so without this test an earlier one would be
        // dropped without notice. Flags carry no values, so repeating one passes.
        if (!repeatable && parser.values(name).size() > 1) {
            error = QStringLiteral("--%1 given more than once").arg(name);
            return std::nullopt;
        }
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "unexpected argument: " + parser.positionalArguments().first();
        return std::nullopt;
    }
    SimOptions options;
    readText(parser, options, error);
    readNumbers(parser, options, error);
    if (!error.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

} // namespace malvorin::sim
