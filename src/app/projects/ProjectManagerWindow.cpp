/*
 * The project list window: a grid and field editors bound to tblKeldarMap, buttons that open,
 * copy, create, export and import projects, and launchers for the Mirle shell and the drift
 * calculator. The tables in projectTables are opened together on each show and closed together
 * whenever a reload or another program needs them released. UpdateProjectControls re-derives what
 * is enabled from the current map row after every move, reset, insert or removal. Opening a
 * project runs the project checks, hides this window while the run browser runs, and afterwards
 * clears the focus flag and reopens the tables.
 */
#include "app/projects/ProjectManagerWindow.h"

#include "app/projects/NameDescriptionDialog.h"
#include "app/projects/ProjectFileActions.h"
#include "core/database/ProjectCopy.h"
#include "app/shell/Startup.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/database/EditRules.h"
#include "core/database/ModuleState.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace keldar::app {

using db::DataSet;

namespace {

// Opened in this order by OpenProjectTables (unfiltered) and closed in the same order by
// CloseProjectTables, which skips those not open.
const QStringList projectTables = {
    QStringLiteral("tblKeldarMap"), QStringLiteral("tblMapxProject"),
    QStringLiteral("tblProjects"),  QStringLiteral("tblSubstances"),
    QStringLiteral("tblLocations"), QStringLiteral("tblSimulationParameters"),
    QStringLiteral("tblCrops"),
};

QPushButton *flatButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    return button;
}

QLabel *label(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *result = new QLabel(caption, parent);
    result->setObjectName(objectName);
    return result;
}

// The default folder chooser; Qt returns an empty text when the user cancels, which
// CheckProjectFolder takes as cancel.
QString chooseFolderWithDialog(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select the project directory"),
                                             start);
}

} // namespace

// Shown as the OK button's tooltip when no run-browser hook was given.
QString notAvailableYetHint()
{
    return QStringLiteral("This window is not available yet.");
}

std::set<NavButton> projectNavigatorButtons(bool focusProject)
{
    // A project with Focus set keeps only First, Last and Insert on the bar, so it cannot be
    // deleted, posted or cancelled from there; any other project gets all six buttons.
    if (focusProject) {
        return {NavButton::First, NavButton::Last, NavButton::Insert};
    }
    return {NavButton::First,  NavButton::Last, NavButton::Insert,
            NavButton::Delete, NavButton::Post, NavButton::Cancel};
}

ProjectManagerWindow::ProjectManagerWindow(db::TdmKeldar &dm, Prompter &prompter,
                                           ProjectManagerHooks hooks, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_prompter(prompter), m_hooks(std::move(hooks)),
      m_paths(m_hooks.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                              : m_hooks.programFolder)
{
    // Without a given runner the window owns one, kept alive by m_ownRunner for the window's
    // lifetime.
    if (m_hooks.runner == nullptr) {
        m_ownRunner = std::make_unique<shell::QProcessRunner>();
        m_hooks.runner = m_ownRunner.get();
    }
    setObjectName(QStringLiteral("frmProjects"));
    setWindowTitle(QStringLiteral("KELDAR - Projects"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 517);
    // The default chooser uses this window as the dialog's parent.
    if (!m_hooks.chooseFolder) {
        m_hooks.chooseFolder = [this](const QString &start) {
            return chooseFolderWithDialog(this, start);
        };
    }

    DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));

    m_group = new QGroupBox(QStringLiteral(" Select KELDAR project "), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));

    m_grid = new QTableView(m_group);
    m_grid->setObjectName(QStringLiteral("dbgKeldarProjects"));
    // Four columns in the order Name, Description, Last modified, MIRLE project?, which the widths
    // set below follow.
    m_model = new DataSetTableModel(
        maps, m_prompter,
        {{QStringLiteral("Name"), QStringLiteral("Name"), true},
         {QStringLiteral("Description"), QStringLiteral("Description"), true},
         {QStringLiteral("ModificationDate"), QStringLiteral("Last modified"), true},
         {QStringLiteral("Focus"), QStringLiteral("MIRLE project?"), true}},
        this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only; a description changes through its editor, a name only through the
    // new-project and copy dialogs.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->setFixedWidth(18);
    m_grid->setColumnWidth(0, 130);
    m_grid->setColumnWidth(1, 165);
    m_grid->setColumnWidth(2, 128);
    m_grid->setColumnWidth(3, 94);
    followCurrentRow(*m_grid, *m_model, m_prompter);
    // A double-click does the same as the OK button.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { sbtKeldarStartClick(); });

    auto *openLabel =
        label(QStringLiteral("Label3"), QStringLiteral("Open selected project: "), m_group);
    m_open = flatButton(QStringLiteral("sbtKeldar"), QStringLiteral("OK"), m_group);
    m_open->setToolTip(QStringLiteral("Opens selected project"));
    connect(m_open, &QPushButton::clicked, this, [this] { sbtKeldarStartClick(); });
    m_copy = flatButton(QStringLiteral("sbtCopy"), QStringLiteral("Copy"), m_group);
    m_copy->setToolTip(QStringLiteral("Copy select project"));
    connect(m_copy, &QPushButton::clicked, this, [this] { sbtCopyClick(); });

    m_navigator = new NavigatorBar(maps, m_prompter, m_group);
    m_navigator->setObjectName(QStringLiteral("navKeldarProjects"));
    m_navigator->setVisibleButtons(projectNavigatorButtons(false));
    // newProject returns unless tblKeldarMap is already in insert mode, so it relies on the bar
    // having begun the insert before it emits clicked.
    connect(m_navigator, &NavigatorBar::clicked, this, [this](NavButton button) {
        if (button == NavButton::Insert) {
            newProject();
        }
    });

    m_name = new QLineEdit(m_group);
    m_name->setObjectName(QStringLiteral("edtProjectName"));
    m_name->setReadOnly(true);
    new FieldBinder(*m_name, maps, QStringLiteral("Name"), m_prompter);
    m_description = new QLineEdit(m_group);
    m_description->setObjectName(QStringLiteral("edtDescription"));
    new FieldBinder(*m_description, maps, QStringLiteral("Description"), m_prompter);

    auto *openRow = new QHBoxLayout;
    openRow->addWidget(openLabel);
    openRow->addWidget(m_open);
    openRow->addWidget(m_copy);
    openRow->addStretch(1);
    openRow->addWidget(m_navigator);
    auto *fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("lblRunName"), QStringLiteral("Name:"), m_group), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(label(QStringLiteral("Label2"), QStringLiteral("Description:"), m_group), 1,
                      0);
    fields->addWidget(m_description, 1, 1);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_grid, 1);
    groupLayout->addLayout(openRow);
    groupLayout->addLayout(fields);
    // After an import the tables are closed and reopened so the new rows are read, and the list
    // then moves to the imported project's MapID.
    auto *projectFile = new ProjectFileActions(m_dm, m_prompter, m_group, [this](qint64 mapId) {
        CloseProjectTables();
        OpenProjectTables();
        m_dm.dataSet(QStringLiteral("tblKeldarMap")).locate(QStringLiteral("MapID"), mapId);
    });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(projectFile->exportButton());
    fileRow->addWidget(projectFile->importButton());
    fileRow->addStretch(1);
    groupLayout->addLayout(fileRow);

    auto *goTo = label(QStringLiteral("Label1"), QStringLiteral("Go to: "), this);
    m_mirle = flatButton(QStringLiteral("sbtMIRLE"), QStringLiteral("MIRLE"), this);
    m_tarve = flatButton(QStringLiteral("sbtTarve"), QStringLiteral("TARVE"), this);
    // TARVE is disabled here and nothing enables it later in this window.
    m_tarve->setEnabled(false);
    m_drift = flatButton(QStringLiteral("sbtUlmoDriftCalculator"),
                         QStringLiteral("ULMO Drift Calc."), this);
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_help->setObjectName(QStringLiteral("bbtHelp"));
    m_exit = new QPushButton(QStringLiteral("&Exit"), this);
    m_exit->setObjectName(QStringLiteral("bbtExit"));
    connect(m_help, &QPushButton::clicked, this, [this] { bbtHelpClick(); });
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);

    // When the Mirle shell started this program (its lock file is there) it is not started a
    // second time from here.
    m_mirle->setEnabled(!mirleLockFileExists(m_paths));
    connect(m_mirle, &QPushButton::clicked, this, [this] { sbtMIRLEClick(); });
    connect(m_drift, &QPushButton::clicked, this, [this] { sbtUlmoDriftCalculatorClick(); });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(goTo);
    bottom->addWidget(m_mirle);
    bottom->addWidget(m_tarve);
    bottom->addWidget(m_drift);
    bottom->addStretch(1);
    bottom->addWidget(m_help);
    bottom->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(bottom);

    // Every change of position or content of the project list re-runs UpdateProjectControls, so
    // the Focus-dependent controls always match the current row.
    connect(&maps, &DataSet::currentChanged, this, &ProjectManagerWindow::UpdateProjectControls);
    connect(&maps, &DataSet::reset, this, &ProjectManagerWindow::UpdateProjectControls);
    connect(&maps, &DataSet::rowInserted, this, &ProjectManagerWindow::UpdateProjectControls);
    connect(&maps, &DataSet::rowRemoved, this, &ProjectManagerWindow::UpdateProjectControls);
    // At construction the tables may still be closed, so this usually leaves the grid and OK
    // disabled until showEvent opens them.
    UpdateProjectControls();
}

void ProjectManagerWindow::OpenProjectTables()
{
    for (const QString &name : projectTables) {
        m_dm.OpenUnfiltered(m_dm.dataSet(name));
    }
}

void ProjectManagerWindow::CloseProjectTables()
{
    for (const QString &name : projectTables) {
        m_dm.CloseIfOpen(m_dm.dataSet(name));
    }
}

void ProjectManagerWindow::UpdateProjectControls()
{
    DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
    // hasProjects needs the table open and non-empty; focus additionally needs a current row whose
    // Focus is true. Selecting a focus project disables the description and drift button and trims
    // the bar to three buttons.
    const bool hasProjects = maps.isOpen() && !maps.isEmpty();
    const bool focus =
        hasProjects && maps.currentIndex() >= 0 && maps.boolean(QStringLiteral("Focus"));

    m_grid->setEnabled(hasProjects);
    // OK stays disabled without an openRunBrowser hook, even when projects exist.
    const bool canOpen = static_cast<bool>(m_hooks.openRunBrowser);
    m_open->setEnabled(hasProjects && canOpen);
    m_open->setToolTip(canOpen ? QStringLiteral("Opens selected project") : notAvailableYetHint());

    m_name->setEnabled(false);
    m_description->setEnabled(!focus);
    m_navigator->setVisibleButtons(projectNavigatorButtons(focus));
    m_drift->setEnabled(!focus);
}

void ProjectManagerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tables are reopened on every show. The default project folder follows the current
    // sub-project's Path: "/p/Alpha" gives "/p/"; an empty Path leaves the previous default.
    runGuarded(m_prompter, [this] {
        OpenProjectTables();
        DataSet &projects = m_dm.dataSet(QStringLiteral("tblProjects"));
        if (projects.isOpen() && projects.currentIndex() >= 0) {
            const QString folder = folderContaining(projects.text(QStringLiteral("Path")));
            if (!folder.isEmpty()) {
                m_dm.state().defaultProjectFolder = folder;
            }
        }
    });
    // Runs even when opening the tables failed, so the controls reflect whatever state the tables
    // are in.
    UpdateProjectControls();
}

void ProjectManagerWindow::closeEvent(QCloseEvent *event)
{
    // A pending edit, including a new project left in insert mode by newProject, is posted on
    // close; if posting fails the close is ignored and the window stays open.
    const bool posted = runGuarded(m_prompter, [this] {
        DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
        if (maps.isOpen()) {
            m_dm.PostIfEditing(maps);
        }
    });
    if (posted) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ProjectManagerWindow::bbtHelpClick()
{
    m_prompter.tell(MessageKind::Information, QStringLiteral("Not implemented yet"));
}

bool ProjectManagerWindow::runAndWait(const QString &program, const QString &workingFolder)
{
    shell::ProcessRequest request;
    request.program = program;
    request.workingFolder = workingFolder;
    request.lowestPriority = false;
    // The callback processes events for up to 100 ms per call so the hidden or minimized window
    // keeps repainting while waiting; only whether the program started is returned, not how it
    // ended.
    const shell::ProcessResult result = m_hooks.runner->runProgramAndWait(
        request, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); });
    return result.started;
}

void ProjectManagerWindow::sbtMIRLEClick()
{
    const QString ourLock = m_paths.keldarLockFile();
    runGuarded(m_prompter, [&] {
        // The shell sees from our lock file that this program waits for it; the tables are
        // closed meanwhile, so the two never hold the database at the same time.
        QFile lock(ourLock);
        // If the lock file cannot be created, IoError is thrown before the window is disabled or
        // any table closed.
        if (!lock.open(QIODevice::WriteOnly)) {
            throw IoError(
                QStringLiteral("Cannot create the file '%1': %2").arg(ourLock, lock.errorString()),
                ourLock);
        }
        lock.close();
        setEnabled(false);
        // Restore is constructed after setEnabled(false), so from here on both a normal return and
        // an exception restore the window, remove the lock file and re-enable it, in that order.
        struct Restore
        {
            ProjectManagerWindow &window;
            QString lock;
            ~Restore()
            {
                window.showNormal();
                QFile::remove(lock);
                window.setEnabled(true);
            }
        } restore{*this, ourLock};
        CloseProjectTables();
        showMinimized();
        if (!runAndWait(m_paths.mirleProgram(), m_paths.mirleFolder())) {
            m_prompter.tell(MessageKind::Plain,
                            QStringLiteral("MIRLE shell not found: ") + m_paths.mirleProgram());
        }
        // Reached only when runAndWait returns; the tables stay closed if it throws.
        OpenProjectTables();
    });
}

void ProjectManagerWindow::sbtUlmoDriftCalculatorClick()
{
    // The drift calculator gets the same runner and paths as the Mirle shell.
    startDriftCalculator(m_prompter, *m_hooks.runner, m_paths);
}

void ProjectManagerWindow::newProject()
{
    DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
    if (maps.state() != db::DataSetState::Insert) {
        return;
    }
    NameDescriptionDialog dialog(m_prompter, this);
    dialog.setName(maps.text(QStringLiteral("Name")), maps.column(QStringLiteral("Name")).width);
    dialog.setDescription(maps.text(QStringLiteral("Description")),
                          maps.column(QStringLiteral("Description")).width);
    const bool ok = dialog.exec() == QDialog::Accepted;
    runGuarded(m_prompter, [&] {
        // The suspension lives for the whole lambda, so the cancel, edit and post below all run
        // under it.
        db::GuardSuspension suspended(m_dm.state());
        if (!ok) {
            // Cancelling the dialog also cancels the insert the navigator began.
            maps.cancel();
            return;
        }
        if (dialog.name().isEmpty()) {
            // The new project stays in insert mode; it is posted when the window closes.
            return;
        }
        // Name and description are set on the inserted row and posted in one step.
        maps.edit();
        maps.setValue(QStringLiteral("Name"), dialog.name());
        maps.setValue(QStringLiteral("Description"), dialog.description());
        maps.post();
    });
}

void ProjectManagerWindow::sbtCopyClick()
{
    DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
    if (!maps.isOpen() || maps.isEmpty()) {
        return;
    }
    // The pending edit is posted before the source row's MapID is read, so a copy starts from
    // saved data.
    if (!runGuarded(m_prompter, [&] { m_dm.PostIfEditing(maps); })) {
        return;
    }
    const qint64 sourceMapId = maps.integer(QStringLiteral("MapID"));
    NameDescriptionDialog dialog(m_prompter, this);
    // The dialog proposes prefixed texts: "Alpha" described as "Base" becomes "c_Alpha" and
    // "copy_Base", each limited by its column width.
    dialog.setName(QStringLiteral("c_") + maps.text(QStringLiteral("Name")),
                   maps.column(QStringLiteral("Name")).width);
    dialog.setDescription(QStringLiteral("copy_") + maps.text(QStringLiteral("Description")),
                          maps.column(QStringLiteral("Description")).width);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    runGuarded(m_prompter, [&] {
        const db::ProjectCopyResult copy =
            db::CopyProject(m_dm, m_prompter, sourceMapId, dialog.name(), dialog.description(),
                            QDateTime::currentDateTime());
        // The copy exists only in the database until the tables are reopened; the list then moves
        // to the new MapID.
        CloseProjectTables();
        OpenProjectTables();
        maps.locate(QStringLiteral("MapID"), copy.mapId);
    });
}

void ProjectManagerWindow::sbtKeldarStartClick()
{
    // Without a run-browser hook OK does nothing, matching its disabled state.
    if (!m_hooks.openRunBrowser) {
        return;
    }
    runGuarded(m_prompter, [this] {
        DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
        if (!maps.isOpen() || maps.isEmpty()) {
            return;
        }
        m_dm.PostIfEditing(maps);
        // The folder check runs only when the run check passes; either failing keeps this window
        // as it is.
        if (!CheckProjectRuns(m_dm, m_prompter) ||
            !CheckProjectFolder(m_dm, m_prompter, m_hooks.chooseFolder)) {
            return;
        }
        // The window is hidden while the run browser runs; a true result means the whole program
        // should close.
        hide();
        bool closeProgram = false;
        try {
            closeProgram = m_hooks.openRunBrowser(this);
        } catch (...) {
            // Back to the list also when the run browser ends with an error.
            show();
            db::ClearFocusFlag(m_dm);
            OpenProjectTables();
            throw;
        }
        if (closeProgram) {
            // close() goes through closeEvent, which posts any pending edit of the project list.
            close();
            return;
        }
        show();
        // Clears the focus flag and reopens the tables so the list shows what the run browser
        // changed.
        db::ClearFocusFlag(m_dm);
        OpenProjectTables();
    });
}

} // namespace keldar::app
