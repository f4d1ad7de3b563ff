/*
 * Creates the project manager session, which owns every service the window needs and is handed
 * back as a MainWindowOwner. Members are built in declaration order, so the prompter, recycler,
 * clock, runner, pool and settings exist before the constructor body connects the data module,
 * installs its edit rules and builds the window on top of them.
 */
#include "app/projects/ProjectManagerStart.h"

#include "app/projects/ProjectManagerWindow.h"
#include "app/projects/TfrmMain.h"
#include "app/shell/Settings.h"
#include "app/widgets/MessageBoxPrompter.h"
#include "core/database/Clock.h"
#include "core/database/EditRules.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessPool.h"
#include "core/shell/ProcessRunner.h"

#include <QCoreApplication>

namespace keldar::app {

namespace {

/// Everything the project manager works on, in the order it is made; the window goes first.
class ProjectManagerSession : public MainWindowOwner
{
public:
    explicit ProjectManagerSession(const StartOptions &options)
    {
        db::DatabaseOptions where;
        where.programFolder = QCoreApplication::applicationDirPath();
        where.databasePath = options.database.value_or(QString());
        // The database path is the one from the options, or empty when none was given.
        m_dm = std::make_unique<db::TdmKeldar>(m_prompter, where);
        m_rules = db::install(*m_dm, m_recycler, m_clock);
        ProjectManagerHooks hooks;
        // The hook captures this and reads the members only when called, so the run browser gets
        // the session's services at the time it opens.
        hooks.openRunBrowser = [this](QWidget *owner) {
            return ShowRunBrowser({*m_dm, m_prompter, m_recycler, m_clock, m_runner,
                                   shell::Paths::forApplication(), &m_pool, &m_settings},
                                  owner);
        };
        m_window = std::make_unique<ProjectManagerWindow>(*m_dm, m_prompter, std::move(hooks));
    }

    QWidget &window() override { return *m_window; }
    QString databasePath() const override { return m_dm->databasePath(); }

private:
    MessageBoxPrompter m_prompter;
    runs::TrashRecycler m_recycler;
    db::SystemClock m_clock;
    shell::QProcessRunner m_runner;
    shell::QProcessPool m_pool;
    Settings m_settings;
    // Members are destroyed in reverse order: the window first, then the rules, then the data
    // module, while the services they use still exist.
    std::unique_ptr<db::TdmKeldar> m_dm;
    std::unique_ptr<db::EditRules> m_rules;
    std::unique_ptr<ProjectManagerWindow> m_window;
};

} // namespace

std::unique_ptr<MainWindowOwner> createProjectManager(const StartOptions &options)
{
    return std::make_unique<ProjectManagerSession>(options);
}

} // namespace keldar::app
