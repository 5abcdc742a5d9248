// SPDX-License-Identifier: MIT
#include "gui/infoboxes.h"

#include "gui/util/TeskorRC.h"

#include <QIcon>
#include <QMessageBox>
#include <array>

namespace infoboxes {
namespace {

// Turns a help topic into a modal message box. The texts live in one constant table with a row per
// topic in enum order, and entryFor uses the topic's value as the index. infoTitle and infoText
// convert that row to QString, makeInfoBox puts both into a box and showInfoBox runs it. The
// public functions at the end differ only in the topic they pass, so a new topic needs an enum
// value, a row at the same position, a larger array size and a function of its own.
struct InfoEntry {
    // Repeats what the row's position already says, so that entryFor can check the two against
    // each other.
    InfoTopic topic;
    // UTF-8 like the text. Both point to string literals, which last as long as the program, so
    // nobody frees them.
    const char* title;
    const char* text; // UTF-8; paragraphs separated by one empty line
};

// The texts are shown exactly as written, odd characters included.
constexpr std::array<InfoEntry, 15> entries{{
    {InfoTopic::Connection, "Connection Type Information",
     "Select the type of connection being used, either USB or Ethernet. The program will "
     "automatically search for any available systems connected to the computer and will populate "
     "the \u2018System Address\u2019 box.\n\n"
     "To rescan for connected systems (in case the connection is changed) press the refresh "
     "button next to the address box.<"},
    {InfoTopic::CurrentSource, "Current Source Information",
     "Select which SMU is being used as the current source for the measurement. These are "
     "labelled next to the BNC connectors on the Source Measure Unit."},
    {InfoTopic::Voltmeter, "Voltmeter Information",
     "Select which Vsense is being used as the voltmeter for the measurement. These are labelled "
     "next to the BNC connectors on the Source Measure Unit."},
    {InfoTopic::Range, "Range Information",
     "Select which range is being used for the measurement. The maximum currents for each range "
     "are given in the drop-down box. For the most accurate results the lowest range that can "
     "supply the desired drive current should be used.\n\n"
     "Note, for systems using an R740 Source Measure Unit, this must be set both here and "
     "physically on the system."},
    {InfoTopic::Samples, "Sample per Point Information",
     "Select the number of samples to be taken per measurement. This will effect the accuracy "
     "and duration to run the experiment, with higher sample numbers increasing the accuracy of "
     "the measurement, but increasing the time taken to perform it."},
    {InfoTopic::Target, "Target Current Information",
     "Sets the current to apply to the sample for the measurement. This value can be positive or "
     "negative, and the units and maximum values available are dependent upon the selected "
     "range.\n\n"
     "The value that should be used is dependent upon the sample under test, with higher values "
     "for less resistive samples and lower values for more resistive samples."},
    {InfoTopic::MaxVoltage, "Maximum Voltage Information",
     "Sets the maximum voltage that can be applied to the sample whilst trying to achieve the "
     "target current. This can be used to prevent damage to samples which cannot tolerate high "
     "voltages.\n\n"
     "The maximum voltage which can be applied is \u00B110 V."},
    {InfoTopic::Increment, "Voltage Increment Information",
     "Sets the step size for increasing the voltage when trying to achieve the target "
     "current.\n\n"
     "The polarity of the voltage step is automatically determined based upon set maximum "
     "voltage."},
    {InfoTopic::Repeats, "Repeats Information",
     "Sets the number of measurements taken to generate an average value for the results."},
    {InfoTopic::Geometry, "Geometry Information",
     "Select the geometry of the sample being measured, either rectangular or circular. This is "
     "required to calculate the specific geometrical correction factor for the current sample, "
     "enabling accurate measurement of the sheet resistance.\n\n"
     "If the shape of the sample is irregular, consider whether it is closer to rectangular or "
     "circular and then estimate what size of that shape could fit within the sample."},
    {InfoTopic::Length, "Long Side Information",
     "Sets the length, in mm, of the long side of the sample if the sample is rectangular. This "
     "is required to calculate the specific geometrical correction factor for the sample. The "
     "probes should be aligned parallel to this side of the sample.\n\n"
     "Ensure that the long edge of the sample is long enough to enable all four probes to make "
     "contact."},
    {InfoTopic::Width, "Short Side Information",
     "Sets the length, in mm, of the short side of the sample if the sample is rectangular.If "
     "the sample is square, set this to be the same as the long side. This is required to "
     "calculate the specific geometrical correction factor for the sample.\n\n"
     "Ensure that the short edge of the sample is long enough to enable all four probes to make "
     "contact."},
    {InfoTopic::Diameter, "Diameter Information",
     "Sets the diameter, in mm, of the sample if the sample is circular. This is required to "
     "calculate the specific geometrical correction factor for the sample.\n\n"
     "Ensure that the diameter of the sample is large enough to enable all four probes to make "
     "contact."},
    {InfoTopic::Thickness, "Thickness Information",
     "Sets the thickness of the sample in \u03BCm.\n\n"
     "This value is optional for sheet resistance measurements, required only to calculate the "
     "resistivity and conductivity of the sample. If the thickness is not known, or resistivity "
     "and conductivity values are not needed, this should be left as 0."},
    {InfoTopic::Probe, "Probe Spacing Information",
     "Sets the spacing between each of the probes in mm. This is required to calculate the "
     "specific geometrical correction factor for the sample. "},
}};

// The enumerators have no explicit values and count from 0, so Connection reads row 0 and Probe
// row 14. The topic must be one of them, as the index is not checked against the array size. The
// reference points into the constant table and stays valid.
const InfoEntry& entryFor(InfoTopic topic) {
    // The table is in enum order; the check keeps it that way.
    const InfoEntry& entry = entries[static_cast<std::size_t>(topic)];
    // Q_ASSERT does nothing in a build with QT_NO_DEBUG. If the Length and Width rows were
    // swapped, a debug build would stop here at the first lookup of either, while a release build
    // would show the wrong help.
    Q_ASSERT(entry.topic == topic);
    return entry;
}

void showInfoBox(InfoTopic topic) {
    // The temporary pointer lives until the end of this statement, so the box exists while exec
    // runs its event loop and is deleted right after. The result is dropped because OK is the only
    // button.
    makeInfoBox(topic)->exec();
}

} // namespace

QString infoTitle(InfoTopic topic) {
    return QString::fromUtf8(entryFor(topic).title);
}

QString infoText(InfoTopic topic) {
    // The texts hold curved quotes, a plus-minus sign and a Greek mu, which take several bytes
    // each in UTF-8; reading them as Latin-1 would garble them.
    return QString::fromUtf8(entryFor(topic).text);
}

// The caller owns the box; with no parent, no other object deletes it. Like any widget it needs
// the QApplication to exist first.
std::unique_ptr<QMessageBox> makeInfoBox(InfoTopic topic) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Information);
    // Plain text, so every character (the "<" included) shows literally.
    box->setTextFormat(Qt::PlainText);
    // The whole help text is the main text of the box, and its title goes to the window's title
    // bar. In plain text the "\n\n" between paragraphs shows as an empty line.
    box->setText(infoText(topic));
    box->setWindowTitle(infoTitle(topic));
    box->setWindowIcon(TeskorRC::windowIcon());
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

// This function and those below take no argument, so a button's clicked signal can be connected to
// them directly. Each blocks its caller until the box is closed, but timers and queued signals
// still run meanwhile, so state read before the call may have changed after it.
void Conn_Info() {
    showInfoBox(InfoTopic::Connection);
}
void SMU_Info() {
    showInfoBox(InfoTopic::CurrentSource);
}
void Volt_Info() {
    showInfoBox(InfoTopic::Voltmeter);
}
// Covers the current ranges; the voltage limit has its own topic, shown by Max_Info.
void Range_Info() {
    showInfoBox(InfoTopic::Range);
}
// Samples are the readings within one measurement, while Repeat_Info explains how many
// measurements are averaged.
void Samples_Info() {
    showInfoBox(InfoTopic::Samples);
}
void Target_Info() {
    showInfoBox(InfoTopic::Target);
}
void Max_Info() {
    showInfoBox(InfoTopic::MaxVoltage);
}
void Inc_Info() {
    showInfoBox(InfoTopic::Increment);
}
void Repeat_Info() {
    showInfoBox(InfoTopic::Repeats);
}
void Geom_Info() {
    showInfoBox(InfoTopic::Geometry);
}
// Length and width apply to rectangular samples, the diameter to circular ones.
void Length_Info() {
    showInfoBox(InfoTopic::Length);
}
void Width_Info() {
    showInfoBox(InfoTopic::Width);
}
void Diam_Info() {
    showInfoBox(InfoTopic::Diameter);
}
// The text tells users to leave an unknown thickness at 0, so it has to change if 0 stops being
// accepted as "not given".
void Thick_Info() {
    showInfoBox(InfoTopic::Thickness);
}
// Uses the last row of the table; a topic added after it leaves the other indexes as they are.
void Probe_Info() {
    showInfoBox(InfoTopic::Probe);
}

} // namespace infoboxes
