// SPDX-License-Identifier: MIT
#include "views/map/MapSetupDialog.h"

#include "gui/TeskorWidgets/RangeGuard.h"
#include "views/map/MapText.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace views {

namespace {

// Builds the form for a new map, shows the rows that suit the chosen shape and kind of plan, and
// works the plan out again when a field changes. The fields' signals end in updatePlan, which gets
// the sites from plan(), has problemOf test them, and sets the labels and the OK button. The
// widgets are the only store of the choices: session() reads them afresh, so it returns what the
// form holds at that moment. buildForm has to run before the other set-up steps, which use the
// widgets it creates. Numbers typed by the user also pass a RangeGuard, whose corrections can hold
// the dialog open at OK.
struct SpinRange {
    const char* name;
    double minimum;
    double maximum;
    double value;
    const char* suffix;
};

// The values follow the typed text only when it is committed (the form's
// RangeGuard sees to it).
QDoubleSpinBox* spin(const SpinRange& r, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(r.name));
    // Decimals, range and value go in this order: the box rounds to its decimals and clamps a
    // value to its range. With Qt's default maximum of 99.99, a diameter of 100 set before the
    // range would end as 99.99.
    box->setDecimals(3);
    box->setRange(r.minimum, r.maximum);
    box->setValue(r.value);
    // The suffix is read as UTF-8 because the degree sign is not ASCII; the object name above is
    // plain ASCII.
    box->setSuffix(QString::fromUtf8(r.suffix));
    return box;
}

QSpinBox* countSpin(const char* name, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // At least one row and one column, so a grid cannot be asked for with no sites; at most 100 x
    // 100 = 10000.
    box->setRange(1, 100);
    box->setValue(value);
    return box;
}

QString siteCount(int n) {
    return n == 1 ? MapSetupDialog::tr("1 site") : MapSetupDialog::tr("%1 sites").arg(n);
}

const QString shapeKey = QStringLiteral("shape");
// Holds the index of the plan kind (0 pattern, 1 site list), not a number of sites. The number
// boxes are stored under their object names, so these keys must differ from those.
const QString planKey = QStringLiteral("sites");
const QString discCountKey = QStringLiteral("discSites");
const QString siteListKey = QStringLiteral("siteList");

} // namespace

// spacing_ is set first because buildForm prints it in the form. The two updates are called by
// hand: the starting values were set before the signals were connected, so nothing has hidden the
// unused rows or tested the plan yet.
MapSetupDialog::MapSetupDialog(double probeSpacing, QWidget* parent)
    : QDialog(parent), spacing_(probeSpacing) {
    setWindowTitle(tr("New Map"));
    buildForm();
    guardNumberFields();
    updatePages();
    updatePlan();
}

// Creates the widgets with their starting values and connects their signals last, so that
// updatePlan cannot run while some of the pointers it reads are still unset.
void MapSetupDialog::buildForm() {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    shapeKind_ = new QComboBox(this);
    shapeKind_->setObjectName(QStringLiteral("mapShapeKind"));
    // The order of the items matters: index 0 is read as the disc and 1 as the rectangle, and
    // saveChoices stores the index.
    shapeKind_->addItem(tr("Disc (wafer)"));
    shapeKind_->addItem(tr("Rectangle"));
    form->addRow(tr("Sample"), shapeKind_);

    diameter_ = spin({"mapDiameter", 1, 1000, 100, " mm"}, this);
    length_ = spin({"mapLength", 1, 1000, 20, " mm"}, this);
    width_ = spin({"mapWidth", 1, 1000, 15, " mm"}, this);
    // Rows added through addRow are shown and hidden by updatePages; rows added straight to the
    // form stay visible for every choice.
    addRow(form, tr("Diameter"), diameter_, {DiscShape});
    addRow(form, tr("Length (along x)"), length_, {RectangleShape});
    addRow(form, tr("Width (along y)"), width_, {RectangleShape});

    planKind_ = new QComboBox(this);
    planKind_->setObjectName(QStringLiteral("mapPlanKind"));
    // Here too the index is the meaning: planPage takes index 1 as the site list.
    planKind_->addItem(tr("Pattern"));
    planKind_->addItem(tr("Site list (CSV file)"));
    form->addRow(tr("Sites"), planKind_);

    discCount_ = new QComboBox(this);
    discCount_->setObjectName(QStringLiteral("mapDiscCount"));
    // The count travels as the item's data, so it can be read back as a number whatever the
    // translated text says.
    for (int count : MapPlan::discCounts())
        discCount_->addItem(siteCount(count), count);
    // findData gives -1 for a count that is not in the list. That would leave nothing selected,
    // and currentData().toInt() would then be 0.
    discCount_->setCurrentIndex(discCount_->findData(9));
    edgeExclusion_ = spin({"mapEdgeExclusion", 0, 500, 5, " mm"}, this);
    rotation_ = spin({"mapRotation", -360, 360, 0, "\u00B0"}, this);
    addRow(form, tr("Pattern"), discCount_, {DiscPatternPlan});
    addRow(form, tr("Edge exclusion"), edgeExclusion_, {DiscPatternPlan});
    addRow(form, tr("Rotation"), rotation_, {DiscPatternPlan});
    rows_ = countSpin("mapRows", 3, this);
    columns_ = countSpin("mapColumns", 3, this);
    margin_ = spin({"mapMargin", 0, 500, 4, " mm"}, this);
    addRow(form, tr("Rows"), rows_, {GridPlan});
    addRow(form, tr("Columns"), columns_, {GridPlan});
    addRow(form, tr("Margin"), margin_, {GridPlan});
    auto* file = new QWidget(this);
    auto* fileRow = new QHBoxLayout(file);
    fileRow->setContentsMargins(0, 0, 0, 0);
    siteListPath_ = new QLineEdit(file);
    siteListPath_->setObjectName(QStringLiteral("mapSiteList"));
    siteListPath_->setPlaceholderText(tr("x mm, y mm[, label] per row"));
    auto* browse = new QPushButton(tr("Browse\u2026"), file);
    fileRow->addWidget(siteListPath_);
    fileRow->addWidget(browse);
    // The row's field is the container, so hiding it hides the line edit and the button together.
    addRow(form, tr("File"), file, {SiteListPlan});

    direction_ = spin({"mapDirection", -360, 360, 0, "\u00B0"}, this);
    direction_->setToolTip(tr("Angle of the probe line against the x axis"));
    form->addRow(tr("Probe direction"), direction_);
    // This row does not go through addRow, which would have set the accessible name.
    direction_->setAccessibleName(tr("Probe direction"));
    form->addRow(tr("Probe spacing"), new QLabel(MapText::mm(spacing_) + tr(" mm"), this));

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("mapSummary"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("mapProblem"));
    problem_->setWordWrap(true);
    // A wrapped label asks for the height of its width; a fixed width keeps
    // the form above from being squeezed for it.
    problem_->setMinimumWidth(380);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    problem_->setStyleSheet(QStringLiteral("color: #c62828;"));
    correction_ = new QLabel(this);
    correction_->setObjectName(QStringLiteral("mapCorrection"));
    correction_->setWordWrap(true);
    correction_->setMinimumWidth(380);
    correction_->hide();
    layout->addWidget(summary_);
    layout->addWidget(problem_);
    layout->addWidget(correction_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    // accept is virtual, so OK reaches MapSetupDialog::accept although the base class is named
    // here.
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The shape can change the plan as well as the outline: with a pattern chosen, going from disc
    // to rectangle swaps the disc pattern for the grid. So both the rows and the plan are brought
    // up to date.
    connect(shapeKind_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        updatePages();
        updatePlan();
    });
    connect(planKind_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        updatePages();
        updatePlan();
    });
    connect(discCount_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MapSetupDialog::updatePlan);
    // direction_ moves no site but belongs in the list, because planProblem tests the fit of the
    // probe with it.
    for (QDoubleSpinBox* box :
         {diameter_, length_, width_, edgeExclusion_, rotation_, margin_, direction_})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &MapSetupDialog::updatePlan);
    for (QSpinBox* box : {rows_, columns_})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &MapSetupDialog::updatePlan);
    // Waits for the end of editing, so that a half-typed path is not tried as a file at every key.
    connect(siteListPath_, &QLineEdit::editingFinished, this, &MapSetupDialog::updatePlan);
    connect(browse, &QPushButton::clicked, this, &MapSetupDialog::chooseSiteList);
}

// The site list wins over the shape, so it can be used with a disc or a rectangle; only a pattern
// depends on the outline.
MapSetupDialog::PlanPage MapSetupDialog::planPage() const {
    if (planKind_->currentIndex() == 1)
        return SiteList;
    return shapeKind_->currentIndex() == 0 ? DiscPattern : Grid;
}

// Each number field is checked when its text is committed (Enter, leaving
// it, OK), never while it is typed; its message names it by its label.
void MapSetupDialog::guardNumberFields() {
    guard_ = new RangeGuard(this);
    // A number box that is not listed here would be left out of commitAll, and so of the check
    // made at OK.
    QAbstractSpinBox* const fields[] = {diameter_, length_,  width_,  edgeExclusion_, rotation_,
                                        rows_,     columns_, margin_, direction_};
    for (QAbstractSpinBox* field : fields)
        guard_->watch(field);
    connect(guard_, &RangeGuard::corrected, this, &MapSetupDialog::showCorrection);
    // Gone on to another field of the form: the correction is on screen.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // now is null when the focus leaves the application, which does not count as having seen
        // the message. The buttons are left out because a click on OK moves the focus there first,
        // and that must not clear the flag accept is about to test.
        if (now && isAncestorOf(now) && !buttons_->isAncestorOf(now))
            unseenCorrection_ = false;
    });
}

// The message stays until the next updatePlan, which clears and hides the label.
void MapSetupDialog::showCorrection(const QString& message) {
    correction_->setText(message);
    correction_->show();
    unseenCorrection_ = true;
}

// commitAll goes first because the corrections it makes set the flag tested next. The flag is
// dropped before the return, so the next OK can close the dialog: a diameter typed as 5000, above
// the limit of 1000, costs one extra press.
void MapSetupDialog::accept() {
    guard_->commitAll();
    if (unseenCorrection_) {
        unseenCorrection_ = false;
        return;
    }
    QDialog::accept();
}

void MapSetupDialog::addRow(QFormLayout* form, const QString& label, QWidget* field,
                            std::initializer_list<Shown> shownFor) {
    form->addRow(label, field);
    field->setAccessibleName(label);
    // The form makes the label from the text, so it can be looked up only after the row was added.
    // The list of choices is copied into the row because an initializer_list does not outlive the
    // call.
    formRows_.push_back({form->labelForField(field), field, shownFor});
}

// One shape and one plan are current at a time, and a row is shown if it names either. A disc with
// a site list gives DiscShape and SiteListPlan: Diameter and File are shown, while Pattern, Edge
// exclusion and Rotation are hidden. Hidden fields keep their values.
void MapSetupDialog::updatePages() {
    const Shown shape = shapeKind_->currentIndex() == 0 ? DiscShape : RectangleShape;
    const PlanPage page = planPage();
    const Shown plan = page == DiscPattern ? DiscPatternPlan
                       : page == Grid      ? GridPlan
                                           : SiteListPlan;
    for (const FormRow& row : formRows_) {
        const bool shown =
            std::find(row.shownFor.begin(), row.shownFor.end(), shape) != row.shownFor.end() ||
            std::find(row.shownFor.begin(), row.shownFor.end(), plan) != row.shownFor.end();
        row.label->setVisible(shown);
        row.field->setVisible(shown);
    }
}

SampleShape MapSetupDialog::shape() const {
    if (shapeKind_->currentIndex() == 0)
        return SampleShape::disc(diameter_->value());
    return SampleShape::rectangle(length_->value(), width_->value());
}

// Reads only the fields of the current page. Whether the sites fit the outline is not settled here
// for a site list, whose file is read without the shape; problemOf tests that.
PlanOutcome MapSetupDialog::plan() const {
    switch (planPage()) {
    case DiscPattern:
        return MapPlan::disc(discCount_->currentData().toInt(), diameter_->value(),
                             edgeExclusion_->value(), rotation_->value());
    case Grid:
        return MapPlan::grid(rows_->value(), columns_->value(), length_->value(), width_->value(),
                             margin_->value());
    case SiteList:
        // Spaces alone count as no path, so the user is asked to choose a file instead of getting
        // an error about opening one.
        if (siteListPath_->text().trimmed().isEmpty())
            return {{}, tr("Choose the CSV file with the sites")};
        return MapPlan::fromCsv(siteListPath_->text().trimmed());
    }
    return {};
}

std::optional<QString> MapSetupDialog::problem() const {
    return problemOf(plan());
}

// Takes a finished outcome so that a caller which also needs the sites builds the plan once. The
// plan's own error comes first, since without sites there is nothing to fit.
std::optional<QString> MapSetupDialog::problemOf(const PlanOutcome& outcome) const {
    if (!outcome.ok())
        return outcome.error;
    return MapPlan::planProblem(shape(), outcome.sites, spacing_, direction_->value());
}

// For example "9-site disc" or "3 x 3 grid"; a site list is named by its file without the folder.
QString MapSetupDialog::patternName() const {
    switch (planPage()) {
    case DiscPattern:
        return tr("%1-site disc").arg(discCount_->currentData().toInt());
    case Grid:
        return tr("%1 x %2 grid").arg(rows_->value()).arg(columns_->value());
    case SiteList:
        return QFileInfo(siteListPath_->text().trimmed()).fileName();
    }
    return {};
}

// The outcome that was tested is the one handed to the session, so the sites to be measured are
// those found to fit.
std::optional<MapSession> MapSetupDialog::session() const {
    const PlanOutcome outcome = plan();
    if (problemOf(outcome))
        return std::nullopt;
    return MapSession(shape(), outcome.sites, spacing_, direction_->value(), patternName());
}

void MapSetupDialog::updatePlan() {
    const PlanOutcome outcome = plan();
    const std::optional<QString> why = problemOf(outcome);
    // The count is shown as soon as there are sites, even if one does not fit: nine sites with one
    // too near the edge give "9 sites on the sample" with the problem below it and OK disabled.
    summary_->setText(outcome.ok()
                          ? tr("%1 on the sample").arg(siteCount(int(outcome.sites.size())))
                          : QString());
    problem_->setText(why.value_or(QString()));
    // A value taken as typed: an earlier correction is no longer news.
    correction_->clear();
    correction_->hide();
    problem_->setVisible(why.has_value());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!why);
}

void MapSetupDialog::chooseSiteList() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Site List"), QString(),
                                                      tr("CSV file (*.csv);;All files (*)"));
    // An empty path means the file dialog was cancelled; the path already in the form stays.
    if (path.isEmpty())
        return;
    siteListPath_->setText(path);
    // setText does not emit editingFinished, so the plan has to be updated by hand.
    updatePlan();
}

void MapSetupDialog::setShapeKind(SampleShape::Kind kind) {
    shapeKind_->setCurrentIndex(kind == SampleShape::Kind::Disc ? 0 : 1);
}

void MapSetupDialog::setPlanKind(bool fromFile) {
    planKind_->setCurrentIndex(fromFile ? 1 : 0);
}

// The count must be one of MapPlan::discCounts(), or the box is left with no selection; the other
// numbers are clamped to their boxes' ranges. Each change may already update the plan from a
// half-filled form, and the last call leaves the result for the complete one.
void MapSetupDialog::setDisc(double diameter, int count, double edgeExclusion, double rotation) {
    setShapeKind(SampleShape::Kind::Disc);
    setPlanKind(false);
    diameter_->setValue(diameter);
    discCount_->setCurrentIndex(discCount_->findData(count));
    edgeExclusion_->setValue(edgeExclusion);
    rotation_->setValue(rotation);
    updatePlan();
}

void MapSetupDialog::setGrid(double length, double width, int rows, int columns, double margin) {
    setShapeKind(SampleShape::Kind::Rectangle);
    setPlanKind(false);
    length_->setValue(length);
    width_->setValue(width);
    rows_->setValue(rows);
    columns_->setValue(columns);
    margin_->setValue(margin);
    updatePlan();
}

// Only the fields of the given kind of shape are filled; those of the other keep their values.
void MapSetupDialog::setSiteList(const SampleShape& shape, const QString& csvPath) {
    setShapeKind(shape.kind);
    if (shape.kind == SampleShape::Kind::Disc) {
        diameter_->setValue(shape.diameter);
    } else {
        length_->setValue(shape.length);
        width_->setValue(shape.width);
    }
    setPlanKind(true);
    siteListPath_->setText(csvPath);
    updatePlan();
}

// Each number of the form under its box's name.
void MapSetupDialog::saveChoices(QSettings& settings) const {
    settings.setValue(shapeKey, shapeKind_->currentIndex());
    settings.setValue(planKey, planKind_->currentIndex());
    // Stored as the count itself and not as an index, so it still finds its item if the list of
    // counts changes.
    settings.setValue(discCountKey, discCount_->currentData().toInt());
    settings.setValue(siteListKey, siteListPath_->text());
    for (const QDoubleSpinBox* box :
         {diameter_, length_, width_, edgeExclusion_, rotation_, margin_, direction_})
        settings.setValue(box->objectName(), box->value());
    for (const QSpinBox* box : {rows_, columns_})
        settings.setValue(box->objectName(), box->value());
}

bool MapSetupDialog::restoreChoices(const QSettings& settings) {
    // saveChoices writes this key every time, so its absence means that nothing was kept.
    if (!settings.contains(shapeKey))
        return false;
    // The box's present value is the fallback, so a missing key leaves that field as it is.
    for (QDoubleSpinBox* box :
         {diameter_, length_, width_, edgeExclusion_, rotation_, margin_, direction_})
        box->setValue(settings.value(box->objectName(), box->value()).toDouble());
    for (QSpinBox* box : {rows_, columns_})
        box->setValue(settings.value(box->objectName(), box->value()).toInt());
    const int count = discCount_->findData(settings.value(discCountKey).toInt());
    // A missing or no longer offered count is not found, and the present selection stays.
    if (count >= 0)
        discCount_->setCurrentIndex(count);
    siteListPath_->setText(settings.value(siteListKey).toString());
    // Only indexes 0 and 1 exist; a stored 7 becomes 1, and text that is not a number becomes 0.
    shapeKind_->setCurrentIndex(std::clamp(settings.value(shapeKey).toInt(), 0, 1));
    planKind_->setCurrentIndex(std::clamp(settings.value(planKey).toInt(), 0, 1));
    // Called by hand because a box set to the index it already has sends no signal, and neither
    // does the path's setText reach updatePlan.
    updatePages();
    updatePlan();
    return true;
}

void MapSetupDialog::setDirection(double degrees) {
    direction_->setValue(degrees);
    updatePlan();
}

} // namespace views
