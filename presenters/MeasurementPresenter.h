// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <functional>

class MainLayout;
class QAction;
class QWidget;

namespace presenters {

// The main window's measurement control: which controls a run locks, when
// Measure and Cancel can be pressed, whether a device search may begin, and
// what a close during a run does. The window reports what happened (a
// search begun or ended, a run begun, its controls released, its thread
// ended) and does what the signals ask; the presenter knows the layout and
// the window's actions, not the measurement.
class MeasurementPresenter : public QObject {
    Q_OBJECT

public:
    enum class Phase {
        Idle,     // nothing measured
        Running,  // from Measure until the run's thread has ended
        Stopping, // asked to stop, not yet ended
    };

    // Takes over the layout's Measure and Cancel buttons and the window's
    // Cancel action (enabled only while a run can be stopped).
    MeasurementPresenter(MainLayout* layout, QAction* cancel, QObject* parent = nullptr);

    // A further control the run locks with the layout's (the menu's search).
    void lockWithRun(QAction* action);

    Phase phase() const { return phase_; }
    bool running() const { return phase_ != Phase::Idle; }
    bool searching() const { return searching_; }
    // A device search may begin: no run, no other search.
    bool maySearch() const { return !running() && !searching_; }

    // A search has begun (Measure waits for what it finds) or ended.
    void searchBegun();
    void searchEnded(bool found);
    // Measure was accepted and the run's thread started.
    void runBegun();
    // The run gave the controls back (false: it took them); a run that has
    // given them back can no longer be cancelled.
    void setControlsEnabled(bool enabled);
    // The run's thread has ended.
    void runEnded();

    // A close was asked for: true when the window may close now. During a
    // run `confirm` is asked; on yes the run is asked to stop and
    // closeReady follows once it has ended, on no the run goes on.
    bool mayClose(const std::function<bool()>& confirm);

signals:
    // Measure was pressed while it could be.
    void measureRequested();
    // Cancel was pressed, or a close during a run was confirmed.
    void stopRequested();
    // The run stopped for a close has ended: close the window now.
    void closeReady();

private:
    void stop();
    void showState();

    MainLayout* layout_;
    QAction* cancel_;
    QList<QAction*> lockedActions_;
    Phase phase_ = Phase::Idle;
    bool searching_ = false;
    // The last search found an instrument (or a run began with one).
    bool found_ = false;
    // The run holds the controls, and the size fields it will give back.
    bool controlsLocked_ = false;
    QList<QWidget*> sizesInUse_;
    bool closeAfterRun_ = false;
    // The run has given the controls back: nothing left to cancel.
    bool released_ = false;
};

} // namespace presenters
