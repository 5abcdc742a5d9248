// SPDX-License-Identifier: MIT
#include "views/map/MapReport.h"

#include "views/map/MapSiteModel.h"
#include "views/map/MapText.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace views {

namespace {

// Lays out a map session as a report: a first page with heading, map picture, site counts and
// uniformity figures, then a table of the sites. writePdf paints both, with as many table pages as
// the sites need; writePng paints the first page alone into an image. Both hand the same painting
// code a page rectangle, and sizes derive from its width, so the layout holds at either
// resolution. The session is read anew at each call and kept by the class as session_, while
// sample, map name and date are fixed at construction.
constexpr int pdfResolution = 300; // dots per inch
constexpr int pngResolution = 150;

QString tr(const char* text) {
    return QCoreApplication::translate("views::MapReport", text);
}

// Sizes are given in thousandths of the page's width.
struct Scale {
    double unit;
    // Rounds down to whole pixels: on a page 2000 pixels wide the unit is 2, so 22 gives 44.
    int operator()(double thousandths) const { return int(thousandths * unit); }
};

QFont reportFont(const Scale& s, double size, bool bold = false) {
    QFont f(QStringLiteral("Sans Serif"));
    // Set in pixels, not points, so that text scales with the page like everything else. At least
    // 1, since Qt rejects a pixel size of zero.
    f.setPixelSize(std::max(1, s(size)));
    f.setBold(bold);
    return f;
}

QString valueText(const Uniformity::Figure& f) {
    const QString v = MapText::number(f.value);
    return f.unit.isEmpty() ? v : v + QLatin1Char(' ') + f.unit;
}

} // namespace

MapReport::MapReport(const MapSession& session, QString sample, QString mapName, QDateTime date)
    : session_(session), sample_(std::move(sample)), mapName_(std::move(mapName)),
      date_(std::move(date)) {}

QStringList MapReport::heading() const {
    const QString dash = QStringLiteral("\u2013");
    return {
        tr("Sample: %1").arg(sample_.isEmpty() ? dash : sample_),
        tr("Map: %1 (%2)").arg(mapName_.isEmpty() ? dash : mapName_, session_.patternName()),
        tr("Date: %1").arg(date_.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
        tr("Probe spacing %1 mm, probe direction %2\u00B0")
            .arg(MapText::mm(session_.spacing()), MapText::number(session_.direction())),
    };
}

QString MapReport::siteCounts() const {
    int counts[4] = {0, 0, 0, 0};
    // The state's numeric value is the index, so the array needs one slot for each state; a state
    // added to the enum needs a larger array and a place in the text below.
    for (const auto& r : session_.sites())
        ++counts[int(r.state)];
    using S = MapSession::SiteState;
    return tr("%1 sites: %2 measured, %3 skipped, %4 failed, %5 pending")
        .arg(session_.sites().size())
        .arg(counts[int(S::Measured)])
        .arg(counts[int(S::Skipped)])
        .arg(counts[int(S::Failed)])
        .arg(counts[int(S::Pending)]);
}

std::vector<std::pair<QString, QString>> MapReport::figures() const {
    const Uniformity u = session_.uniformity();
    std::vector<std::pair<QString, QString>> rows;
    if (u.n == 0)
        return rows;
    const auto label = [&](int i) { return session_.sites()[std::size_t(i)].site.label; };
    for (const Uniformity::Figure& f : u.figures()) {
        QString value = valueText(f);
        // Matched by the figure's name, so these literals must stay equal to the names that
        // figures() gives; otherwise the site is silently left out. The -1 marks figures that
        // belong to no single site.
        const int site = f.name == QLatin1String("Minimum")   ? u.minimumSite
                         : f.name == QLatin1String("Maximum") ? u.maximumSite
                                                              : -1;
        if (site >= 0)
            value += tr(" at site %1").arg(label(site));
        rows.emplace_back(f.name, value);
    }
    return rows;
}

QString MapReport::summary() const {
    QStringList parts{siteCounts()};
    for (const auto& [name, value] : figures())
        parts << name + QStringLiteral(": ") + value;
    // No figures means that no site has a value yet, which is said in words so that the summary
    // does not just stop after the counts.
    if (figures().empty())
        parts << tr("no site measured yet");
    return parts.join(QStringLiteral("; "));
}

QPageSize MapReport::pageSizeFor(const QLocale& locale) {
    static const QLocale::Country letter[] = {
        QLocale::UnitedStates, QLocale::Canada,    QLocale::Mexico,      QLocale::Chile,
        QLocale::Colombia,     QLocale::Venezuela, QLocale::Philippines, QLocale::PuertoRico};
    const bool usesLetter =
        std::find(std::begin(letter), std::end(letter), locale.country()) != std::end(letter);
    return QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4);
}

// y is the running top edge: each block is painted at y and then moves it down by its own height
// and a gap, so a new block only has to do the same.
void MapReport::paintFirstPage(QPainter& painter, const QRect& page, const QPixmap& map) const {
    const Scale s{page.width() / 1000.0};
    int y = page.top();
    painter.setPen(Qt::black);
    painter.setFont(reportFont(s, 26, true));
    const QString title = tr("Sheet resistance map");
    painter.drawText(QRect(page.left(), y, page.width(), s(40)), Qt::AlignLeft, title);
    y += s(46);
    painter.setFont(reportFont(s, 15));
    for (const QString& line : heading()) {
        painter.drawText(QRect(page.left(), y, page.width(), s(22)), Qt::AlignLeft, line);
        y += s(22);
    }
    y += s(12);
    if (!map.isNull()) {
        // Keeps 300 thousandths of the width free below the map for the counts and figures. On a
        // page of 2000 by 2800 pixels starting at 0, the heading ends at y = 292, which leaves
        // 1907 pixels; the cap of 720 thousandths then limits the map to 1440.
        const QSize room(page.width(), std::min(s(720), page.bottom() - y - s(300)));
        const QSize shown = map.size().scaled(room, Qt::KeepAspectRatio);
        const QRect target(page.left() + (page.width() - shown.width()) / 2, y, shown.width(),
                           shown.height());
        painter.drawPixmap(target, map);
        y += shown.height() + s(16);
    }
    painter.setFont(reportFont(s, 15, true));
    painter.drawText(QRect(page.left(), y, page.width(), s(22)), Qt::AlignLeft, siteCounts());
    y += s(30);
    painter.setFont(reportFont(s, 14));
    for (const auto& [name, value] : figures()) {
        painter.drawText(QRect(page.left(), y, s(520), s(20)), Qt::AlignLeft, name);
        painter.drawText(QRect(page.left() + s(520), y, page.width() - s(520), s(20)),
                         Qt::AlignLeft, value);
        y += s(21);
    }
}

// Paints the column titles and as many rows from first as fit, and returns the first row not
// painted, which the caller passes in again for the next page. The cell texts come from the same
// model class that serves as a table model, so titles and values follow its columns.
std::size_t MapReport::paintSites(QPainter& painter, const QRect& page, std::size_t first) const {
    const Scale s{page.width() / 1000.0};
    // Column starts in thousandths of the width: site, x, y, factor, value, state.
    const double starts[] = {0, 110, 240, 370, 500, 820, 1000};
    const int rowHeight = s(19);
    MapSiteModel model;
    model.display(session_, std::nullopt);
    // The width of a column is the distance to the next start, so starts needs one entry more than
    // there are columns; its last, 1000, is the page's right edge.
    auto paintRow = [&](int y, const auto& textOf, bool bold) {
        painter.setFont(reportFont(s, 12.5, bold));
        for (int c = 0; c < MapSiteModel::ColumnCount; ++c)
            painter.drawText(
                QRect(page.left() + s(starts[c]), y, s(starts[c + 1] - starts[c]), rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, textOf(c));
    };
    int y = page.top();
    paintRow(
        y, [&](int c) { return model.headerData(c, Qt::Horizontal).toString(); }, true);
    y += rowHeight + s(4);
    std::size_t row = first;
    // A row is painted only if it fits whole above the bottom edge.
    for (; row < session_.sites().size() && y + rowHeight <= page.bottom(); ++row, y += rowHeight)
        paintRow(
            y, [&](int c) { return model.data(model.index(int(row), c)).toString(); }, false);
    return row;
}

bool MapReport::writePdf(const QString& path, const QPixmap& map, QString& error) const {
    QPdfWriter pdf(path);
    pdf.setResolution(pdfResolution);
    pdf.setPageSize(pageSizeFor(QLocale()));
    pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    pdf.setTitle(tr("Sheet resistance map %1").arg(sample_));
    pdf.setCreator(QCoreApplication::applicationName());
    QPainter painter;
    if (!painter.begin(&pdf)) {
        error = tr("Could not write %1").arg(path);
        return false;
    }
    // The writer's width and height cover the area within the margins, with the origin at its
    // corner, so no margin is added here.
    const QRect page(0, 0, pdf.width(), pdf.height());
    paintFirstPage(painter, page, map);
    // A page is begun only while rows are left, so there is no blank page at the end, and a
    // session without sites gives a single page.
    for (std::size_t row = 0; row < session_.sites().size();) {
        pdf.newPage();
        row = paintSites(painter, page, row);
    }
    // Ending the painter finishes the document, so its result is reported as the method's own.
    return painter.end();
}

bool MapReport::writePng(const QString& path, const QPixmap& map, QString& error) const {
    const QPageSize size = pageSizeFor(QLocale());
    const QSize pixels = size.sizePixels(pngResolution);
    QImage image(pixels, QImage::Format_RGB32);
    // An inch is 0.0254 m, so 150 dots per inch become 5905 per metre; viewers and printers take
    // the physical size from this.
    image.setDotsPerMeterX(int(pngResolution / 0.0254));
    image.setDotsPerMeterY(int(pngResolution / 0.0254));
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The same 18 mm as in the PDF, here in pixels: 18 / 25.4 * 150 gives 106.
        const int margin = int(18 / 25.4 * pngResolution);
        paintFirstPage(
            painter,
            QRect(margin, margin, pixels.width() - 2 * margin, pixels.height() - 2 * margin), map);
    }
    if (!image.save(path, "PNG")) {
        error = tr("Could not write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace views
