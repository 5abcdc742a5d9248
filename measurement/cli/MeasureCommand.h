// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Device.h"
#include "measurement/files/ProfileSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

// One measurement from the command line, with the window's engine, checks and
// file saving. Exit status: 0 completed, 3 ended with a warning (input check,
// refused ramp, stop, no instrument), 2 bad options, 1 unexpected error.
class MeasureCommand {
public:
    enum Exit { Completed = 0, Unexpected = 1, BadOptions = 2, Warning = 3 };

    // Parses the arguments (without the program name). On failure returns
    // the message for standard error.
    std::optional<QString> parse(const QStringList& arguments);
    int execute();

    const ProfileSettings& settings() const { return settings_; }
    static QString usage();

private:
    void say(const QString& line);
    void warn(const QString& text);
    std::optional<QString> findAddress();

    ProfileSettings settings_;
    QString address_;
    bool search_ = false;
    bool save_ = true;
    QString sampleName_ = QStringLiteral("Sample 1");
    malvorin::DiscoveryOptions discovery_;
    bool progressShown_ = false;
    bool warned_ = false;
};
