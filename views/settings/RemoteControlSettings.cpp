// SPDX-License-Identifier: MIT
#include "views/settings/RemoteControlSettings.h"

#include <QHostAddress>
#include <QSettings>

namespace {
const QString group = QStringLiteral("RemoteControl");
const QString enabledKey = QStringLiteral("enabled");
const QString addressKey = QStringLiteral("address");
const QString portKey = QStringLiteral("port");
} // namespace

// The struct's defaults serve as fallbacks, so a missing key leaves its default in place. The
// address is taken as stored, without a check; addressProblem() does that.
RemoteControlSettings RemoteControlSettings::read() {
    RemoteControlSettings s;
    QSettings settings;
    settings.beginGroup(group);
    s.enabled = settings.value(enabledKey, s.enabled).toBool();
    s.address = settings.value(addressKey, s.address).toString().trimmed();
    bool ok = false;
    const int port = settings.value(portKey, s.port).toInt(&ok);
    // A stored 70000 or a text that is no number leaves the default 8890.
    if (ok && port > 0 && port <= 65535)
        s.port = port;
    return s;
}

void RemoteControlSettings::write() const {
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(enabledKey, enabled);
    settings.setValue(addressKey, address);
    settings.setValue(portKey, port);
}

// A text that doesn't parse gives a null address, which counts as not loopback.
bool RemoteControlSettings::loopback() const {
    return QHostAddress(address).isLoopback();
}

// Only literal addresses parse and no name is looked up, so "localhost" is reported as a problem,
// as is an empty text.
QString RemoteControlSettings::addressProblem() const {
    if (QHostAddress(address).isNull())
        return QStringLiteral("\"%1\" is no IP address (127.0.0.1 serves this computer alone, "
                              "0.0.0.0 every network)")
            .arg(address);
    return QString();
}
