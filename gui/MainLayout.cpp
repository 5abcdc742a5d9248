// SPDX-License-Identifier: MIT
#include "gui/MainLayout.h"

#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/DeleteButton.h"
#include "gui/TeskorWidgets/DirectoryLine.h"
#include "gui/TeskorWidgets/ErrorLine.h"
#include "gui/TeskorWidgets/GreenButton.h"
#include "gui/TeskorWidgets/GreenCurve.h"
#include "gui/TeskorWidgets/InfoButton.h"
#include "gui/TeskorWidgets/Logo.h"
#include "gui/TeskorWidgets/MessageText.h"
#include "gui/TeskorWidgets/OSRComboBox.h"
#include "gui/TeskorWidgets/RedButton.h"
#include "gui/TeskorWidgets/RedCurve.h"
#include "gui/TeskorWidgets/RefreshButton.h"
#include "gui/TeskorWidgets/ResultLabel.h"
#include "gui/TeskorWidgets/SaveLine.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"
#include "gui/TeskorWidgets/StDevLabel.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"
#include "gui/TeskorWidgets/WhitePlot.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocumentFragment>
#include <QUrl>
#include <iterator>

namespace {

constexpr int gridSpacing = 10;
constexpr int plotSpacing = 20;
constexpr int autoSaveSpacing = 25;
constexpr int logoRowHeight = 135;
constexpr int columnMinimumWidths[] = {315, 700, 350};

QGridLayout* newGrid(QWidget* owner = nullptr, int spacing = gridSpacing) {
    auto* grid = new QGridLayout(owner);
    grid->setSpacing(spacing);
    return grid;
}

QString plainText(const QString& richText) {
    return QTextDocumentFragment::fromHtml(richText).toPlainText();
}

// "Probe Spacing (mm)" names the field "Probe Spacing".
QString fieldName(const QString& labelText) {
    const QString plain = plainText(labelText);
    const int unit = plain.indexOf(QLatin1String(" ("));
    return unit < 0 ? plain : plain.left(unit);
}

// A label, its input and the input's "?" button: the input is announced by the
// label's text and the button by the field it explains.
void nameRow(QLabel* label, QWidget* input, InfoButton* info) {
    label->setBuddy(input);
    input->setAccessibleName(plainText(label->text()));
    if (info)
        info->setAccessibleName(QStringLiteral("Help: ") + fieldName(label->text()));
}

void placeRow(QGridLayout* grid, int row, QLabel* label, QWidget* input, QWidget* trailing) {
    grid->addWidget(label, row, 0);
    grid->addWidget(input, row, 1);
    grid->addWidget(trailing, row, 2);
}

QLabel* newLabel(const QString& text, QWidget* parent, const QString& toolTip = QString()) {
    auto* label = new QLabel(text, parent);
    if (!toolTip.isEmpty())
        label->setToolTip(toolTip);
    return label;
}

} // namespace

MainLayout::MainLayout(QWidget* parent) : QWidget(parent) {
    // Each WhitePlot sets its own white background and black axes and text,
    // so there are no plotting defaults to set before the plots are made.
    logo = new Logo(QStringLiteral(":/teskor-logo.png"), this);

    auto* settingsColumn = newGrid();
    settingsColumn->addWidget(buildControlGroup(), 0, 0);
    settingsColumn->addWidget(buildConnectionGroup(), 1, 0);
    settingsColumn->addWidget(buildElectricalGroup(), 2, 0);
    settingsColumn->addWidget(buildSampleGroup(), 3, 0);

    auto* plotColumn = newGrid();
    plotColumn->addWidget(buildPlotGroup(), 0, 0, 8, 1);
    plotColumn->addWidget(buildWarningLine(), 8, 0);

    auto* resultColumn = newGrid();
    resultColumn->addWidget(buildResultsGroup(), 0, 0, 3, 1);
    resultColumn->addWidget(buildSaveGroup(), 3, 0);
    resultColumn->addWidget(buildMessageLog(), 4, 0, 2, 1);
    resultColumn->addWidget(logo, 6, 0);
    resultColumn->setRowMinimumHeight(6, logoRowHeight);

    auto* main = newGrid();
    main->addLayout(settingsColumn, 0, 0);
    main->addLayout(plotColumn, 0, 1);
    main->addLayout(resultColumn, 0, 2);
    // Only the plots take the extra width of a wider window.
    main->setColumnStretch(1, 1);
    for (int column = 0; column < 3; ++column)
        main->setColumnMinimumWidth(column, columnMinimumWidths[column]);
    setLayout(main);

    chainTabOrder();
}

QGroupBox* MainLayout::buildControlGroup() {
    buttongroup = new QGroupBox(this);
    auto* grid = newGrid(buttongroup);
    grid->setColumnStretch(1, 1);

    gobtn = new GreenButton(QStringLiteral("Measure"), buttongroup);
    stopbtn = new RedButton(QStringLiteral("Cancel"), buttongroup);
    setbtn = new BlueButton(QStringLiteral("Save Settings"), buttongroup);
    loadbtn = new BlueButton(QStringLiteral("Load Settings"), buttongroup);
    delbtn = new DeleteButton(buttongroup);
    setbox = new QComboBox(buttongroup);
    setbox->setAccessibleName(QStringLiteral("Settings Profile"));
    spacer = new QLabel(QString(), buttongroup);

    grid->addWidget(gobtn, 0, 1);
    grid->addWidget(stopbtn, 1, 1);
    grid->addWidget(setbtn, 2, 1);
    grid->addWidget(loadbtn, 3, 1);
    grid->addWidget(delbtn, 4, 0, Qt::AlignRight);
    grid->addWidget(setbox, 4, 1);
    grid->addWidget(spacer, 0, 2);
    return buttongroup;
}

QGroupBox* MainLayout::buildConnectionGroup() {
    conngroup = new QGroupBox(this);
    auto* grid = newGrid(conngroup);

    type = newLabel(QStringLiteral("Connection Type"), conngroup);
    connbox = new QComboBox(conngroup);
    connbox->addItems({QStringLiteral("USB"), QStringLiteral("Ethernet")});
    conninfo = new InfoButton(conngroup);
    nameRow(type, connbox, conninfo);

    addrlabel = newLabel(QStringLiteral("System Address"), conngroup);
    addrbox = new QComboBox(conngroup);
    addrbox->setEditable(false);
    addrrefresh = new RefreshButton(conngroup);
    nameRow(addrlabel, addrbox, nullptr);

    rangelabel = newLabel(QStringLiteral("Current Range"), conngroup);
    rangebox = new QComboBox(conngroup);
    rangebox->addItems({QStringLiteral("1 - Max 200 mA"), QStringLiteral("2 - Max 20 mA"),
                        QStringLiteral("3 - Max 2000 \u03BCA"),
                        QStringLiteral("4 - Max 200 \u03BCA"),
                        QStringLiteral("5 - Max 20 \u03BCA")});
    rangeinfo = new InfoButton(conngroup);
    nameRow(rangelabel, rangebox, rangeinfo);

    const QString speedTip = QStringLiteral("Effects measurement speed");
    ratelabel = newLabel(QStringLiteral("Samples per Point"), conngroup, speedTip);
    ratebox = new OSRComboBox(conngroup);
    ratebox->setToolTip(speedTip);
    rateinfo = new InfoButton(conngroup);
    nameRow(ratelabel, ratebox, rateinfo);

    placeRow(grid, 0, type, connbox, conninfo);
    placeRow(grid, 1, addrlabel, addrbox, addrrefresh);
    placeRow(grid, 2, rangelabel, rangebox, rangeinfo);
    placeRow(grid, 3, ratelabel, ratebox, rateinfo);

    buildHiddenConnectionRows(conngroup);
    return conngroup;
}

void MainLayout::buildHiddenConnectionRows(QGroupBox* group) {
    // The channel choice of an older layout: still carried by the two combo
    // boxes (settings profiles may set them), but never shown.
    smulabel = newLabel(QStringLiteral("Current Source"), group);
    smubox = new QComboBox(group);
    smubox->addItems({QStringLiteral("SMU 1"), QStringLiteral("SMU 2")});
    smuinfo = new InfoButton(group);
    nameRow(smulabel, smubox, smuinfo);

    vsenselabel = newLabel(QStringLiteral("Voltmeter"), group);
    vsensebox = new QComboBox(group);
    vsensebox->addItems({QStringLiteral("Vsense 1"), QStringLiteral("Vsense 2")});
    vsenseinfo = new InfoButton(group);
    nameRow(vsenselabel, vsensebox, vsenseinfo);

    for (QWidget* unplaced : {static_cast<QWidget*>(smulabel), static_cast<QWidget*>(smubox),
                              static_cast<QWidget*>(smuinfo), static_cast<QWidget*>(vsenselabel),
                              static_cast<QWidget*>(vsensebox), static_cast<QWidget*>(vsenseinfo)})
        unplaced->hide();
}

QGroupBox* MainLayout::buildElectricalGroup() {
    expgroup = new QGroupBox(this);
    auto* grid = newGrid(expgroup);

    probelabel = newLabel(QStringLiteral("Probe Spacing (mm)"), expgroup);
    probespin = new QDoubleSpinBox(expgroup);
    probespin->setRange(0.001, 5.0);
    probespin->setDecimals(3);
    probespin->setValue(1.27);
    probeinfo = new InfoButton(expgroup);
    nameRow(probelabel, probespin, probeinfo);

    itargetlabel = newLabel(QString(), expgroup);
    itargetspin = new QDoubleSpinBox(expgroup);
    itargetspin->setRange(-200.0, 200.0);
    itargetspin->setDecimals(2);
    itargetspin->setSingleStep(0.01);
    itargetspin->setValue(100.0);
    itargetinfo = new InfoButton(expgroup);
    itargetlabel->setBuddy(itargetspin);
    setTargetUnitLabel(QStringLiteral("Target Current <b>(mA)</b>"));
    itargetinfo->setAccessibleName(QStringLiteral("Help: Target Current"));

    vmaxlabel = newLabel(QStringLiteral("Maximum Voltage (V)"), expgroup);
    vmaxspin = new VoltSpinBox(10.0, expgroup);
    vmaxinfo = new InfoButton(expgroup);
    nameRow(vmaxlabel, vmaxspin, vmaxinfo);

    vinclabel = newLabel(QStringLiteral("Voltage Increment (V)"), expgroup);
    vincspin = new QDoubleSpinBox(expgroup);
    vincspin->setDecimals(3);
    vincspin->setRange(0.001, 10.0);
    vincspin->setSingleStep(0.01);
    vincspin->setValue(0.01);
    vincinfo = new InfoButton(expgroup);
    nameRow(vinclabel, vincspin, vincinfo);

    repeatlabel = newLabel(QStringLiteral("Repeats"), expgroup);
    repeatspin = new QSpinBox(expgroup);
    repeatspin->setRange(1, 500);
    repeatspin->setValue(25);
    repeatspin->setSingleStep(1);
    repeatinfo = new InfoButton(expgroup);
    nameRow(repeatlabel, repeatspin, repeatinfo);

    placeRow(grid, 0, probelabel, probespin, probeinfo);
    placeRow(grid, 1, itargetlabel, itargetspin, itargetinfo);
    placeRow(grid, 2, vmaxlabel, vmaxspin, vmaxinfo);
    placeRow(grid, 3, vinclabel, vincspin, vincinfo);
    placeRow(grid, 4, repeatlabel, repeatspin, repeatinfo);
    return expgroup;
}

QGroupBox* MainLayout::buildSampleGroup() {
    samplegroup = new QGroupBox(this);
    auto* grid = newGrid(samplegroup);

    const QString geometryTip = QStringLiteral("For calculating the correction factor");
    geomlabel = newLabel(QStringLiteral("Geometry"), samplegroup, geometryTip);
    geombox = new QComboBox(samplegroup);
    geombox->addItems({QStringLiteral("Rectangular"), QStringLiteral("Circular")});
    geombox->setToolTip(geometryTip);
    geominfo = new InfoButton(samplegroup);
    nameRow(geomlabel, geombox, geominfo);

    lengthlabel = newLabel(QStringLiteral("Long Side (mm)"), samplegroup);
    lengthspin = new SizeSpinBox(20.0, samplegroup);
    lengthinfo = new InfoButton(samplegroup);
    nameRow(lengthlabel, lengthspin, lengthinfo);

    widthlabel = newLabel(QStringLiteral("Short Side (mm)"), samplegroup);
    widthspin = new SizeSpinBox(15.0, samplegroup);
    widthinfo = new InfoButton(samplegroup);
    nameRow(widthlabel, widthspin, widthinfo);

    diamlabel = newLabel(QStringLiteral("Diameter (mm)"), samplegroup);
    diamspin = new SizeSpinBox(25.0, samplegroup);
    // The geometry starts rectangular, so the diameter does not apply yet.
    diamspin->setEnabled(false);
    diaminfo = new InfoButton(samplegroup);
    nameRow(diamlabel, diamspin, diaminfo);

    const QString thicknessTip = QStringLiteral("Leave at 0 if not known");
    thicklabel =
        newLabel(QStringLiteral("Thickness (\u03BCm, optional)"), samplegroup, thicknessTip);
    thickspin = new QDoubleSpinBox(samplegroup);
    thickspin->setDecimals(3);
    thickspin->setRange(0.0, 10000.0);
    thickspin->setSingleStep(0.001);
    thickspin->setValue(0.0);
    thickspin->setToolTip(thicknessTip);
    thickinfo = new InfoButton(samplegroup);
    nameRow(thicklabel, thickspin, thickinfo);

    placeRow(grid, 0, geomlabel, geombox, geominfo);
    placeRow(grid, 1, lengthlabel, lengthspin, lengthinfo);
    placeRow(grid, 2, widthlabel, widthspin, widthinfo);
    placeRow(grid, 3, diamlabel, diamspin, diaminfo);
    placeRow(grid, 4, thicklabel, thickspin, thickinfo);
    return samplegroup;
}

QGroupBox* MainLayout::buildPlotGroup() {
    plotgroup = new QGroupBox(this);
    auto* grid = newGrid(plotgroup, plotSpacing);

    ivgraph = new WhitePlot(QStringLiteral("Applied Voltage"), QStringLiteral("V"),
                            QStringLiteral("Measured Current"), QStringLiteral("A"), plotgroup);
    ivgraph->setTitle(QStringLiteral("Applied Voltage vs Measured Current"));
    ivcurve = new RedCurve(ivgraph);

    innergraph = new WhitePlot(QStringLiteral("Applied Current"), QStringLiteral("A"),
                               QStringLiteral("Measured Voltage"), QStringLiteral("V"), plotgroup);
    innergraph->setTitle(QStringLiteral("Applied Current vs Measured Voltage"));
    innercurve = new BlueCurve(innergraph);

    sheetgraph =
        new WhitePlot(QStringLiteral("Measurement"), QString(), QStringLiteral("Roror Uzezazezud"),
                      QStringLiteral("<font>&Omega;</font>/square"), plotgroup);
    sheetgraph->setTitle(QStringLiteral("Roror Uzezazezud Measurements"));
    sheetcurve = new GreenCurve(sheetgraph);

    grid->addWidget(ivgraph, 0, 0);
    grid->addWidget(innergraph, 0, 1);
    grid->addWidget(sheetgraph, 1, 0, 1, 2);
    return plotgroup;
}

ErrorLine* MainLayout::buildWarningLine() {
    warningbox = new ErrorLine(this);
    warningbox->setAccessibleName(QStringLiteral("Warning"));
    return warningbox;
}

QGroupBox* MainLayout::buildResultsGroup() {
    resultsgroup = new QGroupBox(this);
    auto* grid = newGrid(resultsgroup);

    struct Quantity {
        ResultLabel** heading;
        ResultLabel** result;
        StDevLabel** deviation;
        const char* name;
        const char* unit;
    };
    const Quantity quantities[] = {
        {&sheetlabel, &sheetresult, &sheetstand, "Roror Uzezazezud", "\u03A9/square"},
        {&resistlabel, &resistresult, &resiststand, "Resistivity", "\u03A9.m"},
        {&conductlabel, &conductresult, &conductstand, "Conductivity", "S/m"},
    };
    int row = 0;
    for (const Quantity& quantity : quantities) {
        const QString name = QString::fromUtf8(quantity.name);
        const QString unit = QString::fromUtf8(quantity.unit);
        *quantity.heading = new ResultLabel(name, resultsgroup);
        *quantity.result = new ResultLabel(QStringLiteral("- ") + unit, resultsgroup);
        *quantity.deviation = new StDevLabel(QStringLiteral("\u00B1 - ") + unit, resultsgroup);
        // Screen readers read a label's text as its name; say what the value is.
        (*quantity.result)->setAccessibleDescription(QStringLiteral("Mean ") + name);
        (*quantity.deviation)
            ->setAccessibleDescription(name + QStringLiteral(" standard deviation"));
        grid->addWidget(*quantity.heading, row++, 0);
        grid->addWidget(*quantity.result, row++, 0);
        grid->addWidget(*quantity.deviation, row++, 0);
    }
    return resultsgroup;
}

QGroupBox* MainLayout::buildSaveGroup() {
    savegroup = new QGroupBox(this);
    auto* outer = newGrid(savegroup);

    auto* autoGrid = newGrid(nullptr, autoSaveSpacing);
    autolabel = newLabel(QStringLiteral("Save After Measurement"), savegroup);
    // Same parent, so the two exclude each other.
    autoyes = new QRadioButton(QStringLiteral("On"), savegroup);
    autoyes->setChecked(true);
    autono = new QRadioButton(QStringLiteral("Off"), savegroup);
    autoyes->setAccessibleDescription(autolabel->text());
    autono->setAccessibleDescription(autolabel->text());
    autoGrid->addWidget(autolabel, 0, 0, Qt::AlignLeft);
    autoGrid->addWidget(autoyes, 0, 1, Qt::AlignHCenter);
    autoGrid->addWidget(autono, 0, 2, Qt::AlignHCenter);

    auto* pathGrid = newGrid();
    directlabel = newLabel(QStringLiteral("Save Directory"), savegroup);
    directline = new DirectoryLine(QDir::toNativeSeparators(QDir::homePath()), savegroup);
    nameRow(directlabel, directline, nullptr);
    sublabel =
        newLabel(QStringLiteral("Sample Name"), savegroup, SaveLine::forbiddenCharactersTip());
    subline = new SaveLine(QStringLiteral("Sample 1"), savegroup);
    nameRow(sublabel, subline, nullptr);
    pathGrid->addWidget(directlabel, 0, 0);
    pathGrid->addWidget(directline, 0, 1);
    pathGrid->addWidget(sublabel, 1, 0);
    pathGrid->addWidget(subline, 1, 1);

    auto* buttonGrid = newGrid();
    savebtn = new BlueButton(QStringLiteral("Save Results"), savegroup);
    savebtn->setEnabled(false);
    buttonGrid->addWidget(savebtn, 0, 0);

    // An older way to choose the folder, superseded by the directory line's
    // icon; kept for its enabled state only.
    directbtn = new BlueButton(QStringLiteral("Select Directory"), savegroup);
    directbtn->hide();

    outer->addLayout(autoGrid, 0, 0);
    outer->addLayout(pathGrid, 1, 0);
    outer->addLayout(buttonGrid, 2, 0);
    return savegroup;
}

MessageText* MainLayout::buildMessageLog() {
    status = new MessageText(this);
    status->setAccessibleName(QStringLiteral("Message Log"));
    return status;
}

void MainLayout::chainTabOrder() {
    // Columns left to right, each top to bottom, as the eye reads the window.
    QWidget* const order[] = {
        gobtn,     stopbtn,    setbtn,      loadbtn,     delbtn,    setbox,     connbox,
        conninfo,  addrbox,    addrrefresh, rangebox,    rangeinfo, ratebox,    rateinfo,
        probespin, probeinfo,  itargetspin, itargetinfo, vmaxspin,  vmaxinfo,   vincspin,
        vincinfo,  repeatspin, repeatinfo,  geombox,     geominfo,  lengthspin, lengthinfo,
        widthspin, widthinfo,  diamspin,    diaminfo,    thickspin, thickinfo,  warningbox,
        autoyes,   autono,     directline,  subline,     savebtn,   status,
    };
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainLayout::setTargetUnitLabel(const QString& richText) {
    itargetlabel->setText(richText);
    itargetspin->setAccessibleName(plainText(richText));
}

void MainLayout::enable_measure(bool enable) {
    gobtn->setEnabled(enable);
}

void MainLayout::enable_load(bool enable) {
    loadbtn->setEnabled(enable);
}

void MainLayout::enable_save(bool enable) {
    setbtn->setEnabled(enable);
}

void MainLayout::enable_delete(bool enable) {
    delbtn->setEnabled(enable);
}

void MainLayout::updateAvailable(const QString& version, const QUrl& downloadPage) {
    status->addText(QStringLiteral("<a href=\"%1\">Version %2 available, click to visit the "
                                   "downloads page</a>.")
                        .arg(downloadPage.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                             version.toHtmlEscaped()));
}

void MainLayout::updateError() {
    status->addText(QStringLiteral("Error: Unable to check if software update is available"));
}

void MainLayout::noUpdateAvailable() {
    status->addText(QStringLiteral("Software is up to date."));
}
