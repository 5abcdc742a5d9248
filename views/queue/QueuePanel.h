// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QueueModel;
class RunQueue;

// The Queue window: the queued runs and maps in a table with their state
// and result, and the buttons that change the queue (reorder, remove, run
// all, pause after the current item, skip). Adding the current settings
// is the main window's: the panel asks for it. What changes the queue
// acts on it at once; the table follows the queue.
class QueuePanel : public QWidget {
    Q_OBJECT

public:
    explicit QueuePanel(RunQueue& queue, QWidget* parent = nullptr);

    // "N queued items waiting — Run All to resume": a queue read back at
    // start-up, which never starts by itself. Hidden once it runs.
    void showWaiting(int count);
    // Why the last action changed nothing (an item refused), else empty.
    void showProblem(const QString& text);

    static QString waitingLine(int count);

    QTableView* table() const { return table_; }
    QueueModel* model() const { return model_; }
    QLabel* banner() const { return banner_; }
    QLabel* problem() const { return problem_; }
    QPushButton* button(const char* objectName) const;
    QCheckBox* stopOnFailureBox() const { return stopOnFailure_; }
    // Selects the row of the queue's item at `row`.
    void selectRow(int row);

signals:
    // "Add Current Settings": the main window adds its settings as a run.
    void addCurrentRequested();
    // "Add Map…": the main window asks for the plan and adds a map.
    void addMapRequested();

private:
    QString selectedId() const;
    void moveSelected(int by);
    void showState();

    RunQueue& queue_;
    QueueModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* problem_ = nullptr;
    QCheckBox* stopOnFailure_ = nullptr;
    QPushButton* addMap_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* runAll_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* skip_ = nullptr;
};
