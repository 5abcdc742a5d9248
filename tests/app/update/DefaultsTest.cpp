// SPDX-License-Identifier: MIT
#include "app/update/UpdateSettings.h"
#include "gui/util/Defaults.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Each case starts from empty settings and no overriding environment.
class DefaultsTest : public testing::Test {
protected:
    // Clearing on both sides keeps a case from inheriting values and from leaving any behind for
    // later tests in the same process.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // QSettings() opens the store named by the application and organisation, and clear() empties
    // that whole store, not just the Defaults group. The variable has to go too, because it takes
    // precedence over the stored update host.
    static void clear() {
        QSettings().clear();
        qunsetenv("FPP_UPDATE_URL");
    }
};

TEST_F(DefaultsTest, AddressesUseHttpsOnPlaceholderHosts) {
    EXPECT_EQ(Defaults::REMOTE_UPDATE_URL().toString(),
              QStringLiteral("https://storage.teskor.example/teskor-downloads/software/"
                             "four-point-probe/Sheet-Resistance-version.txt"));
    EXPECT_EQ(Defaults::DOWNLOAD_PAGE().toString(),
              QStringLiteral("https://www.teskor.example/pages/software-drivers#Sheet-Resistance"));
    EXPECT_EQ(Defaults::MANUAL_PAGE().toString(),
              QStringLiteral("https://downloads.teskor.example/manuals/"
                             "Teskor-Sheet-Resistance-Software-Manual.pdf"));
}

TEST_F(DefaultsTest, HostsAreSettings) {
    QSettings settings;
    settings.setValue(QStringLiteral("Defaults/update_host"), QStringLiteral("files.lab.example"));
    // The blanks around this host are deliberate: the address read back has none, so outer blanks
    // are trimmed before the host is used.
    settings.setValue(QStringLiteral("Defaults/download_host"),
                      QStringLiteral(" www.lab.example "));
    settings.setValue(QStringLiteral("Defaults/manual_host"), QStringLiteral("docs.lab.example"));
    EXPECT_EQ(Defaults::REMOTE_UPDATE_URL().host(), QStringLiteral("files.lab.example"));
    EXPECT_EQ(Defaults::DOWNLOAD_PAGE().host(), QStringLiteral("www.lab.example"));
    // Only the host is exchanged; the fragment, like the scheme checked below, stays that of the
    // built-in address.
    EXPECT_EQ(Defaults::DOWNLOAD_PAGE().fragment(), QStringLiteral("Sheet-Resistance"));
    EXPECT_EQ(Defaults::MANUAL_PAGE().host(), QStringLiteral("docs.lab.example"));
    EXPECT_EQ(Defaults::MANUAL_PAGE().scheme(), QStringLiteral("https"));
}

TEST_F(DefaultsTest, UnusableHostFallsBackToDefault) {
    // These values are not bare hosts: the slash would begin a path, and a@b would read as user a
    // on host b. The setting is then ignored as a whole rather than cut down to a usable part.
    for (const char* host : {"evil.example/path", "two words", "a@b", ""}) {
        QSettings().setValue(QStringLiteral("Defaults/manual_host"), QString::fromLatin1(host));
        const QUrl url = Defaults::MANUAL_PAGE();
        EXPECT_TRUE(url.isValid()) << host;
        EXPECT_EQ(url.host(), QStringLiteral("downloads.teskor.example")) << host;
        EXPECT_EQ(url.path(),
                  QStringLiteral("/manuals/Teskor-Sheet-Resistance-Software-Manual.pdf"));
    }
}

TEST_F(DefaultsTest, EnvironmentOverridesTheWholeUpdateAddress) {
    QSettings().setValue(QStringLiteral("Defaults/update_host"),
                         QStringLiteral("files.lab.example"));
    // With both set, the variable wins and supplies port and path as well, not just the host.
    qputenv("FPP_UPDATE_URL", "https://127.0.0.1:4443/v.txt");
    EXPECT_EQ(Defaults::REMOTE_UPDATE_URL(), QUrl(QStringLiteral("https://127.0.0.1:4443/v.txt")));
}

TEST_F(DefaultsTest, UpdateTimeoutIsASettingWithinBounds) {
    EXPECT_EQ(fpp::update::timeoutMsFromSettings(), 15000);
    struct Case {
        QVariant stored;
        int expectedMs;
    };
    // The setting is in seconds and the result in milliseconds, so 5 gives 5000, and the text "30"
    // counts as a number and gives 30000. Values out of range are not clamped: 301 gives the
    // default 15000, as do 0, -4 and a word.
    for (const Case& c : {Case{5, 5000}, Case{QStringLiteral("30"), 30000}, Case{0, 15000},
                          Case{-4, 15000}, Case{301, 15000}, Case{QStringLiteral("soon"), 15000}}) {
        QSettings().setValue(QStringLiteral("Defaults/update_timeout_s"), c.stored);
        EXPECT_EQ(fpp::update::timeoutMsFromSettings(), c.expectedMs) << c.stored.toString().toStdString();
    }
}

} // namespace
