// SPDX-License-Identifier: MIT
#include "views/map/MapView.h"

#include "gui/TeskorWidgets/RunProgress.h"
#include "views/map/MapReport.h"
#include "views/map/MapSetupDialog.h"
#include "views/map/MapSiteTable.h"
#include "views/map/MapSitesCsv.h"
#include "views/map/MapText.h"
#include "views/map/SampleMapPlot.h"
#include "views/map/UniformityTable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace views {

namespace {

// Shows one map session and turns the user's actions into signals, without changing the session
// itself. display() keeps a copy of the session and passes it to the plot, the tables, the
// instruction, the buttons and the progress line; the targets of Redo and Skip and the export are
// worked out from that copy. Which site is being measured comes in through display() as well, and
// a change of it drives the map's clock and the one-second timer. beginMap() belongs before the
// first display() of another map, since it resets the clock and sets the names used in the report.
struct ButtonSpec {
    MapView::Button which;
    const char* text;
    const char* name;
    const char* tip;
};

// The order here is the order on screen, and buildButtons() puts its gap by position. Each Button
// value needs an entry, because the callers of button() use the pointer without a check.
const ButtonSpec buttonSpecs[] = {
    {MapView::Button::NewMap, "New Map\u2026", "mapNewButton", "Plan a map of a new sample"},
    {MapView::Button::Measure, "Measure", "mapMeasureButton",
     "Measure the highlighted site with the current settings (Space)"},
    {MapView::Button::Stop, "Stop", "mapStopButton", "Stop the site being measured (Esc)"},
    {MapView::Button::Redo, "Redo\u2026", "mapRedoButton",
     "Measure the selected site again; its value is kept until the new one is measured"},
    {MapView::Button::Skip, "Skip", "mapSkipButton",
     "Leave out the selected site, or the highlighted one"},
    {MapView::Button::Resume, "Resume", "mapResumeButton",
     "Continue a recent map, or open a map file, at its next site"},
    {MapView::Button::Export, "Export\u2026", "mapExportButton",
     "Save a report of the map as PNG or PDF, or its sites as CSV"},
};

// The map window is a window to assistive technology when it stands alone,
// not a pane of the main window.
class MapWindowAccessible : public QAccessibleWidget {
public:
    explicit MapWindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
    QAccessible::Role role() const override {
        // Asked anew at each query, so the role follows the widget when it is docked or set free.
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->isWindow() && !widget()->windowTitle().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// Qt calls this with a class name, namespace included. Returning nullptr for other classes leaves
// them to the other factories and to Qt's own.
QAccessibleInterface* mapWindowInterface(const QString& key, QObject* object) {
    if (key == QLatin1String("views::MapView"))
        if (auto* w = qobject_cast<QWidget*>(object))
            return new MapWindowAccessible(w);
    return nullptr;
}

} // namespace

const QString MapView::mapFilter = QStringLiteral("Maps (*Map.json)");

MapView::MapView(QWidget* parent) : QWidget(parent) {
    // The static runs the installation once, however many views are made; the comma gives the
    // variable a value, as installFactory() returns none.
    static const bool accessible = (QAccessible::installFactory(mapWindowInterface), true);
    (void)accessible;
    setObjectName(QStringLiteral("mapView"));
    setWindowTitle(tr("Map"));
    // The times given to clock_ are seconds since this start, so a change of the system's time
    // does not disturb them.
    steady_.start();
    confirm_ = [](QWidget* asker, const QString& title, const QString& text) {
        return QMessageBox::question(asker, title, text) == QMessageBox::Yes;
    };
    auto* layout = new QVBoxLayout(this);
    instruction_ = new QLabel(this);
    instruction_->setObjectName(QStringLiteral("mapInstruction"));
    QFont bigger = instruction_->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.25);
    bigger.setBold(true);
    instruction_->setFont(bigger);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("mapMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(instruction_);
    layout->addWidget(message_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    plot_ = new SampleMapPlot(splitter);
    auto* tables = new QSplitter(Qt::Vertical, splitter);
    table_ = new MapSiteTable(tables);
    uniformity_ = new UniformityTable(tables);
    // The map as wide as the tables, whatever their contents ask for.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({550, 550});
    tables->setSizes({400, 250});
    layout->addWidget(splitter, 1);
    // These two add their rows to the layout made above, so they come after it, and before
    // clearMap(), which uses the timer, the labels and the buttons they create.
    buildProgress();
    buildButtons();

    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // The key works with the focus on the view or on a child such as the table, and leaves other
    // parts of the window alone.
    space->setContext(Qt::WidgetWithChildrenShortcut);
    connect(space, &QShortcut::activated, this, [this] {
        // The shortcut is not tied to the button, so it has to respect the button's state itself.
        if (button(Button::Measure)->isEnabled())
            emit measureRequested();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (button(Button::Stop)->isEnabled())
            stop();
    });
    // Redo and Skip depend on the selected row, so each change of selection works out the buttons
    // again.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MapView::updateButtons);
    clearMap();
}

void MapView::buildProgress() {
    auto* row = new QHBoxLayout;
    progressText_ = new QLabel(this);
    progressText_->setObjectName(QStringLiteral("mapProgress"));
    progressText_->setAccessibleName(tr("Map progress"));
    siteProgress_ = new RunProgress(this);
    siteProgress_->bar->setAccessibleName(tr("Site progress"));
    row->addWidget(progressText_, 1);
    row->addWidget(siteProgress_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    tick_ = new QTimer(this);
    // The interval is set here, but followMeasuring() starts the timer: the line counts on by
    // itself just while a site is measured.
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &MapView::updateProgress);
}

void MapView::buildButtons() {
    auto* row = new QHBoxLayout;
    for (const ButtonSpec& spec : buttonSpecs) {
        auto* b = new QPushButton(tr(spec.text), this);
        b->setObjectName(QString::fromLatin1(spec.name));
        b->setToolTip(tr(spec.tip));
        // Space belongs to Measure, whichever button has the focus.
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        buttons_.emplace_back(spec.which, b);
    }
    // Position 3 lies between Stop and Redo, so New Map, Measure and Stop sit on the left and the
    // other four on the right.
    row->insertStretch(3);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    resumeMenu_ = new QMenu(this);
    // Owned by the view and not by the menu: QMenu::clear() deletes the actions the menu owns, and
    // this one has to outlive each refill in setRecentMaps().
    openMap_ = new QAction(tr("Open a Map File\u2026"), this);
    button(Button::Resume)->setMenu(resumeMenu_);
    // Fills the menu for the first time, which needs both the menu and openMap_ to exist.
    setRecentMaps({});
    connect(button(Button::NewMap), &QPushButton::clicked, this, &MapView::chooseNewMap);
    connect(button(Button::Measure), &QPushButton::clicked, this, &MapView::measureRequested);
    connect(button(Button::Stop), &QPushButton::clicked, this, &MapView::stop);
    connect(button(Button::Redo), &QPushButton::clicked, this, &MapView::askRedo);
    connect(button(Button::Skip), &QPushButton::clicked, this, [this] {
        // The target is worked out at the click, from the selection and session of that moment.
        if (auto site = skipTarget())
            emit skipRequested(*site);
    });
    connect(openMap_, &QAction::triggered, this, &MapView::chooseResume);
    connect(button(Button::Export), &QPushButton::clicked, this, &MapView::chooseExport);
}

void MapView::setRecentMaps(const QStringList& paths) {
    resumeMenu_->clear();
    for (const QString& path : paths) {
        QAction* a = resumeMenu_->addAction(QFileInfo(path).completeBaseName());
        a->setToolTip(path);
        a->setStatusTip(path);
        a->setData(path);
        // The path is captured by value, since the loop's reference is gone when the action is
        // triggered.
        connect(a, &QAction::triggered, this, [this, path] { emit resumeRequested(path); });
    }
    if (paths.isEmpty())
        resumeMenu_->addAction(tr("No recent maps"))->setEnabled(false);
    resumeMenu_->addSeparator();
    resumeMenu_->addAction(openMap_);
}

QPushButton* MapView::button(Button which) const {
    for (const auto& [w, b] : buttons_)
        if (w == which)
            return b;
    return nullptr;
}

QString MapView::instruction() const {
    return instruction_->text();
}

QString MapView::message() const {
    return message_->text();
}

QString MapView::progressText() const {
    return progressText_->text();
}

void MapView::showMessage(const QString& text) {
    message_->setText(text);
    // Marks the text as an ordinary message, which display() then leaves in place; a completion
    // text is taken away once there is a site to measure.
    completionShown_ = false;
}

void MapView::showCompletion(const QString& text) {
    message_->setText(text);
    completionShown_ = true;
}

double MapView::now() const {
    return steady_.elapsed() / 1000.0;
}

// Sets the names that head the report and forgets the former session. Until the next display()
// there is no session, so the progress line is empty and an export is refused.
void MapView::beginMap(const QString& sample, const QString& mapName) {
    sample_ = sample;
    mapName_ = mapName;
    table_->clearSelection();
    table_->clear();
    shown_.reset();
    measuring_.reset();
    stopping_ = false;
    clock_.reset();
    showMessage(QString());
    updateProgress();
}

void MapView::display(const MapSession& session, std::optional<int> measuringSite) {
    // The new session has to be in place before followMeasuring(), which looks up in it how the
    // site measured until now has ended.
    shown_ = session;
    // A repeated display() of the same site, for instance with new values, leaves the clock
    // running undisturbed.
    if (measuringSite != measuring_)
        followMeasuring(measuringSite);
    if ((measuring_ || session.nextSite()) && completionShown_)
        showMessage(QString());
    updateInstruction(session);
    // The site being measured is highlighted before the next pending one; in a redo the two can
    // differ.
    const std::optional<int> next = measuring_ ? measuring_ : session.nextSite();
    plot_->display(session, next);
    table_->display(session, next);
    uniformity_->display(session);
    // The plot is a picture, so a screen reader gets the report's summary as its description; no
    // date is needed for that.
    plot_->setAccessibleDescription(MapReport(session, sample_, mapName_, {}).summary());
    updateButtons();
    updateProgress();
}

// The map's clock follows its sites: one begins, one ends.
void MapView::followMeasuring(std::optional<int> site) {
    // measuring_ and stopping_ still describe the former site here; they are replaced below, after
    // the clock has been told how it ended.
    if (measuring_) {
        const auto& sites = shown_->sites();
        const bool stillPending =
            *measuring_ < int(sites.size()) &&
            sites[std::size_t(*measuring_)].state == MapSession::SiteState::Pending;
        // The flag is true when the site ran to its end: no stop was asked for and it is no longer
        // pending. A site measured again was not pending to begin with, so for it the stop request
        // alone decides. An index beyond the new session's sites counts as not pending.
        clock_.siteEnded(now(), !stopping_ && !stillPending);
    }
    measuring_ = site;
    stopping_ = false;
    if (site) {
        clock_.siteBegan(now());
        tick_->start();
    } else {
        tick_->stop();
    }
}

// The cases go by priority: a site being measured, then the next site to place the probe at, then
// the closing line with its counts.
void MapView::updateInstruction(const MapSession& session) {
    const int count = int(session.sites().size());
    if (measuring_) {
        // Sites are counted from 0 in the code and from 1 on screen: index 0 of nine sites reads
        // "site 1 of 9".
        instruction_->setText(tr("Measuring site %1 of %2\u2026").arg(*measuring_ + 1).arg(count));
        return;
    }
    if (const auto next = session.nextSite()) {
        instruction_->setText(session.placeInstruction(*next));
        return;
    }
    int skipped = 0, failed = 0;
    for (const auto& r : session.sites()) {
        // A comparison adds 1 when true and 0 when false.
        skipped += r.state == MapSession::SiteState::Skipped;
        failed += r.state == MapSession::SiteState::Failed;
    }
    if (skipped == 0 && failed == 0)
        instruction_->setText(tr("Every site of the map is done"));
    else
        instruction_->setText(
            tr("No site left to measure: %1 skipped, %2 failed (Redo measures one)")
                .arg(skipped)
                .arg(failed));
}

// Called on each tick as well as after changes of state, so it builds the whole line from shown_,
// measuring_ and the clock each time.
void MapView::updateProgress() {
    if (!shown_ || !clock_.started()) {
        progressText_->clear();
        return;
    }
    const auto& sites = shown_->sites();
    int left = 0;
    for (const auto& r : sites)
        left += r.state == MapSession::SiteState::Pending;
    QStringList parts;
    if (measuring_) {
        // A site measured for the first time is still pending and already counted in left. A
        // redone one is not, so it is added: with nine sites measured and one of them being
        // redone, left goes from 0 to 1.
        const bool again = sites[std::size_t(*measuring_)].state != MapSession::SiteState::Pending;
        left += again ? 1 : 0;
        parts << (stopping_ ? tr("Stopping site %1 of %2\u2026")
                  : again   ? tr("Site %1 of %2, measured again")
                            : tr("Site %1 of %2"))
                     .arg(*measuring_ + 1)
                     .arg(sites.size());
    }
    const double t = now();
    parts << tr("map %1 elapsed").arg(RunProgress::clockText(clock_.elapsed(t)));
    // The clock may have no estimate to give, and with no site left the part is dropped.
    if (const auto rest = clock_.remaining(t, left); rest && left > 0)
        parts << tr("about %1 left").arg(RunProgress::clockText(*rest));
    progressText_->setText(parts.join(QStringLiteral(", ")));
}

// Also the last step of the constructor, so it relies on each widget, button and timer being there
// already.
void MapView::clearMap() {
    shown_.reset();
    measuring_.reset();
    stopping_ = false;
    tick_->stop();
    instruction_->setText(tr("No map: plan one with New Map\u2026 or continue one with Resume"));
    message_->clear();
    plot_->clearMap();
    plot_->setAccessibleDescription(tr("No map"));
    table_->clear();
    uniformity_->setRowCount(0);
    updateButtons();
    updateProgress();
}

// A site can be redone once it has left the pending state, whether measured, skipped or failed. A
// pending one is for Measure. The index is checked against the session because the selection lives
// in the table.
std::optional<int> MapView::redoTarget() const {
    const auto site = table_->selectedSite();
    if (!shown_ || !site || *site >= int(shown_->sites().size()))
        return std::nullopt;
    if (shown_->sites()[std::size_t(*site)].state == MapSession::SiteState::Pending)
        return std::nullopt;
    return site;
}

// The selected site counts if it is still pending; otherwise the next one is taken. With measured
// site 2 selected and site 5 next, Skip acts on site 5.
std::optional<int> MapView::skipTarget() const {
    if (!shown_)
        return std::nullopt;
    const auto site = table_->selectedSite();
    if (site && *site < int(shown_->sites().size()) &&
        shown_->sites()[std::size_t(*site)].state == MapSession::SiteState::Pending)
        return site;
    return shown_->nextSite();
}

// While a site is measured, the buttons that would change the map are off. Stop is on until it has
// been used, and Export stays on, writing the map as it stands.
void MapView::updateButtons() {
    const bool idle = !measuring_;
    button(Button::NewMap)->setEnabled(idle);
    button(Button::Resume)->setEnabled(idle);
    button(Button::Measure)->setEnabled(idle && shown_ && shown_->nextSite());
    button(Button::Stop)->setEnabled(measuring_ && !stopping_);
    button(Button::Redo)->setEnabled(idle && redoTarget());
    button(Button::Skip)->setEnabled(idle && skipTarget());
    button(Button::Export)->setEnabled(shown_.has_value());
}

void MapView::askRedo() {
    const auto site = redoTarget();
    if (!site)
        return;
    const auto& r = shown_->sites()[std::size_t(*site)];
    QString text = tr("Measure site %1 again?").arg(r.site.label);
    if (r.state == MapSession::SiteState::Measured) {
        // The format is made from the whole map and not from this site alone, so the question
        // shows the value with the digits and prefix shared by the map's values.
        const SpreadFormat format = MapText::sheetFormat(shown_->sites());
        text += tr(" Its value, %1 %2, is kept until the new one is measured.")
                    .arg(MapText::sheetResistance(r, format),
                         format.prefix() + MapText::ohmsPerSquare());
    }
    // The default question runs its own event loop, in which display() may replace shown_. From
    // here on just the copied index is used, not the reference r.
    if (confirm_(this, tr("Redo"), text))
        emit redoRequested(*site);
}

void MapView::stop() {
    // A second request for the same site does nothing; stopping_ falls back to false when
    // display() reports another site or none.
    if (!measuring_ || stopping_)
        return;
    stopping_ = true;
    // measuring_ is set by display() after shown_, and the two are reset together, so there is a
    // session to read here.
    const QString label = shown_->sites()[std::size_t(*measuring_)].site.label;
    showMessage(tr("Stopping site %1\u2026").arg(label));
    updateButtons();
    updateProgress();
    // Sent last, with the view already showing the stop, since a receiver may call display()
    // straight away.
    emit stopRequested();
}

// With width and height 0, QCustomPlot takes the widget's present size, so the picture has the
// layout seen on screen.
QPixmap MapView::mapPicture() const {
    // Three times the screen's pixels: the report ends up in print.
    return plot_->toPixmap(0, 0, 3.0);
}

bool MapView::exportTo(const QString& path, QString& error) const {
    if (!shown_) {
        error = tr("There is no map to export");
        return false;
    }
    // Lower case lets "Map.PNG" pass as png.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Handled before the report is made, since the sites' table needs neither picture nor date.
    // The writer's message is passed on whether or not it succeeded.
    if (suffix == QLatin1String("csv")) {
        const CsvWriteResult written = MapSitesCsv::write(*shown_, path);
        error = written.message;
        return written.ok;
    }
    const MapReport report(*shown_, sample_, mapName_, QDateTime::currentDateTime());
    if (suffix == QLatin1String("png"))
        return report.writePng(path, mapPicture(), error);
    if (suffix == QLatin1String("pdf"))
        return report.writePdf(path, mapPicture(), error);
    error = tr("Export as .png, .pdf or .csv, not \"%1\"").arg(QFileInfo(path).fileName());
    return false;
}

// Cancelling either dialog, or a setup without a session, ends it with nothing changed. Even at
// the end the view keeps its present map; whoever receives the signal decides what is shown.
void MapView::chooseNewMap() {
    MapSetupDialog dialog(spacing_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto session = dialog.session();
    if (!session)
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Keep the Map In"), QString(), mapFilter);
    if (path.isEmpty())
        return;
    emit newMapChosen(*session, path);
}

void MapView::chooseResume() {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Resume a Map"), QString(), mapFilter);
    if (!path.isEmpty())
        emit resumeRequested(path);
}

void MapView::chooseExport() {
    struct Format {
        const char* filter;
        const char* suffix;
    };
    // The filter text is compared in its translated form with what the dialog returns. "wafer"
    // with the PDF filter becomes "wafer.pdf"; "wafer.v2" already has a suffix, stays as typed and
    // is refused by exportTo().
    static const Format formats[] = {{"PNG report (*.png)", "png"},
                                     {"PDF report (*.pdf)", "pdf"},
                                     {"CSV file of the sites (*.csv)", "csv"}};
    QStringList filters;
    for (const Format& f : formats)
        filters << tr(f.filter);
    QString chosen;
    QString path = QFileDialog::getSaveFileName(this, tr("Export the Map"), QString(),
                                                filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    // A name typed without a suffix takes the chosen format's.
    if (QFileInfo(path).suffix().isEmpty())
        for (const Format& f : formats)
            if (chosen == tr(f.filter))
                path += QLatin1Char('.') + QLatin1String(f.suffix);
    QString error;
    if (!exportTo(path, error))
        QMessageBox::warning(this, tr("Export"), error);
}

} // namespace views
