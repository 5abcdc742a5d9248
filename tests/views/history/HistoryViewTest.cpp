// SPDX-License-Identifier: MIT
// The History view over an SQLite catalogue made here: the runs newest
// first, what each column shows, sorting, every filter, a catalogue that
// cannot be read, and opening a run.
#include "views/history/HistoryView.h"

#include "HistoryRuns.h"
#include "measurement/catalogue/Catalogue.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "views/history/RunTableModel.h"
#include "views/history/TrendChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <set>

namespace {

using fpp::test::historyRun;
using fpp::test::labTime;

// Five runs on three days; the hours are from 2025-06-02 09:00 (UTC+02:00).
struct Stored {
    const char* sample;
    const char* operatorName;
    double hours;
    std::vector<double> sheetResistances;
};
// The tests refer to runs by their index in this array. Run 4 starts an hour before run 3, so
// index order and time order differ: newest first is 3, 4, 2, 1, 0, which plain reverse insertion
// order would not give.
const Stored storedRuns[] = {
    {"Std-1", "ana", 0, {100.0, 100.2, 99.8}}, // run 0
    {"Film A", "bo", 1, {250, 260}},           // run 1
    {"Std-1", "bo", 26, {101, 101}},           // run 2, the next day
    {"Film A", "ana", 50, {}},                 // run 3, two days on, no valid repeat
    {"Std-1", "ana", 49, {99.5}},              // run 4
};

class HistoryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("records/catalogue.sqlite"));
        auto opened = Catalogue::open(url);
        ASSERT_TRUE(opened.ok()) << qPrintable(opened.error);
        for (const Stored& s : storedRuns) {
            const auto added =
                (*opened.value)
                    ->add(historyRun(QString::fromUtf8(s.sample), QString::fromUtf8(s.operatorName),
                                     labTime(s.hours), s.sheetResistances));
            ASSERT_TRUE(added.ok()) << qPrintable(added.error);
            ids.push_back(*added.value);
        }
        view.setCatalogueUrl(url);
        read();
    }

    // Reads the catalogue as the filters say and waits for the answer.
    void read() {
        view.reload();
        ASSERT_TRUE(fpp::test::waitFor([this] { return !view.isReading(); }, 15000));
    }

    void selectRow(int row) { view.table->setCurrentIndex(view.sorted->index(row, 0)); }

    // The stored runs (their indices in storedRuns) in the order the table shows them.
    std::vector<int> shown() const {
        // Goes from the row on screen to the run's id and from there to its index in ids. An id
        // that was not stored here would come out as 5, one past the last index, and so match no
        // expected list.
        std::vector<int> order;
        for (int row = 0; row < view.sorted->rowCount(); ++row) {
            const auto run = view.runAt(row);
            order.push_back(
                static_cast<int>(std::find(ids.begin(), ids.end(), run->id) - ids.begin()));
        }
        return order;
    }

    // Reads through the sorting proxy, so the row is the position on screen and not the one in the
    // model beneath.
    QString cell(int row, int column) const {
        return view.sorted->index(row, column).data().toString();
    }

    // Declared before the view because members are destroyed in reverse order: the view goes
    // first, while the directory that holds its database still exists.
    fpp::test::TempDir dir;
    QString url;
    std::vector<qint64> ids;
    HistoryView view;
};

TEST_F(HistoryViewTest, ListsTheRunsNewestFirstWithWhatEachColumnShows) {
    EXPECT_EQ(shown(), (std::vector<int>{3, 4, 2, 1, 0}));
    EXPECT_EQ(view.model->headerData(RunTableModel::SheetResistance, Qt::Horizontal).toString(),
              QStringLiteral("Roror Uzezazezud"));
    const int last = 4; // run 0: 100.0, 100.2, 99.8
    EXPECT_EQ(cell(last, RunTableModel::Sample), QStringLiteral("Std-1"));
    EXPECT_EQ(cell(last, RunTableModel::Operator), QStringLiteral("ana"));
    EXPECT_EQ(cell(last, RunTableModel::Count), QStringLiteral("3"));
    EXPECT_EQ(cell(last, RunTableModel::Outcome), QStringLiteral("Completed"));
    // Mean 300 / 3 = 100; population deviation sqrt((0 + 0.04 + 0.04) / 3)
    // = 0.16330: its two digits are hundredths, and the mean takes as many.
    EXPECT_EQ(cell(last, RunTableModel::SheetResistance),
              QStringLiteral("100.00 \u00B1 0.16 \u03A9/square"));
    // Run 1: mean 255, deviation 5: four digits of the mean, tenths.
    EXPECT_EQ(cell(3, RunTableModel::SheetResistance),
              QStringLiteral("255.0 \u00B1 5.0 \u03A9/square"));
    // A run without a valid repeat has no result.
    EXPECT_EQ(cell(0, RunTableModel::SheetResistance), QStringLiteral("-"));
    EXPECT_EQ(cell(0, RunTableModel::Count), QStringLiteral("0"));
    EXPECT_EQ(cell(0, RunTableModel::Outcome), QStringLiteral("Failed"));
    // The time in the station's zone, to the second.
    EXPECT_EQ(cell(last, RunTableModel::Time),
              labTime(0).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_TRUE(view.statusLine->text().startsWith(QStringLiteral("5 of 5 run(s)")));
    // The filter boxes offer every sample and operator stored.
    EXPECT_NE(view.sampleBox->findText(QStringLiteral("Film A")), -1);
    EXPECT_NE(view.sampleBox->findText(QStringLiteral("Std-1")), -1);
    EXPECT_NE(view.operatorBox->findText(QStringLiteral("bo")), -1);
}

TEST_F(HistoryViewTest, SortsByEveryKindOfColumn) {
    struct Case {
        int column;
        Qt::SortOrder order;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // By the mean as a number (no result first), not by its text.
        {RunTableModel::SheetResistance, Qt::AscendingOrder, {3, 4, 0, 2, 1}},
        {RunTableModel::SheetResistance, Qt::DescendingOrder, {1, 2, 0, 4, 3}},
        {RunTableModel::Count, Qt::DescendingOrder, {0, 2, 1, 4, 3}},
        {RunTableModel::Time, Qt::AscendingOrder, {0, 1, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        view.table->sortByColumn(c.column, c.order);
        const std::vector<int> order = shown();
        if (c.column == RunTableModel::Count) {
            // Runs 1 and 2 both have n = 2; only the rest is fixed.
            ASSERT_EQ(order.size(), 5u);
            EXPECT_EQ(order[0], 0);
            EXPECT_EQ((std::set<int>{order[1], order[2]}), (std::set<int>{1, 2}));
            EXPECT_EQ(order[3], 4);
            EXPECT_EQ(order[4], 3);
        } else {
            EXPECT_EQ(order, c.expected);
        }
    }
    // A click on a column's header sorts by it.
    view.show();
    QHeaderView* header = view.table->header();
    const int x = header->sectionViewportPosition(RunTableModel::Sample) + 4;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), RunTableModel::Sample);
    const auto samples = [this] {
        QStringList s;
        for (int row = 0; row < view.sorted->rowCount(); ++row)
            s << cell(row, RunTableModel::Sample);
        return s;
    };
    const QStringList first = samples();
    EXPECT_TRUE(first == QStringList({"Film A", "Film A", "Std-1", "Std-1", "Std-1"}) ||
                first == QStringList({"Std-1", "Std-1", "Std-1", "Film A", "Film A"}))
        << qPrintable(first.join(QLatin1Char(',')));
}

TEST_F(HistoryViewTest, FiltersBySampleOperatorAndDays) {
    // The days as the station's calendar has them.
    const QDate day1 = labTime(0).toLocalTime().date();
    const QDate day2 = labTime(26).toLocalTime().date();
    const QDate day3 = labTime(50).toLocalTime().date();
    ASSERT_EQ(labTime(1).toLocalTime().date(), day1);
    ASSERT_EQ(labTime(49).toLocalTime().date(), day3);
    ASSERT_LT(day1, day2);
    ASSERT_LT(day2, day3);
    struct Case {
        const char* sample;
        const char* operatorName;
        QDate from, to; // invalid: no date filter
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Std-1", "", {}, {}, {4, 2, 0}},  {"", "bo", {}, {}, {2, 1}},
        {"Std-1", "ana", {}, {}, {4, 0}},  {"", "", day2, day2, {2}},
        {"", "", day1, day2, {2, 1, 0}},   {"Film A", "", day3, day3, {3}},
        {"Film A", "bo", day3, day3, {}},  {"Nobody's", "", {}, {}, {}},
        {"", "", {}, {}, {3, 4, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + "/" + c.operatorName + "/" +
                     c.from.toString(Qt::ISODate).toStdString());
        view.sampleBox->setCurrentText(QString::fromUtf8(c.sample));
        view.operatorBox->setCurrentText(QString::fromUtf8(c.operatorName));
        view.dateCheck->setChecked(c.from.isValid());
        if (c.from.isValid()) {
            view.fromEdit->setDate(c.from);
            view.toEdit->setDate(c.to);
        }
        read();
        EXPECT_EQ(shown(), c.expected);
        EXPECT_TRUE(view.statusLine->text().startsWith(
            QStringLiteral("%1 of 5 run(s)").arg(c.expected.size())));
    }
}

TEST_F(HistoryViewTest, AChangedFilterAppliesByItself) {
    view.sampleBox->setCurrentText(QStringLiteral("Film A"));
    // There is no reload() here on purpose: the view has to react to the change itself. Waiting
    // for the row count allows the update to arrive later through the event loop.
    EXPECT_TRUE(fpp::test::waitFor([this] { return view.sorted->rowCount() == 2; }, 5000));
    EXPECT_EQ(shown(), (std::vector<int>{3, 1}));
}

TEST_F(HistoryViewTest, TheTrendFollowsTheSampleFilteredForElseTheSelectedRun) {
    EXPECT_TRUE(view.trend->points().empty());
    selectRow(3); // run 1, "Film A"
    EXPECT_EQ(view.trend->sample(), QStringLiteral("Film A"));
    ASSERT_EQ(view.trend->points().size(), 1u); // run 3 has no result
    EXPECT_EQ(view.trend->points()[0].id, ids[1]);

    view.sampleBox->setCurrentText(QStringLiteral("Std-1"));
    read();
    EXPECT_EQ(view.trend->sample(), QStringLiteral("Std-1"));
    std::vector<qint64> trendIds;
    for (const auto& p : view.trend->points())
        trendIds.push_back(p.id);
    EXPECT_EQ(trendIds, (std::vector<qint64>{ids[0], ids[2], ids[4]})); // oldest first
    // The means of the shown runs: 100, 101, 99.5.
    EXPECT_DOUBLE_EQ(view.trend->limits().mean, (100.0 + 101.0 + 99.5) / 3);
}

TEST_F(HistoryViewTest, OpeningARunHandsItOverWhole) {
    std::vector<StoredRun> opened;
    QObject::connect(&view, &HistoryView::runOpened,
                     [&opened](const StoredRun& run) { opened.push_back(run); });
    EXPECT_FALSE(view.openButton->isEnabled());
    selectRow(1); // run 4
    ASSERT_TRUE(view.openButton->isEnabled());
    QTest::mouseClick(view.openButton, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, ids[4]);
    EXPECT_EQ(opened[0].document.sample, QStringLiteral("Std-1"));
    ASSERT_EQ(opened[0].document.repeats.size(), 1u);
    EXPECT_EQ(opened[0].document.repeats[0].sheetResistance, 99.5);
    EXPECT_EQ(opened[0].document.ramp.size(), 3u);
    // Enter on a row opens it too, once, and the History stays: also when
    // Open Run, pressed before, is the dialog's default button.
    view.show();
    view.openButton->setDefault(true);
    view.table->setFocus();
    view.table->setCurrentIndex(view.sorted->index(2, 0));
    QTest::keyClick(view.table, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].id, ids[2]);
    EXPECT_TRUE(view.isVisible());
}

TEST_F(HistoryViewTest, ACatalogueThatCannotBeReadSaysWhyAndShowsNothing) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.serverPort();
    probe.close();
    view.setCatalogueUrl(QStringLiteral("postgresql://fpp@127.0.0.1:%1/lab").arg(closed));
    read();
    EXPECT_EQ(view.sorted->rowCount(), 0);
    EXPECT_TRUE(view.statusLine->text().contains(QStringLiteral("127.0.0.1:%1/lab").arg(closed)))
        << qPrintable(view.statusLine->text());
    view.setCatalogueUrl(QStringLiteral("ftp://somewhere"));
    read();
    EXPECT_TRUE(view.statusLine->text().contains(QStringLiteral("sqlite:PATH")))
        << qPrintable(view.statusLine->text());
    // Back to the readable one.
    view.setCatalogueUrl(url);
    read();
    EXPECT_EQ(view.sorted->rowCount(), 5);
}

// Reading runs on the catalogue's thread: a lab catalogue that takes its
// time (a server that accepts and says nothing) leaves the window's thread
// free, the answer arrives by itself, and meanwhile the station's own runs
// are what it falls back on once the lab is found away.
TEST_F(HistoryViewTest, ASilentLabCatalogueNeverHoldsUpTheWindow) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    view.setCatalogueUrls(
        QStringLiteral("postgresql://fpp@127.0.0.1:%1/lab").arg(silent.serverPort()), url);
    view.reload();
    // The window's thread turns (waitFor runs its events) while the reader
    // waits on the server.
    ASSERT_TRUE(fpp::test::waitFor([&] { return silent.hasPendingConnections(); }, 5000));
    EXPECT_TRUE(view.isReading());
    EXPECT_TRUE(view.statusLine->text().startsWith(QStringLiteral("Reading")));
    // The server goes away: the lab is unreachable, the station's runs come.
    QTcpSocket* peer = silent.nextPendingConnection();
    peer->abort();
    ASSERT_TRUE(fpp::test::waitFor([this] { return !view.isReading(); }, 15000));
    EXPECT_EQ(view.sorted->rowCount(), 5);
    EXPECT_TRUE(view.banner->isVisibleTo(&view));
    // A filter changed at once is read from the station's catalogue without
    // waiting on the silent lab again.
    view.sampleBox->setCurrentText(QStringLiteral("Film A"));
    view.reload();
    ASSERT_TRUE(fpp::test::waitFor([this] { return !view.isReading(); }, 15000));
    EXPECT_EQ(view.sorted->rowCount(), 2);
    EXPECT_TRUE(view.banner->isVisibleTo(&view));
    EXPECT_FALSE(silent.hasPendingConnections());
}

// The lab catalogue away: the station's own runs are listed under a banner
// that says so and since when; once it answers again the banner goes.
TEST_F(HistoryViewTest, WithTheLabAwayTheLocalRunsAreListedUnderABanner) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.serverPort();
    probe.close();
    const QString lab = QStringLiteral("postgresql://fpp@127.0.0.1:%1/lab").arg(closed);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    view.setCatalogueUrls(lab, url);
    read();
    EXPECT_EQ(shown(), (std::vector<int>{3, 4, 2, 1, 0}));
    ASSERT_TRUE(view.banner->isVisibleTo(&view));
    const QString text = view.banner->text();
    EXPECT_TRUE(text.contains(QStringLiteral("lab catalogue cannot be reached")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1:%1/lab").arg(closed))) << qPrintable(text);
    // Since when: the first reading that found it away, to the second.
    const QRegularExpressionMatch since =
        QRegularExpression(QStringLiteral("since (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)"))
            .match(text);
    ASSERT_TRUE(since.hasMatch()) << qPrintable(text);
    const QDateTime at =
        QDateTime::fromString(since.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_GE(at, before.addSecs(-1));
    EXPECT_LE(at, QDateTime::currentDateTime());
    // A later reading keeps the first time it was found away.
    read();
    EXPECT_TRUE(view.banner->text().contains(since.captured(0)));
    // The lab is the readable catalogue again: no banner.
    view.setCatalogueUrls(url, url);
    read();
    EXPECT_FALSE(view.banner->isVisibleTo(&view));
}

// The first screenful comes first; the rest is read as the table is
// scrolled to its end, each run once, newest first throughout.
TEST_F(HistoryViewTest, ALongHistoryIsPagedInAsItIsScrolled) {
    {
        auto opened = Catalogue::open(url);
        ASSERT_TRUE(opened.ok());
        for (int i = 0; i < 2 * HistoryView::firstPageSize + 30; ++i)
            ASSERT_TRUE((*opened.value)
                            ->add(historyRun(QStringLiteral("Paged"), QStringLiteral("cy"),
                                             labTime(100 + i * 0.1), {10.0 + i}))
                            .ok());
    }
    const int all = 5 + 2 * HistoryView::firstPageSize + 30;
    // What arrives first (the view may ask for the next page at once when
    // its last row is in sight).
    std::vector<int> arrived;
    QObject::connect(view.model, &QAbstractItemModel::modelReset,
                     [this, &arrived] { arrived.push_back(view.model->loaded()); });
    read();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], HistoryView::firstPageSize);
    EXPECT_EQ(view.model->matching(), all);
    EXPECT_TRUE(view.statusLine->text().startsWith(QStringLiteral("%1 of %1 run(s)").arg(all)));
    view.show();
    ASSERT_TRUE(fpp::test::waitFor(
        [this] {
            view.table->scrollToBottom();
            return view.model->loaded() == all;
        },
        15000));
    // One sample filtered for: all of its runs are read without scrolling,
    // and its chart stands on all of them.
    view.sampleBox->setCurrentText(QStringLiteral("Paged"));
    read();
    ASSERT_TRUE(fpp::test::waitFor(
        [this] { return view.model->loaded() == 2 * HistoryView::firstPageSize + 30; }, 15000));
    EXPECT_EQ(view.trend->points().size(), std::size_t(2 * HistoryView::firstPageSize + 30));
    view.sampleBox->setCurrentText(QString());
    read();
    ASSERT_TRUE(fpp::test::waitFor(
        [this] {
            view.table->scrollToBottom();
            return view.model->loaded() == all;
        },
        15000));
    std::set<qint64> seen;
    for (std::size_t i = 0; i < view.model->runs().size(); ++i) {
        const StoredRun& run = view.model->runs()[i];
        EXPECT_TRUE(seen.insert(run.id).second) << run.id;
        if (i > 0) {
            EXPECT_LE(run.document.start, view.model->runs()[i - 1].document.start);
        }
    }
}

// A map's sites are one row that unfolds into them, in their natural order;
// the sample choices are in natural order too.
TEST_F(HistoryViewTest, MapSitesUnfoldUnderTheirMapInNaturalOrder) {
    {
        auto opened = Catalogue::open(url);
        ASSERT_TRUE(opened.ok());
        // Sites 1..12 of "Wafer 3", measured in the order 12, 11, ..., 1.
        for (int site = 12; site >= 1; --site) {
            RunDocument d =
                historyRun(QStringLiteral("Wafer 3 site %1").arg(site), QStringLiteral("ana"),
                           labTime(80 + (12 - site) * 0.01), {40.0 + site});
            const int n = 13 - site;
            d.map = QJsonObject{
                {"site", QString::number(site)},
                {"uniformity",
                 QJsonObject{{"n", n}, {"mean", 40.0 + site}, {"standardDeviation", 0.5}}}};
            ASSERT_TRUE((*opened.value)->add(d).ok());
        }
    }
    read();
    // Five runs and one map.
    ASSERT_EQ(view.sorted->rowCount(), 6);
    view.table->sortByColumn(RunTableModel::Sample, Qt::AscendingOrder);
    int mapRow = -1;
    for (int row = 0; row < view.sorted->rowCount(); ++row)
        if (cell(row, RunTableModel::Sample) == QStringLiteral("Wafer 3"))
            mapRow = row;
    ASSERT_NE(mapRow, -1);
    const QModelIndex map = view.sorted->index(mapRow, 0);
    EXPECT_FALSE(view.runAt(mapRow).has_value());
    ASSERT_EQ(view.sorted->rowCount(map), 12);
    QStringList sites;
    for (int i = 0; i < 12; ++i)
        sites << view.sorted->index(i, RunTableModel::Sample, map).data().toString();
    QStringList expected;
    for (int site = 1; site <= 12; ++site)
        expected << QStringLiteral("Wafer 3 site %1").arg(site);
    EXPECT_EQ(sites, expected);
    // The map's row: the newest site's record of the map (site 1, the last
    // measured: 12 sites, mean 41).
    EXPECT_EQ(view.sorted->index(mapRow, RunTableModel::Count).data().toInt(), 12);
    EXPECT_EQ(view.sorted->index(mapRow, RunTableModel::SheetResistance).data().toString(),
              QStringLiteral("41.00 \u00B1 0.50 \u03A9/square")); // the deviation to two digits
    // Enter on the map's row unfolds it; on a site's row opens that run.
    std::vector<StoredRun> opened;
    QObject::connect(&view, &HistoryView::runOpened,
                     [&opened](const StoredRun& run) { opened.push_back(run); });
    view.show();
    view.table->setFocus();
    view.table->setCurrentIndex(map);
    QTest::keyClick(view.table, Qt::Key_Return);
    EXPECT_TRUE(view.table->isExpanded(map));
    EXPECT_TRUE(opened.empty());
    view.table->setCurrentIndex(view.sorted->index(1, 0, map));
    QTest::keyClick(view.table, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].document.sample, QStringLiteral("Wafer 3 site 2"));
    // The choices: site 2 before site 10.
    const int two = view.sampleBox->findText(QStringLiteral("Wafer 3 site 2"));
    const int ten = view.sampleBox->findText(QStringLiteral("Wafer 3 site 10"));
    ASSERT_NE(two, -1);
    ASSERT_NE(ten, -1);
    EXPECT_LT(two, ten);
}

} // namespace
