#pragma once

#include "core/calc/PrepareCurrentRun.h"
#include "core/txw/TKeldarExportFiles.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace keldar {
class Prompter;
}
namespace keldar::db {
class TdmKeldar;
}
namespace keldar::runs {
class Recycler;
}
namespace keldar::shell {
class ProcessRunner;
}

/// Model execution without windows: for each run, bring its data up to date, move its old files
/// to the trash, write its input and meteo files, start the model in the run-files folder and
/// wait for it; afterwards record the result status of every run of the project. The run
/// browser calls it with a progress dialog, the command line with progress lines.
namespace keldar::calc {

/// Where the calculation takes what is not in the database.
struct CalculationSettings
{
    /// The model program. Empty: `KELDAR_MODEL` when set, else "keldar_focus" beside this
    /// program. A bare name is searched in PATH.
    QString modelProgram;
    /// The output preset stored for the selected runs (the run browser's check box).
    PrepareOptions prepare;
    /// Date and month names of the input file's header, path style of its lateral-entry file.
    /// Unset month names mean English abbreviations; the path style follows the platform.
    txw::ExportEnvironment exportEnvironment = defaultExportEnvironment();
    /// The date in the meteo file's header; invalid: today.
    QDate today;

    static txw::ExportEnvironment defaultExportEnvironment();
};

/// Where the calculation stands, given before each run is prepared.
struct CalculationProgress
{
    int index = 0; ///< 1-based number of the run in this calculation
    int count = 0; ///< number of runs to calculate
    QString runId;
};

/// Hooks of the caller. All optional.
struct CalculationCallbacks
{
    /// Before each run.
    std::function<void(const CalculationProgress &)> runStarting;
    /// Between the wait slices while the model runs (the windowed program paints there).
    std::function<void()> onSlice;
    /// Asked after each run: true stops the calculation there (the run that was going on is
    /// finished; the statuses are still brought up to date).
    std::function<bool()> cancelRequested;
};

/// How far a run got.
enum class RunStep {
    NotReached,     ///< cancelled or stopped before its turn, or not found
    Refused,        ///< the input-file checks refused it (their message has been shown)
    Failed,         ///< a file of the run could not be moved or written (message shown)
    ModelNotRun,    ///< input written, but the model program is missing or could not start
    ModelCrashed,   ///< the model ended by a crash or signal
    ModelEnded,     ///< the model ran and ended (its files decide the status)
};

/// "Calculated", "Refused", ... for messages and the command line.
QString runStepText(RunStep step);

struct RunOutcome
{
    QString runId;
    RunStep step = RunStep::NotReached;
    QString status; ///< RunResults after the final status update ("Available", ...)
};

/// What a calculation did.
struct CalculationReport
{
    std::vector<RunOutcome> runs; ///< every run asked for, in order
    int modelStarts = 0;          ///< how often the model was started
    bool cancelled = false;       ///< `cancelRequested` stopped it
    bool stopped = false;         ///< a missing run-files folder (or a refused folder) stopped it
};

/// The calculation of a list of runs of the open project (qryRuns). One object serves one
/// calculation command; the input-file writer lives as long as the object.
class Calculation
{
public:
    /// All references must outlive the object. Messages go to `prompter` (the module's services
    /// use the module's prompter, normally the same one).
    Calculation(db::TdmKeldar &dm, Prompter &prompter, shell::ProcessRunner &runner,
                runs::Recycler &recycler, CalculationSettings settings = {});

    /// Calculates the runs of qryRuns with these RunIDs, in the given order. A run-files folder
    /// that is missing stops the calculation with its message; a refused run, a missing meteo
    /// file, a missing or failing model give their message and the next run goes on. In every
    /// case afterwards the result status of every run of qryRuns is updated in one transaction
    /// and qryRuns goes back to the run it stood on; an unexpected error is passed on after that.
    /// Throws keldar::Error, changing nothing, while another program calculates the project.
    CalculationReport calculate(const QStringList &runIds, const CalculationCallbacks &callbacks = {});

    /// `calculate` for the selected runs of qryRuns, in run order.
    CalculationReport calculateSelected(const CalculationCallbacks &callbacks = {});

    /// The model program that will be started (resolved from the settings).
    const QString &modelProgram() const { return m_model; }

private:
    RunStep calculateCurrentRun(const QString &runId, bool modelUsable,
                                const CalculationCallbacks &callbacks, CalculationReport &report);

    /// Passes the input-file checks' messages on with the run they refuse named in front: in a
    /// calculation of many runs, "Please select an application scheme" alone does not say which.
    class RunNamingPrompter : public Prompter
    {
    public:
        explicit RunNamingPrompter(Prompter &target) : m_target(target) {}
        void setRunId(const QString &runId) { m_runId = runId; }
        Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
                   Button defaultButton) override;

    private:
        Prompter &m_target;
        QString m_runId;
    };

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    shell::ProcessRunner &m_runner;
    runs::Recycler &m_recycler;
    CalculationSettings m_settings;
    QString m_model;
    RunNamingPrompter m_checkPrompter;
    txw::TKeldarExportFiles m_writer;
};

/// RunIDs of the runs of qryRuns whose `Selected` is "YES" in any case, in run order.
QStringList SelectedRunIds(db::TdmKeldar &dm);

/// Makes the project of that name (without regard to case) the current row of tblKeldarMap and
/// opens qryRuns on its runs. False when there is none.
bool OpenProjectNamed(db::TdmKeldar &dm, const QString &name);

/// Opens the project the run's sub-project is linked to (the first link), and positions qryRuns
/// and tblProjects on the run. False when the run does not exist or belongs to no project.
bool OpenProjectOfRun(db::TdmKeldar &dm, const QString &runId);

/// Positions qryRuns on the run and tblProjects on its sub-project; false when qryRuns does not
/// hold it.
bool PositionRun(db::TdmKeldar &dm, const QString &runId);

/// The start script kept beside the model's files as a record of the command: "#!/bin/sh", then
/// "exec" with the program and the RunID quoted for the shell; LF line ends.
QByteArray startScriptText(const QString &program, const QString &runId);

/// The name of the start script in the run-files folder.
QString startScriptName();

/// "Unable to create meteo file" + "[" + location + "]".
QString meteoFileMessage(const QString &locationCode);

} // namespace keldar::calc
