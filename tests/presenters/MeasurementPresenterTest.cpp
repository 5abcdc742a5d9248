// SPDX-License-Identifier: MIT
// The measurement control over a real layout: what Measure and Cancel allow
// through a search and a run, what a run locks, and a close during a run,
// which waits for the run's end instead of waiting in place.
#include "presenters/MeasurementPresenter.h"

#include "gui/MainLayout.h"
#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/GreenButton.h"
#include "gui/TeskorWidgets/RedButton.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using presenters::MeasurementPresenter;
using Phase = MeasurementPresenter::Phase;

class MeasurementPresenterTest : public ::testing::Test {
protected:
    MainLayout layout;
    QAction cancel{QStringLiteral("Cancel"), nullptr};
    QAction search{QStringLiteral("Search"), nullptr};
    MeasurementPresenter presenter{&layout, &cancel};
    QSignalSpy measure{&presenter, &MeasurementPresenter::measureRequested};
    QSignalSpy stop{&presenter, &MeasurementPresenter::stopRequested};
    QSignalSpy closeReady{&presenter, &MeasurementPresenter::closeReady};

    // A search that found an instrument, then Measure pressed and the run
    // begun with its controls taken, as the window reports them.
    void beginRun() {
        presenter.searchBegun();
        presenter.searchEnded(true);
        QTest::mouseClick(layout.gobtn, Qt::LeftButton);
        ASSERT_EQ(measure.count(), 1);
        presenter.runBegun();
        presenter.setControlsEnabled(false);
    }
};

TEST_F(MeasurementPresenterTest, MeasureNeedsAFoundInstrumentAndCancelARun) {
    presenter.lockWithRun(&search);
    // Nothing found yet, nothing to cancel.
    EXPECT_FALSE(layout.gobtn->isEnabled());
    EXPECT_FALSE(layout.stopbtn->isEnabled());
    EXPECT_FALSE(cancel.isEnabled());
    presenter.searchBegun();
    EXPECT_FALSE(presenter.maySearch()) << "one search at a time";
    presenter.searchEnded(false);
    EXPECT_FALSE(layout.gobtn->isEnabled());
    EXPECT_TRUE(presenter.maySearch());

    beginRun();
    EXPECT_EQ(presenter.phase(), Phase::Running);
    EXPECT_FALSE(layout.gobtn->isEnabled());
    EXPECT_FALSE(presenter.maySearch()) << "no search during a run";
    EXPECT_TRUE(layout.stopbtn->isEnabled());
    EXPECT_TRUE(cancel.isEnabled());
    EXPECT_FALSE(search.isEnabled());
    EXPECT_FALSE(layout.expgroup->isEnabled());
    EXPECT_FALSE(layout.loadbtn->isEnabled());

    cancel.trigger();
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(presenter.phase(), Phase::Stopping);
    EXPECT_FALSE(layout.stopbtn->isEnabled()) << "already asked to stop";
    QTest::mouseClick(layout.stopbtn, Qt::LeftButton);
    EXPECT_EQ(stop.count(), 1);

    presenter.setControlsEnabled(true);
    presenter.runEnded();
    EXPECT_EQ(presenter.phase(), Phase::Idle);
    EXPECT_TRUE(layout.gobtn->isEnabled());
    EXPECT_FALSE(layout.stopbtn->isEnabled());
    EXPECT_FALSE(cancel.isEnabled());
    EXPECT_TRUE(search.isEnabled());
    EXPECT_TRUE(layout.expgroup->isEnabled());
    EXPECT_EQ(closeReady.count(), 0);
}

// The size fields the geometry uses come back after a run; the one it does
// not use stays off.
TEST_F(MeasurementPresenterTest, ARunGivesBackTheSizeFieldsItTook) {
    ASSERT_FALSE(layout.diamspin->isEnabled()); // rectangular
    beginRun();
    EXPECT_FALSE(layout.lengthspin->isEnabled());
    EXPECT_FALSE(layout.widthspin->isEnabled());
    presenter.setControlsEnabled(true);
    EXPECT_TRUE(layout.lengthspin->isEnabled());
    EXPECT_TRUE(layout.widthspin->isEnabled());
    EXPECT_FALSE(layout.diamspin->isEnabled());
}

TEST_F(MeasurementPresenterTest, ACloseDuringARunIsAskedStopsTheRunAndFollowsItsEnd) {
    int asked = 0;
    EXPECT_TRUE(presenter.mayClose([&] { return ++asked, true; })) << "idle: at once";
    EXPECT_EQ(asked, 0);

    beginRun();
    EXPECT_FALSE(presenter.mayClose([&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stop.count(), 0) << "answered no: the run goes on";
    EXPECT_EQ(presenter.phase(), Phase::Running);

    EXPECT_FALSE(presenter.mayClose([&] { return ++asked, true; }));
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(closeReady.count(), 0) << "the run has not ended yet";
    // Asked again before the run has ended: no second question.
    EXPECT_FALSE(presenter.mayClose([&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);

    presenter.runEnded();
    EXPECT_EQ(closeReady.count(), 1);
    EXPECT_TRUE(presenter.mayClose([&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
}

} // namespace
