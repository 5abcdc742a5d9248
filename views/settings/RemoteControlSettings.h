// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Whether the window serves the local API, and where. Off until the user
// turns it on; kept with the window's other settings (QSettings), written
// only when the user changes it.
struct RemoteControlSettings {
    bool enabled = false;
    QString address = QStringLiteral("127.0.0.1");
    int port = 8890;

    static RemoteControlSettings read();
    void write() const;

    // Whether the address serves this computer alone (127.0.0.0/8, ::1);
    // any other needs the token.
    bool loopback() const;
    // A text that is no IP address: the reason, else empty.
    QString addressProblem() const;

    bool operator==(const RemoteControlSettings& other) const {
        return enabled == other.enabled && address == other.address && port == other.port;
    }
    bool operator!=(const RemoteControlSettings& other) const { return !(*this == other); }
};
