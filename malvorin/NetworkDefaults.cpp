// SPDX-License-Identifier: MIT
#include "NetworkDefaults.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace malvorin::NetworkDefaults {
namespace {

QString environment(const char* name) {
    return qEnvironmentVariable(name).trimmed();
}

// A port from the environment variable `name`, or `fallback` when unset or not 1..65535.
int portFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int port = environment(name).toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : fallback;
}

} // namespace

std::string broadcastAddress() {
    const QString address = environment("FPP_BROADCAST_ADDRESS");
    return address.isEmpty() ? std::string(defaultBroadcastAddress) : address.toStdString();
}

int discoveryPort() {
    return portFromEnvironment("FPP_DISCOVERY_PORT", defaultDiscoveryPort);
}

int tcpPort() {
    return portFromEnvironment("FPP_TCP_PORT", defaultTcpPort);
}

} // namespace malvorin::NetworkDefaults
