// SPDX-License-Identifier: MIT
#include "views/map/MapView.h"

#include "views/map/MapSetupDialog.h"
#include "views/map/MapSiteTable.h"
#include "views/map/MapSitesCsv.h"
#include "views/map/SampleMapPlot.h"
#include "views/map/UniformityTable.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace views {

namespace {

// Shows a multi-site map as an instruction line, a plot and two tables, and turns button presses
// into signals without changing the map itself. display() keeps a copy of the session in shown_,
// which the button states, the redo and skip targets and the export read later, so they follow the
// session last shown and not the caller's live one. A new selection in the site table or a new
// session leads to updateButtons(). The choose methods run their dialogs first and then emit a
// signal or export, unless the user cancels.
struct ButtonSpec {
    MapView::Button which;
    const char* text;
    const char* name;
    const char* tip;
};

// The order here is the order on screen. Each value of MapView::Button needs an entry, because
// button() returns null without one and updateButtons() uses its result unchecked.
const ButtonSpec buttonSpecs[] = {
    {MapView::Button::NewMap, "New Map\u2026", "mapNewButton", "Plan a map of a new sample"},
    {MapView::Button::Measure, "Measure", "mapMeasureButton",
     "Measure the highlighted site with the current settings (Space)"},
    {MapView::Button::Redo, "Redo", "mapRedoButton", "Measure the selected site again"},
    {MapView::Button::Skip, "Skip", "mapSkipButton",
     "Leave out the selected site, or the highlighted one"},
    {MapView::Button::Resume, "Resume\u2026", "mapResumeButton",
     "Open an interrupted map and continue at its next site"},
    {MapView::Button::Export, "Export\u2026", "mapExportButton",
     "Save the map as PNG or PDF, or its sites as CSV"},
};

const QString mapFilter = QStringLiteral("Map (*.json)");

} // namespace

// The plot, the tables and the buttons must exist before clearMap() at the end, which empties them
// and sets the first button states. The child widgets belong to their Qt parents.
MapView::MapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapView"));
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
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    // Called once the splitter is in the layout, so that the button row lands beneath it.
    buildButtons();

    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // Space works while the focus is on this view or a child of it, such as a table, and keeps its
    // usual meaning elsewhere in the window.
    space->setContext(Qt::WidgetWithChildrenShortcut);
    connect(space, &QShortcut::activated, this, [this] {
        // The shortcut fires whatever the button's state, so without this check Space could ask
        // for a measurement during another one or with no site left.
        if (button(Button::Measure)->isEnabled())
            emit measureRequested();
    });
    // The redo and skip targets depend on the selected row, so the buttons are worked out again
    // when it changes.
    connect(table_, &QTableWidget::itemSelectionChanged, this, &MapView::updateButtons);
    clearMap();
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
    // The gap goes after the second button: New Map and Measure stay left, the other four move
    // right.
    row->insertStretch(2);
    // The cast relies on the constructor having given this widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(button(Button::NewMap), &QPushButton::clicked, this, &MapView::chooseNewMap);
    connect(button(Button::Measure), &QPushButton::clicked, this, &MapView::measureRequested);
    // The target is looked up at the click, not stored, and nothing is emitted when there is none.
    connect(button(Button::Redo), &QPushButton::clicked, this, [this] {
        if (auto site = redoTarget())
            emit redoRequested(*site);
    });
    connect(button(Button::Skip), &QPushButton::clicked, this, [this] {
        if (auto site = skipTarget())
            emit skipRequested(*site);
    });
    connect(button(Button::Resume), &QPushButton::clicked, this, &MapView::chooseResume);
    connect(button(Button::Export), &QPushButton::clicked, this, &MapView::chooseExport);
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

// Dropping the completion mark lets a warning survive later calls of display(), which remove a
// completion text but leave other messages alone.
void MapView::showMessage(const QString& text) {
    message_->setText(text);
    completionShown_ = false;
}

void MapView::showCompletion(const QString& text) {
    message_->setText(text);
    completionShown_ = true;
}

void MapView::display(const MapSession& session, bool measuring) {
    // Both members are set before the widgets are filled: if filling the table changes its
    // selection, updateButtons() runs at once and reads them.
    shown_ = session;
    measuring_ = measuring;
    const std::optional<int> next = session.nextSite();
    // A site still to do makes a completion text untrue, so it goes.
    if (next && completionShown_)
        showMessage(QString());
    // Site indexes count from 0 and the text from 1: index 4 of 9 sites reads "Measuring site 5 of
    // 9".
    if (next)
        instruction_->setText(
            measuring
                ? tr("Measuring site %1 of %2\u2026").arg(*next + 1).arg(session.sites().size())
                : session.placeInstruction(*next));
    else
        instruction_->setText(tr("Every site of the map is done"));
    plot_->display(session, next);
    table_->display(session, next);
    uniformity_->display(session);
    // Needed even when the selection has not moved, since a site's new state alone can change the
    // redo and skip targets.
    updateButtons();
}

void MapView::clearMap() {
    // With no session and no measurement running, updateButtons() below leaves just New Map and
    // Resume enabled.
    shown_.reset();
    measuring_ = false;
    instruction_->setText(
        tr("No map: plan one with New Map\u2026 or continue one with Resume\u2026"));
    message_->clear();
    plot_->clearMap();
    table_->setRowCount(0);
    uniformity_->setRowCount(0);
    updateButtons();
}

// The selected site once it has been dealt with, whether measured, skipped or failed; a pending
// one has nothing to redo.
std::optional<int> MapView::redoTarget() const {
    const auto site = table_->selectedSite();
    // The selected row may not fit the session in shown_ while the two are being updated, so it is
    // checked: index 5 is refused when there are 5 sites.
    if (!shown_ || !site || *site >= int(shown_->sites().size()))
        return std::nullopt;
    if (shown_->sites()[std::size_t(*site)].state == MapSession::SiteState::Pending)
        return std::nullopt;
    return site;
}

// A selected pending site wins over the session's next one. With index 2 selected but already
// measured and index 6 next, Skip acts on index 6. Empty when no map is shown or no site is next.
std::optional<int> MapView::skipTarget() const {
    if (!shown_)
        return std::nullopt;
    const auto site = table_->selectedSite();
    if (site && *site < int(shown_->sites().size()) &&
        shown_->sites()[std::size_t(*site)].state == MapSession::SiteState::Pending)
        return site;
    return shown_->nextSite();
}

// Export stays available during a measurement because it reads the copy in shown_ and changes
// nothing. The targets are tested for presence, not value, so site index 0 counts as a target.
void MapView::updateButtons() {
    const bool idle = !measuring_;
    button(Button::NewMap)->setEnabled(idle);
    button(Button::Resume)->setEnabled(idle);
    button(Button::Measure)->setEnabled(idle && shown_ && shown_->nextSite());
    button(Button::Redo)->setEnabled(idle && redoTarget());
    button(Button::Skip)->setEnabled(idle && skipTarget());
    button(Button::Export)->setEnabled(shown_.has_value());
}

// Go by the return value, not by the text: a PNG or PDF that succeeds leaves error as it was, and
// a CSV passes on the writer's message either way.
bool MapView::exportTo(const QString& path, QString& error) const {
    if (!shown_) {
        error = tr("There is no map to export");
        return false;
    }
    // Lower case, so "Map.PNG" is accepted. The last dot counts: "run.2.pdf" is a PDF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        const CsvWriteResult written = MapSitesCsv::write(*shown_, path);
        error = written.message;
        return written.ok;
    }
    // Twice the screen resolution: exported maps end up in print.
    bool written = false;
    // Width and height 0 stand for the plot's present size, so a plot of 600 by 400 gives 1200 by
    // 800 pixels at scale 2.
    if (suffix == QLatin1String("png"))
        written = plot_->savePng(path, 0, 0, 2.0);
    else if (suffix == QLatin1String("pdf"))
        written = plot_->savePdf(path);
    else {
        error = tr("Export as .png, .pdf or .csv, not \"%1\"").arg(QFileInfo(path).fileName());
        return false;
    }
    if (!written)
        error = tr("Could not write %1").arg(path);
    return written;
}

// Leaving either dialog early keeps the shown map as it is. Even a completed plan is just
// announced; this view changes when display() is called.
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
    // The filters pass through tr() both when offered and when compared with the chosen one, so
    // the match holds in a translated interface too.
    static const Format formats[] = {{"PNG image (*.png)", "png"},
                                     {"PDF document (*.pdf)", "pdf"},
                                     {"CSV file of the sites (*.csv)", "csv"}};
    QStringList filters;
    for (const Format& f : formats)
        filters << tr(f.filter);
    // The dialog reports the picked filter here: "wafer" with the PDF filter becomes "wafer.pdf",
    // and exportTo() then goes by that suffix.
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
