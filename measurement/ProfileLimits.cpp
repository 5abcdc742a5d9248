// SPDX-License-Identifier: MIT
#include "measurement/ProfileLimits.h"

#include "measurement/InputLimits.h"
#include "measurement/files/RunPlanFields.h"
#include "measurement/files/SettingsProfile.h"

#include <algorithm>

namespace {

namespace K = SettingsKeys;

// A field's name in a report is its label in the window, from the one table
// of a run plan's fields.
const char* labelOf(const char* key) {
    // The key becomes a QLatin1String for the lookup, so keys have to stay plain Latin-1 text. A
    // key that the table lacks is returned itself, so a report still names the field.
    const RunPlanFields::Field* field = RunPlanFields::byKey(QLatin1String(key));
    return field ? field->label : key;
}

// One row for a double field whose limits are fixed. The pointer to member lets holdField reach
// the value in any ProfileSettings, and the limit is held by reference, so it must outlive the
// table.
struct RealField {
    ProfileField field;
    const char* key;
    const char* unit;
    const InputLimits::Limit& limit;
    double ProfileSettings::*member;
};

// Target current is left out because its limits depend on the range. A new row here covers
// holdField only; apply needs its own case for the field as well.
const RealField realFields[] = {
    {ProfileField::ProbeSpacing, K::probeSpacing, "mm", InputLimits::probeSpacing,
     &ProfileSettings::probeSpacing},
    {ProfileField::MaxVoltage, K::maximumVoltage, "V", InputLimits::maxVoltage,
     &ProfileSettings::maxVoltage},
    {ProfileField::VoltageIncrement, K::voltageIncrement, "V", InputLimits::voltageIncrement,
     &ProfileSettings::voltageIncrement},
    {ProfileField::Diameter, K::diameter, "mm", InputLimits::sampleSize,
     &ProfileSettings::diameter},
    {ProfileField::LongSide, K::longSide, "mm", InputLimits::sampleSize,
     &ProfileSettings::longSide},
    {ProfileField::ShortSide, K::shortSide, "mm", InputLimits::sampleSize,
     &ProfileSettings::shortSide},
    {ProfileField::ThicknessUm, K::thickness, "\u00B5m", InputLimits::thickness,
     &ProfileSettings::thicknessUm},
};

// Shortest plain form, "7" rather than "7.0", the same under every locale.
QString text(double v) {
    // Twelve significant digits hide binary rounding noise: 0.30000000000000004 is shown as 0.3.
    return QString::number(v, 'g', 12);
}

// Brings value into the inclusive range and records the change in load.clamped; a value already
// inside leaves no record. The minimum must not exceed the maximum, as std::clamp requires.
template <typename T>
void hold(ProfileLoad& load, ProfileField field, const char* label, const char* unit, T& value,
          T minimum, T maximum) {
    const T held = std::clamp(value, minimum, maximum);
    if (held == value)
        return;
    // The record is made before value is overwritten, since it has to show the number the file
    // gave. The unit can hold a micro sign, hence the decoding as UTF-8.
    load.clamped.push_back(ClampedField{field, QString::fromUtf8(label), QString::fromUtf8(unit),
                                        double(value), double(held)});
    value = held;
}

void holdField(ProfileLoad& load, ProfileField field) {
    ProfileSettings& v = load.values;
    for (const RealField& r : realFields) {
        if (r.field == field) {
            hold(load, field, labelOf(r.key), r.unit, v.*r.member, r.limit.minimum,
                 r.limit.maximum);
            return;
        }
    }
    // The remaining fields are whole numbers or have limits that depend on another field.
    switch (field) {
    case ProfileField::RangeIndex: {
        // Ranges are reported counting from 1 but stored from 0. A stored 7 is held as 8, cut to 5
        // and reported so, then stored as 4.
        int number = v.rangeIndex + 1;
        hold(load, field, labelOf(K::range), "", number, 1, 5);
        v.rangeIndex = number - 1;
        break;
    }
    case ProfileField::RateIndex:
        v.rateIndex = std::clamp(v.rateIndex, 0, 8); // the file's count was already rounded
        break;
    case ProfileField::TargetCurrent: {
        // The index is clamped here too because the target may come before the range in
        // load.order, when the range has not been held yet. An index of 9 then still reads the
        // last entry, 4.
        const auto& r = InputLimits::targetRanges[std::clamp(v.rangeIndex, 0, 4)];
        hold(load, field, labelOf(K::targetCurrent), r.unit, v.targetCurrent, r.minimum, r.maximum);
        break;
    }
    case ProfileField::Repeats:
        // The limits are doubles, and the casts let hold deduce int for all three numbers.
        hold(load, field, labelOf(K::repeats), "", v.repeats, int(InputLimits::repeats.minimum),
             int(InputLimits::repeats.maximum));
        break;
    default:
        break;
    }
}

// Rounding comes after clamping, so the result stays within the limits only if these themselves
// fit the given decimals.
double clampToLimit(double v, const InputLimits::Limit& l) {
    return InputLimits::rounded(std::clamp(v, l.minimum, l.maximum), l.decimals);
}

} // namespace

ProfileLoad ProfileLimits::read(const QString& path) {
    ProfileLoad load = SettingsProfile::readProfile(path);
    clamp(load);
    return load;
}

// Only fields listed in load.order are checked; the others keep their values unreported.
void ProfileLimits::clamp(ProfileLoad& load) {
    for (ProfileField field : load.order)
        holdField(load, field);
}

// The unit carries its own leading space, so a field without one reads "8 is beyond the limit 5; 5
// is used". All texts go into one arg call, so a percent sign in a label is not taken for a
// placeholder.
QString ProfileLimits::warning(const ClampedField& f) {
    const QString unit = f.unit.isEmpty() ? QString() : QLatin1Char(' ') + f.unit;
    return QStringLiteral("Settings file: %1 %2%3 is beyond the limit %4%3; %4%3 is used")
        .arg(f.label, text(f.value), unit, text(f.limit));
}

// A loaded profile sets fields as the window's controls would: a range
// resets the target to that range's value, spin boxes clamp and round.
void ProfileLimits::apply(ProfileSettings& s, const ProfileLoad& load) {
    const ProfileSettings& v = load.values;
    // The options file comes with a profile read whole, never with part of one.
    if (load.loaded())
        s.options = v.options;
    // Fields are applied in load order, and this matters for the range and the target: whichever
    // comes later decides the current.
    for (ProfileField f : load.order) {
        switch (f) {
        case ProfileField::ConnectionType:
            s.connectionType = v.connectionType;
            break;
        case ProfileField::SmuIndex:
            s.smuIndex = v.smuIndex;
            break;
        case ProfileField::VsenseIndex:
            s.vsenseIndex = v.vsenseIndex;
            break;
        case ProfileField::RangeIndex:
            s.rangeIndex = std::clamp(v.rangeIndex, 0, 4);
            s.targetCurrent = InputLimits::targetRanges[s.rangeIndex].value;
            break;
        case ProfileField::RateIndex:
            s.rateIndex = std::clamp(v.rateIndex, 0, 8);
            break;
        case ProfileField::ProbeSpacing:
            s.probeSpacing = clampToLimit(v.probeSpacing, InputLimits::probeSpacing);
            break;
        case ProfileField::TargetCurrent: {
            // This uses the range now in s, set earlier in this loop or already there before the
            // call, so s.rangeIndex must be from 0 to 4 on entry.
            const auto& r = InputLimits::targetRanges[s.rangeIndex];
            s.targetCurrent =
                InputLimits::rounded(std::clamp(v.targetCurrent, r.minimum, r.maximum), r.decimals);
            break;
        }
        case ProfileField::MaxVoltage:
            s.maxVoltage = clampToLimit(v.maxVoltage, InputLimits::maxVoltage);
            break;
        case ProfileField::VoltageIncrement:
            s.voltageIncrement = clampToLimit(v.voltageIncrement, InputLimits::voltageIncrement);
            break;
        case ProfileField::Repeats:
            s.repeats = std::clamp(v.repeats, 1, 500);
            break;
        case ProfileField::Geometry:
            s.geometry = v.geometry;
            break;
        case ProfileField::Diameter:
            s.diameter = clampToLimit(v.diameter, InputLimits::sampleSize);
            break;
        case ProfileField::LongSide:
            s.longSide = clampToLimit(v.longSide, InputLimits::sampleSize);
            break;
        case ProfileField::ShortSide:
            s.shortSide = clampToLimit(v.shortSide, InputLimits::sampleSize);
            break;
        case ProfileField::ThicknessUm:
            s.thicknessUm = clampToLimit(v.thicknessUm, InputLimits::thickness);
            break;
        case ProfileField::Directory:
            s.directory = v.directory;
            break;
        }
    }
}
