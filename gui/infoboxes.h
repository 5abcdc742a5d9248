// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QMessageBox;

// The help pop-ups behind the "?" buttons: one modal information box per
// input, built fresh on every press.
namespace infoboxes {

enum class InfoTopic {
    Connection,
    CurrentSource,
    Voltmeter,
    Range,
    Samples,
    Target,
    MaxVoltage,
    Increment,
    Repeats,
    Geometry,
    Length,
    Width,
    Diameter,
    Thickness,
    Probe,
};

// The configured, not yet shown, box for a topic: parentless, information
// icon, the topic's title and plain text, the application icon, OK only.
std::unique_ptr<QMessageBox> makeInfoBox(InfoTopic topic);

QString infoTitle(InfoTopic topic);
QString infoText(InfoTopic topic);

// Each builds its box and shows it with exec(); returns when it is closed.
void Conn_Info();
void SMU_Info();
void Volt_Info();
void Range_Info();
void Samples_Info();
void Target_Info();
void Max_Info();
void Inc_Info();
void Repeat_Info();
void Geom_Info();
void Length_Info();
void Width_Info();
void Diam_Info();
void Thick_Info();
void Probe_Info();

} // namespace infoboxes
