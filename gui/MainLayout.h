// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QUrl;

class BlueButton;
class BlueCurve;
class DeleteButton;
class DirectoryLine;
class FolderButton;
class ErrorLine;
class GreenButton;
class GreenCurve;
class InfoButton;
class Logo;
class MessageText;
class OSRComboBox;
class RangeGuard;
class RedButton;
class RedCurve;
class RefreshButton;
class ResultLabel;
class SaveLine;
class SizeSpinBox;
class StDevLabel;
class VoltSpinBox;
class WhitePlot;

// The main window's central widget: every control, plot and display of the
// application in three columns (settings, plots, results). The window reaches
// the widgets only through the public members below, whose names are the
// interface other parts of the program are written against. All are owned by
// this widget.
class MainLayout : public QWidget {
    Q_OBJECT

public:
    explicit MainLayout(QWidget* parent = nullptr);

    // Each sets the enabled state of one button and nothing else.
    void enable_measure(bool enable = true); // gobtn
    void enable_load(bool enable = true);    // loadbtn
    void enable_save(bool enable = true);    // setbtn, the settings button
    void enable_delete(bool enable = true);  // delbtn

    // Update-check outcomes, each one line in the message log.
    void updateAvailable(const QString& version, const QUrl& downloadPage);
    void updateError();
    void noUpdateAvailable();

    // Sets the target-current label (rich text, the unit in bold) and keeps the
    // spin box's accessible name in step with it.
    void setTargetUnitLabel(const QString& richText);

    // Control group.
    QGroupBox* buttongroup;
    GreenButton* gobtn;
    RedButton* stopbtn;
    BlueButton* setbtn;
    BlueButton* loadbtn;
    DeleteButton* delbtn;
    QComboBox* setbox;
    QLabel* spacer;

    // Connection group; the smu and vsense rows are built but never placed.
    QGroupBox* conngroup;
    QLabel* type;
    QComboBox* connbox;
    InfoButton* conninfo;
    QLabel* addrlabel;
    QComboBox* addrbox;
    RefreshButton* addrrefresh;
    QLabel* rangelabel;
    QComboBox* rangebox;
    InfoButton* rangeinfo;
    QLabel* ratelabel;
    OSRComboBox* ratebox;
    InfoButton* rateinfo;
    QLabel* smulabel;
    QComboBox* smubox;
    InfoButton* smuinfo;
    QLabel* vsenselabel;
    QComboBox* vsensebox;
    InfoButton* vsenseinfo;

    // Electrical group.
    QGroupBox* expgroup;
    QLabel* probelabel;
    QDoubleSpinBox* probespin;
    InfoButton* probeinfo;
    QLabel* itargetlabel;
    QDoubleSpinBox* itargetspin;
    InfoButton* itargetinfo;
    QLabel* vmaxlabel;
    VoltSpinBox* vmaxspin;
    InfoButton* vmaxinfo;
    QLabel* vinclabel;
    QDoubleSpinBox* vincspin;
    InfoButton* vincinfo;
    QLabel* repeatlabel;
    QSpinBox* repeatspin;
    InfoButton* repeatinfo;

    // Sample group.
    QGroupBox* samplegroup;
    QLabel* geomlabel;
    QComboBox* geombox;
    InfoButton* geominfo;
    QLabel* lengthlabel;
    SizeSpinBox* lengthspin;
    InfoButton* lengthinfo;
    QLabel* widthlabel;
    SizeSpinBox* widthspin;
    InfoButton* widthinfo;
    QLabel* diamlabel;
    SizeSpinBox* diamspin;
    InfoButton* diaminfo;
    QLabel* thicklabel;
    QDoubleSpinBox* thickspin;
    InfoButton* thickinfo;

    // Plots, each holding exactly its one curve.
    QGroupBox* plotgroup;
    WhitePlot* ivgraph;
    RedCurve* ivcurve;
    WhitePlot* innergraph;
    BlueCurve* innercurve;
    WhitePlot* sheetgraph;
    GreenCurve* sheetcurve;

    ErrorLine* warningbox;

    // Under the plots: who measures and anything worth recording about the
    // run; both go into the run's record, not into the data files or profiles.
    QLabel* operatorlabel;
    QLineEdit* operatorline;
    QLabel* noteslabel;
    QLineEdit* notesline;

    // Results group; the initial texts are the placeholders of "no result".
    QGroupBox* resultsgroup;
    ResultLabel* sheetlabel;
    ResultLabel* sheetresult;
    StDevLabel* sheetstand;
    ResultLabel* resistlabel;
    ResultLabel* resistresult;
    StDevLabel* resiststand;
    ResultLabel* conductlabel;
    ResultLabel* conductresult;
    StDevLabel* conductstand;

    // Save group; directbtn is built but never placed.
    QGroupBox* savegroup;
    QLabel* autolabel;
    QRadioButton* autoyes;
    QRadioButton* autono;
    QLabel* directlabel;
    DirectoryLine* directline;
    FolderButton* directopen; // shows directline->open, reached by Tab after the line
    QLabel* sublabel;
    SaveLine* subline;
    BlueButton* savebtn;
    BlueButton* directbtn;

    MessageText* status;
    Logo* logo;

    // Watches every number field: its typed text is checked when committed,
    // and a correction is said through `entryCorrected`.
    RangeGuard* rangeguard;

    // The labels of the sample group, which follow their fields' enabled state.
    QList<QLabel*> sampleLabels() const;

signals:
    // A committed number field had to be corrected (a limit, its decimals,
    // no number), and the field holds the value the message names; or the
    // sample name refused a character a file name cannot carry.
    void entryCorrected(const QString& message);

private:
    QGroupBox* buildControlGroup();
    QGroupBox* buildConnectionGroup();
    QGroupBox* buildElectricalGroup();
    QGroupBox* buildSampleGroup();
    QGroupBox* buildPlotGroup();
    ErrorLine* buildWarningLine();
    QGridLayout* buildRecordRow();
    QGroupBox* buildResultsGroup();
    QGroupBox* buildSaveGroup();
    MessageText* buildMessageLog();
    void buildHiddenConnectionRows(QGroupBox* group);
    void chainTabOrder();
    void guardNumberFields();
};
