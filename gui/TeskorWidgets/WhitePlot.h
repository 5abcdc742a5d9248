// SPDX-License-Identifier: MIT
#pragma once

#include <QSharedPointer>
#include <qcustomplot.h>

class QMenu;
class SiAxisTicker;

// A white, boxed plot with a title and axis titles whose units carry an SI
// prefix chosen from the range shown ("Measured Current (mA)"). Its right-click
// menu rescales to the data and exports the plot or its data.
class WhitePlot : public QCustomPlot {
    Q_OBJECT

public:
    // Units may be given as HTML ("<font>&Omega;</font>/square"); they are shown
    // as plain text.
    explicit WhitePlot(const QString& xLabel = QString(), const QString& xUnit = QString(),
                       const QString& yLabel = QString(), const QString& yUnit = QString(),
                       QWidget* parent = nullptr);
    ~WhitePlot() override;

    void setTitle(const QString& title);
    QString title() const;

    // "label (prefix unit)", or the label alone when there is no unit.
    static QString axisTitle(const QString& label, const QString& unit,
                             const QString& prefix = QString());
    // Markup and entities of a unit turned into the text they show.
    static QString plainUnit(const QString& unit);

    // Rescales both axes to the data shown and repaints.
    void viewAll();
    // The first curve's points as CSV: a header of the axis titles in base
    // units, then one "x,y" row per point, CR LF row ends.
    QString csvText() const;
    // Writes the plot to `path` in the format its suffix names: "png" (at
    // twice the screen resolution), "pdf" or "csv" (csvText). False when the
    // suffix is none of them or the file could not be written.
    bool exportTo(const QString& path);
    // The right-click menu's entries: "View All" and the three exports.
    void fillContextMenu(QMenu& menu);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The title's font shrinks (down to a floor) so a narrow plot shows its
    // whole title.
    void fitTitle();

    struct AxisUnit {
        QCPAxis* axis = nullptr;
        QString label;
        QString unit;
        QSharedPointer<SiAxisTicker> ticker;
    };

    void setupAxis(AxisUnit& axisUnit);
    void updatePrefix(AxisUnit& axisUnit);
    void showContextMenu(const QPoint& position);
    void exportImage(const QString& format);
    void exportCsv();
    QString askSavePath(const QString& caption, const QString& suffix, const QString& filter);

    AxisUnit m_x;
    AxisUnit m_y;
    QCPTextElement* m_title;
};
