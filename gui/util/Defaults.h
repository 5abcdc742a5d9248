// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtGlobal>

// The remote addresses and network parameters of the program, kept in one place.
//
// The host names are settings in the program's QSettings store, so that a site
// can point the program at its own mirror without a rebuild:
//   "Defaults/update_host"       host of the version file   (default "storage.teskor.example")
//   "Defaults/download_host"     host of the download page  (default "www.teskor.example")
//   "Defaults/manual_host"       host of the user manual    (default "downloads.teskor.example")
//   "Defaults/update_timeout_s"  time-out of the update check in seconds (default 15)
// The defaults lie under the reserved ".example" domain: they never resolve, so an
// unconfigured build reports that it cannot check rather than reaching a stranger's host.
// A host setting that is not a valid host name falls back to its default.
//
// Environment variables take precedence, for tests and for field diagnosis:
//   FPP_UPDATE_URL         the whole address of the version file
//   FPP_BROADCAST_ADDRESS  the IPv4 address the device search broadcasts to
//   FPP_DISCOVERY_PORT     the UDP port of the discovery datagram
//   FPP_TCP_PORT           the instrument's TCP command port
//
// Everything is read when asked for (not cached), and QSettings uses the
// application identity, so call these only after the application object is named.
namespace Defaults {

inline constexpr const char* UPDATE_PATH =
    "/teskor-downloads/software/four-point-probe/Sheet-Resistance-version.txt";
inline constexpr const char* DOWNLOAD_PATH = "/pages/software-drivers";
inline constexpr const char* DOWNLOAD_FRAGMENT = "Sheet-Resistance";
inline constexpr const char* MANUAL_PATH = "/manuals/Teskor-Sheet-Resistance-Software-Manual.pdf";

inline constexpr const char* DEFAULT_UPDATE_HOST = "storage.teskor.example";
inline constexpr const char* DEFAULT_DOWNLOAD_HOST = "www.teskor.example";
inline constexpr const char* DEFAULT_MANUAL_HOST = "downloads.teskor.example";
inline constexpr int DEFAULT_UPDATE_TIMEOUT_S = 15;

inline constexpr const char* DEFAULT_BROADCAST_ADDRESS = "255.255.255.255";
inline constexpr quint16 DEFAULT_DISCOVERY_PORT = 8889;
inline constexpr quint16 DEFAULT_TCP_PORT = 8888;

// An HTTPS address on the host named by the setting `key`, or on `fallbackHost`
// when the setting is missing or not a valid host name.
inline QUrl httpsAddress(const char* key, const char* fallbackHost, const char* path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setPath(QString::fromLatin1(path));
    const QString host = QSettings().value(QLatin1String(key)).toString().trimmed();
    url.setHost(host, QUrl::StrictMode);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        url.setHost(QString::fromLatin1(fallbackHost));
    }
    return url;
}

inline QUrl REMOTE_UPDATE_URL() {
    const QByteArray override = qgetenv("FPP_UPDATE_URL");
    if (!override.isEmpty()) {
        return QUrl(QString::fromUtf8(override), QUrl::StrictMode);
    }
    return httpsAddress("Defaults/update_host", DEFAULT_UPDATE_HOST, UPDATE_PATH);
}

inline QUrl DOWNLOAD_PAGE() {
    QUrl url = httpsAddress("Defaults/download_host", DEFAULT_DOWNLOAD_HOST, DOWNLOAD_PATH);
    url.setFragment(QString::fromLatin1(DOWNLOAD_FRAGMENT));
    return url;
}

inline QUrl MANUAL_PAGE() {
    return httpsAddress("Defaults/manual_host", DEFAULT_MANUAL_HOST, MANUAL_PATH);
}

// The update check's time-out in milliseconds; a setting outside 1..300 s is ignored.
inline int updateTimeoutMs() {
    bool ok = false;
    const int seconds = QSettings().value(QStringLiteral("Defaults/update_timeout_s")).toInt(&ok);
    const bool usable = ok && seconds >= 1 && seconds <= 300;
    return (usable ? seconds : DEFAULT_UPDATE_TIMEOUT_S) * 1000;
}

// A port from the environment variable `name`, or `fallback` when unset or not 1..65535.
inline quint16 portFromEnv(const char* name, quint16 fallback) {
    bool ok = false;
    const int port = qEnvironmentVariable(name).trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? static_cast<quint16>(port) : fallback;
}

inline QString broadcastAddress() {
    const QString address = qEnvironmentVariable("FPP_BROADCAST_ADDRESS").trimmed();
    return address.isEmpty() ? QString::fromLatin1(DEFAULT_BROADCAST_ADDRESS) : address;
}

inline quint16 discoveryPort() {
    return portFromEnv("FPP_DISCOVERY_PORT", DEFAULT_DISCOVERY_PORT);
}

inline quint16 tcpPort() {
    return portFromEnv("FPP_TCP_PORT", DEFAULT_TCP_PORT);
}

} // namespace Defaults
