/*
 * Lets the user pick what to compare the current run with: either a calculated run, browsed
 * through a projects data set and a runs data set, or measured water and sediment data files
 * loaded into m_measured. The measured files are offered only when the selection allows them. The
 * constructor opens both comparison data sets and the destructor closes them, so they are open
 * only while the dialog lives. prefill loads a named file and shows its first time or place, and
 * chooseFromList offers the loaded values in a list picker. bbtViewClick writes the outcome into
 * the shared CompareSelection before accepting. WindowComparisonDialogs runs this dialog, the
 * other pickers and the graph windows modally for the comparison cycle.
 */
#include "app/graphs/TfrmSelectCompareRun.h"

#include "app/graphs/CompareGraphs.h"
#include "app/graphs/TfrmSelectAnything.h"
#include "app/graphs/TfrmSelectTimestep.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/NavigatorBar.h"
#include "core/database/TdmKeldar.h"
#include "core/graphs/GraphRun.h"
#include "core/shell/Numbers.h"
#include "core/txw/RunInputLoader.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

// Data sets are looked up in the data module by these names; the constructor opens them and the
// destructor closes them by the same names.
const QString projectsName = QStringLiteral("tblCompareProjects");
const QString runsName = QStringLiteral("qryCompareRuns");
const QString dataFilter = QStringLiteral("Data files (*.dat);;All files (*)");

// Display-only fields: code sets their text, and the user can select it but cannot type into it.
QLineEdit *readOnlyEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// Builds a grid over ds that shows whole rows, allows one selection and offers no editing. The
// model is parented to the grid, so it is deleted with the grid.
QTableView *browseGrid(db::DataSet &ds, Prompter &prompter, std::vector<GridColumn> columns,
                       const QString &name, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    auto *model = new DataSetTableModel(ds, prompter, std::move(columns), grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    followCurrentRow(*grid, *model, prompter);
    return grid;
}

// Only the four moving buttons are made visible; these browsers are for moving through records.
NavigatorBar *browseNavigator(db::DataSet &ds, Prompter &prompter, QWidget *parent)
{
    auto *navigator = new NavigatorBar(ds, prompter, parent);
    navigator->setVisibleButtons(
        {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last});
    return navigator;
}

} // namespace

TfrmSelectCompareRun::TfrmSelectCompareRun(db::TdmKeldar &dm, Prompter &prompter,
                                           CompareSelection &selection, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_selection(selection), m_measured(prompter)
{
    setObjectName(QStringLiteral("TfrmSelectCompareRun"));
    setWindowTitle(QStringLiteral("Select run to compare with"));

    db::DataSet &projects = m_dm.dataSet(projectsName);
    db::DataSet &runs = m_dm.dataSet(runsName);
    // Projects open without a filter and the cursor moves to the first one, so the runs list
    // starts with that project's runs. With no projects, -1 is passed as the MapID.
    m_dm.OpenUnfiltered(projects);
    projects.first();
    m_dm.openRunsOfProject(runs,
                           projects.isEmpty() ? -1 : projects.integer(QStringLiteral("MapID")));

    auto *top = new QGridLayout;
    // qryRuns holds the current run and is only read here; if it is closed or empty, both fields
    // stay blank.
    db::DataSet &current = m_dm.dataSet(QStringLiteral("qryRuns"));
    const bool hasRun = current.isOpen() && !current.isEmpty();
    auto *runId = readOnlyEdit(QStringLiteral("edtCurrentRunID"), this);
    runId->setText(hasRun ? current.text(QStringLiteral("RunID")) : QString());
    auto *runName = readOnlyEdit(QStringLiteral("edtCurrentRunName"), this);
    runName->setText(hasRun ? current.text(QStringLiteral("Name")) : QString());
    auto *idLabel = new QLabel(QStringLiteral("Current RunID :"), this);
    auto *nameLabel = new QLabel(QStringLiteral("Current Run name :"), this);
    idLabel->setBuddy(runId);
    nameLabel->setBuddy(runName);
    top->addWidget(idLabel, 0, 0);
    top->addWidget(runId, 0, 1);
    top->addWidget(nameLabel, 1, 0);
    top->addWidget(runName, 1, 1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcCompare"));
    m_pages->addTab(makeRunsPage(), QStringLiteral("Calculated Runs"));
    // Without this tab, m_measuredPage stays null, so later code checks it before comparing it
    // with the current tab.
    if (m_selection.measuredAllowed) {
        m_measuredPage = makeMeasuredPage();
        m_pages->addTab(m_measuredPage, QStringLiteral("Measured Concentrations"));
        // Each switch to the measured tab reloads both named files, so their fields show the first
        // values again.
        connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
            if (m_pages->widget(index) == m_measuredPage) {
                prefill(true);
                prefill(false);
            }
        });
        // The signal is connected before this call, so opening straight on the measured tab also
        // fires currentChanged and prefills both groups.
        if (m_selection.measuredChosen) {
            m_pages->setCurrentWidget(m_measuredPage);
        }
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *view = new QPushButton(QStringLiteral("&View"), this);
    view->setObjectName(QStringLiteral("bbtView"));
    // View is the default, so Enter confirms. The other buttons turn auto-default off so that
    // Enter does not land on them.
    view->setDefault(true);
    connect(view, &QPushButton::clicked, this, &TfrmSelectCompareRun::bbtViewClick);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("bbtClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(view);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(720, 560);
    // Focus goes to the runs grid unless the dialog opens on the measured tab.
    if (m_measuredPage == nullptr || m_pages->currentWidget() != m_measuredPage) {
        m_runGrid->setFocus();
    }
}

// Closes only the two comparison data sets the constructor opened; qryRuns is left as it was.
TfrmSelectCompareRun::~TfrmSelectCompareRun()
{
    m_dm.CloseIfOpen(m_dm.dataSet(runsName));
    m_dm.CloseIfOpen(m_dm.dataSet(projectsName));
}

QWidget *TfrmSelectCompareRun::makeRunsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tshCalculatedRuns"));
    auto *layout = new QVBoxLayout(page);

    auto *projectsBox = new QGroupBox(QStringLiteral(" Browse Projects : "), page);
    auto *projectsLayout = new QVBoxLayout(projectsBox);
    db::DataSet &projects = m_dm.dataSet(projectsName);
    projectsLayout->addWidget(browseNavigator(projects, m_prompter, projectsBox));
    projectsLayout->addWidget(
        browseGrid(projects, m_prompter,
                   {{QStringLiteral("Name"), QStringLiteral("Name"), true},
                    {QStringLiteral("Description"), QStringLiteral("Description"), true}},
                   QStringLiteral("grdProjects"), projectsBox));

    auto *runsBox = new QGroupBox(QStringLiteral(" Browse Runs : "), page);
    auto *runsLayout = new QVBoxLayout(runsBox);
    db::DataSet &runs = m_dm.dataSet(runsName);
    runsLayout->addWidget(browseNavigator(runs, m_prompter, runsBox));
    // The runs grid is kept as a member for the initial focus, and a double click on it acts like
    // View.
    m_runGrid = browseGrid(runs, m_prompter,
                           {{QStringLiteral("RunID"), QStringLiteral("RunID"), true},
                            {QStringLiteral("Name"), QStringLiteral("Name"), true},
                            {QStringLiteral("RunResults"), QStringLiteral("RunResults"), true}},
                           QStringLiteral("grdRuns"), runsBox);
    connect(m_runGrid, &QTableView::doubleClicked, this, &TfrmSelectCompareRun::bbtViewClick);
    runsLayout->addWidget(m_runGrid);

    layout->addWidget(projectsBox, 1);
    layout->addWidget(runsBox, 1);
    return page;
}

QWidget *TfrmSelectCompareRun::makeMeasuredPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tshMeasuredConcentrations"));
    auto *layout = new QVBoxLayout(page);
    // byDistance decides which row of each group is usable: the time row when false, the place row
    // (distance or depth layer) when true.
    const bool byDistance = m_selection.byDistance;

    const auto group = [&](bool water) {
        auto *box =
            new QGroupBox(water ? QStringLiteral(" Measured concentration in water, data : ")
                                : QStringLiteral(" Measured concentration in sediment, data : "),
                          page);
        box->setObjectName(water ? QStringLiteral("gpbWaterData")
                                 : QStringLiteral("gpbSedimentData"));
        auto *grid = new QGridLayout(box);
        const QString prefix = water ? QStringLiteral("Water") : QStringLiteral("Sediment");
        // References to the member pointers let the one lambda fill either the water set of fields
        // or the sediment set.
        QLineEdit *&file = water ? m_waterFile : m_sedimentFile;
        file = new QLineEdit(water ? m_selection.waterFile : m_selection.sedimentFile, box);
        file->setObjectName(QStringLiteral("edt") + prefix + QStringLiteral("File"));
        // A name typed in is loaded as one chosen with the open button.
        connect(file, &QLineEdit::editingFinished, this, [this, water, file] {
            // isModified is set only by user edits. Clearing it keeps a second editingFinished
            // (Enter, then focus loss) from loading the same file again.
            if (file->isModified()) {
                file->setModified(false);
                prefill(water);
            }
        });
        auto *open = new QPushButton(QStringLiteral("Open..."), box);
        open->setObjectName(QStringLiteral("btnOpen") + prefix + QStringLiteral("File"));
        open->setAutoDefault(false);
        connect(open, &QPushButton::clicked, this, [this, water] { openFile(water); });
        auto *fileLabel = new QLabel(QStringLiteral("Filename:"), box);
        fileLabel->setBuddy(file);
        grid->addWidget(fileLabel, 0, 0);
        grid->addWidget(file, 0, 1);
        grid->addWidget(open, 0, 2);

        QLineEdit *&timeEdit = water ? m_sampleTime : m_sedimentTime;
        QLineEdit *&placeEdit = water ? m_distance : m_depthLayer;
        timeEdit = readOnlyEdit(
            water ? QStringLiteral("edtSampleTime") : QStringLiteral("edtSedimentTime"), box);
        placeEdit = readOnlyEdit(
            water ? QStringLiteral("edtDistance") : QStringLiteral("edtDepthLayer"), box);
        const auto row = [&](int r, const QString &label, QLineEdit *edit, bool time,
                             bool enabled) {
            auto *l = new QLabel(label, box);
            l->setBuddy(edit);
            auto *pick = new QPushButton(QStringLiteral("..."), box);
            // The button name comes from the edit's name without its three-letter prefix:
            // edtSampleTime gives btnSampleTime.
            pick->setObjectName(QStringLiteral("btn") + edit->objectName().mid(3));
            pick->setAutoDefault(false);
            connect(pick, &QPushButton::clicked, this,
                    [this, water, time] { chooseFromList(water, time); });
            edit->setEnabled(enabled);
            pick->setEnabled(enabled);
            grid->addWidget(l, r, 0);
            grid->addWidget(edit, r, 1);
            grid->addWidget(pick, r, 2);
        };
        // Row 1 holds the time and row 2 the place, and only the row that matches byDistance is
        // enabled; row 3 holds the deviation box.
        row(1, water ? QStringLiteral("Sample time:") : QStringLiteral("Time:"), timeEdit, true,
            !byDistance);
        row(2, water ? QStringLiteral("Distance:") : QStringLiteral("Depth layer:"), placeEdit,
            false, byDistance);
        QCheckBox *&deviation = water ? m_waterDeviation : m_sedimentDeviation;
        deviation = new QCheckBox(QStringLiteral("Show standard deviation"), box);
        deviation->setObjectName(QStringLiteral("cbx") + prefix + QStringLiteral("Deviation"));
        deviation->setChecked(water ? m_selection.showWaterDeviation
                                    : m_selection.showSedimentDeviation);
        grid->addWidget(deviation, 3, 1);
        return box;
    };
    layout->addWidget(group(true));
    layout->addWidget(group(false));
    layout->addStretch();
    return page;
}

void TfrmSelectCompareRun::openFile(bool water)
{
    QLineEdit *edit = water ? m_waterFile : m_sedimentFile;
    // The current name seeds the file dialog's start path. Cancelling returns an empty path and
    // keeps the old name.
    const QString path = QFileDialog::getOpenFileName(this, QString(), edit->text(), dataFilter);
    if (path.isEmpty()) {
        return;
    }
    edit->setText(path);
    prefill(water);
}

void TfrmSelectCompareRun::prefill(bool water)
{
    QLineEdit *edit = water ? m_waterFile : m_sedimentFile;
    // A null edit means the measured page was never built; an empty name means there is nothing to
    // load.
    if (edit == nullptr || edit->text().isEmpty()) {
        return;
    }
    const QString path = edit->text();
    if (!QFileInfo(path).isFile()) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("Unable to find file : ") + QStringLiteral("\r\n") + path);
        return;
    }
    // The load runs under runGuarded with the prompter. A load that fails or finds no rows returns
    // early and leaves the fields unchanged.
    runGuarded(m_prompter, [&] {
        const bool byDistance = m_selection.byDistance;
        if (water) {
            if (!m_measured.LoadMeasuredWater(path) || m_measured.water().count() == 0) {
                return;
            }
            const auto &t = m_measured.water();
            if (byDistance) {
                // Only the first record's value is shown; chooseFromList lets the user pick
                // another.
                m_distance->setText(QString::fromStdString(shell::formatShortest(t.distance[0])));
            } else {
                m_sampleTime->setText(graphs::FormatDateTimeText(t.time[0]));
            }
        } else {
            if (!m_measured.LoadMeasuredSediment(path) || m_measured.sediment().count() == 0) {
                return;
            }
            const auto &t = m_measured.sediment();
            if (byDistance) {
                m_depthLayer->setText(t.layerText(0));
            } else {
                m_sedimentTime->setText(graphs::FormatDateTimeText(t.time[0]));
            }
        }
    });
}

void TfrmSelectCompareRun::chooseFromList(bool water, bool time)
{
    QStringList items;
    QString title;
    if (time) {
        // The lists come from what m_measured holds. With an empty list the picker has no current
        // row and returns nothing, so the field is left unchanged.
        items = water ? m_measured.waterTimes() : m_measured.sedimentTimes();
        title = QStringLiteral("Select time :");
    } else {
        items = water ? m_measured.waterDistances() : m_measured.sedimentLayers();
        title = QStringLiteral("Select distance :");
    }
    const auto chosen = selectAnything(title, items, this);
    if (!chosen) {
        return;
    }
    // Both flags pick the field: water with time gives m_sampleTime, and sediment without time
    // gives m_depthLayer.
    QLineEdit *target =
        water ? (time ? m_sampleTime : m_distance) : (time ? m_sedimentTime : m_depthLayer);
    // QStringList::value gives an empty string for an out-of-range index instead of failing.
    target->setText(items.value(*chosen));
}

void TfrmSelectCompareRun::bbtViewClick()
{
    // The visible tab decides the mode: measured data when the measured tab shows, a calculated
    // run otherwise.
    if (m_measuredPage != nullptr && m_pages->currentWidget() == m_measuredPage) {
        const bool byDistance = m_selection.byDistance;
        m_selection.measuredChosen = true;
        // The other run is cleared so the selection carries only the measured choice.
        m_selection.otherRun.reset();
        m_selection.waterFile = m_waterFile->text();
        m_selection.sedimentFile = m_sedimentFile->text();
        // Only the enabled field of each group is taken: the place when byDistance is true,
        // otherwise the time.
        m_selection.waterChoice = byDistance ? m_distance->text() : m_sampleTime->text();
        m_selection.sedimentChoice = byDistance ? m_depthLayer->text() : m_sedimentTime->text();
        m_selection.showWaterDeviation = m_waterDeviation->isChecked();
        m_selection.showSedimentDeviation = m_sedimentDeviation->isChecked();
        accept();
        return;
    }
    db::DataSet &runs = m_dm.dataSet(runsName);
    db::DataSet &projects = m_dm.dataSet(projectsName);
    // The keys come from the current run and project records, so both cursors must be on a record.
    if (!runs.isOpen() || runs.isEmpty() || projects.isEmpty()) {
        m_prompter.tell(MessageKind::Information,
                        QStringLiteral("There is no run to compare with."));
        return;
    }
    // The run is read by its RunID and its project's name. measuredChosen is cleared and the
    // dialog accepted only when the guarded load returns true.
    const bool ok = runGuarded(m_prompter, [&] {
        txw::RunInputKeys keys;
        keys.runId = runs.text(QStringLiteral("RunID"));
        keys.projectName = projects.text(QStringLiteral("Name"));
        m_selection.otherRun = graphs::runContextOf(txw::LoadRunInput(m_dm.database(), keys));
    });
    if (ok) {
        m_selection.measuredChosen = false;
        accept();
    }
}

// ---- the real dialogs of the cycle ------------------------------------------------------

bool WindowComparisonDialogs::selectRun(CompareSelection &selection)
{
    // Each call builds a fresh dialog, so the comparison data sets are opened and closed around
    // this one exec.
    TfrmSelectCompareRun dialog(m_dm, m_prompter, selection, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<int> WindowComparisonDialogs::selectDistance(const QString &caption,
                                                           const QStringList &items)
{
    // The caption is passed on; an empty one gives the picker's default title "Select distances".
    return selectDistances(items, caption, m_parent);
}

std::optional<graphs::ModelTime>
WindowComparisonDialogs::selectTime(const QString &caption,
                                    const std::vector<graphs::ModelTime> &times)
{
    // An empty caption keeps the dialog's own title, "Select timestep".
    return selectTimestep(times, caption, m_parent);
}

void WindowComparisonDialogs::showRunComparison(const graphs::RunComparison &comparison)
{
    // exec blocks until the user closes the graph window.
    TCompareGraph window(comparison, m_prompter, m_parent);
    window.exec();
}

void WindowComparisonDialogs::showMeasuredComparison(const graphs::MeasuredComparison &comparison,
                                                     bool showWaterDeviation,
                                                     bool showSedimentDeviation)
{
    TCompareMeasurementsGraph window(comparison, showWaterDeviation, showSedimentDeviation,
                                     m_prompter, m_parent);
    window.exec();
}

} // namespace keldar::app
