// SPDX-License-Identifier: MIT
#pragma once

#include "ScriptedDialogs.h"
#include "WindowLog.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserFolders.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Base of the window tests: a home folder, the user's folders (the profile
// folder and the settings among them) of their own, an environment that
// keeps every search and update check on loopback, and the window built with
// scripted dialogs.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window (which loads "Last Used" and begins the first
    // search) and waits for that search to end.
    MainWindow& openWindow();
    // Longer than any search of the tests takes (probes of 0.1 s a port).
    static constexpr int searchWaitMs = 20000;
    // Destroys the window (waiting for a run still going).
    void destroyWindow();
    MainLayout& gui() const { return *window->gui; }
    WindowLog log() const { return WindowLog(window->gui->status); }

    // The serial ports beyond the system's that the USB search probes.
    void setExtraPorts(const QStringList& ports);
    // Discovery to 127.0.0.1 on the simulator's UDP port, commands on its TCP port.
    void pointEthernetAt(const fpp::test::SimulatorProcess& sim);
    // Picks an entry of a combo box as a user does, so "activated" fires,
    // and waits for a search the pick begins.
    void pick(QComboBox* box, const QString& text);
    // Waits until no device search goes on (the window's searches run from
    // its event loop and end by signal); false when one outlasts searchWaitMs.
    bool awaitSearch();

    // Settings for a short run: 5 mA target in 0.1 V steps (a few points over
    // the simulator's outer resistance), saving into saveDir.
    void configureShortRun(int repeats);
    // Presses Measure and waits for the run to end and its messages to arrive.
    bool measureAndWait(int timeoutMs = 30000);
    bool waitForRunEnd(int timeoutMs = 30000);

    // The folder the program takes as the user's home, the default save
    // folder and where its file dialogs open: home's on Linux, where HOME
    // moves it; on Windows the account's own profile, which Qt finds from the
    // process token whatever the variables say. Read, never written to.
    QString userHome() const;
    QString profileFolder() const;
    QString profilePath(const QString& name) const;
    QByteArray readFile(const QString& path) const;
    QString writeProfile(const QString& name, const QByteArray& contents) const;

    std::unique_ptr<fpp::test::TempDir> home;
    std::unique_ptr<fpp::test::TempDir> user;
    std::unique_ptr<fpp::test::UserFolders> folders;
    std::unique_ptr<fpp::test::TempDir> saveDir;
    ScriptedDialogs::Script dialogs;
    std::unique_ptr<MainWindow> window;

private:
    void setEnv(const char* name, const QByteArray& value);
    QMap<QByteArray, std::optional<QByteArray>> savedEnv_;
};

// A loopback port with nothing listening on it (bound once, then released).
int closedUdpPort();
int closedTcpPort();
