#pragma once

#include "app/drift/DriftCalculatorStart.h"
#include "app/projects/ProjectChecks.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/NavigatorBar.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// The tooltip of a button whose window is not part of the program yet.
QString notAvailableYetHint();

/// The navigator buttons of the project list: a project of the Mirle shell can only be looked
/// at and a new one added; any other can be deleted and edited too.
std::set<NavButton> projectNavigatorButtons(bool focusProject);

/// What the project manager hands on to other parts of the program.
struct ProjectManagerHooks
{
    /// Asks for a folder, starting at the given one (the platform's folder dialog by default);
    /// returns the folder chosen, or an empty text when the user cancelled.
    std::function<QString(const QString &startFolder)> chooseFolder;
    /// Opens the run browser on the current project, modally; returns true when the user left
    /// it with "Close" (the program then ends). Without it, opening a project is not available.
    std::function<bool(QWidget *owner)> openRunBrowser;
    /// Starts the Mirle shell and the drift calculator and waits for them (programs on
    /// QProcess by default); not owned.
    shell::ProcessRunner *runner = nullptr;
    /// The folder of this program, from which the Mirle folder and the drift calculator are
    /// found (the folder of the running executable by default).
    QString programFolder;
};

/// The project manager ("KELDAR - Projects"), the program's main window: the list of Keldar
/// projects, from which the user adds, names, describes, deletes and opens projects. All reads
/// and writes go through the database module's data sets, so its editing rules apply.
class ProjectManagerWindow : public QWidget
{
    Q_OBJECT

public:
    ProjectManagerWindow(db::TdmKeldar &dm, Prompter &prompter, ProjectManagerHooks hooks = {},
                         QWidget *parent = nullptr);

    /// Opens the tables the window works on (also done each time it is shown).
    void OpenProjectTables();
    void CloseProjectTables();
    /// Brings the controls in line with the current project.
    void UpdateProjectControls();

    /// The actions of the window's buttons.
    void sbtKeldarStartClick();
    void sbtCopyClick();
    void bbtHelpClick();
    void sbtMIRLEClick();
    void sbtUlmoDriftCalculatorClick();
    /// After the navigator's Insert: asks for the new project's name and description.
    void newProject();

private:
    bool runAndWait(const QString &program, const QString &workingFolder);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    ProjectManagerHooks m_hooks;
    QGroupBox *m_group = nullptr;
    QTableView *m_grid = nullptr;
    DataSetTableModel *m_model = nullptr;
    NavigatorBar *m_navigator = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_mirle = nullptr;
    QPushButton *m_tarve = nullptr;
    QPushButton *m_drift = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_exit = nullptr;
    shell::Paths m_paths;
    std::unique_ptr<shell::ProcessRunner> m_ownRunner;
};

} // namespace keldar::app
