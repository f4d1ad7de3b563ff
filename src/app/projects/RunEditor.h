#pragma once

#include "app/widgets/RunBrowserEnvironment.h"

#include <QGroupBox>
#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace keldar::app {

class FieldBinder;

/// The lower part of the run browser (" Edit Run ", `gbxEditRuns`): the page control
/// `pgcEditRun` with the pages "Scenario", "Simulation Control", "Output Control" and
/// "Run Status", bound to the current run (qryRuns), its sub-project (tblProjects) and its
/// simulation parameters (tblSimulationParameters). Values the user types are committed through
/// the data sets, so the editing rules run; windows of other editors are not part of it.
class RunEditor : public QGroupBox
{
    Q_OBJECT

public:
    explicit RunEditor(RunBrowserEnvironment &environment, QWidget *parent = nullptr);

    QTabWidget &pages() const { return *m_pages; }

    /// Fills the choice lists of locations, substances, application schemes and run options.
    void loadLookups();
    /// The current run changed: water bodies of its location, segment lists, hydrology curves,
    /// run status.
    void runChanged();
    /// Enables or disables the edits the user may not change in a Focus project.
    void setFocusProject(bool focus);
    /// Enables the segment buttons by the contents of the two lists.
    void updateSegmentButtons();

    // The output-control page.
    void FillSegmentLists();
    /// Stores the selected list as the run's output segments (or restores the stored selection
    /// after the too-many warning), then the hydrology curves.
    void ApplySegmentSelection();
    void SyncHydrologyCurves();
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExcAllBtnClick();
    void chbTimeCurvesforHydrologyClick();
    /// The run's option windows: initial concentrations, output files, hydrology time curves,
    /// and the comment of the run.
    void btnInitialConditionsClick();
    void btnDetailedOutputOptionsClick();
    void btnTimeCurvesforHydrologyClick();
    void sbtCommentsClick();
    /// Items dragged from the available list dropped on the selected list: moved as the include
    /// button does, and stored.
    void DstListDragDrop();
    /// Items dragged from the selected list dropped on the available list: moved back; stored
    /// when the page is left or the run is prepared.
    void SrcListDragDrop();

    /// The run-status page: the warnings and errors of the run's error file.
    void tbsRunStatusShow();

signals:
    /// The user asked to see the run's error file.
    void viewErrorFileRequested();
    void viewConsoleFileRequested();
    /// The segment buttons or lists changed their state.
    void controlStatesChanged();

private:
    QWidget *buildScenarioPage();
    QWidget *buildSimulationControlPage();
    QWidget *buildOutputControlPage();
    QWidget *buildRunStatusPage();
    QLineEdit *boundEdit(const QString &name, const QString &dataSet, const QString &column);
    QComboBox *boundCombo(const QString &name, const QString &dataSet, const QString &column);
    void pageChanged(int index);
    void fillWaterBodies();
    void cbSubstancesCommitted();
    void moveSelected(QListWidget &from, QListWidget &to);
    std::vector<int> selectedSegments() const;
    template <typename Fn> bool guarded(Fn &&action);
    /// A button that opens a window of the run.
    template <typename Fn>
    QPushButton *windowButton(const QString &name, const QString &caption, QWidget *parent,
                              Fn &&onClick);
    /// Posts pending edits of the run's parameters before a window of it opens; false without a
    /// run.
    bool prepareForWindow();

    RunBrowserEnvironment &m_env;
    QTabWidget *m_pages = nullptr;
    int m_shownPage = 0;
    std::vector<QWidget *> m_focusLocked;

    QComboBox *m_cbLocations = nullptr;
    QComboBox *m_cbWaterBody = nullptr;
    QComboBox *m_cbSubstances = nullptr;
    QComboBox *m_cbSchemes = nullptr;
    QComboBox *m_cbRunOption = nullptr;
    QLineEdit *m_edtCrop = nullptr;
    std::vector<FieldBinder *> m_lookupBinders;

    QListWidget *m_srcList = nullptr;
    QListWidget *m_dstList = nullptr;
    QPushButton *m_includeBtn = nullptr;
    QPushButton *m_incAllBtn = nullptr;
    QPushButton *m_excludeBtn = nullptr;
    QPushButton *m_excAllBtn = nullptr;
    QCheckBox *m_chbCurves = nullptr;
    QPushButton *m_btnCurves = nullptr;

    QPlainTextEdit *m_memErrorMessages = nullptr;
    QPushButton *m_btnViewErrorFile = nullptr;
    QPushButton *m_btnViewConsoleFile = nullptr;
};

} // namespace keldar::app
