// SPDX-License-Identifier: MIT
#include "WindowTest.h"

#include "app/CrashReporter.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "measurement/SheetResistivity.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

using fpp::test::TempDir;
using fpp::test::waitFor;

// Port 0 lets the system choose a free port. The socket closes when the function returns, so the
// number stays known but nothing listens there. The port is not reserved and another process could
// take it later.
int closedUdpPort() {
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return socket.localPort();
}

// Works as closedUdpPort does, but with a listening TCP socket, because the two protocols number
// their ports separately.
int closedTcpPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void WindowTest::setEnv(const char* name, const QByteArray& value) {
    // Only the first call for a name saves the old value, so a test can change a variable SetUp
    // has already set and TearDown still restores what was there before the test. nullopt marks a
    // variable that was not set, which differs from one set to nothing.
    if (!savedEnv_.contains(name))
        savedEnv_.insert(name, qEnvironmentVariableIsSet(name)
                                   ? std::optional<QByteArray>(qgetenv(name))
                                   : std::nullopt);
    qputenv(name, value);
}

void WindowTest::SetUp() {
    // An error that reaches the crash reporter fails the test instead of
    // waiting for someone to close its dialog.
    CrashReporter::setPresenter([](ErrorDialog& dialog) {
        ADD_FAILURE() << "unexpected error: " << qPrintable(dialog.text());
    });
    // The order matters: UserFolders takes the path of the user folder, and HOME below takes that
    // of home, so both folders must exist first.
    home = std::make_unique<TempDir>();
    user = std::make_unique<TempDir>();
    folders = std::make_unique<fpp::test::UserFolders>(user->path());
    saveDir = std::make_unique<TempDir>();
    setEnv("HOME", QFile::encodeName(home->path()));
    setEnv("MALVORIN_EXTRA_PORTS", QByteArray());
    // Nothing leaves loopback: no broadcast, no update host.
    setEnv("FPP_BROADCAST_ADDRESS", "127.0.0.1");
    // With closed ports here a search has no simulator to find until pointEthernetAt names one.
    setEnv("FPP_DISCOVERY_PORT", QByteArray::number(closedUdpPort()));
    setEnv("FPP_TCP_PORT", QByteArray::number(closedTcpPort()));
    setEnv("FPP_UPDATE_URL",
           "https://127.0.0.1:" + QByteArray::number(closedTcpPort()) + "/version.txt");
}

void WindowTest::TearDown() {
    // The window goes first, while its folders and environment are still those of the test.
    destroyWindow();
    folders.reset();
    for (auto it = savedEnv_.cbegin(); it != savedEnv_.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

MainWindow& WindowTest::openWindow() {
    window = std::make_unique<MainWindow>(std::make_unique<ScriptedDialogs>(dialogs));
    // The window shows while its first search goes on; the tests look at
    // what that search found.
    EXPECT_TRUE(awaitSearch()) << "the first search did not end";
    return *window;
}

QString WindowTest::userHome() const {
#ifdef Q_OS_WIN
    return QDir::homePath();
#else
    return home->path();
#endif
}

void WindowTest::destroyWindow() {
    window.reset();
}

void WindowTest::setExtraPorts(const QStringList& ports) {
    setEnv("MALVORIN_EXTRA_PORTS", QFile::encodeName(ports.join(QLatin1Char(':'))));
}

// Replaces the closed ports from SetUp. Going through setEnv keeps the saved originals, so
// TearDown undoes this too.
void WindowTest::pointEthernetAt(const fpp::test::SimulatorProcess& sim) {
    setEnv("FPP_BROADCAST_ADDRESS", "127.0.0.1");
    setEnv("FPP_DISCOVERY_PORT", QByteArray::number(sim.udpPort()));
    setEnv("FPP_TCP_PORT", QByteArray::number(sim.tcpPort()));
}

void WindowTest::pick(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    // Keyboard steps through the entries as a user would; each step is a
    // user pick, so only the last one may land on the wanted entry.
    box->setFocus();
    const int start = index > 0 ? index - 1 : 1;
    box->setCurrentIndex(start);
    QTest::keyClick(box, index > start ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), index);
    // A pick that begins a search (a connection type, a profile) is looked
    // at once the search has ended.
    ASSERT_TRUE(awaitSearch());
}

bool WindowTest::awaitSearch() {
    return QTest::qWaitFor([this] { return !window || !window->searching(); }, searchWaitMs);
}

void WindowTest::configureShortRun(int repeats) {
    gui().itargetspin->setValue(5);
    gui().vincspin->setValue(0.1);
    gui().repeatspin->setValue(repeats);
    gui().directline->setText(saveDir->path());
}

// The run's signals are all queued by the time its thread ends; delivering
// them releases the controls.
bool WindowTest::waitForRunEnd(int timeoutMs) {
    if (!waitFor([this] { return !window->sr->isRunning(); }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // A finished thread is not enough: the result is true only if the delivered signals have also
    // enabled the connection group again.
    return gui().conngroup->isEnabled();
}

bool WindowTest::measureAndWait(int timeoutMs) {
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    return waitForRunEnd(timeoutMs);
}

QString WindowTest::profileFolder() const {
    return folders->dataFolder() + QStringLiteral("/Teskor/Teskor Roror Uzezazezud");
}

QString WindowTest::profilePath(const QString& name) const {
    return profileFolder() + QLatin1Char('/') + name + QStringLiteral(".csv");
}

QByteArray WindowTest::readFile(const QString& path) const {
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString WindowTest::writeProfile(const QString& name, const QByteArray& contents) const {
    // QFile does not create missing folders, so the path is made first.
    QDir().mkpath(profileFolder());
    QFile file(profilePath(name));
    // Truncate replaces a profile of the same name as a whole. A failed open returns a null
    // string, and the file is closed on return, so the caller finds it fully written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(contents);
    return file.fileName();
}
