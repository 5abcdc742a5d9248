// SPDX-License-Identifier: MIT
#include "presenters/MapPresenter.h"

#include "presenters/RecentMaps.h"
#include "views/map/MapText.h"
#include "views/map/MapView.h"

#include <QFileInfo>
#include <QMessageBox>

namespace presenters {

using views::MapText;

MapPresenter::MapPresenter(QObject* parent) : QObject(parent) {}

bool MapPresenter::start(const MapSession& session, const QString& path) {
    QString error;
    // Written before adopt(), so a path that cannot be written leaves the current map, its path
    // and any pending measurement untouched.
    if (!session.save(path, error)) {
        emit problem(error);
        return false;
    }
    adopt(session, path);
    return true;
}

// The common end of start() and resume(). All state is replaced before the signals go out, and a
// measurement still pending for the former map is forgotten. The path joins the recent maps before
// started(), whose handler in connectView() reads that list; changed() comes last, so the view
// draws the sites after beginMap().
void MapPresenter::adopt(MapSession session, const QString& path) {
    session_ = std::move(session);
    path_ = path;
    measuring_.reset();
    RecentMaps::add(path);
    emit started(path);
    emit changed();
}

QString MapPresenter::sampleOfMap(const QString& mapPath) {
    static const QString suffix = QStringLiteral(" Map");
    QString name = QFileInfo(mapPath).completeBaseName();
    // "Wafer 3 Map.json" gives "Wafer 3", and a name without the suffix is returned whole. The
    // size test keeps a file named just " Map" from giving an empty sample name.
    if (name.endsWith(suffix) && name.size() > suffix.size())
        name.chop(suffix.size());
    return name;
}

bool MapPresenter::remeasuring() const {
    // redo() leaves the session alone, so a site that had a value still reads Measured while its
    // new measurement is pending.
    return session_ && measuring_ &&
           session_->sites()[std::size_t(*measuring_)].state == MapSession::SiteState::Measured;
}

bool MapPresenter::resume(const QString& path) {
    QString error;
    auto loaded = MapSession::load(path, error);
    if (!loaded) {
        emit problem(error);
        return false;
    }
    adopt(std::move(*loaded), path);
    return true;
}

std::optional<int> MapPresenter::nextSite() const {
    return session_ ? session_->nextSite() : std::nullopt;
}

void MapPresenter::measureNext() {
    if (measuring_)
        return;
    const auto next = nextSite();
    if (!next)
        return;
    // Set before the signals, so that the view shows the site as being measured and an answer
    // arriving from within measureRequested() is accepted by answers().
    measuring_ = next;
    emit changed();
    emit measureRequested(*next, session_->sites()[std::size_t(*next)].factor);
}

bool MapPresenter::answers(int index) const {
    // An empty measuring_ equals no index, so an answer that comes after cancelMeasurement() is
    // dropped, as is one for a site other than the pending one.
    return session_ && measuring_ == index;
}

void MapPresenter::siteMeasured(int index, double sheetResistance, double deviation, int repeats) {
    if (!answers(index))
        return;
    session_->recordMeasured(index, sheetResistance, deviation, repeats);
    siteChanged();
}

void MapPresenter::siteFailed(int index, const QString& message) {
    if (!answers(index))
        return;
    // A site measured before keeps the value it had.
    if (remeasuring()) {
        // The session is unchanged here, so nothing is saved and completed() is not emitted again.
        measuring_.reset();
        emit changed();
        return;
    }
    session_->recordFailed(index, message);
    siteChanged();
}

void MapPresenter::cancelMeasurement() {
    if (!measuring_)
        return;
    measuring_.reset();
    emit changed();
}

void MapPresenter::redo(int index) {
    // The index is checked here because it is used below to subscript the sites; an index out of
    // range is ignored silently.
    if (!session_ || measuring_ || index < 0 || index >= int(session_->sites().size()))
        return;
    measuring_ = index;
    emit changed();
    emit measureRequested(index, session_->sites()[std::size_t(index)].factor);
}

void MapPresenter::skip(int index) {
    if (!session_ || measuring_ || index < 0 || index >= int(session_->sites().size()))
        return;
    session_->skip(index);
    siteChanged();
}

// Ends the handling of a site whose record changed. The pending site is cleared first, so the view
// redraws without it and the next one can be asked for. completed() follows whenever no site is
// left to measure, so a successful redo on a finished map announces it again.
void MapPresenter::siteChanged() {
    measuring_.reset();
    save();
    emit changed();
    if (!nextSite())
        emit completed(completionMessage());
}

void MapPresenter::save() {
    QString error;
    // A failed write undoes nothing: the session keeps the new result, and the next save() writes
    // the whole session again.
    if (!session_->save(path_, error))
        emit problem(error + tr(" (the map is kept in memory and saved again after the next "
                                "site)"));
}

QString MapPresenter::completionMessage() const {
    if (!session_)
        return {};
    const Uniformity u = session_->uniformity();
    const auto label = [&](int i) {
        // A negative index stands for no site and is shown as a dash, which also avoids
        // subscripting with it.
        return i < 0 ? QStringLiteral("\u2013") : session_->sites()[std::size_t(i)].site.label;
    };
    const QString ohms = MapText::ohmsPerSquare();
    // Each arg() call fills the lowest markers still open: %1, %2, then seven at once for %3 to
    // %9, then %10 to %12. The unit is given once, as %4, and appears in each place that names it,
    // so the order of the arguments must follow the numbers.
    return tr("Map complete: %1 of %2 sites measured; mean %3 %4, sample standard deviation %5 "
              "%4; non-uniformity %6 % (sigma / mean), %7 % ((max - min) / (2 mean)), %8 % "
              "((max - min) / (max + min)); minimum %9 %4 at site %10, maximum %11 %4 at site "
              "%12")
        .arg(u.n)
        .arg(session_->sites().size())
        .arg(MapText::number(u.mean), ohms, MapText::number(u.standardDeviation),
             MapText::number(u.relativeDeviationPercent), MapText::number(u.halfRangePercent),
             MapText::number(u.rangeOverSumPercent), MapText::number(u.minimum))
        .arg(label(u.minimumSite), MapText::number(u.maximum), label(u.maximumSite));
}

void MapPresenter::connectView(views::MapView* view) {
    connect(this, &MapPresenter::started, view, [view](const QString& path) {
        view->beginMap(sampleOfMap(path), QFileInfo(path).completeBaseName());
        view->setRecentMaps(RecentMaps::list());
    });
    // Fills the list at once, before any map is started; the handler above refreshes it with each
    // new map.
    view->setRecentMaps(RecentMaps::list());
    connect(this, &MapPresenter::changed, view, [this, view] {
        if (session_)
            view->display(*session_, measuring_);
        else
            view->clearMap();
    });
    connect(this, &MapPresenter::completed, view, &views::MapView::showCompletion);
    // The message is put in the view first because the warning box blocks until it is closed.
    // After a failed save in siteChanged(), the changed() that follows waits for that too.
    connect(this, &MapPresenter::problem, view, [view](const QString& message) {
        view->showMessage(message);
        QMessageBox::warning(view, tr("Map"), message);
    });
    connect(view, &views::MapView::measureRequested, this, &MapPresenter::measureNext);
    connect(view, &views::MapView::redoRequested, this, &MapPresenter::redo);
    connect(view, &views::MapView::skipRequested, this, &MapPresenter::skip);
    connect(view, &views::MapView::resumeRequested, this, &MapPresenter::resume);
    connect(view, &views::MapView::newMapChosen, this,
            [this](const MapSession& session, const QString& path) { start(session, path); });
}

} // namespace presenters
