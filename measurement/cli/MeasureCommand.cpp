// SPDX-License-Identifier: MIT
#include "MeasureCommand.h"

#include "StopSignals.h"
#include "malvorin/Address.h"
#include "malvorin/Console.h"
#include "malvorin/NumberText.h"
#include "malvorin/cli/OptionParser.h"
#include "measurement/CheckedRun.h"
#include "measurement/DeviceSearch.h"
#include "measurement/InputLimits.h"
#include "measurement/ProfileLimits.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/RunRecorder.h"
#include "measurement/files/DataFileSaver.h"
#include "measurement/files/MeasurementOptionRows.h"
#include "measurement/files/SaveTarget.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/map/MapRun.h"
#include "measurement/results/ResultFigures.h"
#include "measurement/results/SiFormat.h"
#include "measurement/uncertainty/RunUncertainty.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLockFile>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace {

// Standard output's failures are kept by Console and end the program with
// an error (execute()).
void writeLine(std::FILE* stream, const QString& line) {
    const QString text = line + QLatin1Char('\n');
    // Callers pass the line without its newline. Every stream other than stdout goes through
    // Console::err, so a third stream would need a branch of its own here.
    if (stream == stdout)
        Console::out(text);
    else
        Console::err(text);
}

// One row is all parse() needs to check and store a numeric option. The name keeps its dashes for
// the messages, the unit appears only in the refusal, and both ends of the limit are allowed
// values.
struct NumericOption {
    const char* name;
    const char* unit;
    InputLimits::Limit limit;
    // A pointer to member, so that one loop can write each of the sizes and voltages into
    // settings_ without a branch for each option.
    double ProfileSettings::*field;
};

// The names carry their dashes here, while valueOptions holds them bare. A row added here needs
// its bare twin in valueOptions, since the parser is built from that table and not from this one.
const NumericOption numericOptions[] = {
    {"--spacing", "mm", InputLimits::probeSpacing, &ProfileSettings::probeSpacing},
    {"--vmax", "V", InputLimits::maxVoltage, &ProfileSettings::maxVoltage},
    {"--vinc", "V", InputLimits::voltageIncrement, &ProfileSettings::voltageIncrement},
    {"--length", "mm", InputLimits::sampleSize, &ProfileSettings::longSide},
    {"--width", "mm", InputLimits::sampleSize, &ProfileSettings::shortSide},
    {"--diameter", "mm", InputLimits::sampleSize, &ProfileSettings::diameter},
    {"--thickness", "\u00B5m", InputLimits::thickness, &ProfileSettings::thicknessUm},
};

// Options that take a value, with the word the usage shows for it.
const std::pair<const char*, const char*> valueOptions[] = {
    {"settings", "FILE"},
    {"connection", "TYPE"},
    {"address", "ADDR"},
    {"smu", "N"},
    {"vsense", "N"},
    {"range", "N"},
    {"samples", "N"},
    {"spacing", "MM"},
    {"target", "VALUE"},
    {"vmax", "V"},
    {"vinc", "V"},
    {"repeats", "N"},
    {"geometry", "NAME"},
    {"length", "MM"},
    {"width", "MM"},
    {"diameter", "MM"},
    {"thickness", "UM"},
    {"save-dir", "DIR"},
    {"name", "NAME"},
    {"broadcast", "ADDR"},
    {"discovery-port", "P"},
    {"catalogue", "URL"},
    {"operator", "NAME"},
    {"notes", "TEXT"},
    {"accuracy", "FILE"},
    // A map: the sites, where the probe goes at each, and the map's file.
    {"plan", "PATTERN|FILE"},
    {"edge-exclusion", "MM"},
    {"rotation", "DEG"},
    {"margin", "MM"},
    {"direction", "DEG"},
    {"site-command", "CMD"},
    {"map-file", "FILE"}};
// These take no value, so parse() only asks whether they were given.
const char* const switches[] = {"search", "no-save", "version", "json", "new-map", "retry-failed"};

// Builds the one option list that options() and parse() share, so what is offered and what is
// accepted cannot drift apart. The measurement options come from their own field table instead of
// being repeated above.
QList<QCommandLineOption> commandLineOptions() {
    QList<QCommandLineOption> options =
        malvorin::cli::OptionParser::optionsOf(valueOptions, switches);
    // A field without a valueName becomes a switch: QCommandLineOption takes a value only when it
    // is given a value name. parseOptions() makes the same distinction when it reads the option.
    for (const auto& field : MeasurementOptionFields::fields)
        options << (field.valueName
                        ? QCommandLineOption(QString::fromLatin1(field.option), QString(),
                                             QString::fromLatin1(field.valueName))
                        : QCommandLineOption(QString::fromLatin1(field.option), QString()));
    return options;
}

// A port from the environment variable `name`, or `fallback` when it is
// unset or not 1..65535: the window reads the same variables the same way.
int portFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int port = qEnvironmentVariable(name).trimmed().toInt(&ok);
    // An unset variable reads as empty text, on which toInt() fails, so it falls back in the same
    // way as "abc", "0" or "70000". Nothing is reported; the option --discovery-port, in contrast,
    // refuses a bad number.
    return ok && port >= 1 && port <= 65535 ? port : fallback;
}

// The starting values for the network, which parse() lets --broadcast and --discovery-port
// override. The broadcast address is passed on as trimmed text without a check here, and is empty
// when the variable is unset.
malvorin::DiscoveryOptions networkFromEnvironment() {
    malvorin::DiscoveryOptions options;
    options.broadcast_address =
        qEnvironmentVariable("FPP_BROADCAST_ADDRESS").trimmed().toStdString();
    options.discovery_port =
        portFromEnvironment("FPP_DISCOVERY_PORT", malvorin::defaultDiscoveryPort);
    // Has no option of its own: withTcpPort() appends this port to network addresses that name
    // none.
    options.tcp_port = portFromEnvironment("FPP_TCP_PORT", malvorin::defaultTcpPort);
    return options;
}

QString limitText(double v) {
    return QString::fromStdString(malvorin::numberText(v));
}

// A finite number; "nan", "inf" and overflowing text ("1e400") are none.
std::optional<double> number(const QString& text) {
    // The finiteness test matters to the callers' range checks: they refuse a value below the
    // minimum or above the maximum, and for a NaN both comparisons are false, so it would pass as
    // in range.
    const auto v = malvorin::parseReal(text.toStdString());
    return v && std::isfinite(*v) ? v : std::nullopt;
}

// With saving on, the save folder (a relative one is taken from the working
// directory) and the sample name are checked before the instrument is
// touched, not after a whole run.
std::optional<QString> saveTargetProblem(bool save, QString& directory, const QString& name) {
    // Without saving, the folder is neither checked nor made absolute.
    if (!save)
        return std::nullopt;
    // The directory is a reference to the caller's setting, so the absolute path stays there for
    // the later save. In the working directory /home/lab, "data/../runs" becomes "/home/lab/runs".
    // An empty folder is left as it is for SaveTarget to judge.
    if (!directory.isEmpty() && QDir::isRelativePath(directory))
        directory = QDir::cleanPath(QDir::current().absoluteFilePath(directory));
    return SaveTarget::problem(directory, name);
}

} // namespace

QList<QCommandLineOption> MeasureCommand::options() {
    return commandLineOptions();
}

QString MeasureCommand::usage() {
    // Written by hand, not built from the option tables: a new option, a changed range or a
    // changed default needs its words edited here as well. parse() also appends this text to its
    // messages for unknown options and stray arguments.
    return QStringLiteral(
        "usage: fpp-measure [--settings FILE] [--connection USB|Ethernet] [--address ADDR | "
        "--search]\n"
        "                   [--smu 1|2] [--vsense 1|2]\n"
        "                   [--range 1..5] [--samples 128..32768] [--spacing MM] [--target VALUE]\n"
        "                   [--vmax V] [--vinc V] [--repeats N] [--geometry Rectangular|Circular]\n"
        "                   [--length MM] [--width MM] [--diameter MM] [--thickness UM]\n"
        "                   [--save-dir DIR] [--name NAME] [--no-save]\n"
        "                   [--broadcast ADDR] [--discovery-port P]\n"
        "                   [--operator NAME] [--notes TEXT] [--catalogue URL] [--json]\n"
        "                   [--factors published|exact] [--reverse [--reverse-limit PCT]]\n"
        "                   [--temperature C [--tcr PER_K] [--reference-temperature C]\n"
        "                    [--temperature-uncertainty K] [--tcr-uncertainty PER_K]]\n"
        "                   [--spacing-tolerance MM] [--length-tolerance MM]\n"
        "                   [--width-tolerance MM] [--diameter-tolerance MM]\n"
        "                   [--thickness-tolerance UM]\n"
        "                   [--accuracy FILE]\n"
        "                   [--plan PATTERN|FILE [--edge-exclusion MM] [--rotation DEG]\n"
        "                    [--margin MM] [--direction DEG] [--site-command CMD]\n"
        "                    [--map-file FILE] [--new-map] [--retry-failed]]\n"
        "       fpp-measure --help | --version\n"
        "\n"
        "Measures the sheet resistance of one sample. Settings start from the default\n"
        "\"Last Used\" values, then FILE (a settings profile or a settings record saved with\n"
        "data), then the options. --target is in mA for ranges 1 and 2 and in \u00B5A for\n"
        "ranges 3 to 5. --smu and --vsense choose the source and sense channels, as\n"
        "the window's SMU and Vsense do. Without --address the instrument is searched for over "
        "the\n"
        "connection. ADDR is a serial port for USB, an IPv4 address or localhost with an\n"
        "optional :PORT for Ethernet. Options take their value as --opt=VALUE or --opt VALUE.\n"
        "FPP_TCP_PORT, FPP_DISCOVERY_PORT and FPP_BROADCAST_ADDRESS change the network\n"
        "defaults (8888, 8889, 255.255.255.255), as in the window.\n"
        "Every run that reaches the instrument is stored in the catalogue: URL is\n"
        "sqlite:PATH or postgresql://USER@HOST:PORT/DB (postgres:// alike; libpq's\n"
        "parameters in the query, e.g. ?sslmode=verify-full; the password from PGPASSWORD or\n"
        "~/.pgpass); default FPP_CATALOGUE, else catalogue.sqlite in the profile folder.\n"
        "A lab catalogue that cannot be reached keeps the run in the local one until the\n"
        "next run to that catalogue (or fpp-catalogue sync); a catalogue that takes\n"
        "longer than 15 s for a statement, or a stop request while it is awaited,\n"
        "does the same. A saved run also writes \"NAME Run.json\" beside its CSV files.\n"
        "--factors published (the default) takes the published correction tables where\n"
        "they reach and the physics beyond them; exact takes the physics everywhere (the\n"
        "method of images, the disc formula, the thick-film series).\n"
        "--reverse measures every repeat at +V and at -V and takes the half-differences;\n"
        "the directions may differ by --reverse-limit percent (default 1) before a warning.\n"
        "--temperature gives the sample's temperature in deg C: the result is also given\n"
        "at --reference-temperature (default 23) through --tcr, alpha in 1/K.\n"
        "The tolerances are +- half-widths of the probe spacing and the sample's sizes,\n"
        "taken into the expanded uncertainty. A settings profile's options file\n"
        "(\"Options/NAME.csv\" beside it) is read with --settings.\n"
        "--json prints the run's document on standard output after the run, and every\n"
        "other line on standard error.\n"
        "Every result comes with its expanded uncertainty (k = 2). --accuracy FILE gives\n"
        "the instrument's reading accuracy per current range (a CSV file, see the user\n"
        "guide); without it the accuracy kept for the instrument's serial number in the\n"
        "profile folder (\"Instrument accuracy SERIAL.csv\") is used, if any.\n"
        "--plan measures a map: 1, 5, 9, 13, 17, 25 or 49 sites on a Circular sample\n"
        "(centre, then rings; the outer ring --edge-exclusion inside the edge, default 5 mm,\n"
        "turned by --rotation), ROWSxCOLUMNS sites on a Rectangular one (--margin from the\n"
        "edges, default 5 mm), or the sites of a CSV file (x mm, y mm, optional label).\n"
        "Before each site it names the site on a line of its own, asks for the probe\n"
        "there and waits for Enter; with --site-command it runs CMD with the site's x and\n"
        "y in mm appended instead (FPP_SITE_LABEL, FPP_SITE_INDEX from 1, FPP_SITE_COUNT\n"
        "and FPP_PROBE_DIRECTION in degrees in its environment) and measures when CMD\n"
        "exits 0; a stop ends CMD and its process group, the site stays pending. The map\n"
        "is kept in --map-file (default \"NAME Map.json\" in the save folder, NAME the\n"
        "sample's --name) after every site; run again with the same file, plan, sample\n"
        "and probe to resume it (failed sites are measured again). A file that holds\n"
        "another map or a complete one is refused: --new-map starts a new map and keeps\n"
        "the old file as \"NAME Map (2).json\". --retry-failed measures the sites that\n"
        "fail once more at the end. A map file is used by one program at a time; a map\n"
        "has at most 10000 sites. After the instrument is lost the map stops, the rest\n"
        "pending. With --json the map document is printed at the end.\n"
        "Exit status: 0 completed, 3 ended with a warning (also a run that neither the\n"
        "catalogue nor the local one could take: stored nowhere), 2 bad options,\n"
        "1 unexpected error or standard output not written whole (a full disk), 128 + the\n"
        "signal after SIGTERM, SIGHUP or a closed output.\n"
        "Ctrl-C, SIGTERM, SIGHUP and a closed output stop the measurement and return the\n"
        "instrument to idle.\n");
}

// Fills the command's state from the arguments and returns the text of the first problem, or
// nullopt when all are usable. The order of the steps carries meaning: defaults, then the settings
// file, then the options, and within the options those that others depend on come first
// (connection before address, range before target). After a problem the state is only partly
// filled and is not meant to be run.
std::optional<QString> MeasureCommand::parse(const QStringList& arguments) {
    settings_ = SettingsProfile::defaultLastUsed(QDir::homePath());
    discovery_ = networkFromEnvironment();
    malvorin::cli::OptionParser parser(commandLineOptions());
    // The usage is added only for an unknown option, recognised by how the parser's message
    // begins; a change to that wording would silently drop the usage. Other parser problems are
    // returned alone.
    if (const auto problem = parser.parse(arguments))
        return problem->startsWith(QLatin1String("unknown option"))
                   ? QStringLiteral("%1\n%2").arg(*problem, usage())
                   : *problem;
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument %1\n%2")
            .arg(parser.positionalArguments().first(), usage());
    // Option names are written with their dashes here, as in the messages.
    auto given = [&](const char* name) { return parser.isSet(QString::fromLatin1(name + 2)); };
    // Both helpers skip the first two characters of the name, so they must be handed names with
    // their dashes: "vmax" would be looked up as "ax".
    auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name + 2)); };
    // Help and version return before the settings file, the accuracy file and the catalogue URL
    // are looked at, so a bad value in one of those cannot keep them from being shown. Unknown
    // options and stray arguments are still refused first.
    if (given("--help")) {
        request_ = Request::Help;
        return std::nullopt;
    }
    if (given("--version")) {
        request_ = Request::Version;
        return std::nullopt;
    }
    search_ = given("--search");
    const bool noSave = given("--no-save");
    if (given("--address") && search_)
        return QStringLiteral("--address and --search exclude each other");

    if (given("--settings")) {
        const ProfileLoad load = ProfileLimits::read(value("--settings"));
        // The row is named only when one is known (badRow above 0), for example: cannot use
        // lab.csv: REASON at row 4 ("TEXT"). The three texts are passed to one arg() call, which
        // replaces them in a single pass, so a percent sign in the file name is not taken for a
        // placeholder.
        if (!load.loaded())
            return QStringLiteral("cannot use %1: %2%3")
                .arg(value("--settings"), load.warning.value_or(QString()),
                     load.badRow > 0 ? QStringLiteral(" at row %1 (\"%2\")")
                                           .arg(load.badRow)
                                           .arg(load.badRowText)
                                     : QString());
        // Applied on top of the defaults and before the options are read; moved further down, it
        // would overwrite what the command line asked for.
        ProfileLimits::apply(settings_, load);
        // The run goes on with the limit; the line says so, the exit status
        // stays that of the run.
        for (const ClampedField& field : load.clamped)
            say(QStringLiteral("warning: ") + ProfileLimits::warning(field));
        for (const QString& problem : load.optionProblems)
            say(QStringLiteral("warning: settings file options: ") + problem);
    }
    if (const auto problem = parseOptions(parser))
        return problem;
    // Read before --address, because addressProblem() and withTcpPort() both decide by the
    // connection type. The comparison is exact, so "usb" is refused.
    if (given("--connection")) {
        const QString c = value("--connection");
        if (c != QLatin1String(SettingsKeys::usb) && c != QLatin1String(SettingsKeys::ethernet))
            return QStringLiteral("--connection must be USB or Ethernet");
        settings_.connectionType = c;
    }
    // The channel that sources the current and the one that senses the
    // voltage, as the window's SMU and Vsense selectors number them.
    const std::pair<const char*, int ProfileSettings::*> channels[] = {
        {"--smu", &ProfileSettings::smuIndex}, {"--vsense", &ProfileSettings::vsenseIndex}};
    for (const auto& [name, field] : channels) {
        if (!given(name))
            continue;
        const QString v = value(name);
        if (v != QLatin1String("1") && v != QLatin1String("2"))
            return QStringLiteral("%1 must be 1 or 2").arg(QLatin1String(name));
        // Channels are numbered from 0 in the settings, so "2" is stored as 1. The text itself was
        // compared above, which is why "01" is refused although toInt() would read it as 1.
        settings_.*field = v.toInt() - 1;
    }
    if (given("--range")) {
        bool ok = false;
        const int r = value("--range").toInt(&ok);
        if (!ok || r < 1 || r > 5)
            return QStringLiteral("--range must be a whole number from 1 to 5");
        // Each range has its own target limits and unit, so a target kept from another range could
        // be out of bounds or mean a different current. Going from range 2 to range 3 changes
        // rangeIndex from 1 to 2 and takes the value of targetRanges[2]. Naming the range already
        // set keeps the target of the settings file.
        if (r - 1 != settings_.rangeIndex) {
            settings_.rangeIndex = r - 1;
            settings_.targetCurrent = InputLimits::targetRanges[r - 1].value;
        }
    }
    if (given("--samples")) {
        bool ok = false;
        const long long n = value("--samples").toLongLong(&ok);
        // The setting holds the index of the sample count, not the count, so the index is searched
        // for. Reaching rateCount means that no entry matched: 1000, for example, is refused
        // because it is no power of two.
        int index = 0;
        while (index < InputLimits::rateCount && InputLimits::samplesPerPoint(index) != n)
            ++index;
        if (!ok || index == InputLimits::rateCount)
            return QStringLiteral("--samples must be a power of two from 128 to 32768");
        settings_.rateIndex = index;
    }
    for (const auto& o : numericOptions) {
        if (!given(o.name))
            continue;
        const auto v = number(value(o.name));
        // The limits are tested on the number as typed, before it is rounded to the decimals of
        // its limit, so a value slightly over the maximum is refused and not rounded back into
        // range.
        if (!v || *v < o.limit.minimum || *v > o.limit.maximum)
            return QStringLiteral("%1 must be a number from %2 to %3 (%4)")
                .arg(QLatin1String(o.name), limitText(o.limit.minimum), limitText(o.limit.maximum),
                     QString::fromUtf8(o.unit));
        settings_.*o.field = InputLimits::rounded(*v, o.limit.decimals);
    }
    if (given("--target")) {
        // Must follow --range: the limits, the unit and the range number in the message are those
        // of the range now in force, whether it came from the options, the settings file or the
        // defaults. With "--range 3 --target 50" the 50 is held against targetRanges[2].
        const auto& r = InputLimits::targetRanges[settings_.rangeIndex];
        const auto v = number(value("--target"));
        if (!v || *v < r.minimum || *v > r.maximum)
            return QStringLiteral("--target must be a number from %1 to %2 (%3) on range %4")
                .arg(limitText(r.minimum), limitText(r.maximum), QString::fromUtf8(r.unit))
                .arg(settings_.rangeIndex + 1);
        settings_.targetCurrent = InputLimits::rounded(*v, r.decimals);
    }
    if (given("--repeats")) {
        bool ok = false;
        const int n = value("--repeats").toInt(&ok);
        // The upper bound is written out here and again in the message; the two have to be changed
        // together.
        if (!ok || n < 1 || n > 500)
            return QStringLiteral("--repeats must be a whole number from 1 to 500");
        settings_.repeats = n;
    }
    if (given("--geometry")) {
        const QString g = value("--geometry");
        if (g != QLatin1String(SettingsKeys::rectangular) &&
            g != QLatin1String(SettingsKeys::circular))
            return QStringLiteral("--geometry must be Rectangular or Circular");
        settings_.geometry = g;
    }
    // Kept as typed. measure() makes a relative folder absolute through saveTargetProblem() when
    // saving is on.
    if (given("--save-dir"))
        settings_.directory = value("--save-dir");
    if (given("--name"))
        sampleName_ = value("--name");
    if (given("--broadcast"))
        discovery_.broadcast_address = value("--broadcast").toStdString();
    if (given("--discovery-port")) {
        bool ok = false;
        const int p = value("--discovery-port").toInt(&ok);
        // Unlike a bad FPP_DISCOVERY_PORT, which quietly gives the default, a bad port typed as an
        // option is refused.
        if (!ok || p < 1 || p > 65535)
            return QStringLiteral("--discovery-port must be a port number");
        discovery_.discovery_port = p;
    }
    // Set before parseMap() is called, which reads it together with the folder and the sample name
    // to choose the default map file.
    save_ = !noSave;
    operatorName_ = value("--operator");
    notes_ = value("--notes");
    json_ = given("--json");
    // The file is read during parsing, so an unusable one is a bad option and not a surprise after
    // a whole run. Once set, accuracy_ takes precedence over the accuracy stored for the
    // instrument, as accuracyFor() shows.
    if (given("--accuracy")) {
        const auto read =
            InstrumentAccuracy::read(QDir::current().absoluteFilePath(value("--accuracy")));
        if (!read.accuracy)
            return QStringLiteral("--accuracy: ") + read.error;
        accuracy_ = read.accuracy;
    }
    catalogueUrl_ =
        RunRecorder::catalogueUrl(value("--catalogue"), SettingsProfile::profileFolder());
    QString catalogueProblem;
    // The URL is parsed here only to have it checked; the text is what recordRun() uses. When
    // --catalogue was not given, the message points to the environment variable, since that is the
    // setting the user can correct.
    if (!CatalogueUrl::parse(catalogueUrl_, &catalogueProblem))
        return (given("--catalogue") ? QStringLiteral("--catalogue: ")
                                     : QStringLiteral("FPP_CATALOGUE: ")) +
               catalogueProblem;
    if (given("--address")) {
        if (const auto problem = addressProblem(value("--address")))
            return problem;
        // The port is appended only after the check, so a message about a bad address quotes the
        // address as the user typed it.
        address_ = withTcpPort(value("--address"));
    }
    // Last, because the default map file depends on the save folder, the sample name and
    // --no-save, which must all be settled by now.
    return parseMap(given, value);
}

// The measurement options, after the settings file, so that an option given
// on the command line wins over the file's.
std::optional<QString> MeasureCommand::parseOptions(const malvorin::cli::OptionParser& parser) {
    for (const auto& field : MeasurementOptionFields::fields) {
        const QString name = QString::fromLatin1(field.option);
        if (!parser.isSet(name))
            continue;
        // A switch has no text of its own, so it is applied as "1" through the same function as
        // the options with values: giving --reverse applies the text "1" to its field.
        const QString text = field.valueName ? parser.value(name) : QStringLiteral("1");
        // The problem is worded as the end of the sentence "--NAME must be ...", so apply() has to
        // return a description of the accepted values and not a full message.
        if (const auto problem = MeasurementOptionRows::apply(field, text, settings_.options))
            return QStringLiteral("--%1 must be %2").arg(name, *problem);
    }
    return std::nullopt;
}

std::optional<QString> MeasureCommand::parseMap(const std::function<bool(const char*)>& given,
                                                const std::function<QString(const char*)>& value) {
    // The options that mean nothing without --plan. They are refused without it instead of being
    // ignored, since a user who typed one expects a map. A new map option belongs in this list
    // too.
    const char* const mapOnly[] = {"--edge-exclusion", "--rotation", "--margin",  "--direction",
                                   "--site-command",   "--map-file", "--new-map", "--retry-failed"};
    if (!given("--plan")) {
        for (const char* name : mapOnly)
            if (given(name))
                return QStringLiteral("%1 needs --plan").arg(QString::fromLatin1(name));
        return std::nullopt;
    }
    // Filled as a local and assigned to map_ only at the end, so map_ is set only when every map
    // option was accepted. That matters because measure() and measureOnce() take a set map_ to
    // mean that a map is being measured.
    MapCommand::Options map;
    map.plan = value("--plan");
    const std::pair<const char*, double*> numbers[] = {
        {"--edge-exclusion", &map.spec.edgeExclusion},
        {"--rotation", &map.spec.rotation},
        {"--margin", &map.spec.margin},
        {"--direction", &map.direction},
    };
    // An option that was not given leaves its target at the default from MapCommand::Options, such
    // as a direction of 0. Only finiteness is tested at this point, not a range.
    for (const auto& [name, target] : numbers) {
        if (!given(name))
            continue;
        const auto v = number(value(name));
        if (!v)
            return QStringLiteral("%1 must be a number").arg(QString::fromLatin1(name));
        *target = *v;
    }
    map.newMap = given("--new-map");
    map.retryFailed = given("--retry-failed");
    map.siteCommand = value("--site-command");
    // An empty siteCommand means that the probe is placed by hand, so a blank command, perhaps
    // from an unset shell variable, would otherwise switch to waiting for Enter without a word.
    if (given("--site-command") && map.siteCommand.trimmed().isEmpty())
        return QStringLiteral("--site-command must name a program");
    // A name given by the user is taken from the working directory, not from the save folder. With
    // --no-save an empty folder is passed, for which the default name lies in the working
    // directory.
    map.mapFile =
        given("--map-file")
            ? QDir::current().absoluteFilePath(value("--map-file"))
            : MapCommand::defaultMapFile(save_ ? settings_.directory : QString(), sampleName_);
    map_ = map;
    return std::nullopt;
}

// The address as the run opens it, checked before any instrument is
// touched: a malformed network address, or an address of the other kind of
// link, is a bad option that says what to change.
std::optional<QString> MeasureCommand::addressProblem(const QString& text) const {
    if (const auto problem = malvorin::Address::problem(text.toStdString()))
        return QStringLiteral("--address: ") + QString::fromStdString(*problem);
    // Asked only of text that passed the check above. With a USB connection "localhost" is refused
    // with the advice to use Ethernet; a serial port with an Ethernet connection gets the opposite
    // advice.
    const bool network = malvorin::Address::parse(text.toStdString()).isNetwork();
    if (network && !ethernet())
        return QStringLiteral("--address: %1 is a network address; use --connection Ethernet")
            .arg(text);
    if (!network && ethernet())
        return QStringLiteral("--address: %1 is a serial port; use --connection USB").arg(text);
    return std::nullopt;
}

bool MeasureCommand::ethernet() const {
    return settings_.connectionType == QLatin1String(SettingsKeys::ethernet);
}

// A network address without a port gets the command port of the
// environment where that differs from the instrument's default, as the
// window does.
QString MeasureCommand::withTcpPort(const QString& address) const {
    // With FPP_TCP_PORT set to 9000, "localhost" becomes "localhost:9000", while "localhost:7000"
    // already has a colon and keeps its own port. Typed and found addresses both pass through
    // here, so they follow the same rule.
    if (!ethernet() || address.contains(QLatin1Char(':')) ||
        discovery_.tcp_port == malvorin::defaultTcpPort)
        return address;
    return QStringLiteral("%1:%2").arg(address).arg(discovery_.tcp_port);
}

// The records of a run that reached the instrument: the data files of a
// completed run that is saved (with its document beside them), then the
// catalogue. The lines the run printed after asking for the save were held
// back, so the save's lines come where the window shows them.
RunDocument MeasureCommand::recordRun(const RunResult& result) {
    // The values are matched to the members of RunContext by position, so adding or reordering
    // members there means adjusting this list.
    RunContext context{
        sampleName_, operatorName_,      notes_, QCoreApplication::applicationVersion(), {},
        {},          accuracyFor(result)};
    // Set by measureMap() just for the duration of one site's run; in a run outside a map it is
    // empty and the document gets no map reference.
    if (mapSnapshot_)
        context.map = mapSnapshot_(result);
    RunRecord record;
    // Built before the save, because the save writes this document beside the data files.
    record.document = RunDocumentBuilder::build(result, context);
    // Cleared before the first line of the save is said. Otherwise say() would append "Saving..."
    // and the lines after it to held_, and they would come out behind the lines that are waiting
    // there.
    holding_ = false;
    // Only a completed run writes data files; a stopped or failed one (a map
    // site among them) leaves the folder as it was.
    if (std::exchange(saveDue_, false) && result.outcome == RunOutcome::Completed) {
        say(QStringLiteral("Saving..."));
        const SaveOutcome out =
            RunRecorder::save(result, record.document, {settings_.directory, sampleName_});
        // Written directly to standard error, so the report stays off standard output with and
        // without --json.
        if (!out.errorReport.isEmpty())
            writeLine(stderr, out.errorReport);
        // A failed save goes through warn(), which sets warned_: a run that measured everything
        // but could not be saved ends with status Warning.
        if (!out.saved)
            warn(out.warning);
        for (const QString& line : out.savedToLines())
            say(line);
        if (out.saved)
            say(QString::fromLatin1(SaveOutcome::dataSavedLine));
    }
    // The list is taken out and emptied in one step, so the loop runs over its own copy and the
    // next map site starts with nothing held.
    for (const QString& line : std::exchange(held_, {}))
        say(line);
    // Gets two catalogues: the chosen one and the one in the profile folder, where a run is kept
    // when the chosen one does not take it.
    RunRecorder recorder(catalogueUrl_, CatalogueUrl::defaultUrl(SettingsProfile::profileFolder()));
    // A stop request while the catalogue is awaited ends the wait, the run
    // kept locally; one that came before (it ended the run) leaves the store
    // its bounded time.
    std::atomic<bool> endWait{false};
    const bool stoppable = signals_ && StopSignals::received() == 0;
    if (stoppable)
        signals_->watch(&endWait);
    recorder.catalogue(record, &endWait);
    // The watch must end before this function returns, since endWait is a local and a later signal
    // would write to a flag that no longer exists.
    if (stoppable)
        signals_->watch(nullptr);
    // The run ended as it ended: a catalogue problem is told, not its
    // outcome; but a run that no catalogue took is stored nowhere, and that
    // is no success.
    if (record.stored.status == StoreOutcome::Status::Failed)
        warned_ = true;
    for (const QString& warning : record.catalogueWarnings)
        say(QStringLiteral("warning: ") + warning);
    for (const QString& line : record.catalogueLines)
        say(line);
    return record.document;
}

std::optional<InstrumentAccuracy> MeasureCommand::accuracyFor(const RunResult& result) const {
    // The document, the printed uncertainties and a map site's outcome all ask here, so they rest
    // on the same accuracy. The result is nullopt when no file was given and none is stored for
    // the instrument.
    if (accuracy_)
        return accuracy_;
    return RunDocumentBuilder::storedAccuracy(result, SettingsProfile::profileFolder());
}

// The result lines: each result with its spread as the fields show it, its
// expanded uncertainty, and with a sample temperature the result at the
// reference temperature with its own.
void MeasureCommand::sayResult(const RunResult& result, double thickness) {
    // Only the valid repeats enter the figures. A thickness of 0 means that none is known, in
    // which case only the sheet resistance is printed below.
    const QVector<double> valid = result.validSheetResistances();
    const auto figures =
        ResultFigures::compute(std::vector<double>(valid.begin(), valid.end()), thickness);
    // Goes through warn() and so changes the exit status; measureOnce() therefore reads warned_
    // only after this method has returned.
    if (figures.conductivityMissing)
        warn(ResultFigures::conductivityWarning);
    const RunUncertainty u = RunUncertainty::compute(result, accuracyFor(result));
    // The last two members point at the optional budgets inside u, so whether a budget exists is
    // asked when its line is printed, and u must outlive the array.
    struct Line {
        const char* name;
        QString value, stand;
        const std::optional<UncertaintyBudget>* at;
        const std::optional<UncertaintyBudget>* atReference;
    };
    const Line lines[] = {
        {"Sheet resistance", figures.sheetResult, figures.sheetStand, &u.sheet,
         &u.sheetAtReference},
        {"Resistivity", figures.resistResult, figures.resistStand, &u.resistivity,
         &u.resistivityAtReference},
        {"Conductivity", figures.conductResult, figures.conductStand, &u.conductivity,
         &u.conductivityAtReference},
    };
    for (const Line& line : lines) {
        // The address of the budget tells which row this is. Leaving the loop instead of skipping
        // a row works only while the sheet resistance comes first: with thickness 0 it is printed
        // and the two rows that need a thickness are not.
        if (line.at != &u.sheet && thickness == 0)
            break;
        const QString name = QString::fromLatin1(line.name);
        say(QStringLiteral("%1: %2 %3").arg(name, line.value, line.stand));
        // The first star follows the pointer and the second opens the optional. A quantity without
        // a budget still gets its value line, just no uncertainty line.
        if (*line.at)
            say(RunUncertainty::expandedLine(**line.at, u.notes));
        if (*line.atReference) {
            say(QStringLiteral("%1 %2: %3%4")
                    .arg(name, u.referenceLabel(), siFormat((*line.atReference)->value()),
                         (*line.atReference)->unit()));
            say(RunUncertainty::expandedLine(**line.atReference, u.notes));
        }
    }
}

void MeasureCommand::say(const QString& line) {
    // Null outside execute(), for example while parse() prints warnings about the settings file.
    // During a run every line said repeats a stop request already received, so one that arrived
    // just before the run cleared its flag still takes effect.
    if (signals_)
        signals_->reassert(); // a run clears its stop flag as it starts
    // Tested before the progress line is touched, because a held line is not printed yet and has
    // nothing to clear away.
    if (holding_) {
        held_.append(line);
        return;
    }
    // The progress line ends without a newline, so the cursor still stands on it. The carriage
    // return and the erase sequence remove it; without them the next line would be written onto
    // its end.
    if (progressShown_) {
        std::fputs("\r\033[K", stderr);
        progressShown_ = false;
    }
    // With --json standard output carries the run document alone.
    writeLine(json_ ? stderr : stdout, line);
}

void MeasureCommand::warn(const QString& text) {
    // Set at once, even when the text itself is held back, so the status does not depend on when
    // the line is printed. A plain say() with "warning: " in front leaves the status alone.
    warned_ = true;
    say(QStringLiteral("warning: ") + text);
}

std::optional<QString> MeasureCommand::findAddress() {
    // A typed address skips the search, so no discovery traffic is sent and no port is probed for
    // it.
    if (!address_.isEmpty() && !search_)
        return address_;
    DeviceSearch search([this](const QString& text, const QString&) { say(text); });
    const DeviceSearch::Result found = search.search(settings_.connectionType, discovery_);
    if (!found.warning.isEmpty())
        warn(found.warning);
    // Finding nothing is no error at this point: measure() passes an empty address to
    // CheckedRun::check(), which decides what to tell the user.
    if (found.addresses.isEmpty())
        return std::nullopt;
    // When several instruments answer, the first one listed is used.
    return withTcpPort(found.addresses.front());
}

int MeasureCommand::execute() {
    StopSignals stopSignals;
    // The signal handling lives on this stack frame, so the pointer is valid only while measure()
    // runs and is cleared straight after it.
    signals_ = &stopSignals;
    const int status = measure();
    signals_ = nullptr;
    // An unexpected error keeps its own status even when a signal came too. Otherwise the signal
    // may replace it: after SIGTERM, number 15, the program ends with 143.
    const int exit = status == Unexpected ? status : StopSignals::exitStatus(status);
    // The output check can only turn a status into Unexpected, so it is skipped where the status
    // already says that or already reports a signal.
    return exit == Unexpected || exit >= 128 ? exit : outputChecked(exit);
}

// A run whose lines or document did not all reach standard output (a full
// disk, /dev/full) is no success, whatever the run's own outcome: the caller
// would take cut output for the whole of it. The run itself is recorded.
int MeasureCommand::outputChecked(int status) {
    const QString failure = Console::outputFailure();
    if (failure.isEmpty())
        return status;
    Console::err(
        QStringLiteral("fpp-measure: could not write to standard output: %1\n").arg(failure));
    return Unexpected;
}

int MeasureCommand::measure() {
    // First of all steps, because it also makes the save folder absolute, and prepareMap() checks
    // the names of the sites in that folder.
    if (const auto problem = saveTargetProblem(save_, settings_.directory, sampleName_)) {
        warn(*problem);
        return Warning;
    }
    // A map is checked whole before the instrument is searched for.
    std::unique_ptr<QLockFile> mapLock;
    // Declared here and not inside the branch so that the lock and the session last until
    // measure() returns. Destroying the QLockFile releases the lock, and a second program could
    // then open the map in the middle of the run.
    MapCommand::Prepared map;
    if (map_) {
        // The return value is reversed from what one might expect: a status means that the map was
        // refused, and nullopt means that the run may go on.
        if (const auto refused = prepareMap(mapLock, map))
            return *refused;
    }
    std::optional<QString> address;
    try {
        address = findAddress();
    } catch (const std::exception& e) {
        writeLine(stderr, QStringLiteral("fpp-measure: device search failed: ") +
                              QString::fromUtf8(e.what()));
        return Unexpected;
    }
    // Gives either the text of a problem or the checked inputs. A search that found nothing
    // arrives here as an empty address.
    const auto checked = CheckedRun::check(settings_, address.value_or(QString()), save_);
    if (const QString* problem = std::get_if<QString>(&checked)) {
        warn(*problem);
        return Warning;
    }
    if (StopSignals::received() != 0)
        return Warning; // ended before the instrument was touched
    const CheckedRun& inputs = std::get<CheckedRun>(checked);
    if (map_)
        return measureMap(inputs, map);
    // The single run belongs to no map site, so it passes 0 for the site factor.
    return measureOnce(inputs, 0).status;
}

// Measures once and sees the result through to the records and the printed lines. The signals of
// the engine fill the locals below while run() works; afterwards the result is recorded first,
// then a caught exception is reported, and figures are printed only for a completed run. A map
// calls this once for every measurement of a site.
MeasureCommand::Single MeasureCommand::measureOnce(const CheckedRun& inputs, double siteFactor) {
    Single single;
    saveDue_ = holding_ = false; // nothing of an earlier map site's run carries over
    SheetResistivity sr;
    RunOutcome outcome = RunOutcome::Failed;
    std::exception_ptr failure;
    QVector<double> sheetResistances;
    double thickness = 0;
    // Progress is drawn only on a terminal, so that a log made from standard error does not fill
    // with control sequences.
    const bool terminal = isatty(STDERR_FILENO) != 0;

    QObject::connect(&sr, qOverload<const QString&>(&SheetResistivity::text),
                     [this](const QString& t) { say(t); });
    QObject::connect(&sr, qOverload<const QString&, const QString&>(&SheetResistivity::text),
                     [this](const QString& t, const QString&) { say(t); });
    // Any warning of the engine sets warned_, so a run that completes with one still ends with
    // status Warning; a note, connected below, does not.
    QObject::connect(&sr, &SheetResistivity::warnsend, [this](const QString& t) { warn(t); });
    QObject::connect(&sr, &SheetResistivity::note,
                     [this](const QString& t) { say(QStringLiteral("note: ") + t); });
    QObject::connect(&sr, &SheetResistivity::resultsend,
                     [&](const QVector<double>& values, double t) {
                         sheetResistances = values;
                         thickness = t;
                         say(QStringLiteral("Calculating sheet resistance"));
                         if (t != 0)
                             say(QStringLiteral("Calculating resistivity and conductivity"));
                     });
    // The files are written once the run's whole result is known, so that
    // the document beside them is complete.
    QObject::connect(&sr, &SheetResistivity::savedata,
                     [this](const Table&, const Table&, const Table&) {
                         // From here until recordRun() the lines of the run are queued in held_.
                         // The tables are not used, because the save works from the whole result.
                         saveDue_ = true;
                         holding_ = true;
                     });
    // Stays empty until the engine hands out its result, which is how the code after the run tells
    // whether there is anything to record.
    std::optional<RunResult> finished;
    QObject::connect(&sr, &SheetResistivity::runFinished,
                     [&finished](const RunResult& result) { finished = result; });
    // The exception is only kept here and reported after the run, so that a result handed out
    // besides it is still recorded.
    QObject::connect(&sr, &SheetResistivity::unexpectedError,
                     [&failure](const std::exception_ptr& e) { failure = e; });
    QObject::connect(&sr, &SheetResistivity::progress,
                     [this, terminal](const QString& stage, int step, int total, double volts) {
                         if (!terminal)
                             return;
                         // Two forms: with a known total "STAGE 3 of 10", and with a total of 0,
                         // where the number of steps is not known in advance, "STAGE step 4 at 0.2
                         // V".
                         const QString line =
                             total > 0
                                 ? QStringLiteral("%1 %2 of %3").arg(stage).arg(step).arg(total)
                                 : QStringLiteral("%1 step %2 at %3 V")
                                       .arg(stage)
                                       .arg(step)
                                       .arg(QString::fromStdString(malvorin::numberText(volts)));
                         // Overwrites the previous progress in place and leaves out the newline.
                         // The flag set next tells say() that it has to clear this line first.
                         Console::err(QStringLiteral("\r\033[K") + line);
                         progressShown_ = true;
                     });

    inputs.handTo(sr);
    sr.set_site_factor(siteFactor);
    // Lets a signal stop the engine through its own flag. The watch ends right after the run,
    // because the flag belongs to sr, which is destroyed when this method returns.
    signals_->watch(&sr.stop);
    sr.run(); // on this thread: every signal is handled before the run goes on
    signals_->watch(nullptr);
    if (!finished) { // the engine hands out every result; nothing held is lost even so
        holding_ = false;
        for (const QString& line : std::exchange(held_, {}))
            say(line);
    }
    if (finished) {
        outcome = finished->outcome;
        single.result = finished;
        // Comes before the result lines and before the status is formed, since a failed save or a
        // run that no catalogue took sets warned_.
        const RunDocument document = recordRun(*finished);
        // In a map the document of a single site is not printed: measureMap() prints one map
        // document at the end, and several documents in a row would not parse as one.
        if (json_ && !map_) {
            Console::outBytes(document.toJsonText());
        }
    }

    if (failure) {
        // Rethrown just to read its message. The second handler takes exceptions that do not
        // derive from std::exception and so have no text to show.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            writeLine(stderr, QStringLiteral("fpp-measure: unexpected error: ") +
                                  QString::fromUtf8(e.what()));
        } catch (...) {
            writeLine(stderr, QStringLiteral("fpp-measure: unexpected error"));
        }
        single.status = Unexpected;
        return single;
    }
    // Covers stopped and failed runs, and also a run without any result, because outcome starts as
    // Failed.
    if (outcome != RunOutcome::Completed) {
        single.status = Warning;
        return single;
    }

    // The optional is certain to be set at this point: outcome can only have become Completed by
    // being copied from it.
    sayResult(*finished, thickness);
    // Read last, so that warnings from the run, the save, the catalogue and the result lines all
    // count.
    single.status = warned_ ? Warning : Completed;
    return single;
}

// The map file locked for this program, the map it holds or a new one, and
// every site's names checked: the exit status when the map is refused.
std::optional<int> MeasureCommand::prepareMap(std::unique_ptr<QLockFile>& lock,
                                              MapCommand::Prepared& prepared) {
    QString lockError;
    // The lock is taken before the file is read, so that no other program holding to the same lock
    // can change the map between reading it and appending to it. The caller owns the lock and
    // keeps it for the whole run.
    lock = MapCommand::lock(map_->mapFile, lockError);
    if (!lock) {
        warn(lockError);
        return Warning;
    }
    prepared = MapCommand::prepare(*map_, settings_);
    if (!prepared.session) {
        warn(prepared.error);
        return Warning;
    }
    // The names matter only when files will be written, so with --no-save no site label is refused
    // for making a bad file name.
    if (const auto problem =
            save_ ? MapCommand::siteNameProblem(*prepared.session, settings_.directory, sampleName_)
                  : std::nullopt) {
        warn(*problem);
        return Warning;
    }
    return std::nullopt;
}

// A map: the pending sites one after another, each measured as a run of its
// own with the geometric factor of its site, the map file appended to after
// every site. The site's runs are saved and catalogued under "NAME site
// LABEL", their documents naming the map and the site.
int MeasureCommand::measureMap(const CheckedRun& inputs, MapCommand::Prepared& prepared) {
    MapSession& session = *prepared.session;
    // Moved aside only now, after the instrument's address and the settings have been accepted. A
    // run refused earlier leaves the old map file where it was.
    if (prepared.replacesOld) {
        QString error;
        const auto kept = MapCommand::keepOldMap(map_->mapFile, error);
        // Stops before anything is measured, so the new map is not written into a file that still
        // holds the old one.
        if (!kept) {
            warn(error);
            return Warning;
        }
        say(QStringLiteral("The old map was kept as ") + *kept);
    }
    // Taking the value of nextSite() unasked relies on a rule of prepare(): a map is resumed only
    // while it has sites to measure. The index counts from 0, so index 4 is shown as site 5.
    if (prepared.resumed)
        say(QStringLiteral("Resuming the map in %1 at site %2 of %3")
                .arg(map_->mapFile)
                .arg(*session.nextSite() + 1)
                .arg(session.sites().size()));
    if (prepared.retried > 0)
        say(QStringLiteral("Measuring its %1 failed sites again").arg(prepared.retried));
    const MapRun::Say sayLine = [this](const QString& line) { say(line); };
    const MapRun::Say warnLine = [this](const QString& line) { warn(line); };
    const MapRun::Place place = map_->siteCommand.isEmpty()
                                    ? MapRun::byHand(session, sayLine,
                                                     [] {
                                                         // Waits for Enter and reports false at the end of
                                                         // the input, when nobody is left to confirm that the
                                                         // probe is in place.
                                                         std::string line;
                                                         return bool(std::getline(std::cin, line));
                                                     })
                                    : MapRun::byCommand(session, map_->siteCommand, warnLine, [] {
                                          // Asked while the command runs, so that a stop request
                                          // need not wait for the command to finish by itself.
                                          return StopSignals::received() != 0;
                                      });

    // The plain sample name is kept because sampleName_ is changed for each site. With the base
    // "Wafer" the names are "Wafer site 1", then "Wafer site 2"; built on the changed name, the
    // second would be "Wafer site 1 site 2".
    const QString base = sampleName_;
    bool unexpected = false;
    bool siteWarned = false;
    // Measures one site as a run of its own and turns its result into the outcome that the map
    // stores. The index counts from 0. What differs between sites reaches recordRun() through the
    // members sampleName_ and mapSnapshot_, which are set before the run and put back after it.
    const MapRun::Measure measure = [&](int index, double factor) {
        const QString label = session.sites()[std::size_t(index)].site.label;
        const QJsonObject reference = RunDocumentBuilder::mapOfSite(session, index);
        sampleName_ = MapCommand::siteSampleName(base, label);
        // Holds a reference to the local above, so it must be cleared before this lambda returns,
        // as is done right after the run.
        mapSnapshot_ = [&reference](const RunResult&) { return reference; };
        // Cleared for each site so that the status of one run does not carry the warning of the
        // site before it. siteWarned gathers the flags for the status of the whole map.
        warned_ = false;
        const Single one = measureOnce(inputs, factor);
        mapSnapshot_ = nullptr;
        sampleName_ = base;
        siteWarned = siteWarned || warned_;
        if (one.status == Unexpected)
            unexpected = true;
        // An unexpected error, a stop request or a run without a result gives the map no figure
        // for this site. A run that merely failed has a result and goes on to the line below, so
        // that it can be entered as a failure.
        if (one.status == Unexpected || StopSignals::received() != 0 || !one.result)
            return MapRun::SiteOutcome{MapRun::SiteOutcome::Kind::Stopped, 0, 0, 0, {}};
        return RunDocumentBuilder::siteOutcome(*one.result, accuracyFor(*one.result));
    };
    MapRun run(session, map_->mapFile, sayLine, warnLine);
    // Has to be set before run() starts, which works through the sites with the two functions
    // built above.
    run.setRetryFailed(map_->retryFailed);
    const bool ended = run.run(place, measure);
    // Returns before the site lines and the JSON document are printed; the error itself was
    // already reported by measureOnce().
    if (unexpected)
        return Unexpected;

    // Goes through every site of the map, not only those measured now, so a resumed map is shown
    // whole and a stopped one shows what is still pending.
    for (std::size_t i = 0; i < session.sites().size(); ++i)
        say(MapCommand::siteLine(session, int(i)));
    for (const QString& line : MapCommand::uniformityLines(session))
        say(line);
    say(QStringLiteral("Map saved to: ") + map_->mapFile);
    if (json_) {
        // The lines said above went to standard error in this case, so the document follows on
        // standard output as one piece.
        Console::outBytes(QJsonDocument(session.toJson()).toJson(QJsonDocument::Indented));
    }
    bool allMeasured = true;
    for (const auto& site : session.sites())
        allMeasured = allMeasured && site.state == MapSession::SiteState::Measured;
    // Completed needs all three: the map ran to its end, every site holds a measurement, and no
    // site's run gave a warning. With 8 of 9 sites measured and one failed, allMeasured is false
    // and the status is Warning, even if the run went through the whole list.
    return ended && allMeasured && !siteWarned ? Completed : Warning;
}
