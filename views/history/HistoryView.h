// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunFilter.h"
#include "measurement/catalogue/StoredRun.h"

#include <QDialog>
#include <memory>
#include <optional>

class Catalogue;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class RunTableModel;
class TrendChart;

// The runs of a catalogue, newest first: a table (time, sample, operator,
// sheet resistance ± deviation, n, outcome) sortable by every column, filtered
// by sample, operator and a range of days, and the trend of one sample's
// means with their control limits (the sample filtered for, else the sample
// of the selected run). Opening a run (double click, Enter or "Open Run")
// hands it to the window through runOpened.
//
// The view reads the catalogue (on the thread it lives on) when it is shown,
// when a filter changes and on "Refresh"; a catalogue that cannot be read
// says why in the status line and leaves the table empty.
class HistoryView : public QDialog {
    Q_OBJECT

public:
    explicit HistoryView(QWidget* parent = nullptr);
    ~HistoryView() override;

    // The catalogue to read, "sqlite:PATH" or "postgresql://USER@HOST:PORT/DB".
    void setCatalogueUrl(const QString& url);
    QString catalogueUrl() const { return url_; }

    // Reads the runs matching the filters now.
    void reload();
    RunFilter filter() const;

    // The run of a row as the table shows it (sorted), if any.
    std::optional<StoredRun> runAt(int row) const;
    std::optional<StoredRun> selectedRun() const;
    void openSelected();

    QComboBox* sampleBox = nullptr;
    QComboBox* operatorBox = nullptr;
    QCheckBox* dateCheck = nullptr;
    QDateEdit* fromEdit = nullptr;
    QDateEdit* toEdit = nullptr;
    QPushButton* refreshButton = nullptr;
    QTableView* table = nullptr;
    TrendChart* trend = nullptr;
    QLabel* statusLine = nullptr;
    QPushButton* openButton = nullptr;
    RunTableModel* model = nullptr;
    QSortFilterProxyModel* sorted = nullptr;

signals:
    void runOpened(const StoredRun& run);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildFilterRow();
    void connectFilters();
    void fillChoices(QComboBox* box, const QStringList& names);
    void updateTrend();
    Catalogue* catalogue(QString* error);

    QString url_;
    std::unique_ptr<Catalogue> catalogue_;
    QTimer* reloadTimer_ = nullptr;
    bool filling_ = false;
};
