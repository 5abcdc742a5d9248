// SPDX-License-Identifier: MIT
#include "measurement/files/SettingsProfile.h"

#include "malvorin/NumberText.h"
#include "measurement/InputLimits.h"
#include "measurement/files/CsvFile.h"
#include "measurement/files/MeasurementOptionRows.h"
#include "measurement/files/RunPlanFields.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/submodules/ValidPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <optional>

namespace SettingsProfile {
namespace {

// Turns a settings profile between a CSV file and ProfileSettings and decides where profiles live.
// Reading collects the second column of the rows into a list, and ProfileReader walks it by row
// number, converting amperes and metres into the units of the input fields; profileRows does the
// reverse through RunPlan and RunPlanFields. The measurement options share the profile's path but
// go through MeasurementOptionRows, after the rows on both load and save. "Last Used" is created
// with defaults when it is missing, and a start-up hook can redirect QSettings to INI files before
// the program uses them.
const QString usb = QString::fromLatin1(SettingsKeys::usb);
const QString ethernet = QString::fromLatin1(SettingsKeys::ethernet);
const QString rectangular = QString::fromLatin1(SettingsKeys::rectangular);
const QString circular = QString::fromLatin1(SettingsKeys::circular);

#ifdef Q_OS_WIN
const QChar separator = QLatin1Char('\\');
#else
const QChar separator = QLatin1Char('/');
#endif

Row keyValue(const char* key, Cell value) {
    return Row{QString::fromLatin1(key), std::move(value)};
}

// The target current is entered in mA on ranges 1 and 2 and in uA on 3 to 5.
double inputUnit(int rangeNumber) {
    // Entries 0 and 2 each stand for their whole group of ranges: ranges 1 and 2 share one input
    // unit, 3 to 5 the other. Loading divides by this factor and profileRows multiplies by it, so
    // both must use the same one.
    return InputLimits::targetRanges[rangeNumber < 3 ? 0 : 2].amperesPerUnit;
}

// A finite number: "nan" and "inf" are no setting.
std::optional<double> readReal(const QString& text) {
    const QByteArray latin = text.toLatin1();
    // The view points into latin's buffer, so the byte array has to stay a named local until
    // parsing is done.
    const auto value = malvorin::parseReal(std::string_view(latin.constData(), latin.size()));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// A whole number: optional sign and decimal digits, blanks around allowed.
std::optional<int> readWhole(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    // toInt also reports failure for a number outside int's range and for text such as "2.0", so
    // neither becomes a setting.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Reads the value column of a profile by row position, recording each field
// it sets in order. Every step returns false when the file cannot give what
// that row needs; the load then ends with "Error loading file".
class ProfileReader {
public:
    // Keeps a reference to out, which must outlive the reader. Fields set before a failing row
    // stay set there and stay listed in its order.
    ProfileReader(QStringList values, ProfileLoad& out) : values_(std::move(values)), out_(out) {}

    void run() {
        // Asking for row 2 first proves that there are at least two rows, which is why row 1 and
        // row 2 are dereferenced unchecked further on. An empty or one-row file fails here with
        // row 2 as the bad row.
        if (!row(2)) {
            fail(ProfileLoadStatus::ErrorLoading);
            return;
        }
        // The text in row 2 tells the layouts apart: a current-source channel such as "smu1" means
        // the older one, while the current layout has the range there.
        const bool older = olderChannelIndex(*row(2)).has_value();
        if (!connection())
            return;
        if (!(older ? olderLayout() : currentLayout()))
            fail(ProfileLoadStatus::ErrorLoading);
        else
            out_.status = ProfileLoadStatus::Loaded;
    }

private:
    static std::optional<int> olderChannelIndex(const QString& text) {
        if (text == QLatin1String("smu1") || text == QLatin1String("SMU 1"))
            return 0;
        if (text == QLatin1String("smu2") || text == QLatin1String("SMU 2"))
            return 1;
        return std::nullopt;
    }

    static std::optional<int> voltmeterIndex(const QString& text) {
        if (text == QLatin1String("vsense1") || text == QLatin1String("Vsense 1"))
            return 0;
        if (text == QLatin1String("vsense2") || text == QLatin1String("Vsense 2"))
            return 1;
        return std::nullopt;
    }

    // The row last asked for is the one a failure names.
    std::optional<QString> row(int number) const {
        // Recorded before the bounds check, so a file that ends too early names the first row it
        // lacks. Numbers count from 1, the list from 0.
        lastRow_ = number;
        if (number < 1 || number > values_.size())
            return std::nullopt;
        return values_.at(number - 1);
    }

    void set(ProfileField field) { out_.order.push_back(field); }

    void fail(ProfileLoadStatus status) {
        out_.status = status;
        out_.badRow = lastRow_;
        // value() gives an empty string when the row lies past the end, where at() would not be
        // allowed.
        out_.badRowText = values_.value(lastRow_ - 1);
        out_.warning = QString::fromLatin1(status == ProfileLoadStatus::NotSettingsFile
                                               ? notSettingsFileWarning
                                               : errorLoadingWarning);
    }

    bool connection() {
        // Asking for row 1 also makes it the row that fail() reports, although row 2 was looked at
        // before.
        const QString type = *row(1);
        if (type != usb && type != ethernet) {
            fail(ProfileLoadStatus::NotSettingsFile);
            return false;
        }
        out_.values.connectionType = type;
        set(ProfileField::ConnectionType);
        return true;
    }

    // Reads one finite number and stores it divided by divisor, the size of the input field's unit
    // in the file's unit. The member and the order list change only after the text has parsed, so
    // a bad row leaves the earlier value in place.
    bool real(int number, ProfileField field, double ProfileSettings::*member,
              double divisor = 1.0) {
        const auto text = row(number);
        const auto value = text ? readReal(*text) : std::nullopt;
        if (!value)
            return false;
        out_.values.*member = divisor == 1.0 ? *value : *value / divisor;
        set(field);
        return true;
    }

    bool whole(int number, ProfileField field, int ProfileSettings::*member) {
        const auto text = row(number);
        const auto value = text ? readWhole(*text) : std::nullopt;
        if (!value)
            return false;
        out_.values.*member = *value;
        set(field);
        return true;
    }

    // The range is the first character of its row ("1" or "1 - Max 200 mA").
    bool range(int number) {
        // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense; the 0x7f limit keeps to ASCII. Blanks are not trimmed, so the digit has to
        // come first in the row.
        const auto text = row(number);
        if (!text || text->isEmpty() || !text->at(0).isDigit() || text->at(0).unicode() > 0x7f)
            return false;
        // Kept for target(), which needs the range number to pick the unit: "1 - Max 200 mA" gives
        // number 1 and index 0.
        rangeNumber_ = text->at(0).unicode() - '0';
        out_.values.rangeIndex = rangeNumber_ - 1;
        set(ProfileField::RangeIndex);
        return true;
    }

    // Samples per point 2^(7 + index): 128 -> 0, 2048 -> 4.
    bool rate(int number) {
        const auto text = row(number);
        const auto samples = text ? readReal(*text) : std::nullopt;
        // Zero and negative counts are refused because log2 would give minus infinity or NaN,
        // which cannot be cast to int.
        if (!samples || !(*samples > 0.0) || !std::isfinite(*samples))
            return false;
        // Rounds down to a power of two: 200 samples have a log2 of about 7.6, so they give index
        // 0 just as 128 does.
        out_.values.rateIndex =
            static_cast<int>(std::floor(std::log2(*samples))) - InputLimits::firstSamplesExponent;
        set(ProfileField::RateIndex);
        return true;
    }

    // Must follow range(), which sets rangeNumber_. On range 1 a stored 0.1 A becomes 100 mA.
    bool target(int number) {
        return real(number, ProfileField::TargetCurrent, &ProfileSettings::targetCurrent,
                    inputUnit(rangeNumber_));
    }

    bool limitsAndRepeats(int first) {
        // The && chain stops at the first row that fails, so the last row asked for is the one to
        // report. The layouts rely on the same.
        return real(first, ProfileField::MaxVoltage, &ProfileSettings::maxVoltage) &&
               real(first + 1, ProfileField::VoltageIncrement,
                    &ProfileSettings::voltageIncrement) &&
               whole(first + 2, ProfileField::Repeats, &ProfileSettings::repeats);
    }

    // Geometry, sizes and thickness from row `first`; the directory when the
    // file has exactly `directoryRows` rows for a rectangle (one less for a
    // circle), which a settings record saved with data never has.
    bool sample(int first, std::optional<int> rectangleRows) {
        const auto geometry = row(first);
        // The spelling must match exactly, case included, since the shape decides how many size
        // rows follow and so where thickness stands.
        if (!geometry || (*geometry != rectangular && *geometry != circular))
            return false;
        out_.values.geometry = *geometry;
        set(ProfileField::Geometry);
        const bool isRectangle = *geometry == rectangular;
        int next = first + 1;
        if (isRectangle) {
            if (!real(next, ProfileField::LongSide, &ProfileSettings::longSide) ||
                !real(next + 1, ProfileField::ShortSide, &ProfileSettings::shortSide))
                return false;
            next += 2;
        } else {
            if (!real(next, ProfileField::Diameter, &ProfileSettings::diameter))
                return false;
            next += 1;
        }
        // The file holds metres and the setting micrometres: 0.0005 m becomes 500.
        if (!real(next, ProfileField::ThicknessUm, &ProfileSettings::thicknessUm, 1e-06))
            return false;
        if (rectangleRows) {
            const int rows = isRectangle ? *rectangleRows : *rectangleRows - 1;
            // The total number of rows is the only sign of a directory. In the current layout
            // thickness is row 12 for a rectangle and 11 for a circle, so the directory is row 13
            // or 12. With any other count the load still succeeds, without a directory.
            if (values_.size() == rows) {
                out_.values.directory = *row(rows);
                set(ProfileField::Directory);
            }
        }
        return true;
    }

    // Two channel rows come first, moving the range to row 4 and the sample to row 10. This layout
    // has no probe spacing row, so that field is neither set nor listed, and passing nullopt means
    // no directory is looked for.
    bool olderLayout() {
        out_.values.smuIndex = *olderChannelIndex(*row(2));
        set(ProfileField::SmuIndex);
        const auto voltmeter = row(3) ? voltmeterIndex(*row(3)) : std::nullopt;
        if (!voltmeter)
            return false;
        out_.values.vsenseIndex = *voltmeter;
        set(ProfileField::VsenseIndex);
        return range(4) && rate(5) && target(6) && limitsAndRepeats(7) && sample(10, std::nullopt);
    }

    bool currentLayout() {
        // These row numbers mirror the order of RunPlanFields::fields, which profileRows writes.
        // Moving or adding a field there shifts the rows, and files already saved would then be
        // read wrongly.
        return range(2) && rate(3) &&
               real(4, ProfileField::ProbeSpacing, &ProfileSettings::probeSpacing) && target(5) &&
               limitsAndRepeats(6) && sample(9, 13);
    }

    // Mutable because row() is const yet has to note which row was asked for.
    mutable int lastRow_ = 0;
    QStringList values_;
    ProfileLoad& out_;
    // 0 until range() has run.
    int rangeNumber_ = 0;
};

bool writeRows(const QString& path, const ProfileSettings& settings) {
    return CsvFile::write(path, profileRows(settings)).ok;
}

QString lastUsedPath() {
    return profilePath(QString::fromLatin1(lastUsedName));
}

QString homeDirectory() {
    return QDir::toNativeSeparators(QDir::homePath());
}

} // namespace

// The inverse of ProfileReader's current layout. The plan gets both shapes' sizes, and
// RunPlanFields::rows leaves out those the geometry does not have: 12 of the 13 fields remain for
// a rectangle, 11 for a circle.
Table profileRows(const ProfileSettings& s) {
    RunPlan plan;
    plan.connectionType = s.connectionType;
    plan.range = static_cast<long long>(s.rangeIndex) + 1;
    plan.samplesPerPoint = InputLimits::samplesPerPoint(s.rateIndex);
    plan.probeSpacing = s.probeSpacing;
    // Back to amperes: 100 on range 1 is written as 0.1. The index counts from 0, the range number
    // from 1.
    plan.targetCurrent = s.targetCurrent * inputUnit(s.rangeIndex + 1);
    plan.maxVoltage = s.maxVoltage;
    plan.voltageIncrement = s.voltageIncrement;
    plan.repeats = s.repeats;
    plan.geometry = s.geometry;
    plan.diameter = s.diameter;
    plan.longSide = s.longSide;
    plan.shortSide = s.shortSide;
    plan.thickness = s.thicknessUm * 1e-06;
    Table rows = RunPlanFields::rows(plan);
    // Has to stay the last row, because the reader finds the directory by the total row count.
    rows.push_back(keyValue(SettingsKeys::directory, s.directory));
    return rows;
}

// Target current and thickness are in input units here, not in the file's. The diameter is filled
// in too, but as the shape is rectangular it does not reach the file.
ProfileSettings defaultLastUsed(const QString& homeDir) {
    ProfileSettings s;
    s.connectionType = usb;
    s.rangeIndex = 0;
    s.rateIndex = InputLimits::defaultRateIndex;
    s.probeSpacing = 1.27;
    s.targetCurrent = 100.0; // mA, written as 0.1 A
    s.maxVoltage = 10.0;
    s.voltageIncrement = 0.01;
    s.repeats = 25;
    s.geometry = rectangular;
    s.diameter = 25.0;
    s.longSide = 20.0;
    s.shortSide = 15.0;
    s.thicknessUm = 0.0;
    s.directory = homeDir;
    return s;
}

// Goes from the cheapest check to the parse, and each refusal returns with its own warning. The
// rows are collected completely before any of them is interpreted, so an unreadable file sets no
// field.
ProfileLoad readProfile(const QString& path) {
    ProfileLoad load;
    if (!QFileInfo::exists(path)) {
        load.status = ProfileLoadStatus::FileNotFound;
        load.warning = QString::fromLatin1(fileNotFoundWarning);
        return load;
    }
    // A device or pipe may never end, and a huge file would fill the memory.
    if (!QFileInfo(path).isFile()) {
        load.status = ProfileLoadStatus::ErrorLoading;
        load.warning = QString::fromLatin1(notRegularFileWarning);
        return load;
    }
    const CsvReadResult file = CsvFile::read(path, maxFileBytes);
    if (file.tooLarge) {
        load.status = ProfileLoadStatus::ErrorLoading;
        load.warning = QString::fromLatin1(tooLargeWarning);
        return load;
    }
    QStringList values;
    bool complete = file.ok;
    // Only the second field counts; keys are not compared and further fields are ignored. A row
    // with fewer than two fields ends the collection.
    for (const QStringList& fields : file.rows) {
        if (fields.size() < 2) {
            complete = false;
            // One value is kept per row, so with two values collected the short row is number 3.
            load.badRow = int(values.size()) + 1;
            load.badRowText = fields.join(QLatin1Char(','));
            break;
        }
        values.append(fields.at(1));
    }
    if (!complete) {
        load.status = ProfileLoadStatus::ErrorLoading;
        load.warning = QString::fromLatin1(errorLoadingWarning);
        return load;
    }
    ProfileReader(values, load).run();
    if (load.loaded()) {
        // Options are read only once the rows have loaded. Problems with them are passed on
        // separately and leave the status at loaded.
        MeasurementOptionRows::Read options = MeasurementOptionRows::read(path);
        load.values.options = options.options;
        load.optionProblems = options.problems;
    }
    return load;
}

QString profileFolder() {
#ifdef Q_OS_WIN
    // The known folder would ignore the variable, which is what a test sets.
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    // A relative value would make the folder depend on the current directory, so it counts as
    // unset.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::toNativeSeparators(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return base + QStringLiteral("\\Teskor\\Teskor Roror Uzezazezud");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Teskor/Teskor Roror Uzezazezud");
#endif
}

// Puts the name in as it is; writeProfile checks the resulting path before it writes.
QString profilePath(const QString& name) {
    return profileFolder() + separator + name + QStringLiteral(".csv");
}

QStringList listProfiles() {
    const QString folder = profileFolder();
    QDir().mkpath(folder);
    // Done before the listing so that a fresh "Last Used" appears in it. The result is not looked
    // at: if the write fails, the names are listed all the same.
    if (!QFileInfo(lastUsedPath()).isFile())
        writeRows(lastUsedPath(), defaultLastUsed(homeDirectory()));
    QStringList names;
    const QDir dir(folder);
    // The filter takes folders as well as files, so a folder named "x.csv" is listed too;
    // readProfile answers it with notRegularFileWarning.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".csv"), Qt::CaseSensitive))
            names.append(entry.chopped(4));
    }
    return names;
}

std::pair<bool, QString> writeProfile(const QString& name, const ProfileSettings& settings) {
    const QString path = profilePath(name);
    const auto check = ValidPath::validSaveCheck(path);
    if (!check.first)
        return check;
    const CsvWriteResult written = CsvFile::write(path, profileRows(settings));
    if (!written.ok)
        return {false, QStringLiteral("Unable to save settings: ") + written.message};
    // Comes second, on the path the rows were just written to. When it fails, the caller gets
    // false although the rows are already in place.
    const auto [optionsWritten, problem] = MeasurementOptionRows::write(path, settings.options);
    if (!optionsWritten)
        return {false, QStringLiteral("Unable to save settings: ") + problem};
    return {true, QString()};
}

// Switches to INI because setPath has no effect on the Windows registry format. Qt does not move
// QSettings objects that already exist, so this has to run before the first one is made.
void useSettingsFolder(const QString& folder) {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       folder + QStringLiteral("/system"));
}

bool quarantineBrokenLastUsed() {
    QDir().mkpath(profileFolder());
    // profilePath adds ".csv", so the file kept aside also shows up in listProfiles, as "Last
    // Used.broken".
    const QString broken = profilePath(QStringLiteral("Last Used.broken"));
    if (QFileInfo::exists(lastUsedPath())) {
        // QFile::rename does not overwrite an existing file, so an older broken copy has to go
        // first.
        QFile::remove(broken);
        QFile::rename(lastUsedPath(), broken);
    }
    // The returned value tells only whether the defaults were written, not whether the old file
    // was kept.
    return writeRows(lastUsedPath(), defaultLastUsed(homeDirectory()));
}

} // namespace SettingsProfile

namespace {

// Before any window or command reads a setting: every program that keeps
// settings links this file (its profiles are here).
void settingsFolderFromEnvironment() {
    // An empty variable counts as unset and leaves QSettings where it normally is.
    const QString folder = qEnvironmentVariable(SettingsProfile::settingsFolderVariable);
    if (!folder.isEmpty())
        SettingsProfile::useSettingsFolder(folder);
}

} // namespace

// Qt calls the function while the QCoreApplication object is being constructed, so a QSettings
// made before that, for instance by a static object, is not redirected.
Q_COREAPP_STARTUP_FUNCTION(settingsFolderFromEnvironment)
