// SPDX-License-Identifier: MIT
// The device search over both links: what is listed, in which order, what the
// user is told when nothing answers, that a search during a run does nothing,
// and that the window's thread keeps serving events while a port is greeted.
#include "WindowTest.h"
#include "app/BackgroundSearch.h"
#include "measurement/SheetResistivity.h"
#include "presenters/MenuBarPresenter.h"
#include "tests/support/WaitFor.h"

#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <functional>
#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

// A first search that a failed test left untaken goes with the test.
class SearchTest : public WindowTest {
protected:
    void TearDown() override {
        BackgroundSearch::dropFirst();
        WindowTest::TearDown();
    }
};

const QString nothingOnUsb =
    QStringLiteral("Could not find any systems, check the connections and try again");

QStringList entries(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList serialOnly() {
    return {QStringLiteral("--no-tcp"), QStringLiteral("--no-udp")};
}

const QString searchingUsb = QStringLiteral("Searching USB ports for connected systems...");

#ifndef _WIN32 // the test's own pseudo-terminals
// A pseudo-terminal whose far side is held open, so that the search's opens
// and closes of it see no hang-up; nothing answers on it.
class HeldTerminal {
public:
    HeldTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        path_ = QString::fromLocal8Bit(::ptsname(master_));
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~HeldTerminal() {
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    HeldTerminal(const HeldTerminal&) = delete;
    HeldTerminal& operator=(const HeldTerminal&) = delete;

    bool ready() const { return slave_ >= 0 && !path_.isEmpty(); }
    const QString& path() const { return path_; }
    // The side the instrument would answer on.
    int master() const { return master_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// A terminal served by a socket notifier on the test's (the window's)
// thread: it answers the greeting only when that thread handles events while
// the search waits for the reply. A thread blocked in the exchange finds
// nothing there, as the answer comes after the probe's time-out.
// `onGreeting` runs in the notifier, i.e. during the search.
class TerminalAnsweredByThisThread {
public:
    explicit TerminalAnsweredByThisThread(std::function<void()> onGreeting)
        : onGreeting_(std::move(onGreeting)) {
        if (!terminal_.ready())
            return;
        notifier_ = std::make_unique<QSocketNotifier>(terminal_.master(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { serve(); });
    }

    bool ready() const { return terminal_.ready(); }
    const QString& path() const { return terminal_.path(); }
    bool answered() const { return answered_; }

private:
    void serve() {
        char chunk[64];
        for (ssize_t n; (n = ::read(terminal_.master(), chunk, sizeof chunk)) > 0;)
            received_.append(chunk, int(n));
        if (answered_ || !received_.contains("zize hello"))
            return;
        answered_ = true;
        onGreeting_();
        const QByteArray reply = QByteArrayLiteral("Hello World\n");
        if (::write(terminal_.master(), reply.constData(), size_t(reply.size())) != reply.size())
            answered_ = false;
    }

    HeldTerminal terminal_;
    std::function<void()> onGreeting_;
    QByteArray received_;
    bool answered_ = false;
    // Declared last: it goes before the terminal it watches.
    std::unique_ptr<QSocketNotifier> notifier_;
};
#endif

TEST_F(SearchTest, TwoInstrumentsOnTwoPortsAreListedInPortOrder) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess first(serialOnly());
    SimulatorProcess second(serialOnly());
    setExtraPorts({second.ptyPath(), first.ptyPath()});

    openWindow(); // "Last Used" is USB: the start-up search

    EXPECT_EQ(entries(gui().addrbox), (QStringList{second.ptyPath(), first.ptyPath()}));
    EXPECT_EQ(gui().addrbox->currentText(), second.ptyPath());
    EXPECT_EQ(window->addresses, (QStringList{second.ptyPath(), first.ptyPath()}));
    EXPECT_TRUE(gui().gobtn->isEnabled());
    const int header = log().indexOf(QStringLiteral("Systems found at the following USB ports:"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(log().lines().mid(header + 1, 2), (QStringList{second.ptyPath(), first.ptyPath()}));
}

TEST_F(SearchTest, NoInstrumentWarnsDisablesMeasureAndALaterFindEnablesIt) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    openWindow();
    EXPECT_EQ(gui().warningbox->text(), nothingOnUsb);
    EXPECT_EQ(log().colourOf(nothingOnUsb), QStringLiteral("r"));
    EXPECT_FALSE(gui().gobtn->isEnabled());
    EXPECT_EQ(gui().addrbox->count(), 0);

    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    QTest::mouseClick(gui().addrrefresh, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());
    EXPECT_EQ(entries(gui().addrbox), QStringList{sim.ptyPath()});
    EXPECT_TRUE(gui().gobtn->isEnabled());
}

TEST_F(SearchTest, AnInstrumentThatVanishedLeavesAnEmptyBox) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    ASSERT_EQ(gui().addrbox->count(), 1);
    setExtraPorts({});
    emit window->menu_bar_presenter->search_signal();
    ASSERT_TRUE(awaitSearch());
    EXPECT_EQ(gui().addrbox->count(), 0);
    EXPECT_FALSE(gui().gobtn->isEnabled());
}

#ifndef _WIN32 // the test's own pseudo-terminal
// The refresh button's search greets the terminal, and the reply that this
// thread sends while the search waits is received in time: the window was
// responsive throughout. Asking again meanwhile starts no second search.
TEST_F(SearchTest, TheWindowServesEventsWhileAPortIsGreetedAndIgnoresASecondSearch) {
    openWindow();
    const int searches = log().count(searchingUsb);
    TerminalAnsweredByThisThread terminal([&] {
        QTest::mouseClick(gui().addrrefresh, Qt::LeftButton);
        emit window->menu_bar_presenter->search_signal();
        window->connection(QStringLiteral("USB"));
    });
    ASSERT_TRUE(terminal.ready());
    setExtraPorts({terminal.path()});

    QTest::mouseClick(gui().addrrefresh, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());

    EXPECT_TRUE(terminal.answered());
    EXPECT_EQ(entries(gui().addrbox), QStringList{terminal.path()});
    EXPECT_TRUE(gui().gobtn->isEnabled());
    EXPECT_EQ(log().count(searchingUsb), searches + 1);
    EXPECT_EQ(log().lines().mid(log().size() - 2),
              (QStringList{QStringLiteral("Systems found at the following USB ports:"),
                           terminal.path()}));
}
#endif

// The first search, begun before the window exists, is the one the window
// shows, with the messages of a search run in place: the port it found is
// listed although the port list has been emptied since.
TEST_F(SearchTest, TheSearchBegunBeforeTheWindowIsTheWindowsFirst) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    BackgroundSearch::startFirst();
    // Once the simulator has been greeted, the search has its port list.
    ASSERT_TRUE(
        waitFor([&] { return sim.commands().contains(QStringLiteral("zize hello")); }, 10000));
    setExtraPorts({});

    openWindow();

    EXPECT_EQ(entries(gui().addrbox), QStringList{sim.ptyPath()});
    EXPECT_TRUE(gui().gobtn->isEnabled());
    const int first = log().indexOf(searchingUsb);
    ASSERT_GE(first, 0);
    const QStringList shown = log().lines().mid(first);
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.last(), QStringLiteral("Settings successfully loaded"));
    EXPECT_EQ(
        shown.mid(shown.size() - 3, 2),
        (QStringList{QStringLiteral("Systems found at the following USB ports:"), sim.ptyPath()}));
    EXPECT_EQ(log().count(searchingUsb), 1);
    // Taken once: the next search lists the ports anew.
    QTest::mouseClick(gui().addrrefresh, Qt::LeftButton);
    ASSERT_TRUE(awaitSearch());
    EXPECT_EQ(gui().addrbox->count(), 0);
}

#ifndef _WIN32 // the test's own pseudo-terminal
// The window is built without waiting for the search it begins: it comes
// back with the search still under way and Measure off, and the search's
// lines then come in the order of a search run in place, the profile's
// "loaded" line after them.
TEST_F(SearchTest, TheWindowIsBuiltWhileItsFirstSearchGoesOn) {
    HeldTerminal terminal; // takes the greeting, never answers
    ASSERT_TRUE(terminal.ready());
    setExtraPorts({terminal.path()});

    window = std::make_unique<MainWindow>(std::make_unique<ScriptedDialogs>(dialogs));

    EXPECT_TRUE(window->searching());
    EXPECT_FALSE(gui().gobtn->isEnabled());
    EXPECT_FALSE(log().contains(QStringLiteral("Settings successfully loaded")));
    QSignalSpy finished(window.get(), &MainWindow::searchFinished);
    ASSERT_TRUE(finished.wait(searchWaitMs));
    EXPECT_FALSE(window->searching());
    const int first = log().indexOf(searchingUsb);
    ASSERT_GE(first, 0);
    const QStringList shown = log().lines().mid(first);
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.mid(shown.size() - 2),
              (QStringList{nothingOnUsb, QStringLiteral("Settings successfully loaded")}))
        << log().lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log().count(searchingUsb), 1);
    EXPECT_EQ(gui().warningbox->text(), nothingOnUsb);
}
#endif

// Begun for USB while the window's first search is over Ethernet, it is
// not used, and the window searches the network itself.
TEST_F(SearchTest, ABegunSearchOfAnotherTypeIsNotTaken) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    BackgroundSearch::startFirst();
    EXPECT_EQ(BackgroundSearch::takeFirst(QStringLiteral("Ethernet")), nullptr);
    EXPECT_EQ(BackgroundSearch::takeFirst(QStringLiteral("USB")), nullptr) << "dropped";
}

struct EthernetCase {
    const char* name;
    bool answerTwice;
    int listed;
};

class EthernetSearch : public WindowTest, public ::testing::WithParamInterface<EthernetCase> {};

TEST_P(EthernetSearch, ListsEachReplyWithTheCommandPort) {
    QStringList args{QStringLiteral("--no-serial")};
    if (GetParam().answerTwice)
        args << QStringLiteral("--answer-twice");
    SimulatorProcess sim(args);
    pointEthernetAt(sim);
    openWindow();

    pick(gui().connbox, QStringLiteral("Ethernet"));

    const QString address = QStringLiteral("127.0.0.1:%1").arg(sim.tcpPort());
    EXPECT_EQ(entries(gui().addrbox),
              QStringList(QVector<QString>(GetParam().listed, address).toList()));
    EXPECT_EQ(gui().addrbox->currentText(), address);
    EXPECT_TRUE(gui().gobtn->isEnabled());
    const int header =
        log().indexOf(QStringLiteral("Systems found at the following IP addresses:"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(
        log().lines().mid(header + 1),
        QStringList(QVector<QString>(GetParam().listed, QStringLiteral("127.0.0.1")).toList()));
}

INSTANTIATE_TEST_SUITE_P(Replies, EthernetSearch,
                         ::testing::Values(EthernetCase{"Once", false, 1},
                                           EthernetCase{"Twice", true, 2}),
                         [](const ::testing::TestParamInfo<EthernetCase>& param) {
                             return param.param.name;
                         });

TEST_F(SearchTest, NoNetworkSystemIsAnOrdinaryMessage) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    ASSERT_TRUE(gui().gobtn->isEnabled());

    pick(gui().connbox, QStringLiteral("Ethernet"));

    EXPECT_EQ(log().lines().last(), QStringLiteral("No systems discovered."));
    EXPECT_EQ(log().colourOf(QStringLiteral("No systems discovered.")), QString());
    EXPECT_TRUE(gui().warningbox->text().isEmpty());
    EXPECT_FALSE(gui().gobtn->isEnabled());
    EXPECT_EQ(gui().addrbox->count(), 0);
}

TEST_F(SearchTest, SearchDuringARunDoesNothing) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({QStringLiteral("--no-tcp"), QStringLiteral("--no-udp"),
                          QStringLiteral("--reading-time"), QStringLiteral("0.05")});
    setExtraPorts({sim.ptyPath()});
    openWindow();
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return gui().ivcurve->data()->size() >= 1; }, 20000));
    const int searches =
        log().count(QStringLiteral("Searching USB ports for connected systems..."));

    setExtraPorts({});
    emit window->menu_bar_presenter->search_signal();
    QTest::mouseClick(gui().addrrefresh, Qt::LeftButton); // locked with its group, but asked anyway
    window->connection(QStringLiteral("USB"));

    EXPECT_EQ(log().count(QStringLiteral("Searching USB ports for connected systems...")),
              searches);
    EXPECT_EQ(entries(gui().addrbox), QStringList{sim.ptyPath()});
    EXPECT_FALSE(gui().gobtn->isEnabled()); // still locked by the run
    QTest::mouseClick(gui().stopbtn, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(gui().gobtn->isEnabled());
}

TEST_F(SearchTest, AnyOtherConnectionTypeOnlyEmptiesTheBox) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    const int lines = log().size();
    window->connection(QStringLiteral("Bluetooth"));
    EXPECT_EQ(gui().addrbox->count(), 0);
    EXPECT_EQ(log().size(), lines);
}

using WindowBroadcast = WindowTest;

// Run inside netns-run only: the datagram goes to 255.255.255.255, which the
// private namespace routes to its loopback.
TEST_F(WindowBroadcast, DiscoveryByBroadcastFindsTheInstrument) {
    if (!qEnvironmentVariableIsSet("NETNS_RUN_INSIDE"))
        GTEST_SKIP() << "needs netns-run";
    SimulatorProcess sim(
        {QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--no-serial")});
    pointEthernetAt(sim);
    qunsetenv("FPP_BROADCAST_ADDRESS"); // the default, 255.255.255.255
    openWindow();

    pick(gui().connbox, QStringLiteral("Ethernet"));

    EXPECT_EQ(entries(gui().addrbox),
              QStringList{QStringLiteral("127.0.0.1:%1").arg(sim.tcpPort())});
    EXPECT_TRUE(gui().gobtn->isEnabled());
}

} // namespace
