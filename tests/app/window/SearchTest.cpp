// SPDX-License-Identifier: MIT
// The device search over both links: what is listed, in which order, what the
// user is told when nothing answers, and that a search during a run does nothing.
#include "WindowTest.h"
#include "measurement/SheetResistivity.h"
#include "presenters/MenuBarPresenter.h"
#include "tests/support/WaitFor.h"

#include <QTest>

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

using SearchTest = WindowTest;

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

TEST_F(SearchTest, TwoInstrumentsOnTwoPortsAreListedInPortOrder) {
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
    openWindow();
    EXPECT_EQ(gui().warningbox->text(), nothingOnUsb);
    EXPECT_EQ(log().colourOf(nothingOnUsb), QStringLiteral("r"));
    EXPECT_FALSE(gui().gobtn->isEnabled());
    EXPECT_EQ(gui().addrbox->count(), 0);

    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    QTest::mouseClick(gui().addrrefresh, Qt::LeftButton);
    EXPECT_EQ(entries(gui().addrbox), QStringList{sim.ptyPath()});
    EXPECT_TRUE(gui().gobtn->isEnabled());
}

TEST_F(SearchTest, AnInstrumentThatVanishedLeavesAnEmptyBox) {
    SimulatorProcess sim(serialOnly());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    ASSERT_EQ(gui().addrbox->count(), 1);
    setExtraPorts({});
    emit window->menu_bar_presenter->search_signal();
    EXPECT_EQ(gui().addrbox->count(), 0);
    EXPECT_FALSE(gui().gobtn->isEnabled());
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
