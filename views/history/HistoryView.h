// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunFilter.h"
#include "measurement/catalogue/StoredRun.h"
#include "views/history/CataloguePage.h"

#include <QDialog>
#include <optional>

class CatalogueReader;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class QTimer;
class RunTableModel;
class TrendChart;

// The runs of a catalogue, newest first: a table (time, sample, operator,
// sheet resistance ± deviation, n, outcome) sortable by every column, the
// sites of a map under the map's row, filtered by sample, operator and a
// range of days, and the trend of one sample's means with their control
// limits (the sample filtered for, else the sample of the selected run).
// Opening a run (double click, Enter or "Open Run") hands it to the window
// through runOpened.
//
// The catalogue is read on a thread of its own (CatalogueReader) when the
// view is shown, when a filter changes and on "Refresh": the first screenful
// at once, the rest a page at a time as the table is scrolled (or all of it
// when sorted by anything but the newest first, and when one sample is
// filtered for, whose chart and limits stand on all its runs). A lab catalogue that cannot
// be reached is said in a banner above the station's own runs; a catalogue
// that cannot be read says why in the status line and leaves the table empty.
class HistoryView : public QDialog {
    Q_OBJECT

public:
    // Runs read at first, and with every later page.
    static constexpr int firstPageSize = 100;
    static constexpr int pageSize = 500;

    explicit HistoryView(QWidget* parent = nullptr);
    ~HistoryView() override;

    // The catalogue to read, "sqlite:PATH" or "postgresql://USER@HOST:PORT/DB",
    // and the station's own, read when that one cannot be reached.
    void setCatalogueUrls(const QString& url, const QString& localUrl);
    void setCatalogueUrl(const QString& url) { setCatalogueUrls(url, QString()); }
    QString catalogueUrl() const { return url_; }

    // Asks for the runs matching the filters; they arrive by themselves.
    void reload();
    // A reading asked for and not yet answered.
    bool isReading() const { return reading_; }
    RunFilter filter() const;

    // The run of a top row as the table shows it (sorted), if it is a run.
    std::optional<StoredRun> runAt(int row) const;
    std::optional<StoredRun> selectedRun() const;
    void openSelected();

    QComboBox* sampleBox = nullptr;
    QComboBox* operatorBox = nullptr;
    QCheckBox* dateCheck = nullptr;
    QDateEdit* fromEdit = nullptr;
    QDateEdit* toEdit = nullptr;
    QPushButton* refreshButton = nullptr;
    QLabel* banner = nullptr; // the lab catalogue is away
    QTreeView* table = nullptr;
    TrendChart* trend = nullptr;
    QLabel* statusLine = nullptr;
    QPushButton* openButton = nullptr;
    RunTableModel* model = nullptr;
    QSortFilterProxyModel* sorted = nullptr;

signals:
    void runOpened(const StoredRun& run);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilterRow();
    void buildTable();
    void connectFilters();
    void fillChoices(QComboBox* box, QStringList names);
    void pageRead(const CataloguePage& page);
    void readMore(int count);
    void readRest();
    void showStatus();
    void showBanner(const CataloguePage& page);
    void updateTrend();

    QString url_;
    QString localUrl_;
    CatalogueReader* reader_ = nullptr;
    int ticket_ = 0;
    bool reading_ = false;
    RunFilter listed_; // the filter of the runs shown
    qint64 total_ = 0;
    QString source_;
    QTimer* reloadTimer_ = nullptr;
    bool filling_ = false;
};
