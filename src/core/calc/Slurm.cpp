/*
 * Runs a batch of calculations on a Slurm cluster as one job array and follows it to its end.
 * jobArrayScriptText writes a shell script that maps array task i to run i's folder and RunID.
 * submitJobArray hands that script to sbatch, with output files named by taskOutputPattern, and
 * recordClusterJob notes the job id in a jobs file in the folder. SlurmJobQuery asks squeue, or
 * sacct once the controller has forgotten the job, and parseSqueueLines turns their lines into
 * counts of waiting, running and ended tasks. followJob polls that query with growing pauses until
 * the job is finished, and dropEndedClusterJobs prunes the jobs file and can refuse a folder in
 * which a job still works.
 */
#include "core/calc/Slurm.h"

#include "core/shell/Errors.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/TextFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <utility>

namespace keldar::calc {

namespace {

// Each squeue or sacct call may take up to one minute.
constexpr int queryTimeoutMilliseconds = 60000;

QString slurmProgram(const SlurmOptions &options, const QString &name)
{
    // With no program folder the bare name is started; otherwise the program in that folder is
    // used.
    return options.programFolder.isEmpty() ? name : QDir(options.programFolder).filePath(name);
}

/// sbatch's and squeue's messages, on one line each, without the blank ones.
QString messageLines(const QByteArray &output)
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    // The lines are joined with CRLF, the separator the other messages here use.
    return lines.join(QStringLiteral("\r\n"));
}

enum class TaskPhase { Waiting, Running, Ended };

// Any state in neither set counts as ended: COMPLETED and every failure state, and any state not
// listed here.
TaskPhase phaseOf(const QString &state)
{
    static const std::set<QString> waiting{
        QStringLiteral("PENDING"),        QStringLiteral("REQUEUED"),
        QStringLiteral("REQUEUE_HOLD"),   QStringLiteral("REQUEUE_FED"),
        QStringLiteral("RESV_DEL_HOLD"),
    };
    static const std::set<QString> running{
        QStringLiteral("RUNNING"),   QStringLiteral("COMPLETING"), QStringLiteral("CONFIGURING"),
        QStringLiteral("SUSPENDED"), QStringLiteral("STOPPED"),    QStringLiteral("SIGNALING"),
        QStringLiteral("STAGE_OUT"), QStringLiteral("RESIZING"),
    };
    if (waiting.count(state) > 0) {
        return TaskPhase::Waiting;
    }
    return running.count(state) > 0 ? TaskPhase::Running : TaskPhase::Ended;
}

/// The task numbers of an id after its "_": "3", "[4-9,11]" or "[0-39%2]".
std::vector<int> taskNumbers(const QString &tasks, int taskCount)
{
    std::vector<int> numbers;
    QString list = tasks;
    if (list.startsWith(QLatin1Char('['))) {
        // The brackets and any "%" limit are stripped: "[4-9,11]" becomes "4-9,11", and "[0-39%2]"
        // becomes "0-39".
        list = list.mid(1, list.indexOf(QLatin1Char(']')) - 1);
        list = list.section(QLatin1Char('%'), 0, 0);
    }
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool firstOk = false;
        bool lastOk = false;
        const int first = part.section(QLatin1Char('-'), 0, 0).toInt(&firstOk);
        // For a single number, the comma expression copies firstOk into lastOk and uses first as
        // last.
        const int last = part.contains(QLatin1Char('-'))
                             ? part.section(QLatin1Char('-'), 1, 1).toInt(&lastOk)
                             : (lastOk = firstOk, first);
        // A part that is not numeric is skipped.
        if (!firstOk || !lastOk) {
            continue;
        }
        // Numbers are clamped to 0..taskCount-1, so "[8-12]" with ten tasks gives 8 and 9.
        for (int n = std::max(first, 0); n <= std::min(last, taskCount - 1); ++n) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

} // namespace

QString newJobArrayScriptPath(const QString &folder)
{
    // The UTC time to the millisecond and the process id make a clash rare. An existing file still
    // gets a suffix: stem-2.sh, then stem-3.sh, and so on.
    const QString stem = folder + QStringLiteral("/keldar-slurm-%1-%2")
                                      .arg(QDateTime::currentDateTimeUtc().toString(
                                               QStringLiteral("yyyyMMdd-hhmmsszzz")))
                                      .arg(QCoreApplication::applicationPid());
    QString path = stem + QStringLiteral(".sh");
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = stem + QStringLiteral("-%1.sh").arg(n);
    }
    return path;
}

QByteArray jobArrayScriptText(const QString &model, const std::vector<ClusterTask> &tasks)
{
    // The script branches on SLURM_ARRAY_TASK_ID, which Slurm sets in each array task.
    QString text = QStringLiteral(
        "#!/bin/sh\n"
        "# Keldar calculation: array task i starts the model with the RunID of run i in that "
        "run's run-files folder.\n"
        "case \"$SLURM_ARRAY_TASK_ID\" in\n");
    // Branch i must match array index i. submitJobArray submits 0..taskCount-1, so taskCount must
    // equal tasks.size().
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // The folder and the command are shell-quoted. exec replaces the shell, so the task ends
        // with the model's exit status.
        text += QStringLiteral("%1) cd %2 && exec %3 ;;\n")
                    .arg(i)
                    .arg(shell::shellQuoted(tasks[i].folder),
                         shell::shellCommandLine(model, {tasks[i].runId}));
    }
    // Any other task id writes a message to stderr and exits with status 2.
    text += QStringLiteral("*) echo \"keldar: no run for array task $SLURM_ARRAY_TASK_ID\" >&2; "
                           "exit 2 ;;\n"
                           "esac\n");
    return text.toUtf8();
}

QString taskOutputPattern(const QString &folder)
{
    QString escaped = folder;
    // sbatch expands "%" patterns in --output, so a literal "%" in the folder is doubled. %A and
    // %a become the job id and task index that taskOutputFile fills in; for example, job 123, task
    // 4 gives keldar-slurm-123_4.out.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return escaped + QStringLiteral("/keldar-slurm-%A_%a.out");
}

QString taskOutputFile(const QString &folder, const QString &jobId, int task)
{
    return folder + QStringLiteral("/keldar-slurm-%1_%2.out").arg(jobId).arg(task);
}

Submission submitJobArray(const SlurmOptions &options, const QString &script, int taskCount)
{
    Submission submission;
    // sbatch runs in the script's folder.
    const QString folder = QFileInfo(script).absolutePath();
    QStringList arguments{QStringLiteral("--parsable"),
                          QStringLiteral("--array=0-%1").arg(taskCount - 1),
                          QStringLiteral("--job-name=keldar"),
                          QStringLiteral("--output=") + taskOutputPattern(folder)};
    if (!options.partition.isEmpty()) {
        arguments << QStringLiteral("--partition=") + options.partition;
    }
    if (!options.timeLimit.isEmpty()) {
        arguments << QStringLiteral("--time=") + options.timeLimit;
    }
    arguments << script;
    const shell::CapturedRun run =
        shell::runAndCapture(slurmProgram(options, QStringLiteral("sbatch")), arguments, folder,
                             options.submitTimeoutMilliseconds);
    // When sbatch cannot start, only a message is set and submitted stays false.
    if (!run.result.started) {
        submission.message = run.result.errorMessage +
                             QStringLiteral("\r\nIs Slurm installed and its sbatch in the PATH?");
        return submission;
    }
    // After a timeout the job may already exist, so the submission is marked uncertain rather than
    // failed.
    if (run.timedOut) {
        submission.message = QStringLiteral("sbatch did not answer within %1 s and was ended; "
                                            "the job may have been submitted (see squeue).")
                                 .arg(options.submitTimeoutMilliseconds / 1000);
        submission.uncertain = true;
        return submission;
    }
    // --parsable prints "JOBID" or "JOBID;CLUSTER".
    const QString jobId = QString::fromLocal8Bit(run.standardOutput).trimmed().section(
        QLatin1Char(';'), 0, 0);
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    // The job is accepted only when sbatch exits with 0, does not crash, and the id is all digits;
    // "123;main" gives "123".
    if (run.result.crashed || run.result.exitCode != 0 || !number.match(jobId).hasMatch()) {
        // The reasons shown are stderr first, then stdout.
        const QString why = messageLines(run.standardError + run.standardOutput);
        submission.message =
            QStringLiteral("The cluster did not accept the job") +
            (why.isEmpty() ? QStringLiteral(" (sbatch ended with exit code %1).")
                                 .arg(run.result.exitCode)
                           : QStringLiteral(":\r\n") + why);
        return submission;
    }
    submission.submitted = true;
    submission.jobId = jobId;
    return submission;
}

JobState parseSqueueLines(const QByteArray &output, int taskCount)
{
    JobState state;
    // Each task starts as ended, so a task the output does not name counts as done, unless an
    // unreadable line turns it to running below.
    std::vector<TaskPhase> phases(std::size_t(std::max(taskCount, 0)), TaskPhase::Ended);
    std::vector<bool> named(phases.size(), false);
    bool unknownLine = false;
    for (const QString &line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        const QString id = line.section(QLatin1Char('|'), 0, 0).trimmed();
        // sacct writes "CANCELLED by 0": the state is the first word.
        const QString status =
            line.section(QLatin1Char('|'), 1, 1).trimmed().section(QLatin1Char(' '), 0, 0);
        if (line.trimmed().isEmpty()) {
            continue;
        }
        // A line without "_", such as a bare job id, names no task.
        if (id.isEmpty() || status.isEmpty() || !id.contains(QLatin1Char('_'))) {
            // A line that names no task (a form of another Slurm version): the job is not taken
            // for ended on its account.
            unknownLine = true;
            continue;
        }
        const TaskPhase phase = phaseOf(status);
        // A range line such as "123_[4-9]" sets tasks 4 to 9. A later line for the same task
        // overwrites its phase.
        for (const int task : taskNumbers(id.section(QLatin1Char('_'), 1), taskCount)) {
            phases[std::size_t(task)] = phase;
            named[std::size_t(task)] = true;
            // A task that ended in any state but COMPLETED is listed with that state, for example
            // (3, "FAILED").
            if (phase == TaskPhase::Ended && status != QLatin1String("COMPLETED")) {
                state.unsuccessful.emplace_back(task, status);
            }
        }
    }
    // Unnamed tasks count as running, so a job whose lines cannot all be read is never taken as
    // finished.
    if (unknownLine) {
        for (std::size_t task = 0; task < phases.size(); ++task) {
            if (!named[task]) {
                phases[task] = TaskPhase::Running;
            }
        }
    }
    for (const TaskPhase phase : phases) {
        switch (phase) {
        case TaskPhase::Waiting:
            ++state.waiting;
            break;
        case TaskPhase::Running:
            ++state.running;
            break;
        case TaskPhase::Ended:
            ++state.done;
            break;
        }
    }
    // The job is finished only when no task is waiting or running.
    state.finished = state.waiting == 0 && state.running == 0;
    return state;
}

JobState SlurmJobQuery::query(const QString &jobId, int taskCount) const
{
    const shell::CapturedRun squeue = shell::runAndCapture(
        slurmProgram(m_options, QStringLiteral("squeue")),
        {QStringLiteral("--noheader"), QStringLiteral("--array"), QStringLiteral("--states=all"),
         QStringLiteral("--jobs=") + jobId, QStringLiteral("--format=%i|%T")},
        {}, queryTimeoutMilliseconds);
    if (!squeue.result.started) {
        throw Error(squeue.result.errorMessage);
    }
    const QString errors = messageLines(squeue.standardError);
    // "Invalid job id" means the controller has dropped the job. It is not treated as a failure,
    // whatever the exit code.
    const bool forgotten = errors.contains(QLatin1String("Invalid job id"));
    if (!forgotten && (squeue.timedOut || squeue.result.crashed || squeue.result.exitCode != 0)) {
        throw Error(QStringLiteral("squeue could not tell the state of job %1: %2")
                        .arg(jobId, errors.isEmpty() ? QStringLiteral("no answer") : errors));
    }
    // Empty output is also taken to mean a forgotten job.
    if (!forgotten && !squeue.standardOutput.trimmed().isEmpty()) {
        return parseSqueueLines(squeue.standardOutput, taskCount);
    }
    // The controller has forgotten the job: it has ended. Accounting, where the cluster keeps
    // it, tells how each task ended.
    JobState state;
    const shell::CapturedRun sacct = shell::runAndCapture(
        slurmProgram(m_options, QStringLiteral("sacct")),
        {QStringLiteral("--noheader"), QStringLiteral("--allocations"),
         QStringLiteral("--parsable2"), QStringLiteral("--jobs=") + jobId,
         QStringLiteral("--format=JobID,State")},
        {}, queryTimeoutMilliseconds);
    // sacct's lines are used only when it succeeded within the timeout. Otherwise the state starts
    // out empty.
    if (sacct.result.succeeded() && !sacct.timedOut) {
        state = parseSqueueLines(sacct.standardOutput, taskCount);
    }
    // Whatever sacct said, the job counts as finished with every task done; only its unsuccessful
    // list is kept. known false marks that the controller no longer reports the job.
    state.known = false;
    state.finished = true;
    state.waiting = 0;
    state.running = 0;
    state.done = taskCount;
    return state;
}

QString clusterJobsFilePath(const QString &folder)
{
    return folder + QStringLiteral("/keldar-slurm-jobs.txt");
}

namespace {

std::vector<std::pair<QString, int>> readClusterJobs(const QString &folder)
{
    std::vector<std::pair<QString, int>> jobs;
    QFile file(clusterJobsFilePath(folder));
    if (!file.open(QIODevice::ReadOnly)) {
        return jobs;
    }
    // Each line is "JOBID COUNT". Lines without exactly two words, or with a count that is not an
    // integer, are skipped. At most 1 MiB of the file is read.
    for (const QByteArray &line : file.read(1024 * 1024).split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        const int tasks = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
        if (ok && !parts[0].isEmpty()) {
            jobs.emplace_back(QString::fromLatin1(parts[0]), tasks);
        }
    }
    return jobs;
}

void writeClusterJobs(const QString &folder, const std::vector<std::pair<QString, int>> &jobs)
{
    const QString path = clusterJobsFilePath(folder);
    // An empty list removes the file rather than leaving it empty; a failed removal throws
    // IoError.
    if (jobs.empty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            throw IoError(QStringLiteral("The file '%1' could not be removed.")
                              .arg(QDir::toNativeSeparators(path)),
                          path);
        }
        return;
    }
    QByteArray text;
    for (const auto &[jobId, tasks] : jobs) {
        text += jobId.toLatin1() + ' ' + QByteArray::number(tasks) + '\n';
    }
    shell::commitFile(path, text);
}

} // namespace

void recordClusterJob(const QString &folder, const QString &jobId, int taskCount)
{
    // The job is appended to the jobs already recorded; an id already in the file is added again.
    auto jobs = readClusterJobs(folder);
    jobs.emplace_back(jobId, taskCount);
    writeClusterJobs(folder, jobs);
}

void forgetClusterJob(const QString &folder, const QString &jobId)
{
    auto jobs = readClusterJobs(folder);
    const auto before = jobs.size();
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [&jobId](const auto &job) { return job.first == jobId; }),
               jobs.end());
    // The file is rewritten only when an entry was removed.
    if (jobs.size() != before) {
        writeClusterJobs(folder, jobs);
    }
}

void dropEndedClusterJobs(const QString &folder, const SlurmJobQuery &query, bool refuseRunning)
{
    const auto jobs = readClusterJobs(folder);
    if (jobs.empty()) {
        return;
    }
    std::vector<std::pair<QString, int>> kept;
    QString refusal;
    for (const auto &[jobId, tasks] : jobs) {
        try {
            const JobState state = query.query(jobId, tasks);
            // Finished jobs are dropped. Unfinished jobs, and jobs that could not be queried, are
            // kept.
            if (state.finished) {
                continue;
            }
            // When several jobs block the folder, the last one's message is kept.
            refusal = QStringLiteral("The runs in '%1' are being calculated on the cluster "
                                     "(job %2, recorded in '%3'). Wait until it has ended.")
                          .arg(QDir::toNativeSeparators(folder), jobId,
                               QDir::toNativeSeparators(clusterJobsFilePath(folder)));
        } catch (const Error &error) {
            refusal = QStringLiteral("The cluster job %1 may still work in '%2' (recorded in "
                                     "'%3'), and the cluster cannot tell: %4\r\nRemove that "
                                     "file once the job has ended.")
                          .arg(jobId, QDir::toNativeSeparators(folder),
                               QDir::toNativeSeparators(clusterJobsFilePath(folder)),
                               error.message());
        }
        kept.emplace_back(jobId, tasks);
    }
    // The file is written after every job was queried, so an error on one job does not stop the
    // others from being pruned.
    if (kept.size() != jobs.size()) {
        writeClusterJobs(folder, kept);
    }
    // The refusal is thrown only after the pruned list has been saved.
    if (refuseRunning && !refusal.isEmpty()) {
        throw Error(refusal);
    }
}

JobState followJob(const SlurmJobQuery &query, const QString &jobId, int taskCount,
                   const std::function<void(const JobState &)> &onChange,
                   const std::function<void(int)> &sleep)
{
    // Five failed queries in a row rethrow the last error; one successful query resets the count.
    constexpr int allowedFailures = 5;
    // The first pause comes before the first query. The pauses grow by half each time, 1000, 1500,
    // 2250, 3375 ms and so on, up to 30000 ms.
    int pause = 1000;
    int failures = 0;
    JobState last;
    // A done count of -1 matches no real state, so the first successful query always reaches
    // onChange.
    last.done = -1;
    for (;;) {
        sleep(pause);
        pause = std::min(pause * 3 / 2, 30000);
        JobState state;
        try {
            state = query.query(jobId, taskCount);
            failures = 0;
        } catch (const Error &) {
            if (++failures >= allowedFailures) {
                throw;
            }
            continue;
        }
        // onChange is called only when one of the three counts changed.
        if (state.done != last.done || state.running != last.running ||
            state.waiting != last.waiting) {
            if (onChange) {
                onChange(state);
            }
        }
        last = state;
        if (state.finished) {
            return state;
        }
    }
}

} // namespace keldar::calc
