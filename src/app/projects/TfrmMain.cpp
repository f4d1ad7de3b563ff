/*
 * Runs the run browser window: a grid over qryRuns with a navigator and side buttons above a
 * RunEditor, plus a tool bar and menus whose commands act on the current or the selected runs. On
 * the first show FormActivate opens the scenario tables and walks the runs once. After that every
 * move or reset of qryRuns reaches currentRunChanged, which points the sub-project and water-body
 * queries at the run, tells the editor and recomputes which controls are usable. Data-layer work
 * goes through guarded, and m_inRunChange, m_firstActivation, m_calculationBusy and m_closeProgram
 * carry state between handlers.
 */
#include "app/projects/TfrmMain.h"

#include "app/editors/ApplicationSchemeEditor.h"
#include "app/editors/LocationEditor.h"
#include "app/editors/SubstanceEditor.h"
#include "app/graphs/TfrmGraphChoice.h"
#include "app/projects/RunsFromTableDialog.h"
#include "app/report/ReportWindow.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/FileViewWindow.h"
#include "app/shell/HelpPages.h"
#include "app/shell/Settings.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/WaitCursor.h"
#include "core/calc/Calculation.h"
#include "core/calc/PrepareCurrentRun.h"
#include "core/calc/RunInputLoader.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/ParameterRanges.h"
#include "core/database/RunBrowserServices.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/report/ReportService.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Prompter.h"
#include "core/shell/Version.h"
#include "core/txw/TKeldarExportFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QThread>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

namespace keldar::app {

namespace {

/// Closes and opens the named data sets again, so that they show what an editor changed.
void reopenDataSets(db::TdmKeldar &dm, std::initializer_list<const char *> names)
{
    // Closing first makes open read the table again even when the set is already open; the names
    // are handled in the order given.
    for (const char *name : names) {
        db::DataSet &table = dm.dataSet(QString::fromLatin1(name));
        table.close();
        table.open();
    }
}

/// The progress dialog's text: the run being prepared, then how many runs are done, going on
/// and waiting, and which are going on.
QString calculationProgressText(const calc::CalculationProgress &at, bool cancelled)
{
    // Example: index 3, count 10, runId R7, done 2, running 2, waiting 6, runningRuns {R5, R6}
    // gives "Calculating run 3 of 10: R7", then "2 done, 2 running, 6 waiting", then "Running: R5,
    // R6". When cancelled the first line becomes the cancel notice while the counts still follow.
    QString text = cancelled ? QStringLiteral("Cancelled: no further run is started.")
                             : QStringLiteral("Calculating run %1 of %2: %3")
                                   .arg(at.index)
                                   .arg(at.count)
                                   .arg(at.runId);
    text += QStringLiteral("\n%1 done, %2 running, %3 waiting")
                .arg(at.done)
                .arg(at.running)
                .arg(at.waiting);
    // The third line appears only while some run is going on.
    if (!at.runningRuns.isEmpty()) {
        text += QStringLiteral("\nRunning: ") + at.runningRuns.join(QStringLiteral(", "));
    }
    return text;
}

/// Shows a grid column's values centred.
class CentredDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base class has filled the option, so it overrides any alignment the model
        // supplies.
        option->displayAlignment = Qt::AlignCenter;
    }
};

/// A label whose click toggles a check box.
class ToggleLabel : public QLabel
{
public:
    ToggleLabel(const QString &text, QCheckBox &check, QWidget *parent)
        : QLabel(text, parent), m_check(check)
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The base handler runs first; click() then toggles the box and emits clicked, so a click
        // on the label runs the same handler as a click on the box.
        m_check.click();
    }

private:
    // Held by reference, so the box must outlive the label; in this window both are children of
    // the same group box.
    QCheckBox &m_check;
};

/// The tables the run browser opens when it is activated, in this order.
const char *const scenarioTables[] = {
    "tblSubstancesLookup",   "tblLocations",
    "tblDrainageRunoff",     "tblSchemes",
    "tblMeteoStationsMD",    "tblMeteoStations",
    "tblMeteoData",          "tblMeteoDataMD",
    "qryLocationWaterBody",  "qryWaterBodyLocationCombination",
    "tblWaterBodies",        "tblHydrologyWatercourse",
    "tblLocationxWaterBody", "tblHydrologyPond",
    "tblSediment",           "tblSedimentxBuildingBlock",
    "tblBuildingBlocks",     "tblSimulationParameters",
    "tblApplications",       "tblApplicationSchemes",
    "tblSubstance_Macro",    "tblSegmentOutput",
    "tblHydrologyOutput",    "tblHydrologyOptions",
    "tblInitialConcWL",      "tblInitialConcSediment",
};

// A named push button with a tool tip, owned by parent.
QPushButton *button(const QString &name, const QString &caption, const QString &hint,
                    QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

} // namespace

template <typename Fn> bool TfrmMain::guarded(Fn &&action)
{
    // runGuarded gets the window's prompter; callers use the returned bool to tell whether the
    // action went through.
    return runGuarded(m_env.prompter, std::forward<Fn>(action));
}

TfrmMain::TfrmMain(const RunBrowserEnvironment &environment, QWidget *parent)
    : QDialog(parent), m_env(environment)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("KELDAR"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(800, 580);
    resize(800, 640);

    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mmnMain_Keldar"));
    layout->setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar is built before the menus because the input-file menu item copies the enabled
    // state and tool tip of m_actCreateInput, which must exist by then.
    buildToolBar(*toolBar);
    buildMenus(*menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(buildBrowseGroup(), 2);
    m_editor = new RunEditor(m_env, this);
    // The run editor's "..." buttons open the scenario editors, which this window drives.
    const std::pair<const char *, void (TfrmMain::*)()> editorButtons[] = {
        {"btnLocations", &TfrmMain::btnLocationsClick},
        {"btnSubstances", &TfrmMain::btnSubstancesClick},
        {"btnApplicationSchemes", &TfrmMain::btnApplicationSchemesClick}};
    // Each button found by name is enabled, its tool tip cleared and tied to this window's
    // handler; a name the editor lacks is skipped.
    for (const auto &[name, handler] : editorButtons) {
        if (auto *button = m_editor->findChild<QPushButton *>(QLatin1String(name))) {
            button->setEnabled(true);
            button->setToolTip(QString());
            connect(button, &QPushButton::clicked, this, handler);
        }
    }
    layout->addWidget(m_editor, 3);
    connect(m_editor, &RunEditor::viewErrorFileRequested, this, &TfrmMain::mniErrorFileClick);
    connect(m_editor, &RunEditor::viewConsoleFileRequested, this, &TfrmMain::mniConsoleFileClick);
    // The editor's notice comes back into its own updateSegmentButtons through this window.
    connect(m_editor, &RunEditor::controlStatesChanged, this,
            [this] { m_editor->updateSegmentButtons(); });

    db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
    // Both a move of the current row and a reset of the whole set lead to currentRunChanged.
    connect(&runs, &db::DataSet::currentChanged, this, &TfrmMain::currentRunChanged);
    connect(&runs, &db::DataSet::reset, this, &TfrmMain::currentRunChanged);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildToolBar(QToolBar &toolBar)
{
    toolBar.setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar.setMovable(false);
    auto add = [this, &toolBar](const QString &name, const QString &caption, const QString &hint) {
        QAction *action = toolBar.addAction(caption);
        action->setObjectName(name);
        action->setToolTip(hint);
        return action;
    };
    QAction *projects = add(QStringLiteral("sbtProjects"), QStringLiteral(" Projects "),
                            QStringLiteral("Return to projects"));
    m_actCreateInput = add(QStringLiteral("btnCreateInput"), QStringLiteral(" View Inputfile "),
                           QStringLiteral("View *.txw input file of selected run"));
    m_actCalculate = add(QStringLiteral("btnCalculateSelected"), QStringLiteral(" Calculation "),
                         QStringLiteral("Calculate selected runs\n\rOld results of selected runs "
                                        "are moved to the recyclebin"));
    auto *runsAtOnceLabel = new QLabel(QStringLiteral(" Runs at once "), &toolBar);
    m_spnRunsAtOnce = new QSpinBox(&toolBar);
    m_spnRunsAtOnce->setObjectName(QStringLiteral("spnRunsAtOnce"));
    // The upper limit comes from Settings; a stored value outside 1..maximum is clamped by the
    // spin box.
    m_spnRunsAtOnce->setRange(1, Settings::maximumRunsAtOnce());
    m_spnRunsAtOnce->setValue(m_env.settings ? m_env.settings->runsAtOnce()
                                             : std::max(1, QThread::idealThreadCount()));
    m_spnRunsAtOnce->setToolTip(QStringLiteral("How many model runs a calculation runs at the "
                                               "same time (at most; the machine has %1 cores)")
                                    .arg(QThread::idealThreadCount()));
    // Disabled without a worker pool, where the calculation uses the single runner instead.
    m_spnRunsAtOnce->setEnabled(m_env.pool != nullptr);
    runsAtOnceLabel->setBuddy(m_spnRunsAtOnce);
    runsAtOnceLabel->setToolTip(m_spnRunsAtOnce->toolTip());
    toolBar.addWidget(runsAtOnceLabel);
    toolBar.addWidget(m_spnRunsAtOnce);
    // Each change is stored at once in the settings, when there are any.
    connect(m_spnRunsAtOnce, &QSpinBox::valueChanged, this, [this](int runs) {
        if (m_env.settings) {
            m_env.settings->setRunsAtOnce(runs);
        }
    });
    toolBar.addSeparator();
    QAction *help =
        add(QStringLiteral("btnHelp"), QStringLiteral(" Help"), QStringLiteral("Goto the help"));
    toolBar.addSeparator();
    QAction *close = add(QStringLiteral("sbtClose"), QStringLiteral(" Close"),
                         QStringLiteral("Closes the application"));
    connect(projects, &QAction::triggered, this, &TfrmMain::sbtProjectsClick);
    connect(m_actCreateInput, &QAction::triggered, this, &TfrmMain::btnCreateInputClick);
    connect(m_actCalculate, &QAction::triggered, this, &TfrmMain::btnCalculateSelectedClick);
    connect(help, &QAction::triggered, this, &TfrmMain::btnHelpClick);
    connect(close, &QAction::triggered, this, &TfrmMain::sbtCloseClick);
}

void TfrmMain::buildMenus(QMenuBar &menuBar)
{
    // handler may be a member function pointer or a lambda; connect takes either, with this window
    // as the context.
    auto item = [this](QMenu *menu, const QString &name, const QString &caption, auto handler) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu *file = menuBar.addMenu(QStringLiteral("&File"));
    item(file, QStringLiteral("mniClose"), QStringLiteral("&Close"), &TfrmMain::sbtCloseClick);

    QMenu *scenario = menuBar.addMenu(QStringLiteral("&Edit Scenario"));
    item(scenario, QStringLiteral("mniProjects"), QStringLiteral("&Projects..."),
         &TfrmMain::sbtProjectsClick);
    item(scenario, QStringLiteral("mniLocations"), QStringLiteral("&Locations..."),
         &TfrmMain::btnLocationsClick);
    item(scenario, QStringLiteral("mniSubstance"), QStringLiteral("&Substance..."),
         &TfrmMain::btnSubstancesClick);
    item(scenario, QStringLiteral("mniApplicationSchemes"),
         QStringLiteral("&Application Schemes..."), &TfrmMain::btnApplicationSchemesClick);
    item(scenario, QStringLiteral("mniInitialConditions"),
         QStringLiteral("&Initial conditions for pesticides..."),
         [this] { m_editor->btnInitialConditionsClick(); });

    QMenu *view = menuBar.addMenu(QStringLiteral("&View"));
    QAction *input = item(view, QStringLiteral("mniInputFile"), QStringLiteral("&Input File..."),
                          &TfrmMain::btnCreateInputClick);
    // The View menu's input-file item mirrors the tool-bar action; the changed signal keeps its
    // enabled state and tool tip in step.
    input->setEnabled(m_actCreateInput->isEnabled());
    input->setToolTip(m_actCreateInput->toolTip());
    connect(m_actCreateInput, &QAction::changed, input, [this, input] {
        input->setEnabled(m_actCreateInput->isEnabled());
        input->setToolTip(m_actCreateInput->toolTip());
    });
    view->addSeparator();
    item(view, QStringLiteral("mniReportFile"), QStringLiteral("&Report File..."),
         &TfrmMain::btnReportClick);
    item(view, QStringLiteral("mniSummaryOutputFile"), QStringLiteral("&Summary output file..."),
         &TfrmMain::mniSummaryOutputFileClick);
    view->addSeparator();
    item(view, QStringLiteral("mniLogFile"), QStringLiteral("&Log File..."),
         &TfrmMain::mniLogFileClick);
    item(view, QStringLiteral("mniErrorFile"), QStringLiteral("&Error File..."),
         &TfrmMain::mniErrorFileClick);
    item(view, QStringLiteral("mniConsoleFile"), QStringLiteral("Model &console output..."),
         &TfrmMain::mniConsoleFileClick);

    QMenu *runs = menuBar.addMenu(QStringLiteral("&Runs"));
    item(runs, QStringLiteral("mniSelectallRuns"), QStringLiteral("&Select all Runs"),
         &TfrmMain::mniSelectallRunsClick);
    item(runs, QStringLiteral("mniDeselectallRuns"), QStringLiteral("&Deselect all Runs"),
         &TfrmMain::mniDeselectallRunsClick);
    runs->addSeparator();
    QAction *deleteOutput = item(runs, QStringLiteral("mniDeleteoutputofselectedRun"),
                                 QStringLiteral("Delete &output of selected Run"),
                                 &TfrmMain::mniDeleteoutputofselectedRunClick);
    deleteOutput->setToolTip(QStringLiteral("Remove files, to the recyclebin"));
    deleteOutput->setStatusTip(deleteOutput->toolTip());
    // Offered only with runs in the set. When runs were made qryRuns stands on a new run, so the
    // window takes it up with currentRunChanged.
    item(runs, QStringLiteral("mniRunsFromTable"), QStringLiteral("Runs from &table..."), [this] {
        bool made = false;
        if (hasRuns()) {
            guarded([&] { made = showRunsFromTable(m_env, this); });
        }
        if (made) {
            currentRunChanged();
        }
    });
    runs->addSeparator();
    m_mniWindowsPaths = runs->addAction(QStringLiteral("&Windows paths in input files"));
    m_mniWindowsPaths->setObjectName(QStringLiteral("mniWindowsPaths"));
    m_mniWindowsPaths->setCheckable(true);
    // Unchecked when there are no settings.
    m_mniWindowsPaths->setChecked(m_env.settings && m_env.settings->windowsPathsInInputFiles());
    m_mniWindowsPaths->setToolTip(
        QStringLiteral("Name other files in input files as a model on Windows reads them"));
    connect(m_mniWindowsPaths, &QAction::toggled, this, &TfrmMain::mniWindowsPathsClick);
    runs->setToolTipsVisible(true);

    QMenu *graphs = menuBar.addMenu(QStringLiteral("&Graphs"));
    item(graphs, QStringLiteral("mniGraphs"), QStringLiteral("&Graphs..."),
         &TfrmMain::btnGraphsClick);
    graphs->setToolTipsVisible(true);
    scenario->setToolTipsVisible(true);

    QMenu *help = menuBar.addMenu(QStringLiteral("&Help"));
    item(help, QStringLiteral("mniContentandIndex"), QStringLiteral("&Contents and Index"),
         &TfrmMain::mniContentandIndexClick);
    help->addSeparator();
    item(help, QStringLiteral("mniAbout"), QStringLiteral("&About..."), &TfrmMain::mniAboutClick);
}

QGroupBox *TfrmMain::buildBrowseGroup()
{
    auto *box = new QGroupBox(QStringLiteral(" Browse Runs "), this);
    box->setObjectName(QStringLiteral("grbKeldarProjects"));
    auto *layout = new QHBoxLayout(box);

    db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
    // Five columns of qryRuns, each given by field name and caption; the field Locked is shown as
    // "Focus run".
    m_gridModel =
        new DataSetTableModel(runs, m_env.prompter,
                              {{QStringLiteral("RunID"), QStringLiteral("RunID"), true},
                               {QStringLiteral("Selected"), QStringLiteral("Selected"), true},
                               {QStringLiteral("Locked"), QStringLiteral("Focus run"), true},
                               {QStringLiteral("Name"), QStringLiteral("Name"), true},
                               {QStringLiteral("RunResults"), QStringLiteral("Results"), true}},
                              this);
    auto *gridArea = new QWidget(box);
    auto *stack = new QStackedLayout(gridArea);
    // StackAll keeps the grid and the wait label in the same area, with the current widget, the
    // grid, on top.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_grid = new QTableView(gridArea);
    m_grid->setObjectName(QStringLiteral("grdRuns"));
    m_grid->setModel(m_gridModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    auto *centred = new CentredDelegate(m_grid);
    // Columns 0 and 4 are RunID and Results.
    m_grid->setItemDelegateForColumn(0, centred);
    m_grid->setItemDelegateForColumn(4, centred);
    // The widths of the original layout, a little wider for today's fonts.
    const int widths[] = {80, 60, 70, 230, 90};
    // Five widths for the five model columns; the loop bound must change with the array.
    for (int column = 0; column < 5; ++column) {
        m_grid->setColumnWidth(column, widths[column]);
    }
    followCurrentRow(*m_grid, *m_gridModel, m_env.prompter);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmMain::grdRunsDblClick);
    m_waitLabel = new QLabel(QStringLiteral("Wait for grid to be displayed ..."), gridArea);
    m_waitLabel->setObjectName(QStringLiteral("Label8"));
    m_waitLabel->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_grid);
    stack->addWidget(m_waitLabel);
    stack->setCurrentWidget(m_grid);
    layout->addWidget(gridArea, 1);

    auto *side = new QVBoxLayout;
    m_navigator = new NavigatorBar(runs, m_env.prompter, box);
    m_navigator->setObjectName(QStringLiteral("navRunsFull"));
    m_navigator->setConfirmDelete(false); // the rules ask "Delete record ?" themselves
    connect(m_navigator, &NavigatorBar::clicked, this, &TfrmMain::navRunsFullClick);
    side->addWidget(m_navigator);
    m_btnReport = button(QStringLiteral("btnReport"), QStringLiteral("Report"),
                         QStringLiteral("Shows a report of the selected run"), box);
    m_btnGraphs =
        button(QStringLiteral("btnGraphs"), QStringLiteral("Graphs"),
               QStringLiteral("Show predefined graphs of the selected run"), box);
    m_btnCopy = button(QStringLiteral("btnCopy"), QStringLiteral("Copy"),
                       QStringLiteral("Copies the selected run"), box);
    // The check box's caption continues in the label below it, and clicking that label toggles the
    // box.
    m_cbxGraphicalOutput = new QCheckBox(QStringLiteral("All files for graphical"), box);
    m_cbxGraphicalOutput->setObjectName(QStringLiteral("cbxGraphicalOutput"));
    const QString selectedOnly = QStringLiteral("Only 'Selected' Runs will be affected");
    m_cbxGraphicalOutput->setToolTip(selectedOnly);
    auto *graphicalLabel =
        new ToggleLabel(QStringLiteral("output selected"), *m_cbxGraphicalOutput, box);
    graphicalLabel->setObjectName(QStringLiteral("lblGraphicalOutput"));
    graphicalLabel->setToolTip(selectedOnly);
    side->addWidget(m_btnReport);
    side->addWidget(m_btnGraphs);
    side->addWidget(m_cbxGraphicalOutput);
    side->addWidget(graphicalLabel);
    side->addWidget(m_btnCopy);
    side->addStretch(1);
    layout->addLayout(side);

    connect(m_btnReport, &QPushButton::clicked, this, &TfrmMain::btnReportClick);
    connect(m_btnGraphs, &QPushButton::clicked, this, &TfrmMain::btnGraphsClick);
    connect(m_btnCopy, &QPushButton::clicked, this, &TfrmMain::btnCopyClick);
    // clicked, not toggled: only user clicks, including those through the label, apply the preset,
    // while setChecked does not.
    connect(m_cbxGraphicalOutput, &QCheckBox::clicked, this, &TfrmMain::cbxGraphicalOutputClick);
    return box;
}

bool TfrmMain::hasRuns() const
{
    const db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
    // A closed set counts as having no runs.
    return runs.isOpen() && runs.recordCount() > 0;
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show while m_firstActivation is set activates the window; FormActivate clears the
    // flag, so later shows do nothing more here.
    if (m_firstActivation) {
        FormActivate();
    }
}

void TfrmMain::OpenScenarioTables()
{
    db::TdmKeldar &dm = m_env.dm;
    // The ranges go on the fields before the tables open: a range can then name a column that
    // only some of the data sets over its table show.
    if (m_firstActivation) {
        db::LoadParameterRanges(dm, m_env.paths.parameterRangeFilePath());
        // Cleared at once, so a later call to OpenScenarioTables does not load the ranges again.
        m_firstActivation = false;
    }
    // Opened unfiltered, in the order of scenarioTables.
    for (const char *name : scenarioTables) {
        dm.OpenUnfiltered(dm.dataSet(QString::fromLatin1(name)));
    }
    // The runs are filtered to the current project only after all scenario tables are open.
    db::FilterRunsOfCurrentMap(dm);
    // The run files folder is checked only when the project has runs.
    if (hasRuns()) {
        db::CheckRunFilesFolder(dm);
    }
    dm.OpenUnfiltered(dm.dataSet(QStringLiteral("tblCrops")));
}

void TfrmMain::CloseScenarioTables()
{
    db::TdmKeldar &dm = m_env.dm;
    for (const char *name : scenarioTables) {
        // tblSediment stays open while the other scenario tables close.
        if (qstrcmp(name, "tblSediment") != 0) {
            dm.CloseIfOpen(dm.dataSet(QString::fromLatin1(name)));
        }
    }
    // Also closes qryRuns, qryWaterbody and tblCrops when they are open.
    for (const char *name : {"qryRuns", "qryWaterbody", "tblCrops"}) {
        dm.CloseIfOpen(dm.dataSet(QString::fromLatin1(name)));
    }
}

void TfrmMain::FormActivate()
{
    const WaitCursor wait;
    guarded([this] {
        db::TdmKeldar &dm = m_env.dm;
        // The two project tables open unfiltered ahead of the scenario tables.
        dm.OpenUnfiltered(dm.dataSet(QStringLiteral("tblProjects")));
        dm.OpenUnfiltered(dm.dataSet(QStringLiteral("tblMapxProject")));
        OpenScenarioTables();
    });
    // Cleared even when opening failed, so currentRunChanged, which returns at once while the flag
    // is set, works from here on and the activation is not repeated.
    m_firstActivation = false;
    // The choice lists are filled from the tables just opened.
    m_editor->loadLookups();
    if (hasRuns()) {
        {
            // The walk over the runs ends with one notice of the current run; the window takes
            // that run up once, below.
            const QScopedValueRollback<bool> quiet(m_inRunChange, true);
            guarded([this] { db::UpdateAllRunResults(m_env.dm); });
        }
        // Runs after the rollback has put m_inRunChange back to false, so this one call does the
        // work.
        currentRunChanged();
    } else {
        // With no runs the editor pages stay disabled and the user is told how to make the first
        // run.
        m_editor->pages().setEnabled(false);
        m_env.prompter.tell(MessageKind::Information,
                            QStringLiteral("No runs yet in project. Create runs with + button "
                                           "first."));
    }
    // The project the user opened: a sub-project may belong to more than one project, and the
    // current sub-project need not be one of this project's.
    db::DataSet &maps = m_env.dm.dataSet(QStringLiteral("tblKeldarMap"));
    if (maps.isOpen() && maps.currentIndex() >= 0) {
        setWindowTitle(QStringLiteral("KELDAR project : ") + maps.text(QStringLiteral("Name")));
    }
    // States are set last, after the title and the run have been taken up.
    UpdateControlStates();
}

void TfrmMain::currentRunChanged()
{
    db::TdmKeldar &dm = m_env.dm;
    // Does nothing while a change is already being handled, before the first activation, or while
    // a run insert is pending in the data module.
    if (m_inRunChange || m_firstActivation || dm.state().runInsertPending) {
        return;
    }
    // Set for the whole handler so notices raised by the locate and the reopen below do not call
    // back in; cleared at the end.
    m_inRunChange = true;
    const WaitCursor wait;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    const bool rows = hasRuns();
    m_editor->pages().setEnabled(rows);
    // Only a current row that is not being inserted is taken up.
    if (rows && runs.currentIndex() >= 0 && runs.state() != db::DataSetState::Insert) {
        db::DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
        // The run's sub-project must be found in tblProjects; if it is not, the editor is not told
        // of the run.
        const bool found =
            projects.isOpen() &&
            projects.locate(QStringLiteral("ProjectID"), runs.value(QStringLiteral("ProjectID")));
        if (found) {
            guarded([&] {
                db::SetPondOption(dm);
                db::DataSet &combination =
                    dm.dataSet(QStringLiteral("qryWaterBodyLocationCombination"));
                // The query is closed, given the run's LocationCode as pCode and reopened, so it
                // shows the combinations for the run's location.
                combination.close();
                combination.setParam(QStringLiteral("pCode"),
                                     runs.value(QStringLiteral("LocationCode")));
                combination.open();
            });
            m_editor->runChanged();
        }
    }
    // States are recomputed even when no run was taken up, for example when the set became empty.
    UpdateControlStates();
    m_inRunChange = false;
}

void TfrmMain::UpdateControlStates()
{
    db::TdmKeldar &dm = m_env.dm;
    m_editor->updateSegmentButtons();
    bool focus = false;
    // A failing focus check leaves focus false.
    guarded([&] { focus = db::RefreshFocusFlag(dm); });
    // Copying is offered only outside a Focus project and with runs.
    m_btnCopy->setEnabled(!focus && hasRuns());
    if (focus) {
        // In a Focus project the navigator only moves; insert, delete, post and cancel are hidden.
        m_navigator->setVisibleButtons({NavButton::First, NavButton::Last});
    } else {
        m_navigator->setVisibleButtons({NavButton::First, NavButton::Last, NavButton::Insert,
                                        NavButton::Delete, NavButton::Post, NavButton::Cancel});
    }
    m_editor->setFocusProject(focus);
    m_editor->pages().setEnabled(hasRuns());

    bool available = false;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    // The result is looked up only for a current run that is not being edited; otherwise Report
    // stays disabled.
    if (hasRuns() && runs.currentIndex() >= 0 && !runs.isEditing()) {
        guarded([&] { available = db::UpdateRunResult(dm); });
    }
    // Report is enabled only when UpdateRunResult answered true.
    m_btnReport->setEnabled(available);
}

// --- selecting, creating, copying runs ---------------------------------------------------------

void TfrmMain::grdRunsDblClick()
{
    // The grid is read-only; a double click toggles the run's Selected flag.
    guarded([this] { db::ToggleRunSelected(m_env.dm); });
}

void TfrmMain::mniSelectallRunsClick()
{
    guarded([this] { db::SetAllRunsSelected(m_env.dm, true); });
}

void TfrmMain::mniDeselectallRunsClick()
{
    guarded([this] { db::SetAllRunsSelected(m_env.dm, false); });
}

void TfrmMain::navRunsFullClick(NavButton pressed)
{
    db::TdmKeldar &dm = m_env.dm;
    if (pressed == NavButton::Insert) {
        // Insert makes a project with a run. If that fails and qryRuns is left in insert state,
        // the insert is cancelled so no half-made row stays.
        const bool created = guarded([&] { db::CreateProjectWithRun(dm, m_env.clock); });
        db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
        if (!created && runs.state() == db::DataSetState::Insert) {
            guarded([&] { runs.cancel(); });
        }
        currentRunChanged();
    } else if (pressed == NavButton::Cancel) {
        // Cancel also drops pending edits of the run's simulation parameters.
        guarded([&] { dm.dataSet(QStringLiteral("tblSimulationParameters")).cancel(); });
        UpdateControlStates();
    } else {
        // Other buttons change the current run or its state; the control states follow.
        UpdateControlStates();
    }
}

void TfrmMain::btnCopyClick()
{
    if (!hasRuns()) {
        return;
    }
    const WaitCursor wait;
    // currentRunChanged follows whether or not the copy succeeded.
    guarded([this] { db::CopyCurrentRun(m_env.dm); });
    currentRunChanged();
}

void TfrmMain::cbxGraphicalOutputClick()
{
    if (!hasRuns()) {
        return;
    }
    const WaitCursor wait;
    guarded([this] {
        // Applies to all selected runs, not only the current one, as the check box's tool tip
        // says.
        calc::ApplyOutputPresetToSelectedRuns(m_env.dm, m_cbxGraphicalOutput->isChecked());
    });
}

// --- files, report and calculation of the current run ------------------------------------------

void TfrmMain::PrepareCurrentRun()
{
    // Not guarded here: callers wrap it, so a failure ends their action.
    if (!hasRuns()) {
        return;
    }
    const WaitCursor wait;
    calc::PrepareOptions options;
    options.graphicalOutput = m_cbxGraphicalOutput->isChecked();
    // closingProgram tells the preparation whether the program is closing; sbtCloseClick and
    // sbtProjectsClick set the flag before close.
    options.closingProgram = m_closeProgram;
    calc::PrepareCurrentRun(m_env.dm, options);
    // The editor's segment lists and hydrology curves are refilled after preparation.
    m_editor->FillSegmentLists();
    m_editor->SyncHydrologyCurves();
}

void TfrmMain::showRunFile(const QString &fileName)
{
    // An empty name shows nothing.
    if (fileName.isEmpty()) {
        return;
    }
    // The viewer gets a callback that hands text to StoreSummaryText; the service lives until
    // ShowTextFile returns.
    report::ReportService service(m_env.dm);
    ShowTextFile(fileName, this,
                 [&service](const QString &text) { service.StoreSummaryText(text); });
}

void TfrmMain::btnCreateInputClick()
{
    if (!hasRuns()) {
        return;
    }
    db::TdmKeldar &dm = m_env.dm;
    guarded([&] {
        db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
        // Pending edits are posted so the Selected value read next and the prepared input are
        // current.
        dm.PostIfEditing(runs);
        // Only a selected run gets an input file; a double click on the grid selects it.
        if (!db::isRunSelected(runs.text(QStringLiteral("Selected")))) {
            m_env.prompter.tell(MessageKind::Plain,
                                QStringLiteral("Select the run first \n\r(double click on the run "
                                               "to set selected to Yes)"));
            return;
        }
        calc::PrepareOptions options;
        options.graphicalOutput = m_cbxGraphicalOutput->isChecked();
        const calc::PreparedRun prepared = calc::PrepareCurrentRun(dm, options);
        m_editor->FillSegmentLists();
        const QString folder = db::RunFilesFolder(dm);
        // Without a run id or a run files folder there is nothing to write.
        if (prepared.runId.isEmpty() || folder.isEmpty()) {
            return;
        }
        txw::TKeldarExportFiles writer(m_env.prompter, exportEnvironment());
        // The file is shown only when it was written.
        if (writer.WriteInputFile(calc::LoadRunInput(dm, prepared, folder))) {
            showRunFile(db::InputFileName(dm));
        }
    });
}

void TfrmMain::btnCalculateSelectedClick()
{
    // m_calculationBusy blocks a second start while events are processed during a calculation.
    if (!hasRuns() || m_calculationBusy) {
        return;
    }
    db::TdmKeldar &dm = m_env.dm;
    // Pending run edits must post; otherwise nothing is calculated.
    if (!guarded([&] { dm.PostIfEditing(dm.dataSet(QStringLiteral("qryRuns"))); })) {
        return;
    }
    calc::CalculationSettings settings;
    settings.modelProgram = m_env.paths.modelExecutable();
    settings.prepare.graphicalOutput = m_cbxGraphicalOutput->isChecked();
    settings.exportEnvironment = exportEnvironment();
    settings.jobs = m_spnRunsAtOnce->value();

    QProgressDialog progress(QStringLiteral("Preparing the calculation ..."),
                             QStringLiteral("Cancel"), 0, 1, this);
    progress.setObjectName(QStringLiteral("dlgCalculationProgress"));
    progress.setWindowTitle(QStringLiteral("Calculation"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once; with auto close and auto reset off the dialog stays when the value reaches
    // the maximum.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Cancel starts no new run; the dialog stays while the runs going on end (the calculation
    // asks whether to end them).
    bool cancelled = false;
    // QProgressDialog links canceled to cancel, which resets and hides it; that link is cut so
    // canceled only raises the flag.
    disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
    connect(&progress, &QProgressDialog::canceled, this, [&cancelled] { cancelled = true; });

    calc::CalculationCallbacks callbacks;
    calc::CalculationProgress last;
    const auto showProgress = [&] {
        // A count of 0 would make the range 0..0, which QProgressDialog draws as a busy bar; at
        // least 1 keeps it a plain bar.
        progress.setMaximum(std::max(1, last.count));
        progress.setValue(last.done);
        progress.setLabelText(calculationProgressText(last, cancelled));
    };
    callbacks.progressChanged = [&](const calc::CalculationProgress &at) {
        last = at;
        showProgress();
        // Events are processed so the dialog repaints and Cancel can be pressed while the
        // calculation runs on this thread.
        QCoreApplication::processEvents();
    };
    callbacks.onSlice = [] { QCoreApplication::processEvents(); };
    callbacks.cancelRequested = [&] {
        QCoreApplication::processEvents();
        // Once set, the flag stays set; wasCanceled is read as well.
        cancelled = cancelled || progress.wasCanceled();
        if (cancelled) {
            showProgress();
        }
        return cancelled;
    };

    m_calculationBusy = true;
    {
        const WaitCursor wait;
        progress.show();
        guarded([&] {
            // With a worker pool the runs go to it; without one the single runner is used.
            if (m_env.pool) {
                calc::Calculation calculation(dm, m_env.prompter, *m_env.pool, m_env.recycler,
                                              settings);
                calculation.calculateSelected(callbacks);
            } else {
                calc::Calculation calculation(dm, m_env.prompter, m_env.runner, m_env.recycler,
                                              settings);
                calculation.calculateSelected(callbacks);
            }
        });
        // The dialog closes before the wait cursor's scope ends.
        progress.close();
    }
    // Cleared whatever the guarded calculation's outcome, so commands work again.
    m_calculationBusy = false;
    UpdateControlStates();
    // The run-status page shows the errors left by the calculation.
    m_editor->tbsRunStatusShow();
}

void TfrmMain::btnGraphsClick()
{
    if (hasRuns()) {
        // Pending run edits are posted before the graph choice opens; a failure there does not
        // stop it.
        guarded([&] { m_env.dm.PostIfEditing(m_env.dm.dataSet(QStringLiteral("qryRuns"))); });
        showGraphChoice(m_env.dm, m_env.prompter, this);
    }
}

void TfrmMain::btnReportClick()
{
    if (!hasRuns()) {
        return;
    }
    db::TdmKeldar &dm = m_env.dm;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    guarded([&] {
        dm.PostIfEditing(runs);
        // The RunID is taken before preparing; afterwards qryRuns is put back on that run with
        // notifications suspended, so no run change is handled for it.
        const QString runId = runs.text(QStringLiteral("RunID"));
        PrepareCurrentRun();
        report::ReportService service(dm);
        const report::SummaryReport report = service.BuildSummaryReport(runId);
        runs.suspendNotifications();
        runs.locate(QStringLiteral("RunID"), runId);
        runs.resumeNotifications();
        // A failed report shows its message and no report window.
        if (!report.ok) {
            m_env.prompter.tell(MessageKind::Error, report.errorMessage);
            return;
        }
        showReport(report.text(), runId, this);
    });
}

void TfrmMain::mniSummaryOutputFileClick()
{
    if (!hasRuns()) {
        return;
    }
    guarded([this] {
        db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
        // Only when RunResults reads AVAILABLE, in any letter case.
        if (runs.text(QStringLiteral("RunResults")).toUpper() == QLatin1String("AVAILABLE")) {
            showRunFile(db::SummaryFileName(m_env.dm));
        }
    });
}

void TfrmMain::mniErrorFileClick()
{
    if (hasRuns()) {
        guarded([this] { showRunFile(db::ErrorFileName(m_env.dm)); });
    }
}

txw::ExportEnvironment TfrmMain::exportEnvironment() const
{
    // m_mniWindowsPaths is null until buildMenus has run; until then the default path style stays.
    txw::ExportEnvironment environment = calc::CalculationSettings::defaultExportEnvironment();
    if (m_mniWindowsPaths) {
        environment.pathStyle =
            m_mniWindowsPaths->isChecked() ? txw::ModelPathStyle::Windows : txw::ModelPathStyle::Native;
    }
    return environment;
}

void TfrmMain::mniWindowsPathsClick(bool windows)
{
    if (m_env.settings) {
        // Stored at once in the settings, when there are any.
        m_env.settings->setWindowsPathsInInputFiles(windows);
    }
}

void TfrmMain::mniConsoleFileClick()
{
    if (hasRuns()) {
        guarded([this] {
            const QString inputFile = db::InputFileName(m_env.dm);
            if (!inputFile.isEmpty()) {
                // The console file's name is derived from the input file's; without an input file
                // nothing is shown.
                showRunFile(runs::ConsoleFileName(inputFile));
            }
        });
    }
}

void TfrmMain::mniLogFileClick()
{
    if (hasRuns()) {
        guarded([this] { showRunFile(db::EchoFileName(m_env.dm)); });
    }
}

void TfrmMain::mniDeleteoutputofselectedRunClick()
{
    if (!hasRuns()) {
        return;
    }
    db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
    const QString runId = runs.text(QStringLiteral("RunID"));
    // No is the default answer, so Enter keeps the output.
    if (m_env.prompter.ask(MessageKind::Confirmation,
                           QStringLiteral("Delete the output of run %1 ?\r\nIts files are moved "
                                          "to the recycle bin.")
                               .arg(runId),
                           {Button::Yes, Button::No}, Button::No) != Button::Yes) {
        return;
    }
    guarded([this] {
        // The run's result state is updated only when files were moved.
        if (db::RecycleRunOutputs(m_env.dm, m_env.recycler)) {
            db::UpdateRunResult(m_env.dm);
        }
    });
    // Status page and control states are refreshed even when recycling failed.
    m_editor->tbsRunStatusShow();
    UpdateControlStates();
}

// --- other commands and closing ----------------------------------------------------------------

void TfrmMain::btnHelpClick()
{
    // Help pages are named by file.
    showHelpPage(m_env.prompter, "run-browser.md");
}

void TfrmMain::mniContentandIndexClick()
{
    showHelpPage(m_env.prompter, "index.md");
}

void TfrmMain::mniAboutClick()
{
    // The About window shows the GUI version, the model version and the notice text.
    AboutWindow about({shell::guiVersionText(), shell::modelVersionText(), shell::noticeText()},
                      this);
    about.exec();
}

bool TfrmMain::readyForEditor()
{
    // An editor opens only with runs, outside a calculation, and after run edits have posted.
    if (!hasRuns() || m_calculationBusy) {
        return false;
    }
    db::TdmKeldar &dm = m_env.dm;
    return guarded([&dm] { dm.PostIfEditing(dm.dataSet(QStringLiteral("qryRuns"))); });
}

void TfrmMain::btnLocationsClick()
{
    if (!readyForEditor()) {
        return;
    }
    db::TdmKeldar &dm = m_env.dm;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    // The RunID is kept to find the run again after the runs are filtered anew.
    const QVariant runId = runs.value(QStringLiteral("RunID"));
    {
        // The editor is modal and destroyed before the data sets are reopened.
        LocationEditor editor(dm, m_env.prompter, this);
        editor.exec();
    }
    // The editor may have renamed, added or removed locations and links: show them again.
    const WaitCursor wait;
    guarded([&] {
        // Filtering may move the cursor, so the run is located again before its LocationCode is
        // read.
        db::FilterRunsOfCurrentMap(dm);
        runs.locate(QStringLiteral("RunID"), runId);
        db::DataSet &locations = dm.dataSet(QStringLiteral("tblLocations"));
        locations.close();
        locations.open();
        locations.locate(QStringLiteral("LocationCode"),
                         runs.value(QStringLiteral("LocationCode")));
        db::DataSet &combination = dm.dataSet(QStringLiteral("qryWaterBodyLocationCombination"));
        combination.close();
        combination.setParam(QStringLiteral("pCode"), runs.value(QStringLiteral("LocationCode")));
        combination.open();
        reopenDataSets(dm, {"tblLocationxWaterBody", "tblSchemes"});
    });
    // Lookups first, then the run is taken up, then prepared; the preparation is guarded on its
    // own.
    m_editor->loadLookups();
    currentRunChanged();
    guarded([this] { PrepareCurrentRun(); });
}

void TfrmMain::btnSubstancesClick()
{
    db::TdmKeldar &dm = m_env.dm;
    // tblProjects is posted too before the substance editor opens.
    if (!readyForEditor() ||
        !guarded([&] { dm.PostIfEditing(dm.dataSet(QStringLiteral("tblProjects"))); })) {
        return;
    }
    showSubstanceEditor(dm, m_env.prompter, this);
    // The editor may have added, renamed or removed substances: show the list again, on the
    // run's sub-project and its substance.
    guarded([&] { reopenDataSets(dm, {"tblSubstancesLookup", "tblProjects"}); });
    m_editor->loadLookups();
    // currentRunChanged locates the sub-project again; then the run's substance is made current.
    currentRunChanged();
    guarded([&] { db::LocateRunSubstance(dm); });
}

void TfrmMain::btnApplicationSchemesClick()
{
    if (!readyForEditor()) {
        return;
    }
    db::TdmKeldar &dm = m_env.dm;
    // The scheme editor gets the spray drift tools built from the runner and paths.
    showApplicationSchemeEditor(
        dm, m_env.prompter, sprayDriftTools(dm, m_env.prompter, m_env.runner, m_env.paths), this);
    // The editor may have added, renamed or removed schemes: show them again.
    guarded([&] {
        reopenDataSets(dm, {"tblSchemes"});
        // tblWaterBodies is opened unfiltered again after the schemes reopen.
        dm.OpenUnfiltered(dm.dataSet(QStringLiteral("tblWaterBodies")));
    });
    m_editor->loadLookups();
    currentRunChanged();
}

void TfrmMain::sbtCloseClick()
{
    // The flag decides the close question, what FormClose closes, and the dialog's result.
    m_closeProgram = true;
    close();
}

void TfrmMain::sbtProjectsClick()
{
    m_closeProgram = false;
    close();
}

void TfrmMain::reject()
{
    // Escape ends here; close() sends it through closeEvent and its question instead of rejecting
    // at once, with m_closeProgram as last set.
    close();
}

bool TfrmMain::FormClose()
{
    // No closing while a calculation runs.
    if (m_calculationBusy) {
        return false;
    }
    db::TdmKeldar &dm = m_env.dm;
    // Run edits must post before the window may close.
    if (!guarded([&] { dm.PostIfEditing(dm.dataSet(QStringLiteral("qryRuns"))); })) {
        return false;
    }
    const QString question =
        m_closeProgram ? QStringLiteral("Close GUI ?") : QStringLiteral("Return to Projects ?");
    if (m_env.prompter.ask(MessageKind::Confirmation, question, {Button::Yes, Button::No},
                           Button::Yes) != Button::Yes) {
        return false;
    }
    // The current run is prepared before closing; a failure there does not stop the close.
    guarded([this] { PrepareCurrentRun(); });
    guarded([&] {
        CloseScenarioTables();
        // The project tables stay open when returning to projects.
        if (m_closeProgram) {
            dm.CloseIfOpen(dm.dataSet(QStringLiteral("tblMapxProject")));
            dm.CloseIfOpen(dm.dataSet(QStringLiteral("tblProjects")));
        }
    });
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Accepted when the program closes, Rejected when returning to projects.
    done(m_closeProgram ? QDialog::Accepted : QDialog::Rejected);
}

bool ShowRunBrowser(const RunBrowserEnvironment &environment, QWidget *owner)
{
    TfrmMain window(environment, owner);
    window.exec();
    // The window's closeProgram answer tells the caller whether to end the program or return to
    // projects.
    return window.closeProgram();
}

} // namespace keldar::app
