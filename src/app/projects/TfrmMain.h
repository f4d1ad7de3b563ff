#pragma once

#include "app/projects/RunEditor.h"
#include "app/widgets/NavigatorBar.h"
#include "app/widgets/RunBrowserEnvironment.h"
#include "core/txw/TKeldarExportFiles.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QAction;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QTableView;
class QToolBar;

namespace keldar::app {

class DataSetTableModel;

/// The run browser (`frmMain`): the runs of the open project (the current row of tblKeldarMap)
/// in a grid over qryRuns, their selection for calculation, new runs, copies and deletes, the
/// run editor pages bound to the current run and its simulation parameters, the run's files,
/// its report and the calculation of the selected runs. Shown modally by the project manager,
/// which reads `closeProgram()` afterwards: true when the user left with " Close " (the program
/// ends), false after " Projects " or the window's close box (the project manager shows again).
class TfrmMain : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMain(const RunBrowserEnvironment &environment, QWidget *parent = nullptr);
    ~TfrmMain() override;

    bool closeProgram() const { return m_closeProgram; }
    bool calculationBusy() const { return m_calculationBusy; }
    RunEditor &runEditor() const { return *m_editor; }

    // Actions of the buttons and menus (each runs guarded: refusals are silent, errors shown).
    void FormActivate();
    void UpdateControlStates();
    void grdRunsDblClick();
    void mniSelectallRunsClick();
    void mniDeselectallRunsClick();
    void btnCopyClick();
    void btnCreateInputClick();
    void btnGraphsClick();
    void btnReportClick();
    void btnCalculateSelectedClick();
    void mniSummaryOutputFileClick();
    void mniErrorFileClick();
    void mniLogFileClick();
    void mniConsoleFileClick();
    void mniWindowsPathsClick(bool windows);
    void mniDeleteoutputofselectedRunClick();
    void cbxGraphicalOutputClick();
    void btnHelpClick();
    void mniContentandIndexClick();
    void mniAboutClick();
    /// The location editor, then the run's lookups shown again.
    void btnLocationsClick();
    /// The substance editor, then the sub-project's substance shown again.
    void btnSubstancesClick();
    /// The application-scheme editor, then the scheme list again.
    void btnApplicationSchemesClick();
    void sbtCloseClick();
    void sbtProjectsClick();

public slots:
    /// Escape and the close box ask the closing question too.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    /// How input files written from this window look (the path style the user chose).
    txw::ExportEnvironment exportEnvironment() const;
    void buildMenus(QMenuBar &menuBar);
    void buildToolBar(QToolBar &toolBar);
    QGroupBox *buildBrowseGroup();
    void navRunsFullClick(NavButton button);
    void currentRunChanged();
    void OpenScenarioTables();
    void CloseScenarioTables();
    void PrepareCurrentRun();
    bool hasRuns() const;
    /// Whether a scenario editor may open now: a run is shown, no calculation is going on and
    /// the run's pending edit has been stored.
    bool readyForEditor();
    void showRunFile(const QString &fileName);
    bool FormClose();
    template <typename Fn> bool guarded(Fn &&action);

    RunBrowserEnvironment m_env;
    bool m_firstActivation = true;
    bool m_calculationBusy = false;
    bool m_closeProgram = false;
    bool m_inRunChange = false;

    QTableView *m_grid = nullptr;
    DataSetTableModel *m_gridModel = nullptr;
    NavigatorBar *m_navigator = nullptr;
    QLabel *m_waitLabel = nullptr;
    QPushButton *m_btnReport = nullptr;
    QPushButton *m_btnGraphs = nullptr;
    QPushButton *m_btnCopy = nullptr;
    QCheckBox *m_cbxGraphicalOutput = nullptr;
    QSpinBox *m_spnRunsAtOnce = nullptr;
    QAction *m_mniWindowsPaths = nullptr;
    RunEditor *m_editor = nullptr;
    QAction *m_actCreateInput = nullptr;
    QAction *m_actCalculate = nullptr;
};

/// Opens the run browser on the current project (the current row of tblKeldarMap) over `owner`,
/// modally, and frees it when it closes. Returns true when the user left it with " Close " (the
/// program then ends), false when the user went back to the projects.
bool ShowRunBrowser(const RunBrowserEnvironment &environment, QWidget *owner);

} // namespace keldar::app
