/*
 * Calculates runs of a database. Each listed run is first positioned in qryRuns and checked; its
 * input and meteo files are then written into its run-files folder. After that, the model program
 * is either started through a process pool, with at most the configured number of jobs at once, or
 * the run is gathered into a Slurm job array. calculate and submitToSlurm both go through run. It
 * builds the report, takes the folder lock, checks folder ownership, earlier cluster jobs and the
 * model program, and calls the body. Afterwards it refreshes run results and puts qryRuns back on
 * the user's run, even when the body throws. The free functions position tblKeldarMap, qryRuns and
 * tblProjects for this work.
 */
#include "core/calc/Calculation.h"

#include "core/calc/CalculationLock.h"
#include "core/calc/RunFilesOwner.h"
#include "core/calc/RunInputLoader.h"
#include "core/database/DataSet.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Dates.h"
#include "core/shell/Errors.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessPool.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"
#include "core/shell/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <map>
#include <set>

namespace keldar::calc {

namespace {

// An empty setting falls back to the application's model executable. A bare name with no slash or
// backslash is looked up on PATH and kept as typed if it is not found. For example, "model"
// becomes the full path found by QStandardPaths::findExecutable, while "bin/model" is resolved
// against the current directory.
QString resolveModel(const QString &configured)
{
    QString program = configured.isEmpty() ? shell::Paths::forApplication().modelExecutable()
                                           : configured;
    if (!program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'))) {
        const QString found = QStandardPaths::findExecutable(program);
        return found.isEmpty() ? program : found;
    }
    // The model starts in the run-files folder: a relative path would be taken from there.
    return QFileInfo(shell::normalisePath(program)).absoluteFilePath();
}

/// Restores qryRuns to a run by its RunID (the grid stays on the run the user had chosen).
void moveBackTo(db::TdmKeldar &dm, const QString &runId)
{
    // The return value of PositionRun is ignored: if the remembered run is gone, qryRuns stays
    // wherever the last locate left it.
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runId.isEmpty() && runs.isOpen()) {
        PositionRun(dm, runId);
    }
}

} // namespace

txw::ExportEnvironment CalculationSettings::defaultExportEnvironment()
{
    txw::ExportEnvironment environment;
    // The month names in the exported files come from shell::monthAbbreviation, given the month
    // number.
    environment.monthName = [](int month) { return shell::monthAbbreviation(month); };
    environment.pathStyle = txw::defaultModelPathStyle();
    return environment;
}

QString runStepText(RunStep step)
{
    // The return after the switch covers values outside the enumeration and gives an empty text
    // for them.
    switch (step) {
    case RunStep::NotReached:
        return QStringLiteral("not calculated");
    case RunStep::Refused:
        return QStringLiteral("refused by the checks");
    case RunStep::Failed:
        return QStringLiteral("failed");
    case RunStep::ModelNotRun:
        return QStringLiteral("model not started");
    case RunStep::ModelCrashed:
        return QStringLiteral("model crashed");
    case RunStep::ModelEnded:
        return QStringLiteral("calculated");
    case RunStep::EndedByUser:
        return QStringLiteral("ended on cancel");
    case RunStep::Submitted:
        return QStringLiteral("submitted to the cluster");
    }
    return {};
}

QString startScriptName()
{
    return QStringLiteral("keldar.sh");
}

// The script replaces the shell with the model through exec and passes the RunID as its single
// argument. Quoting is left to shell::shellCommandLine, so the RunID reaches the model as one
// argument.
QByteArray startScriptText(const QString &program, const QString &runId)
{
    return QByteArrayLiteral("#!/bin/sh\n") +
           (QStringLiteral("exec ") + shell::shellCommandLine(program, {runId})).toUtf8() + '\n';
}

QString endRunningQuestion(int running)
{
    // One run gets the singular question; any other count gets the plural one, so 3 reads "End the
    // 3 model runs that are still going on?". Lines are broken with \r\n.
    return running == 1 ? QStringLiteral("No further run will be started.\r\nEnd the model run "
                                         "that is still going on?")
                        : QStringLiteral("No further run will be started.\r\nEnd the %1 model "
                                         "runs that are still going on?")
                              .arg(running);
}

QString meteoFileMessage(const QString &locationCode)
{
    // The location code follows the text directly, inside square brackets and with no space before
    // them.
    return QStringLiteral("Unable to create meteo file") + QLatin1Char('[') + locationCode +
           QLatin1Char(']');
}

// Walks every row of qryRuns in data-set order and collects the RunID of each row whose Selected
// value reads YES in any letter case. A closed qryRuns gives an empty list, and run then does
// nothing with it.
QStringList SelectedRunIds(db::TdmKeldar &dm)
{
    QStringList ids;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen()) {
        return ids;
    }
    const int runIdColumn = runs.columnIndex(QStringLiteral("RunID"));
    const int selectedColumn = runs.columnIndex(QStringLiteral("Selected"));
    for (int row = 0; row < runs.recordCount(); ++row) {
        if (runs.valueAt(row, selectedColumn).toString().toUpper() == QLatin1String("YES")) {
            ids << runs.valueAt(row, runIdColumn).toString();
        }
    }
    return ids;
}

bool OpenProjectNamed(db::TdmKeldar &dm, const QString &name)
{
    // tblKeldarMap is opened without a filter so that the name can be found among all maps; only
    // after a match are the runs filtered to that map.
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    dm.OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("Name"), name)) {
        return false;
    }
    db::FilterRunsOfCurrentMap(dm);
    return true;
}

// Returns true as soon as the run is found, whatever the project lookup gives. The project lookup
// only moves tblProjects, opened unfiltered, onto the run's ProjectID, so later steps read that
// project's row.
bool PositionRun(db::TdmKeldar &dm, const QString &runId)
{
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen() || !runs.locate(QStringLiteral("RunID"), runId)) {
        return false;
    }
    db::DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    dm.OpenUnfiltered(projects);
    projects.locate(QStringLiteral("ProjectID"), runs.value(QStringLiteral("ProjectID")));
    return true;
}

bool OpenProjectOfRun(db::TdmKeldar &dm, const QString &runId)
{
    // When a project is linked to several maps, ORDER BY rowid makes the first link stored decide
    // the map.
    QSqlQuery link = db::sql::run(dm.database(),
                                  QStringLiteral("SELECT MapxProject.MapID FROM Runs JOIN "
                                                 "MapxProject ON MapxProject.ProjectID = "
                                                 "Runs.ProjectID WHERE Runs.RunID = ? "
                                                 "ORDER BY MapxProject.rowid"),
                                  {runId});
    if (!link.next()) {
        return false;
    }
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    dm.OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("MapID"), link.value(0))) {
        return false;
    }
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    // qryRuns is opened on this run of the map, so the locate below only confirms that the run is
    // in what was opened.
    dm.openRunOfProject(runs, link.value(0).toLongLong(), runId);
    if (!runs.locate(QStringLiteral("RunID"), runId)) {
        return false;
    }
    // tblProjects on the run's sub-project alone: reading every sub-project of a large
    // database would cost more than the rest of the run's work.
    db::DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    // The filter is set while the data set is closed and takes effect when it is reopened;
    // setFiltered must come before open for the filter to apply.
    projects.close();
    projects.setFilter({{QStringLiteral("ProjectID"), runs.value(QStringLiteral("ProjectID"))}});
    projects.setFiltered(true);
    projects.open();
    return true;
}

// Wraps a single ProcessRunner in a RunnerPool, which the third constructor keeps alive for as
// long as this Calculation exists.
Calculation::Calculation(db::TdmKeldar &dm, Prompter &prompter, shell::ProcessRunner &runner,
                         runs::Recycler &recycler, CalculationSettings settings)
    : Calculation(dm, prompter, std::make_unique<shell::RunnerPool>(runner), recycler,
                  std::move(settings))
{
}

// The model path is resolved once here, so every run of this object starts the same program. A
// jobs setting of 0 or less becomes the machine's ideal thread count, and at least 1; for example,
// 0 on an 8-thread machine gives 8.
Calculation::Calculation(db::TdmKeldar &dm, Prompter &prompter, shell::ProcessPool &pool,
                         runs::Recycler &recycler, CalculationSettings settings)
    : m_dm(dm), m_prompter(prompter), m_pool(pool), m_recycler(recycler),
      m_settings(std::move(settings)), m_model(resolveModel(m_settings.modelProgram)),
      m_checkPrompter(prompter), m_writer(m_checkPrompter, m_settings.exportEnvironment)
{
    if (m_settings.jobs <= 0) {
        m_settings.jobs = std::max(1, QThread::idealThreadCount());
    }
}

// The delegating constructor binds m_pool to the pool object before the unique_ptr is moved. The
// move only changes which pointer owns the object, so the reference stays valid.
Calculation::Calculation(db::TdmKeldar &dm, Prompter &prompter,
                         std::unique_ptr<shell::ProcessPool> ownPool, runs::Recycler &recycler,
                         CalculationSettings settings)
    : Calculation(dm, prompter, *ownPool, recycler, std::move(settings))
{
    m_ownPool = std::move(ownPool);
}

Calculation::~Calculation() = default;

Button Calculation::RunNamingPrompter::ask(MessageKind kind, const QString &text,
                                           std::vector<Button> buttons, Button defaultButton)
{
    // Check messages raised while a run's input is written carry the run's identifier. For
    // example, with the RunID set to R7, "text" becomes "Run R7: text". Without a RunID the text
    // passes through unchanged.
    const QString named =
        m_runId.isEmpty() ? text : QStringLiteral("Run %1: %2").arg(m_runId, text);
    return m_target.ask(kind, named, std::move(buttons), defaultButton);
}

CalculationReport Calculation::calculateSelected(const CalculationCallbacks &callbacks)
{
    return calculate(SelectedRunIds(m_dm), callbacks);
}

CalculationReport Calculation::calculate(const QStringList &runIds,
                                         const CalculationCallbacks &callbacks)
{
    // The error handler ends every model process of the pool and then waits with a zero timeout,
    // so a failed calculation leaves no models running.
    return run(
        runIds,
        [&](bool modelUsable, CalculationReport &report) {
            runAll(runIds, modelUsable, callbacks, report);
        },
        [this] {
            // Model runs still going on belong to a calculation that has failed: end them.
            m_pool.endAll();
            m_pool.waitForEnded(0);
        });
}

ClusterSubmission Calculation::submitToSlurm(const QStringList &runIds,
                                             const SlurmOptions &options,
                                             const CalculationCallbacks &callbacks)
{
    ClusterSubmission cluster;
    // A job of an earlier submission recorded in the folders is asked about the same way.
    m_settings.slurm = options;
    const auto body = [&](bool modelUsable, CalculationReport &report) {
        const int count = int(runIds.size());
        // Runs are prepared in list order until one aborts the calculation; only runs whose
        // preparation ends ready become array tasks, and each remembers its index in the report.
        for (int i = 0; i < count && !report.stopped; ++i) {
            if (callbacks.runStarting) {
                callbacks.runStarting({i + 1, count, runIds[i], i, 0, count - i, {}});
            }
            const RunStart start = prepareListedRun(runIds[i], modelUsable, report);
            report.runs[std::size_t(i)].step = start.step;
            if (start.ready) {
                cluster.tasks.push_back({runIds[i], start.folder});
                cluster.taskRuns.push_back(i);
            }
        }
        if (cluster.tasks.empty()) {
            return;
        }
        // A script of its own for every submission: sbatch reads it only when it is called.
        cluster.script = newJobArrayScriptPath(cluster.tasks.front().folder);
        shell::commitFile(cluster.script, jobArrayScriptText(m_model, cluster.tasks), true);
        cluster.submission = submitJobArray(options, cluster.script, int(cluster.tasks.size()));
        if (cluster.submission.submitted) {
            // Recorded while the lock is held: no calculation starts in these folders until a
            // status update or a wait has seen the job end.
            QStringList folders;
            for (const ClusterTask &task : cluster.tasks) {
                // Folders shared by several runs are recorded once, each with the job id and the
                // number of tasks in the array.
                if (!folders.contains(task.folder)) {
                    folders << task.folder;
                }
            }
            for (const QString &folder : folders) {
                try {
                    recordClusterJob(folder, cluster.submission.jobId,
                                     int(cluster.tasks.size()));
                } catch (const IoError &error) {
                    m_prompter.tell(MessageKind::Warning, error.message());
                }
            }
        }
        for (const int index : cluster.taskRuns) {
            // Runs left out of the array keep the step their preparation gave them; the array's
            // runs become Submitted, or ModelNotRun when sbatch refused the job.
            report.runs[std::size_t(index)].step =
                cluster.submission.submitted ? RunStep::Submitted : RunStep::ModelNotRun;
        }
    };
    // No error handler is given: nothing has been started locally that would need ending.
    cluster.report = run(runIds, body, {});
    return cluster;
}

CalculationReport Calculation::run(const QStringList &runIds, const Body &body,
                                   const std::function<void()> &onError)
{
    // One NotReached entry per RunID, in list order; bodies address these entries by the run's
    // index in runIds.
    CalculationReport report;
    for (const QString &runId : runIds) {
        report.runs.push_back({runId, RunStep::NotReached, {}});
    }
    db::DataSet &runs = m_dm.dataSet(QStringLiteral("qryRuns"));
    // An empty list or a closed qryRuns returns the untouched report, without taking the lock or
    // showing any message.
    if (runIds.isEmpty() || !runs.isOpen()) {
        return report;
    }
    // The lock covers the run-files folders, however the runs are reached; the folders must
    // belong to this database, and no cluster job of an earlier calculation may still work there.
    const CalculationLock lock(db::RunFilesFoldersOf(m_dm, runIds));
    for (const QString &folder : lock.folders()) {
        checkRunFilesOwner(folder, m_dm.state().databasePath, true);
        dropEndedClusterJobs(folder, SlurmJobQuery(m_settings.slurm), true);
    }
    // A pending edit of qryRuns is posted before the runs are moved through and their files
    // written.
    m_dm.PostIfEditing(runs);
    // Remembered as a RunID rather than a row, since the update of run results may reorder or
    // reload the rows.
    const QString remembered = runs.currentIndex() >= 0 ? runs.text(QStringLiteral("RunID"))
                                                         : QString();

    // One message for the whole calculation when the model cannot be started at all; the input
    // files are still written.
    const QFileInfo model(m_model);
    bool modelUsable = true;
    // A missing model and a model that is not an executable file are told apart, each in a single
    // message; the body still runs with modelUsable false.
    if (!model.exists()) {
        m_prompter.tell(MessageKind::Error,
                        shell::fileMissingMessage(m_model) +
                            QStringLiteral("\r\nThe model cannot be started; the input files of "
                                           "the runs are written."));
        modelUsable = false;
    } else if (!model.isFile() || !model.isExecutable()) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The model program '%1' cannot be run: it is not an "
                                       "executable file.\r\nThe input files of the runs are "
                                       "written.")
                            .arg(m_model));
        modelUsable = false;
    }

    // Shared by the normal and the throwing path: it updates all run results, then reads each
    // listed run's RunResults text into its outcome. Locating each run moves the cursor, which is
    // why the remembered run is restored both before and after that loop.
    const auto finish = [&] {
        try {
            db::UpdateAllRunResults(m_dm);
        } catch (const IoError &error) {
            // A calculation stopped by a missing folder has said so already.
            if (!report.stopped) {
                m_prompter.tell(MessageKind::Error, error.message());
            }
        }
        moveBackTo(m_dm, remembered);
        for (RunOutcome &outcome : report.runs) {
            if (runs.locate(QStringLiteral("RunID"), outcome.runId)) {
                outcome.status = runs.text(QStringLiteral("RunResults"));
            }
        }
        moveBackTo(m_dm, remembered);
    };

    // On any exception the handler runs first, then finish, and the exception is rethrown with the
    // report discarded.
    try {
        body(modelUsable, report);
    } catch (...) {
        if (onError) {
            onError();
        }
        finish();
        throw;
    }
    finish();
    return report;
}

// Works as a loop that starts runs while fewer than `jobs` are pending in the pool, then waits one
// slice for ended processes. inputFiles, keyed by run index, is the set of models still running.
// For example, with jobs 2 and five runs, runs 0 and 1 start; when one of them ends, the next pass
// starts run 2. The loop ends once nothing is pending and no more runs will start.
void Calculation::runAll(const QStringList &runIds, bool modelUsable,
                         const CalculationCallbacks &callbacks, CalculationReport &report)
{
    const int count = int(runIds.size());
    const int jobs = std::max(1, m_settings.jobs);
    std::map<int, QString> inputFiles; // of the model runs going on, by run index
    std::set<int> endedByUser;
    CalculationProgress progress;
    progress.count = count;
    int next = 0;
    bool starting = true;
    const auto tellProgress = [&] {
        progress.running = int(inputFiles.size());
        // Waiting runs count as 0 once starting has stopped, because they will never start.
        progress.waiting = starting ? count - next : 0;
        progress.runningRuns.clear();
        for (const auto &[index, file] : inputFiles) {
            progress.runningRuns << runIds[index];
        }
        if (callbacks.progressChanged) {
            callbacks.progressChanged(progress);
        }
    };

    for (;;) {
        while (starting && next < count && m_pool.pending() < jobs) {
            const int i = next++;
            const QString &runId = runIds[i];
            RunOutcome &outcome = report.runs[std::size_t(i)];
            progress.index = i + 1;
            progress.runId = runId;
            if (callbacks.runStarting) {
                callbacks.runStarting(progress);
            }
            tellProgress();
            const RunStart start = prepareListedRun(runId, modelUsable, report);
            outcome.step = start.step;
            // An Aborted preparation stops all later starts; models already running are still
            // waited for.
            starting = !report.stopped;
            if (start.ready) {
                const shell::ProcessResult result =
                    m_pool.start(i, modelRequest(runId, start), callbacks.onSlice);
                // A started run counts as done only when its process ends, so the loop continues
                // without counting it here.
                if (result.started) {
                    ++report.modelStarts;
                    inputFiles[i] = start.inputFile;
                    tellProgress();
                    continue;
                }
                // A model that could not be started is reported and marked ModelNotRun; like a
                // refused or unprepared run, it counts as done at once.
                m_prompter.tell(MessageKind::Error, result.errorMessage);
                outcome.step = RunStep::ModelNotRun;
            }
            ++progress.done;
            tellProgress();
        }
        // With nothing pending the loop ends unless more runs may still start; otherwise the while
        // loop above starts them on the next pass.
        if (m_pool.pending() == 0) {
            if (!starting || next >= count) {
                break;
            }
        } else {
            const std::vector<shell::ProcessPool::Ended> ended =
                m_pool.waitForEnded(m_settings.sliceMilliseconds);
            for (const shell::ProcessPool::Ended &end : ended) {
                const QString &runId = runIds[end.id];
                const QString inputFile = inputFiles[end.id];
                inputFiles.erase(end.id);
                RunOutcome &outcome = report.runs[std::size_t(end.id)];
                if (callbacks.runEnding) {
                    callbacks.runEnding(end.id + 1);
                }
                // A model that ended normally just before the user's cancel reached it keeps
                // its results.
                if (endedByUser.count(end.id) > 0 &&
                    (end.result.crashed || end.result.exitCode != 0)) {
                    removeSummaryOfEndedRun(inputFile);
                    outcome.step = RunStep::EndedByUser;
                } else {
                    outcome.step = modelEnded(runId, inputFile, end.result);
                }
                // The grid shows each run's status as soon as its model has ended.
                if (PositionRun(m_dm, runId)) {
                    db::UpdateRunResult(m_dm);
                }
                ++progress.done;
                tellProgress();
            }
            // onSlice is called only in slices where no model ended.
            if (ended.empty() && callbacks.onSlice) {
                callbacks.onSlice();
            }
        }
        // More work remains while runs are unstarted or processes are pending; neither request is
        // checked once everything is done.
        const bool more = next < count || m_pool.pending() > 0;
        // Handled at most once, thanks to report.ended, and even after a cancel has stopped
        // starting. Every running model is marked and ended; continue keeps the loop waiting for
        // them to go.
        if (more && !report.ended && callbacks.endRequested && callbacks.endRequested()) {
            // Ended from outside (a signal): no question, the model runs go with it.
            report.cancelled = true;
            report.ended = true;
            starting = false;
            tellProgress();
            for (const auto &[index, file] : inputFiles) {
                endedByUser.insert(index);
            }
            m_pool.endAll();
            continue;
        }
        // A cancel is checked only while runs are still being started. If the user answers No, or
        // nothing is running, the running models finish normally and keep their results.
        if (starting && more && callbacks.cancelRequested && callbacks.cancelRequested()) {
            report.cancelled = true;
            starting = false;
            tellProgress();
            const int running = int(inputFiles.size());
            if (running > 0 &&
                m_prompter.ask(MessageKind::Confirmation, endRunningQuestion(running),
                               {Button::Yes, Button::No}, Button::No) == Button::Yes) {
                for (const auto &[index, file] : inputFiles) {
                    endedByUser.insert(index);
                }
                m_pool.endAll();
            }
        }
    }
}

Calculation::RunStart Calculation::prepareListedRun(const QString &runId, bool modelUsable,
                                                     CalculationReport &report)
{
    RunStart start;
    // A run missing from qryRuns leaves the start as default-constructed; its report step is set
    // from it, and no other run is affected.
    if (!PositionRun(m_dm, runId)) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The run %1 is not a run of this project.").arg(runId));
        return start;
    }
    // Checks of the run itself refuse it alone: the runs before it keep what they have done
    // and the runs after it go on.
    QString refusal;
    // A RunID that is not usable as a file name, or one that shares its run files with another
    // run, is refused before anything is written.
    if (!shell::isUsableRunId(runId)) {
        refusal = QStringLiteral("The run identifier '%1' cannot be used as a file name.")
                      .arg(runId);
    } else if (const QString other = db::RunWithSameFiles(m_dm, runId, {}, true);
               !other.isEmpty()) {
        refusal = db::sameRunFilesMessage(runId, other);
    }
    if (!refusal.isEmpty()) {
        m_prompter.tell(MessageKind::Error, refusal);
        start.step = RunStep::Refused;
        return start;
    }
    try {
        start = prepareCurrentRun(runId, modelUsable);
    } catch (const Aborted &) {
        // The refusal has shown its message: no further run starts.
        report.stopped = true;
    } catch (const IoError &error) {
        m_prompter.tell(MessageKind::Error, error.message());
        start.step = RunStep::Failed;
    }
    return start;
}

Calculation::RunStart Calculation::prepareCurrentRun(const QString &runId, bool modelUsable)
{
    RunStart start;
    // The run is prepared before its outputs are recycled, and the folder and input are read
    // afterwards from the run now current in the data module.
    const PreparedRun prepared = PrepareCurrentRun(m_dm, m_settings.prepare);
    // The folder is checked before anything is moved or written; a missing one stops the
    // calculation (its message has been shown).
    if (!db::RecycleRunOutputs(m_dm, m_recycler)) {
        throw Aborted();
    }
    start.folder = db::RunFilesFolder(m_dm);
    const txw::RunInput input = LoadRunInput(m_dm, prepared, start.folder);
    // Setting the RunID makes every question or message the writer raises during the checks name
    // this run.
    m_checkPrompter.setRunId(runId);
    // A write refused by the checks gives Refused with no input file, so the run is never started.
    if (!m_writer.WriteInputFile(input)) {
        start.step = RunStep::Refused;
        return start;
    }
    start.inputFile = m_writer.CurrentFileName();

    // A valid today in the settings takes the place of the system date when the meteo file is
    // written.
    const QDate today = m_settings.today.isValid() ? m_settings.today : QDate::currentDate();
    bool meteoWritten = false;
    try {
        meteoWritten = db::WriteMeteoFile(
            m_dm, prepared.locationCode,
            [&](db::TdmKeldar &dm, const QString &meteoFile) {
                return WriteMeteoFileOfLocation(dm, prepared.locationCode,
                                                QFileInfo(meteoFile).path(), today);
            });
    } catch (const Error &error) {
        m_prompter.tell(MessageKind::Error, error.message());
    }
    if (!meteoWritten) {
        // The model is started all the same: it may do without the temperatures.
        m_prompter.tell(MessageKind::Error, meteoFileMessage(prepared.locationCode));
    }

    // Without a usable model the input files are still in place and the run is marked ModelNotRun.
    if (!modelUsable) {
        start.step = RunStep::ModelNotRun;
        return start;
    }
    // The start script is written into the run's folder beside the input file; only after it is
    // committed is the run ready.
    const QString script = start.folder + QLatin1Char('/') + startScriptName();
    shell::commitFile(script, startScriptText(m_model, runId), true);
    start.ready = true;
    return start;
}

// The model runs in the run's folder with the RunID as its only argument. Its console output goes
// to the console file named after the input file. It runs at the lowest priority and is ended
// together with this process.
shell::ProcessRequest Calculation::modelRequest(const QString &runId, const RunStart &start) const
{
    shell::ProcessRequest request;
    request.program = m_model;
    request.arguments = QStringList{runId};
    request.workingFolder = start.folder;
    request.outputFile = runs::ConsoleFileName(start.inputFile);
    request.lowestPriority = true;
    request.endWithCaller = true;
    return request;
}

RunStep Calculation::modelEnded(const QString &runId, const QString &inputFile,
                                const shell::ProcessResult &result)
{
    const QString consoleNote = QStringLiteral("\r\nWhat the model printed is in '%1'.")
                                    .arg(runs::ConsoleFileName(inputFile));
    // A crash always gives ModelCrashed: the summary is set aside and an abnormal end is appended
    // to the error file before the user is told.
    if (result.crashed) {
        // A model that dies after its summary (a crash, the out-of-memory killer, power loss
        // before its error file is complete) has not finished the run: as on a cancel, the
        // summary is set aside and the error file says what happened, so the status is "Error".
        removeSummaryOfEndedRun(inputFile);
        noteAbnormalEnd(inputFile, result.errorMessage);
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The model ended abnormally for run %1.\r\n%2")
                                .arg(runId, result.errorMessage) +
                            consoleNote);
        return RunStep::ModelCrashed;
    }
    // A normal end without a summary or error file is reported with its exit code but still counts
    // as ModelEnded. A non-zero exit code on its own raises no message here.
    if (!QFileInfo::exists(runs::SummaryFileName(inputFile)) &&
        !QFileInfo::exists(runs::ErrorFileName(inputFile))) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The model wrote no results for run %1 (exit code %2).")
                                .arg(runId)
                                .arg(result.exitCode) +
                            consoleNote);
    }
    return RunStep::ModelEnded;
}

// An error file that cannot be opened for appending is skipped without a message. An empty reason
// is written as "killed", and the line is stored as Latin-1.
void Calculation::noteAbnormalEnd(const QString &inputFile, const QString &reason)
{
    // Appended, never replacing what the model wrote; without its end line the error file makes
    // the run's status "Error".
    const QString errorFile = runs::ErrorFileName(inputFile);
    QFile file(errorFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray line = QStringLiteral("\r\n* The model ended abnormally: %1\r\n")
                                    .arg(reason.isEmpty() ? QStringLiteral("killed") : reason)
                                    .toLatin1();
        file.write(line);
        file.close();
    }
}

// The summary is offered to the recycler first. Whether that succeeds or throws, QFile::remove
// then deletes anything still at the path, so the run can never look calculated from a leftover
// summary.
void Calculation::removeSummaryOfEndedRun(const QString &inputFile)
{
    // A model ended half way may have written its summary but not yet the end line of its
    // error file; the run must not count as calculated.
    const QString summary = runs::SummaryFileName(inputFile);
    if (!QFileInfo::exists(summary)) {
        return;
    }
    try {
        m_recycler.recycle(summary);
    } catch (const Error &) {
        // Removed below: a trash that fails must not leave the run looking calculated.
    }
    QFile::remove(summary);
}

} // namespace keldar::calc
