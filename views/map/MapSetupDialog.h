// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapPlan.h"
#include "measurement/map/MapSession.h"

#include <QDialog>
#include <initializer_list>
#include <optional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QFormLayout;
class QSettings;
class RangeGuard;

namespace views {

// Makes the plan of a map: the sample's outline (a disc or a rectangle), its
// sites (a disc pattern, a grid or a CSV site list) and the direction of the
// probe line. The first site where the probe does not fit is named under the
// form, and OK stays disabled until every site fits.
class MapSetupDialog : public QDialog {
    Q_OBJECT

public:
    // probeSpacing in mm, from the current measurement settings.
    explicit MapSetupDialog(double probeSpacing, QWidget* parent = nullptr);

    SampleShape shape() const;
    // The sites of the form's plan, or why there are none.
    PlanOutcome plan() const;
    // Why the plan cannot be measured (no sites, or a site too near an
    // edge); nothing when it fits.
    std::optional<QString> problem() const;
    // The map to measure, when the plan fits.
    std::optional<MapSession> session() const;
    QString patternName() const;
    double probeSpacing() const { return spacing_; }

    // Fill the form (presets, the last map's plan).
    void setDisc(double diameter, int count, double edgeExclusion, double rotation);
    void setGrid(double length, double width, int rows, int columns, double margin);
    void setSiteList(const SampleShape& shape, const QString& csvPath);
    void setDirection(double degrees);

    // OK: every number field takes its typed text first. A field it had to
    // correct keeps the dialog open once, with what was set said under the
    // form, unless the user has since gone on to another field.
    void accept() override;

    // The form's shape and pattern, kept for the next map; restoreChoices
    // is false (and the form unchanged) when nothing was kept.
    void saveChoices(QSettings& settings) const;
    bool restoreChoices(const QSettings& settings);

private:
    enum PlanPage { DiscPattern, Grid, SiteList };
    // When a row of the form is shown: for a shape, or for a kind of plan.
    enum Shown { DiscShape, RectangleShape, DiscPatternPlan, GridPlan, SiteListPlan };
    struct FormRow {
        QWidget* label;
        QWidget* field;
        std::vector<Shown> shownFor;
    };

    void addRow(QFormLayout* form, const QString& label, QWidget* field,
                std::initializer_list<Shown> shownFor);

    void buildForm();
    void guardNumberFields();
    void showCorrection(const QString& message);
    void setShapeKind(SampleShape::Kind kind);
    void setPlanKind(bool fromFile);
    void chooseSiteList();
    void updatePages();
    void updatePlan();
    PlanPage planPage() const;
    std::optional<QString> problemOf(const PlanOutcome& outcome) const;

    double spacing_;
    QComboBox* shapeKind_;
    QDoubleSpinBox* diameter_;
    QDoubleSpinBox* length_;
    QDoubleSpinBox* width_;
    QComboBox* planKind_;
    QComboBox* discCount_;
    QDoubleSpinBox* edgeExclusion_;
    QDoubleSpinBox* rotation_;
    QSpinBox* rows_;
    QSpinBox* columns_;
    QDoubleSpinBox* margin_;
    QLineEdit* siteListPath_;
    QDoubleSpinBox* direction_;
    QLabel* summary_;
    QLabel* problem_;
    // What a number field's commit corrected ("Diameter: 5000 is above ...").
    QLabel* correction_;
    RangeGuard* guard_ = nullptr;
    // A correction the user may not have seen yet: OK shows it first.
    bool unseenCorrection_ = false;
    QDialogButtonBox* buttons_;
    std::vector<FormRow> formRows_;
};

} // namespace views
