// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariant>

// The remote addresses of the program (version file, download page, manual),
// kept in one place. The instrument's network parameters live with the
// instrument library (malvorin/NetworkDefaults.h), the update check's
// time-out with the update check (app/update/UpdateSettings.h).
//
// The host names are settings in the program's QSettings store, so that a site
// can point the program at its own mirror without a rebuild:
//   "Defaults/update_host"       host of the version file   (default "storage.teskor.example")
//   "Defaults/download_host"     host of the download page  (default "www.teskor.example")
//   "Defaults/manual_host"       host of the user manual    (default "downloads.teskor.example")
// The defaults lie under the reserved ".example" domain: they never resolve, so an
// unconfigured build reports that it cannot check rather than reaching a stranger's host.
// A host setting that is not a valid host name falls back to its default.
//
// An environment variable takes precedence, for tests and for field diagnosis:
//   FPP_UPDATE_URL         the whole address of the version file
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

} // namespace Defaults
