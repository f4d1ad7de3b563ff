#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

/// Model runs on a Slurm cluster, through Slurm's own programs (`sbatch`, `squeue`, `sacct`),
/// each started with an argument list. One job array holds the runs of a calculation: array task
/// i starts the model with the RunID of run i in that run's run-files folder, as the local
/// calculation does. The cluster's nodes must see the run-files folders and the model program at
/// the same paths as this machine.
namespace keldar::calc {

/// How to reach the scheduler and what to ask of it.
struct SlurmOptions
{
    QString partition; ///< empty: the cluster's default partition
    QString timeLimit; ///< each task's time limit in Slurm's notation; empty: the partition's
    /// Folder of the Slurm programs; empty: searched in PATH.
    QString programFolder;
    /// How long `sbatch` may take before it is given up (milliseconds).
    int submitTimeoutMilliseconds = 120000;
};

/// One array task: the run and the folder its model runs in.
struct ClusterTask
{
    QString runId;
    QString folder;
};

/// The job-array script: "#!/bin/sh", then one case per array task that changes to the run's
/// folder and starts the model with the RunID (both quoted for the shell); LF line ends.
QByteArray jobArrayScriptText(const QString &model, const std::vector<ClusterTask> &tasks);

/// A new script path in the run-files folder of the first run, "keldar-slurm-<time>-<process>.sh",
/// that no file has yet: every submission has a script of its own.
QString newJobArrayScriptPath(const QString &folder);

/// The file each array task's console output goes to, as a Slurm file pattern
/// ("<folder>/keldar-slurm-%A_%a.out"; a '%' of the folder is doubled).
QString taskOutputPattern(const QString &folder);

/// The file the console output of array task `task` of job `jobId` went to.
QString taskOutputFile(const QString &folder, const QString &jobId, int task);

/// The outcome of a submission.
struct Submission
{
    bool submitted = false;
    QString jobId;   ///< when submitted
    QString message; ///< why not, one sentence or two (sbatch's own error lines included)
    bool uncertain = false; ///< not `submitted`, but sbatch ran out of time: it may have been
};

/// Submits `script` as an array of `taskCount` tasks with `sbatch --parsable`. Never throws;
/// nothing is submitted when `submitted` is false (unless sbatch ran out of time, which the
/// message then says).
Submission submitJobArray(const SlurmOptions &options, const QString &script, int taskCount);

/// Where a job array stands.
struct JobState
{
    bool known = true;     ///< false: the scheduler no longer knows the job (it has ended)
    bool finished = false; ///< no task waits or runs any more
    int done = 0;          ///< tasks that have ended
    int running = 0;
    int waiting = 0;
    /// The tasks that ended otherwise than COMPLETED, with their Slurm state ("FAILED", ...).
    std::vector<std::pair<int, QString>> unsuccessful;
};

/// Reads job arrays' states with `squeue`, and with `sacct` once `squeue` has forgotten the job
/// (clusters without accounting answer nothing there, which is no fault).
class SlurmJobQuery
{
public:
    explicit SlurmJobQuery(SlurmOptions options) : m_options(std::move(options)) {}

    /// The state of job `jobId` with `taskCount` tasks. Throws keldar::Error when squeue
    /// cannot be asked (not installed, controller not answering).
    JobState query(const QString &jobId, int taskCount) const;

private:
    SlurmOptions m_options;
};

/// The file in a run-files folder that records the cluster jobs working there, one line
/// "JOBID TASKS" each, from their submission until a status update or a wait sees them end.
QString clusterJobsFilePath(const QString &folder);

/// Records a submitted job in `folder` (under the calculation lock). Throws IoError.
void recordClusterJob(const QString &folder, const QString &jobId, int taskCount);

/// Drops the record of a job in `folder`. Throws IoError.
void forgetClusterJob(const QString &folder, const QString &jobId);

/// Asks the cluster about each job recorded in `folder` and drops those that have ended. With
/// `refuseRunning`, throws keldar::Error naming the job and the record file when one still waits
/// or runs, or when the cluster cannot tell (the record then stays). Nothing is asked when no job
/// is recorded.
void dropEndedClusterJobs(const QString &folder, const SlurmJobQuery &query, bool refuseRunning);

/// Follows a job until it has finished: asks `query` after waiting 1 s, then ever longer up to
/// 30 s; `onChange` gets each new state. `sleep` waits the given milliseconds (tests pass a
/// fake). A scheduler that cannot be asked five times in a row ends it with keldar::Error.
JobState followJob(const SlurmJobQuery &query, const QString &jobId, int taskCount,
                   const std::function<void(const JobState &)> &onChange,
                   const std::function<void(int)> &sleep);

/// The state of the tasks from squeue's "--array --states=all --format=%i|%T" lines ("12_3|
/// RUNNING", "12_[4-9,11]|PENDING"). Exposed for tests.
JobState parseSqueueLines(const QByteArray &output, int taskCount);

} // namespace keldar::calc
