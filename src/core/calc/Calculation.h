#pragma once

#include "core/calc/PrepareCurrentRun.h"
#include "core/calc/Slurm.h"
#include "core/txw/TKeldarExportFiles.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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
class ProcessPool;
class ProcessRunner;
struct ProcessRequest;
struct ProcessResult;
} // namespace keldar::shell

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
    /// How many model runs may go on at once; 0 or less: as many as the machine has cores. A
    /// calculation on a `ProcessRunner` runs one at a time whatever this says.
    int jobs = 1;
    /// How long a wait for an ending model lasts before cancel is asked again (milliseconds).
    int sliceMilliseconds = 250;
    /// How to ask the cluster whether a job of an earlier calculation still works in a run-files
    /// folder (only when one is recorded there).
    SlurmOptions slurm;

    static txw::ExportEnvironment defaultExportEnvironment();
};

/// Where the calculation stands.
struct CalculationProgress
{
    int index = 0; ///< 1-based number of the run being prepared (the last one prepared)
    int count = 0; ///< number of runs to calculate
    QString runId; ///< the run being prepared
    int done = 0;    ///< runs finished (calculated, refused, failed)
    int running = 0; ///< model runs going on
    int waiting = 0; ///< runs not started yet
    QStringList runningRuns; ///< RunIDs of the model runs going on, in start order
};

/// Hooks of the caller. All optional.
struct CalculationCallbacks
{
    /// Before each run is prepared.
    std::function<void(const CalculationProgress &)> runStarting;
    /// When a run's model has ended, before its outcome is taken (and its messages shown); the
    /// 1-based number of the run in this calculation.
    std::function<void(int index)> runEnding;
    /// Whenever a run has started or ended (also before each run is prepared).
    std::function<void(const CalculationProgress &)> progressChanged;
    /// Between the wait slices while the model runs (the windowed program paints there).
    std::function<void()> onSlice;
    /// Asked after each run and between the wait slices: true starts no further run. When model
    /// runs are still going on, the user is asked whether to end them (else they finish); the
    /// statuses are still brought up to date.
    std::function<bool()> cancelRequested;
    /// Asked as often: true ends the model runs going on at once, without a question, and
    /// starts no further run (the program is being ended). The statuses are still brought up to
    /// date.
    std::function<bool()> endRequested;
};

/// How far a run got.
enum class RunStep {
    NotReached,     ///< cancelled or stopped before its turn, or not found
    Refused,        ///< the input-file checks refused it (their message has been shown)
    Failed,         ///< a file of the run could not be moved or written (message shown)
    ModelNotRun,    ///< input written, but the model program is missing or could not start
    ModelCrashed,   ///< the model ended by a crash or signal
    ModelEnded,     ///< the model ran and ended (its files decide the status)
    EndedByUser,    ///< the model was ended on the user's cancel (its summary file is removed)
    Submitted,      ///< given to the cluster as a task of the job array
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
    bool cancelled = false;       ///< `cancelRequested` or `endRequested` stopped it
    bool ended = false;           ///< `endRequested` stopped it and ended the model runs
    bool stopped = false;         ///< a missing run-files folder (or a refused folder) stopped it
};

/// A calculation given to a Slurm cluster.
struct ClusterSubmission
{
    CalculationReport report;       ///< every run asked for; `Submitted` for those in the job
    std::vector<ClusterTask> tasks; ///< the runs of the job array, in task order
    std::vector<int> taskRuns;      ///< for each task, its index in `report.runs`
    QString script;                 ///< the job-array script; empty when no run was ready
    Submission submission;          ///< what sbatch said (not submitted when no run was ready)
};

/// The calculation of a list of runs of the open project (qryRuns). One object serves one
/// calculation command; the input-file writer lives as long as the object.
class Calculation
{
public:
    /// All references must outlive the object. Messages go to `prompter` (the module's services
    /// use the module's prompter, normally the same one). The models run one after the other
    /// on `runner`.
    Calculation(db::TdmKeldar &dm, Prompter &prompter, shell::ProcessRunner &runner,
                runs::Recycler &recycler, CalculationSettings settings = {});
    /// The same with the models started in `pool`, up to `settings.jobs` at once.
    Calculation(db::TdmKeldar &dm, Prompter &prompter, shell::ProcessPool &pool,
                runs::Recycler &recycler, CalculationSettings settings = {});
    ~Calculation();

    /// Calculates the runs of qryRuns with these RunIDs: each is prepared in turn in the given
    /// order (only here is the database used) and its model started as soon as fewer than
    /// `jobs` model runs are going on; each run's status is updated when its model ends. A
    /// run-files folder that is missing starts no further run, with its message; a refused run,
    /// a missing meteo file, a missing or failing model give their message and the next run
    /// goes on. In every case afterwards the result status of every run of qryRuns is updated in
    /// one transaction and qryRuns goes back to the run it stood on; an unexpected error ends
    /// the model runs going on and is passed on after that. Throws keldar::Error, changing
    /// nothing, while another program calculates the project.
    CalculationReport calculate(const QStringList &runIds, const CalculationCallbacks &callbacks = {});

    /// Prepares the runs as `calculate` does, then writes one job-array script (one task per
    /// run that is ready for the model) into the run-files folder of the first and submits it
    /// with sbatch. Nothing is submitted when no run is ready or the model program is missing;
    /// the input files stay in every case. The statuses are brought up to date afterwards as by
    /// `calculate` (the cluster's results come later: `UpdateAllRunResults` reads them).
    ClusterSubmission submitToSlurm(const QStringList &runIds, const SlurmOptions &options,
                                    const CalculationCallbacks &callbacks = {});

    /// `calculate` for the selected runs of qryRuns, in run order.
    CalculationReport calculateSelected(const CalculationCallbacks &callbacks = {});

    /// The model program that will be started (resolved from the settings).
    const QString &modelProgram() const { return m_model; }

    /// What `prepareCurrentRun` made of a run.
    struct RunStart
    {
        RunStep step = RunStep::NotReached; ///< why the model is not to be started
        QString folder;                     ///< the run-files folder
        QString inputFile;
        bool ready = false; ///< the model may be started in `folder` with the RunID
    };
    /// Brings the current run's data up to date, moves its old files to the trash and writes its
    /// input and meteo files, without starting the model (the start script too when
    /// `modelUsable`). Refusals and a missing meteo file give their messages. Throws `Aborted`
    /// when the run-files folder is missing (its message shown), `IoError` when a file cannot be
    /// moved or written.
    RunStart prepareCurrentRun(const QString &runId, bool modelUsable);

    /// The request that starts the model for a run prepared by `prepareCurrentRun`.
    shell::ProcessRequest modelRequest(const QString &runId, const RunStart &start) const;

private:
    Calculation(db::TdmKeldar &dm, Prompter &prompter, std::unique_ptr<shell::ProcessPool> ownPool,
                runs::Recycler &recycler, CalculationSettings settings);
    using Body = std::function<void(bool modelUsable, CalculationReport &report)>;
    CalculationReport run(const QStringList &runIds, const Body &body,
                          const std::function<void()> &onError);
    RunStart prepareListedRun(const QString &runId, bool modelUsable, CalculationReport &report);
    void runAll(const QStringList &runIds, bool modelUsable, const CalculationCallbacks &callbacks,
                CalculationReport &report);
    RunStep modelEnded(const QString &runId, const QString &inputFile,
                       const shell::ProcessResult &result);
    void removeSummaryOfEndedRun(const QString &inputFile);
    void noteAbnormalEnd(const QString &inputFile, const QString &reason);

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
    std::unique_ptr<shell::ProcessPool> m_ownPool;
    shell::ProcessPool &m_pool;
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

/// Opens the project the run's sub-project is linked to (the first link), with qryRuns on that
/// run alone and tblProjects filtered to its sub-project. Whatever works on the selected runs
/// of qryRuns then touches this run only (when it is selected), and the cost does not grow with
/// the project. False when the run does not exist or belongs to no project.
bool OpenProjectOfRun(db::TdmKeldar &dm, const QString &runId);

/// Positions qryRuns on the run and tblProjects on its sub-project; false when qryRuns does not
/// hold it.
bool PositionRun(db::TdmKeldar &dm, const QString &runId);

/// The start script kept beside the model's files as a record of the command: "#!/bin/sh", then
/// "exec" with the program and the RunID quoted for the shell; LF line ends.
QByteArray startScriptText(const QString &program, const QString &runId);

/// The name of the start script in the run-files folder.
QString startScriptName();

/// The question of a cancel while `running` model runs go on (Yes ends them).
QString endRunningQuestion(int running);

/// "Unable to create meteo file" + "[" + location + "]".
QString meteoFileMessage(const QString &locationCode);

} // namespace keldar::calc
