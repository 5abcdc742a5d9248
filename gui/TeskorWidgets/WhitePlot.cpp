// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/WhitePlot.h"

#include "gui/TeskorWidgets/ColouredCurve.h"
#include "gui/TeskorWidgets/SiAxisTicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

// Draws a boxed plot whose axis units follow the range shown, and exports it as an image or as
// CSV. Each axis shares a ticker with its AxisUnit: a range change, whether by drag, zoom or
// viewAll, reaches updatePrefix, which lets the ticker choose a prefix and rewrites the axis title
// to match the tick labels. The context menu asks for a path before it writes, while exportTo
// takes the path from its caller; both ways use the same image calls and csvText.
constexpr int axisTitlePointSize = 12;
constexpr int tickLabelPointSize = 10;
constexpr int plotTitlePointSize = 12;
constexpr int tickLabelPadding = 5;

// Quotes a cell only when a comma, quote or line break would split it, and doubles the quotes
// inside: 5" disc becomes "5"" disc".
QString csvCell(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void paintAxisLinesBlack(QCPAxis* axis) {
    axis->setBasePen(QPen(Qt::black));
    axis->setTickPen(QPen(Qt::black));
    axis->setSubTickPen(QPen(Qt::black));
}

// The fewest digits that read back as the same double. QString::number ignores the locale, so the
// decimal mark is a point and cannot clash with the comma between cells.
QString shortest(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

WhitePlot::WhitePlot(const QString& xLabel, const QString& xUnit, const QString& yLabel,
                     const QString& yUnit, QWidget* parent)
    : QCustomPlot(parent),
      m_title(new QCPTextElement(this, QString(), QFont(font().family(), plotTitlePointSize))) {
    setBackground(Qt::white);
    m_title->setTextColor(Qt::black);
    // The new row pushes the axis rect down to row 1, leaving row 0 free for the title.
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, m_title);

    // Filled before setupAxis, which reads the label and unit and keeps a reference to the struct.
    m_x = AxisUnit{xAxis, xLabel, plainUnit(xUnit), {}};
    m_y = AxisUnit{yAxis, yLabel, plainUnit(yUnit), {}};
    setupAxis(m_x);
    setupAxis(m_y);
    // Box the plot: top and right axes as lines with ticks but no values,
    // following the bottom and left ranges.
    axisRect()->setupFullAxesBox(true);
    paintAxisLinesBlack(xAxis2);
    paintAxisLinesBlack(yAxis2);
    xAxis->grid()->setVisible(true);
    yAxis->grid()->setVisible(true);

    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setNoAntialiasingOnDrag(true);
    // Nothing is drawn on the overlay (no selection rectangle), so it shares
    // the plot's one paint buffer instead of keeping a second, plot-sized one.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // Without this policy Qt does not emit customContextMenuRequested.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &WhitePlot::showContextMenu);
}

WhitePlot::~WhitePlot() = default;

// The range handler captures `axisUnit` by reference, so pass only a struct that lives as long as
// the plot, as the members m_x and m_y do. The first title has no prefix, which agrees with a new
// ticker's exponent of 0.
void WhitePlot::setupAxis(AxisUnit& axisUnit) {
    QCPAxis* axis = axisUnit.axis;
    axisUnit.ticker.reset(new SiAxisTicker);
    axisUnit.ticker->setIntegerSteps(axisUnit.unit.isEmpty());
    axis->setTicker(axisUnit.ticker);
    axis->setLabel(axisTitle(axisUnit.label, axisUnit.unit));
    axis->setLabelFont(QFont(font().family(), axisTitlePointSize));
    axis->setTickLabelFont(QFont(font().family(), tickLabelPointSize));
    axis->setTickLabelPadding(tickLabelPadding);
    paintAxisLinesBlack(axis);
    axis->setLabelColor(Qt::black);
    axis->setTickLabelColor(Qt::black);
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this, &axisUnit](const QCPRange&) { updatePrefix(axisUnit); });
}

void WhitePlot::updatePrefix(AxisUnit& axisUnit) {
    // Unitless axes (the repeat counter) keep plain numbers.
    if (axisUnit.unit.isEmpty())
        return;
    // The title is rewritten only when the exponent changes. A range of 0 to 0.0051 A gives -3, so
    // the unit turns from (A) to (mA) as the labels turn to thousandths.
    if (axisUnit.ticker->updateFor(axisUnit.axis->range()))
        axisUnit.axis->setLabel(
            axisTitle(axisUnit.label, axisUnit.unit, axisUnit.ticker->prefix()));
}

void WhitePlot::setTitle(const QString& title) {
    m_title->setText(title);
    // Measures the text just set, so it has to come after setText.
    fitTitle();
    setAccessibleName(title);
}

QString WhitePlot::title() const {
    return m_title->text();
}

QString WhitePlot::axisTitle(const QString& label, const QString& unit, const QString& prefix) {
    if (unit.isEmpty())
        return label;
    const QString units = QLatin1Char('(') + prefix + unit + QLatin1Char(')');
    return label.isEmpty() ? units : label + QLatin1Char(' ') + units;
}

QString WhitePlot::plainUnit(const QString& unit) {
    return QTextDocumentFragment::fromHtml(unit).toPlainText();
}

void WhitePlot::viewAll() {
    // Fits the ranges to the data, then scales each about its centre by the margin factor. These
    // range changes also update the prefixes before the queued repaint.
    rescaleAxes();
    xAxis->scaleRange(ColouredCurve::rangeMargin);
    yAxis->scaleRange(ColouredCurve::rangeMargin);
    replot(QCustomPlot::rpQueuedReplot);
}

QString WhitePlot::csvText() const {
    // The header carries no prefix because the rows hold the undivided values, whatever prefix the
    // axes show. With no graph the header is the whole text.
    QString text = csvCell(axisTitle(m_x.label, m_x.unit)) + QLatin1Char(',') +
                   csvCell(axisTitle(m_y.label, m_y.unit)) + QLatin1String("\r\n");
    if (graphCount() == 0)
        return text;
    const auto data = graph(0)->data();
    for (auto point = data->constBegin(); point != data->constEnd(); ++point)
        text += shortest(point->key) + QLatin1Char(',') + shortest(point->value) +
                QLatin1String("\r\n");
    return text;
}

// Shown and left to the event loop (no loop of its own): the menu deletes
// itself once closed.
void WhitePlot::showContextMenu(const QPoint& position) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillContextMenu(*menu);
    // The signal gives the position in widget coordinates, but popup() expects screen coordinates.
    menu->popup(mapToGlobal(position));
}

void WhitePlot::fillContextMenu(QMenu& menu) {
    menu.addAction(tr("View All"), this, &WhitePlot::viewAll);
    menu.addSeparator();
    menu.addAction(tr("Export PNG\u2026"), this, [this] { exportImage(QStringLiteral("png")); });
    menu.addAction(tr("Export PDF\u2026"), this, [this] { exportImage(QStringLiteral("pdf")); });
    menu.addAction(tr("Export CSV\u2026"), this, &WhitePlot::exportCsv);
}

// Suggests the title, or "plot" when it is empty, in the home directory. Returns an empty path
// when the dialog is cancelled, and the callers then stop.
QString WhitePlot::askSavePath(const QString& caption, const QString& suffix,
                               const QString& filter) {
    const QString name = (title().isEmpty() ? QStringLiteral("plot") : title()) + suffix;
    return QFileDialog::getSaveFileName(this, caption, QDir::home().filePath(name), filter);
}

void WhitePlot::resizeEvent(QResizeEvent* event) {
    // Fitted first, so the base class lays out the plot with the new title font.
    fitTitle();
    QCustomPlot::resizeEvent(event);
}

void WhitePlot::fitTitle() {
    constexpr double smallestPointSize = 8;
    constexpr int sideRoom = 12;
    // Starts from the full size each time, so the title grows back when the plot widens. At a
    // width of 212 the room is 200: a title needing 240 gets 12 * 200 / 240 = 10 points, one
    // needing 400 would get 6 and is held at 8.
    QFont titleFont(font().family(), plotTitlePointSize);
    const int room = width() - sideRoom;
    const int needed = QFontMetrics(titleFont).horizontalAdvance(m_title->text());
    if (needed > room && room > 0)
        titleFont.setPointSizeF(
            std::max(smallestPointSize, plotTitlePointSize * static_cast<double>(room) / needed));
    m_title->setFont(titleFont);
}

bool WhitePlot::exportTo(const QString& path) {
    // Lower-cased, so "Plot.PNG" is accepted too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return savePng(path, 0, 0, 2.0);
    if (suffix == QLatin1String("pdf"))
        return savePdf(path);
    if (suffix != QLatin1String("csv"))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was. commit() also returns false after a failed write,
    // which is why write() is not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(csvText().toUtf8());
    return file.commit();
}

// Any format other than "png" is written as PDF. The format comes from the menu entry, not from
// the suffix of the chosen path.
void WhitePlot::exportImage(const QString& format) {
    const bool png = format == QLatin1String("png");
    const QString path =
        png ? askSavePath(tr("Export PNG"), QStringLiteral(".png"), tr("PNG image (*.png)"))
            : askSavePath(tr("Export PDF"), QStringLiteral(".pdf"), tr("PDF document (*.pdf)"));
    if (path.isEmpty())
        return;
    // Twice the screen resolution: exported figures end up in print.
    const bool written = png ? savePng(path, 0, 0, 2.0) : savePdf(path);
    if (!written)
        QMessageBox::warning(this, tr("Export"), tr("Could not write %1").arg(path));
}

void WhitePlot::exportCsv() {
    const QString path =
        askSavePath(tr("Export CSV"), QStringLiteral(".csv"), tr("CSV file (*.csv)"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // Holds the outcome of opening and then of committing, so either failure ends in the same
    // warning.
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.write(csvText().toUtf8());
        written = file.commit();
    }
    if (!written)
        QMessageBox::warning(this, tr("Export"), tr("Could not write %1").arg(path));
}
