// SPDX-License-Identifier: MIT
#include "gui/MainLayout.h"

#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/DeleteButton.h"
#include "gui/TeskorWidgets/DirectoryLine.h"
#include "gui/TeskorWidgets/ErrorLine.h"
#include "gui/TeskorWidgets/FolderButton.h"
#include "gui/TeskorWidgets/GreenButton.h"
#include "gui/TeskorWidgets/GreenCurve.h"
#include "gui/TeskorWidgets/InfoButton.h"
#include "gui/TeskorWidgets/Logo.h"
#include "gui/TeskorWidgets/MessageText.h"
#include "gui/TeskorWidgets/OSRComboBox.h"
#include "gui/TeskorWidgets/RangeGuard.h"
#include "gui/TeskorWidgets/RedButton.h"
#include "gui/TeskorWidgets/RedCurve.h"
#include "gui/TeskorWidgets/RefreshButton.h"
#include "gui/TeskorWidgets/ResultLabel.h"
#include "gui/TeskorWidgets/SaveLine.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"
#include "gui/TeskorWidgets/StDevLabel.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"
#include "gui/TeskorWidgets/WhitePlot.h"
#include "measurement/InputLimits.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>
#include <iterator>

namespace {

// Spacing and margins are tight enough that every control of the window
// fits a 1280 x 720 screen less its panel; wider and taller screens give
// their extra room to the plots.
constexpr int gridSpacing = 6;
// An upper bound on the gap between rows: newGrid takes the smaller of this and the spacing asked
// for. A grid made with 10 or 12 therefore still has rows 4 pixels apart, and raising this number
// makes nearly every group of the window taller.
constexpr int rowSpacing = 4;
constexpr int groupMargin = 6;
constexpr int plotSpacing = 10;
constexpr int autoSaveSpacing = 12;
constexpr int logoMinimumHeight = 48;
constexpr int logoMaximumHeight = 135;
// Two plots stand side by side above a third, so these minimums set how small the plot group can
// get: 2 x 240 + 10 between them + 2 x 6 of margin is 502 pixels in width, and 2 x 180 + 4 + 2 x 6
// is 376 in height, before the group's own frame. Larger values push the window past the screen
// size named above.
constexpr int plotMinimumWidth = 240;
constexpr int plotMinimumHeight = 180;
// An address or profile name is shown in this many characters at least and
// never widens the window; the whole text is in the box's tooltip.
constexpr int comboMinimumCharacters = 6;

// With an owner, the grid becomes that widget's layout and keeps a margin inside its frame.
// Without one, it is meant to be nested in another grid with addLayout, so it has no margin of its
// own; otherwise the margins of the nested grids would add up. A spacing of 10 gives columns 10
// pixels apart and rows min(10, 4) = 4.
QGridLayout* newGrid(QWidget* owner = nullptr, int spacing = gridSpacing) {
    auto* grid = new QGridLayout(owner);
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(std::min(spacing, rowSpacing));
    if (owner)
        grid->setContentsMargins(groupMargin, groupMargin, groupMargin, groupMargin);
    else
        grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// A combo box whose width does not follow its longest entry.
void keepNarrow(QComboBox* box) {
    // Under this policy the box's size hint comes from the minimum contents length and room for an
    // icon, not from its entries, so filling the box later with long addresses or profile names
    // leaves the column's width alone.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(comboMinimumCharacters);
}

// Call this before setValue. setRange moves the current value into the range, and a value set
// earlier would be clamped to the spin box's default range of 0 to 99.99 and rounded to its two
// decimals.
void applyLimit(QDoubleSpinBox* spin, const InputLimits::Limit& limit) {
    // Decimals before the range: the range is rounded to the decimals.
    spin->setDecimals(limit.decimals);
    spin->setRange(limit.minimum, limit.maximum);
}

// The whole-number version leaves the limit's decimals unused, and the casts cut off any fraction
// towards zero: a maximum of 9.9 would become 9. Limits meant for a QSpinBox should be whole
// numbers that fit an int.
void applyLimit(QSpinBox* spin, const InputLimits::Limit& limit) {
    spin->setRange(static_cast<int>(limit.minimum), static_cast<int>(limit.maximum));
}

// Some label texts carry markup, which must not be read out as part of an accessible name: "Target
// Current <b>(mA)</b>" becomes "Target Current (mA)". The text is parsed as HTML even when it has
// no tags, so a bare "<" in a label could be taken for the start of one.
QString plainText(const QString& richText) {
    return QTextDocumentFragment::fromHtml(richText).toPlainText();
}

// "Probe Spacing (mm)" names the field "Probe Spacing".
QString fieldName(const QString& labelText) {
    const QString plain = plainText(labelText);
    // The space is part of the search, so it is cut off together with the unit. In "Probe Spacing
    // (mm)" the match is at 13, and the first 13 characters are "Probe Spacing". "Repeats" has no
    // match, gives -1 and is returned whole.
    const int unit = plain.indexOf(QLatin1String(" ("));
    return unit < 0 ? plain : plain.left(unit);
}

// A label, its input and the input's "?" button: the input is announced by the
// label's text and the button by the field it explains.
void nameRow(QLabel* label, QWidget* input, InfoButton* info) {
    // The names are copied from the label as it reads now, so the label needs its final text
    // before this call, and a later setText on it does not reach the input's name. Pass null for
    // info where the row has no help button, as the address, operator, notes and save rows do.
    label->setBuddy(input);
    input->setAccessibleName(plainText(label->text()));
    if (info)
        info->setAccessibleName(QStringLiteral("Help: ") + fieldName(label->text()));
}

// Every settings row uses the same three columns, which lines up the inputs within a group. The
// third widget is usually the help button, but any widget fits; the address row puts its refresh
// button there.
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

// Each build function creates the widgets of one group, stores them in members and returns the
// group or row for placing here. The widgets are children of this one or of a group box in it, so
// Qt deletes them with the window. Tab order and range guard come last because they read members
// that all the build functions must have set; called earlier, they would work on pointers not yet
// assigned.
MainLayout::MainLayout(QWidget* parent) : QWidget(parent) {
    // Each WhitePlot sets its own white background and black axes and text,
    // so there are no plotting defaults to set before the plots are made.
    logo = new Logo(QStringLiteral(":/teskor-logo.png"), this);

    // The three column grids have no owner yet. They and their contents come under this widget
    // when addLayout nests them in the main grid and setLayout installs that one.
    auto* settingsColumn = newGrid();
    settingsColumn->addWidget(buildControlGroup(), 0, 0);
    settingsColumn->addWidget(buildConnectionGroup(), 1, 0);
    settingsColumn->addWidget(buildElectricalGroup(), 2, 0);
    settingsColumn->addWidget(buildSampleGroup(), 3, 0);

    auto* plotColumn = newGrid();
    plotColumn->addWidget(buildPlotGroup(), 0, 0, 8, 1);
    plotColumn->addWidget(buildWarningLine(), 8, 0);
    plotColumn->addLayout(buildRecordRow(), 9, 0);

    auto* resultColumn = newGrid();
    resultColumn->addWidget(buildResultsGroup(), 0, 0);
    resultColumn->addWidget(buildSaveGroup(), 1, 0);
    resultColumn->addWidget(buildMessageLog(), 2, 0);
    resultColumn->addWidget(logo, 3, 0);
    // The log takes the column's extra height, the logo a little of it.
    resultColumn->setRowStretch(2, 3);
    // Log and logo share spare height 3 to 1, but the logo stops at its maximum of 135 pixels,
    // after which the log gets the rest. The logo's Expanding policy below lets it grow past its
    // natural height up to that limit.
    resultColumn->setRowStretch(3, 1);
    logo->setMinimumHeight(logoMinimumHeight);
    logo->setMaximumHeight(logoMaximumHeight);
    logo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The settings column keeps its groups together at the top.
    settingsColumn->setRowStretch(4, 1);

    auto* main = newGrid();
    // The main grid is made without an owner, because setLayout installs it further down, so
    // newGrid gave it zero margins. This puts back a border around the whole window.
    main->setContentsMargins(gridSpacing, gridSpacing, gridSpacing, gridSpacing);
    main->addLayout(settingsColumn, 0, 0);
    main->addLayout(plotColumn, 0, 1);
    main->addLayout(resultColumn, 0, 2);
    // Only the plots take the extra width of a wider window.
    main->setColumnStretch(1, 1);
    setLayout(main);

    // Both steps need every widget of every column to exist, so they stay behind the last build
    // function.
    chainTabOrder();
    guardNumberFields();
}

// One guard watches all the number fields, and its signal is passed straight on as entryCorrected.
// The sample name's refusal in buildSaveGroup ends in the same signal, so a listener hears of both
// kinds of corrected entry through one connection.
void MainLayout::guardNumberFields() {
    rangeguard = new RangeGuard(this);
    // The common base class lets whole-number and decimal boxes stand in one list. A number field
    // added to the window is watched only if it is also added here.
    QAbstractSpinBox* const fields[] = {probespin,  itargetspin, vmaxspin, vincspin, repeatspin,
                                        lengthspin, widthspin,   diamspin, thickspin};
    for (QAbstractSpinBox* field : fields)
        rangeguard->watch(field);
    connect(rangeguard, &RangeGuard::corrected, this, &MainLayout::entryCorrected);
}

// The list is a copy, but the labels in it still belong to the window and must not be deleted by
// the caller. The order follows the rows of the sample group, from top to bottom.
QList<QLabel*> MainLayout::sampleLabels() const {
    return {geomlabel, lengthlabel, widthlabel, diamlabel, thicklabel};
}

QGroupBox* MainLayout::buildControlGroup() {
    buttongroup = new QGroupBox(this);
    auto* grid = newGrid(buttongroup);
    // Equal stretch on columns 1 and 2 shares the spare width evenly between Measure and Cancel,
    // and between the two settings buttons below them. Column 0 holds just the delete button and
    // keeps its natural width, while the profile box spans both stretched columns.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    gobtn = new GreenButton(QStringLiteral("Measure"), buttongroup);
    stopbtn = new RedButton(QStringLiteral("Cancel"), buttongroup);
    setbtn = new BlueButton(QStringLiteral("Save Settings"), buttongroup);
    loadbtn = new BlueButton(QStringLiteral("Load Settings"), buttongroup);
    delbtn = new DeleteButton(buttongroup);
    setbox = new QComboBox(buttongroup);
    setbox->setAccessibleName(QStringLiteral("Settings Profile"));
    spacer = new QLabel(QString(), buttongroup);

    keepNarrow(setbox);

    // Measure and Cancel side by side on top; nothing above them changes
    // during a run, so Cancel stays under the pointer that pressed Measure.
    grid->addWidget(gobtn, 0, 1);
    grid->addWidget(stopbtn, 0, 2);
    grid->addWidget(setbtn, 1, 1);
    grid->addWidget(loadbtn, 1, 2);
    grid->addWidget(delbtn, 2, 0, Qt::AlignRight);
    grid->addWidget(setbox, 2, 1, 1, 2);
    // The empty label has a cell of its own in column 3, but a hidden widget takes no room in a
    // grid, so the column stays closed unless the label is shown.
    grid->addWidget(spacer, 0, 3);
    spacer->hide();
    return buttongroup;
}

QGroupBox* MainLayout::buildConnectionGroup() {
    conngroup = new QGroupBox(this);
    auto* grid = newGrid(conngroup);

    type = newLabel(QStringLiteral("Connection Type"), conngroup);
    connbox = new QComboBox(conngroup);
    connbox->addItems({QStringLiteral("USB"), QStringLiteral("Ethernet")});
    keepNarrow(connbox);
    conninfo = new InfoButton(conngroup);
    nameRow(type, connbox, conninfo);

    addrlabel = newLabel(QStringLiteral("System Address"), conngroup);
    addrbox = new QComboBox(conngroup);
    addrbox->setEditable(false);
    keepNarrow(addrbox);
    addrrefresh = new RefreshButton(conngroup);
    // The button in this row refreshes the address list and explains nothing, so it is not handed
    // to nameRow, which would announce it as "Help: System Address".
    nameRow(addrlabel, addrbox, nullptr);

    rangelabel = newLabel(QStringLiteral("Current Range"), conngroup);
    rangebox = new QComboBox(conngroup);
    // Entries are added in the order of targetRanges, so an entry's index in the box is also its
    // index in that table. The first entry added becomes the current one, which is why
    // buildElectricalGroup sets up the target current from targetRanges[0]. Reordering or
    // filtering the entries here would break that match.
    for (const InputLimits::TargetRange& range : InputLimits::targetRanges)
        rangebox->addItem(QString::fromUtf8(range.entryText));
    keepNarrow(rangebox);
    rangeinfo = new InfoButton(conngroup);
    nameRow(rangelabel, rangebox, rangeinfo);

    const QString speedTip = QStringLiteral("Effects measurement speed");
    ratelabel = newLabel(QStringLiteral("Samples per Point"), conngroup, speedTip);
    ratebox = new OSRComboBox(conngroup);
    ratebox->setToolTip(speedTip);
    keepNarrow(ratebox);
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

    // These widgets are children of the group but sit in no layout. Unless hidden, they would
    // appear with the window, piled up in the group's top left corner over its other contents. The
    // casts give the list one element type.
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
    applyLimit(probespin, InputLimits::probeSpacing);
    probespin->setValue(1.27);
    probeinfo = new InfoButton(expgroup);
    nameRow(probelabel, probespin, probeinfo);

    itargetlabel = newLabel(QString(), expgroup);
    itargetspin = new QDoubleSpinBox(expgroup);
    // The starting limits must belong to the range that rangebox shows at first, its entry 0.
    // Decimals go first because range and value are rounded to them, and the value goes last
    // because it is clamped to whatever range is set at that moment.
    const InputLimits::TargetRange& firstRange = InputLimits::targetRanges[0];
    itargetspin->setDecimals(firstRange.decimals);
    itargetspin->setRange(firstRange.minimum, firstRange.maximum);
    itargetspin->setSingleStep(firstRange.step);
    itargetspin->setValue(firstRange.value);
    itargetinfo = new InfoButton(expgroup);
    // nameRow does not fit here, because the label is still empty and its unit can change later.
    // The buddy is set by hand, setTargetUnitLabel then fills in the label and the input's name
    // together, and the help button gets a fixed name without the unit.
    itargetlabel->setBuddy(itargetspin);
    setTargetUnitLabel(QStringLiteral("Target Current <b>(mA)</b>"));
    itargetinfo->setAccessibleName(QStringLiteral("Help: Target Current"));

    vmaxlabel = newLabel(QStringLiteral("Maximum Voltage (V)"), expgroup);
    vmaxspin = new VoltSpinBox(10.0, expgroup);
    applyLimit(vmaxspin, InputLimits::maxVoltage);
    vmaxinfo = new InfoButton(expgroup);
    nameRow(vmaxlabel, vmaxspin, vmaxinfo);

    vinclabel = newLabel(QStringLiteral("Voltage Increment (V)"), expgroup);
    vincspin = new QDoubleSpinBox(expgroup);
    applyLimit(vincspin, InputLimits::voltageIncrement);
    vincspin->setSingleStep(0.01);
    vincspin->setValue(0.01);
    vincinfo = new InfoButton(expgroup);
    nameRow(vinclabel, vincspin, vincinfo);

    repeatlabel = newLabel(QStringLiteral("Repeats"), expgroup);
    repeatspin = new QSpinBox(expgroup);
    applyLimit(repeatspin, InputLimits::repeats);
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
    keepNarrow(geombox);
    geominfo = new InfoButton(samplegroup);
    nameRow(geomlabel, geombox, geominfo);

    lengthlabel = newLabel(QStringLiteral("Long Side (mm)"), samplegroup);
    lengthspin = new SizeSpinBox(20.0, samplegroup);
    applyLimit(lengthspin, InputLimits::sampleSize);
    lengthinfo = new InfoButton(samplegroup);
    nameRow(lengthlabel, lengthspin, lengthinfo);

    widthlabel = newLabel(QStringLiteral("Short Side (mm)"), samplegroup);
    widthspin = new SizeSpinBox(15.0, samplegroup);
    applyLimit(widthspin, InputLimits::sampleSize);
    widthinfo = new InfoButton(samplegroup);
    nameRow(widthlabel, widthspin, widthinfo);

    diamlabel = newLabel(QStringLiteral("Diameter (mm)"), samplegroup);
    diamspin = new SizeSpinBox(25.0, samplegroup);
    applyLimit(diamspin, InputLimits::sampleSize);
    // The geometry starts rectangular, so the diameter does not apply yet.
    diamspin->setEnabled(false);
    diaminfo = new InfoButton(samplegroup);
    nameRow(diamlabel, diamspin, diaminfo);

    const QString thicknessTip = QStringLiteral("Leave at 0 if not known");
    thicklabel =
        newLabel(QStringLiteral("Thickness (\u03BCm, optional)"), samplegroup, thicknessTip);
    thickspin = new QDoubleSpinBox(samplegroup);
    applyLimit(thickspin, InputLimits::thickness);
    thickspin->setSingleStep(0.001);
    // The tool tip tells the user that 0 means not known, so the field has to start there. That
    // works as long as the minimum in InputLimits::thickness is not above 0; with a higher one,
    // setValue would silently show the minimum instead.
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
    // The wider spacing shows only between the two upper plots; newGrid caps the gap above the
    // lower plot at 4 pixels.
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

    for (WhitePlot* plot : {ivgraph, innergraph, sheetgraph})
        plot->setMinimumSize(plotMinimumWidth, plotMinimumHeight);
    grid->addWidget(ivgraph, 0, 0);
    grid->addWidget(innergraph, 0, 1);
    // The third plot spans both columns, so it is as wide as the two above it together with the
    // gap between them.
    grid->addWidget(sheetgraph, 1, 0, 1, 2);
    return plotgroup;
}

ErrorLine* MainLayout::buildWarningLine() {
    warningbox = new ErrorLine(this);
    warningbox->setAccessibleName(QStringLiteral("Warning"));
    return warningbox;
}

// Who measures and the run's notes, in one row under the plots, where the
// window has height to spare.
QGridLayout* MainLayout::buildRecordRow() {
    auto* row = newGrid();
    operatorlabel = newLabel(QStringLiteral("Operator"), this,
                             QStringLiteral("Who measures; kept in every run's record"));
    operatorline = new QLineEdit(this);
    nameRow(operatorlabel, operatorline, nullptr);
    noteslabel = newLabel(QStringLiteral("Notes"), this,
                          QStringLiteral("Kept in the run's record, e.g. the batch or treatment"));
    notesline = new QLineEdit(this);
    nameRow(noteslabel, notesline, nullptr);
    row->addWidget(operatorlabel, 0, 0);
    row->addWidget(operatorline, 0, 1);
    row->addWidget(noteslabel, 0, 2);
    row->addWidget(notesline, 0, 3);
    // The two text lines share the row's spare width 1 to 2: of 300 spare pixels the operator gets
    // about 100 and the notes 200. The labels in columns 0 and 2 have no stretch and keep their
    // natural width.
    row->setColumnStretch(1, 1);
    row->setColumnStretch(3, 2);
    return row;
}

QGroupBox* MainLayout::buildResultsGroup() {
    resultsgroup = new QGroupBox(this);
    auto* grid = newGrid(resultsgroup);

    // Each entry holds the addresses of five member pointers, not the pointers themselves, because
    // the labels do not exist yet. The loop below creates each label and writes it through the
    // address into the member, so all the quantities are built by the same code.
    struct Quantity {
        ResultLabel** heading;
        ResultLabel** result;
        StDevLabel** deviation;
        QLabel** uncertainty;
        QLabel** reference;
        const char* name;
        const char* unit;
    };
    // A further quantity needs five members of its own and one entry here. The order of the
    // entries is the order on screen.
    const Quantity quantities[] = {
        {&sheetlabel, &sheetresult, &sheetstand, &sheetuncertainty, &sheetreference,
         "Roror Uzezazezud", "\u03A9/square"},
        {&resistlabel, &resistresult, &resiststand, &resistuncertainty, &resistreference,
         "Resistivity", "\u03A9.m"},
        {&conductlabel, &conductresult, &conductstand, &conductuncertainty, &conductreference,
         "Conductivity", "S/m"},
    };
    // Counts on across the quantities, five lines for each: the first takes rows 0 to 4, the
    // second 5 to 9, the third 10 to 14. After the loop it stands at 15, the free row that the
    // spacer at the end is put in.
    int row = 0;
    for (const Quantity& quantity : quantities) {
        const QString name = QString::fromUtf8(quantity.name);
        const QString unit = QString::fromUtf8(quantity.unit);
        *quantity.heading = new ResultLabel(name, resultsgroup);
        *quantity.result = new ResultLabel(QStringLiteral("- ") + unit, resultsgroup);
        *quantity.deviation = new StDevLabel(QStringLiteral("\u00B1 - ") + unit, resultsgroup);
        // The values can be selected and copied, by mouse and by keyboard.
        for (QLabel* value :
             {static_cast<QLabel*>(*quantity.result), static_cast<QLabel*>(*quantity.deviation)})
            value->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        // Screen readers read a label's text as its name; say what the value is.
        (*quantity.result)->setAccessibleDescription(QStringLiteral("Mean ") + name);
        (*quantity.deviation)
            ->setAccessibleDescription(name + QStringLiteral(" standard deviation"));
        *quantity.uncertainty = new QLabel(resultsgroup);
        (*quantity.uncertainty)->setTextFormat(Qt::RichText);
        (*quantity.uncertainty)
            ->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        (*quantity.uncertainty)
            ->setAccessibleDescription(name + QStringLiteral(" expanded uncertainty"));
        // It wraps in the column: a result must not make the window wider
        // than the screen it was made to fit.
        (*quantity.uncertainty)->setWordWrap(true);
        *quantity.reference = new QLabel(resultsgroup);
        (*quantity.reference)
            ->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        (*quantity.reference)
            ->setAccessibleDescription(name + QStringLiteral(" at the reference temperature"));
        (*quantity.reference)->setWordWrap(true);
        // Shown with a result that has them.
        (*quantity.uncertainty)->hide();
        (*quantity.reference)->hide();
        // One line under the other: the heading, the result, its spread,
        // the uncertainty (beside the spread, the two made the column wider
        // than a 1280-pixel screen leaves room for) and the result at the
        // reference temperature (rows of hidden labels take no room).
        for (QWidget* line : std::initializer_list<QWidget*>{
                 *quantity.heading, *quantity.result, *quantity.deviation, *quantity.uncertainty,
                 *quantity.reference})
            grid->addWidget(line, row++, 0);
    }
    // Height the column has to spare goes under the last line, not into the
    // wrapping lines (which would stand in gaps of their own).
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    return resultsgroup;
}

QGroupBox* MainLayout::buildSaveGroup() {
    savegroup = new QGroupBox(this);
    auto* outer = newGrid(savegroup);

    auto* autoGrid = newGrid(nullptr, autoSaveSpacing);
    autolabel = newLabel(QStringLiteral("Save After Measurement"), savegroup);
    // Same parent, so the two exclude each other.
    autoyes = new QRadioButton(QStringLiteral("On"), savegroup);
    // Radio buttons with the same parent exclude each other by default, so with On checked from
    // the start a click can change the choice but cannot leave both off.
    autoyes->setChecked(true);
    autono = new QRadioButton(QStringLiteral("Off"), savegroup);
    autoyes->setAccessibleDescription(autolabel->text());
    autono->setAccessibleDescription(autolabel->text());
    // The choice under its label, so the column stays narrow.
    autoGrid->addWidget(autolabel, 0, 0, 1, 3, Qt::AlignLeft);
    autoGrid->addWidget(autoyes, 1, 0, Qt::AlignLeft);
    autoGrid->addWidget(autono, 1, 1, Qt::AlignLeft);
    // The empty third column takes the spare width, which keeps the two buttons together at the
    // left instead of spreading them over the column.
    autoGrid->setColumnStretch(2, 1);

    auto* pathGrid = newGrid();
    directlabel = newLabel(QStringLiteral("Save Directory"), savegroup);
    // homePath uses forward slashes on every platform. The conversion shows the path the way the
    // system writes it, with backslashes on Windows, so code that reads this line back must expect
    // native separators.
    directline = new DirectoryLine(QDir::toNativeSeparators(QDir::homePath()), savegroup);
    nameRow(directlabel, directline, nullptr);
    directopen = new FolderButton(savegroup);
    // The button shares the directory line's own action, so a click on it does the same as the
    // icon in the line, and the action's icon, text and enabled state apply to both. The
    // accessible name is copied once and would not follow a later change of the action's text.
    directopen->setDefaultAction(directline->open);
    directopen->setAccessibleName(directline->open->text());
    sublabel =
        newLabel(QStringLiteral("Sample Name"), savegroup, SaveLine::forbiddenCharactersTip());
    subline = new SaveLine(QStringLiteral("Sample 1"), savegroup);
    nameRow(sublabel, subline, nullptr);
    // The refused characters arrive as one string, and each is quoted on its own. For "/:" the
    // list becomes "/", ":" and the message starts: Sample Name cannot contain "/", ":". An empty
    // string would leave a gap in the sentence.
    connect(subline, &SaveLine::refused, this, [this](const QString& characters) {
        QStringList quoted;
        for (const QChar c : characters)
            quoted << QStringLiteral("\"%1\"").arg(c);
        emit entryCorrected(
            QStringLiteral("Sample Name cannot contain %1 (it names the data files); "
                           "the name is unchanged")
                .arg(quoted.join(QStringLiteral(", "))));
    });
    // Labels above their lines: the column stays narrow and the paths long.
    pathGrid->addWidget(directlabel, 0, 0, 1, 2);
    pathGrid->addWidget(directline, 1, 0);
    pathGrid->addWidget(directopen, 1, 1);
    pathGrid->addWidget(sublabel, 2, 0, 1, 2);
    pathGrid->addWidget(subline, 3, 0, 1, 2);

    auto* buttonGrid = newGrid();
    savebtn = new BlueButton(QStringLiteral("Save Results"), savegroup);
    // The window opens without a result to save. Note that enable_save does not switch this
    // button; it acts on Save Settings.
    savebtn->setEnabled(false);
    buttonGrid->addWidget(savebtn, 0, 0);

    // An older way to choose the folder, superseded by the directory line's
    // icon; kept for its enabled state only.
    directbtn = new BlueButton(QStringLiteral("Select Directory"), savegroup);
    // The button is in no layout, so if it were shown it would lie over the group's top left
    // corner.
    directbtn->hide();

    // The three blocks are separate grids so that their columns do not influence each other: a
    // wide Save Results button cannot push the folder button or the On and Off choices out of
    // place.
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

// Widgets missing from this list keep whatever place Qt gave them when they were created, so a new
// input has to be entered here at its position on screen. The hidden connection boxes are left out
// because they cannot take the focus.
void MainLayout::chainTabOrder() {
    // Columns left to right, each top to bottom, as the eye reads the window.
    QWidget* const order[] = {
        gobtn,        stopbtn,    setbtn,      loadbtn,     delbtn,     setbox,     connbox,
        conninfo,     addrbox,    addrrefresh, rangebox,    rangeinfo,  ratebox,    rateinfo,
        probespin,    probeinfo,  itargetspin, itargetinfo, vmaxspin,   vmaxinfo,   vincspin,
        vincinfo,     repeatspin, repeatinfo,  geombox,     geominfo,   lengthspin, lengthinfo,
        widthspin,    widthinfo,  diamspin,    diaminfo,    thickspin,  thickinfo,  warningbox,
        operatorline, notesline,  autoyes,     autono,      directline, directopen, subline,
        savebtn,      status,
    };
    // Each call puts the second widget directly behind the first, so the pairs must be linked from
    // front to back: gobtn to stopbtn, stopbtn to setbtn, and so on to status. Starting at 1 gives
    // the first widget a successor without reading before the array.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Changes the visible label and the spoken name together; setting the label alone would leave
// screen readers announcing the old unit. For "Target Current <b>(mA)</b>" the spin box is named
// "Target Current (mA)". The text changes nothing else: value, range and decimals of the spin box
// stay as they are.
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

// Switches the Save Settings button of the control group, not Save Results.
void MainLayout::enable_save(bool enable) {
    setbtn->setEnabled(enable);
}

void MainLayout::enable_delete(bool enable) {
    delbtn->setEnabled(enable);
}

void MainLayout::updateAvailable(const QString& version, const QUrl& downloadPage) {
    // The message is HTML, so both values are escaped: an "&" in the address becomes "&amp;", and
    // a quote cannot end the href early. Both go into a single arg call, which fills the markers
    // in one pass. With two chained calls, a "%2F" in the encoded address would be taken for the
    // marker %2 and replaced by the version.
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
