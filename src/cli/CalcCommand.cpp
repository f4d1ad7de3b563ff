// `keldar calc`: calculates runs of a project with the model, on this machine (several at once)
// or on a Slurm cluster, and lists the result status of every run of the project.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/calc/Calculation.h"
#include "core/calc/CalculationLock.h"
#include "core/shell/Errors.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/ProcessPool.h"
#include "core/shell/Prompter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <iterator>
#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

volatile std::sig_atomic_t endSignal = 0;

void noteEndSignal(int signal)
{
    endSignal = signal;
}

/// While it lives, SIGTERM, SIGINT and SIGHUP end the calculation in an orderly way: the model
/// runs are ended with it and the statuses brought up to date, instead of the program dying with
/// its models still running.
class EndSignals
{
public:
    EndSignals()
    {
        endSignal = 0;
        struct sigaction action
        {
        };
        action.sa_handler = noteEndSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(m_signals); ++i) {
            sigaction(m_signals[i], &action, &m_previous[i]);
        }
    }
    ~EndSignals()
    {
        for (std::size_t i = 0; i < std::size(m_signals); ++i) {
            sigaction(m_signals[i], &m_previous[i], nullptr);
        }
    }
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

    static bool received() { return endSignal != 0; }

private:
    const int m_signals[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_previous[3] = {};
};

/// Writes every message to standard error as the command line's prompter does, and keeps it
/// with the run being calculated for the JSON outcome.
class RecordingPrompter : public StderrPrompter
{
public:
    using StderrPrompter::StderrPrompter;

    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override
    {
        if (current >= 0) {
            messages[std::size_t(current)].append(text);
        }
        return StderrPrompter::ask(kind, text, std::move(buttons), defaultButton);
    }

    std::vector<QStringList> messages; ///< per run, in the order of the calculation
    int current = -1;                  ///< index of the run being calculated
};

/// The RunIDs named on the command line, as qryRuns holds them (a RunID may be given without its
/// leading zeros); a RunID that is not a run of the open project is a usage error.
QStringList namedRunIds(db::TdmKeldar &dm, const QStringList &given, const QString &projectName)
{
    db::DataSet &projectRuns = dm.dataSet(QStringLiteral("qryRuns"));
    QStringList runIds;
    for (const QString &runId : given) {
        // As the report does, "2" finds the run "000000002".
        if (!projectRuns.locate(QStringLiteral("RunID"), runId) &&
            !projectRuns.locate(QStringLiteral("RunID"), runs::runFileBaseName(runId))) {
            throw UsageError{QStringLiteral("'%1' is not a run of project '%2'")
                                 .arg(runId, projectName)};
        }
        const QString stored = projectRuns.text(QStringLiteral("RunID"));
        if (!runIds.contains(stored)) {
            runIds << stored;
        }
    }
    return runIds;
}

QJsonArray outcomeJson(const calc::CalculationReport &report,
                       const std::vector<QStringList> &messages)
{
    QJsonArray array;
    for (std::size_t i = 0; i < report.runs.size(); ++i) {
        const calc::RunOutcome &outcome = report.runs[i];
        QJsonArray lines;
        for (const QString &message : messages[i]) {
            lines.append(terminalText(message));
        }
        array.append(QJsonObject{{QStringLiteral("RunID"), outcome.runId},
                                 {QStringLiteral("RunResults"), outcome.status},
                                 {QStringLiteral("step"), calc::runStepText(outcome.step)},
                                 {QStringLiteral("messages"), lines}});
    }
    return array;
}

/// 0 when every run was calculated and ended "Available" (or, with `submittedIsDone`, was given
/// to the cluster); 3 when a check refused a run and every other run is done; 1 otherwise. A run
/// whose step is not "calculated" never counts as done, whatever its files say: those are then
/// the results of an earlier calculation.
int exitCodeOf(const calc::CalculationReport &report, bool submittedIsDone = false)
{
    bool refused = false;
    bool failed = report.stopped || report.cancelled;
    for (const calc::RunOutcome &outcome : report.runs) {
        if (outcome.step == calc::RunStep::Refused) {
            refused = true;
            continue;
        }
        const bool available =
            outcome.status == runs::runResultText(runs::RunResult::Available);
        const bool done = outcome.step == calc::RunStep::Submitted
                              ? submittedIsDone || available
                              : outcome.step == calc::RunStep::ModelEnded && available;
        if (!done) {
            failed = true;
        }
    }
    return failed ? int(ExitError) : refused ? int(ExitRefused) : int(ExitOk);
}

/// The cluster's options of the command line; usage errors for options that do not go together.
calc::SlurmOptions clusterOptions(const CommandContext &context)
{
    const bool slurm = context.isSet(QStringLiteral("slurm"));
    if (slurm && context.isSet(QStringLiteral("jobs"))) {
        throw UsageError{QStringLiteral("--jobs is for calculations on this machine; the "
                                        "cluster decides how many of its tasks run at once")};
    }
    for (const char *option : {"partition", "time", "wait"}) {
        if (!slurm && context.isSet(QString::fromLatin1(option))) {
            throw UsageError{QStringLiteral("--%1 goes with --slurm").arg(QLatin1String(option))};
        }
    }
    calc::SlurmOptions options;
    options.partition = context.value(QStringLiteral("partition"));
    options.timeLimit = context.value(QStringLiteral("time"));
    return options;
}

/// The number of --jobs: at least 1; one per core when not given.
int jobsOf(const CommandContext &context)
{
    if (!context.isSet(QStringLiteral("jobs"))) {
        return std::max(1, QThread::idealThreadCount());
    }
    bool ok = false;
    const int jobs = context.value(QStringLiteral("jobs")).toInt(&ok);
    if (!ok || jobs < 1) {
        throw UsageError{QStringLiteral("--jobs needs a whole number of at least 1, not '%1'")
                             .arg(context.value(QStringLiteral("jobs")))};
    }
    return jobs;
}

/// "RUNID<tab>STATUS" for every run of qryRuns, or the JSON outcome of the runs calculated.
void printOutcome(CommandContext &context, db::TdmKeldar &dm, const calc::CalculationReport &report,
                  const std::vector<QStringList> &messages)
{
    if (context.isSet(QStringLiteral("json"))) {
        context.out << QJsonDocument(outcomeJson(report, messages))
                           .toJson(QJsonDocument::Indented)
                           .toStdString();
        return;
    }
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    for (runs.first(); !runs.eof(); runs.next()) {
        context.out << runs.text(QStringLiteral("RunID")).toStdString() << "\t"
                    << runs.text(QStringLiteral("RunResults")).toStdString() << "\n";
    }
}

/// Submits the runs to the cluster and, with --wait, follows the job to its end.
int calculateOnCluster(CommandContext &context, db::TdmKeldar &dm, calc::Calculation &calculation,
                       const QStringList &chosen, RecordingPrompter &prompter,
                       const calc::CalculationCallbacks &callbacks)
{
    const calc::SlurmOptions options = clusterOptions(context);
    calc::ClusterSubmission cluster = calculation.submitToSlurm(chosen, options, callbacks);
    if (!cluster.submission.submitted) {
        if (cluster.tasks.empty()) {
            context.err << context.prefix()
                        << "no run is ready for the model; nothing was submitted\n";
        } else {
            context.err << context.prefix()
                        << terminalText(cluster.submission.message).toStdString() << "\n"
                        << (cluster.submission.uncertain
                                ? "Whether the job was submitted is not known (see squeue); "
                                : "Nothing was submitted; ")
                        << "the input files and the job script "
                        << terminalText(cluster.script).toStdString() << " are kept.\n";
        }
        printOutcome(context, dm, cluster.report, prompter.messages);
        return int(ExitError);
    }
    const QString &jobId = cluster.submission.jobId;
    const int tasks = int(cluster.tasks.size());
    context.err << context.prefix() << "submitted job " << jobId.toStdString() << " (" << tasks
                << (tasks == 1 ? " run)\n" : " runs)\n")
                << std::flush;
    if (!context.isSet(QStringLiteral("wait"))) {
        if (!context.isSet(QStringLiteral("json"))) {
            context.out << jobId.toStdString() << "\n";
        }
        printOutcome(context, dm, cluster.report, prompter.messages);
        return exitCodeOf(cluster.report, true);
    }

    const calc::JobState state = calc::followJob(
        calc::SlurmJobQuery(options), jobId, tasks,
        [&context, &jobId](const calc::JobState &now) {
            context.err << context.prefix() << "job " << jobId.toStdString() << ": " << now.done
                        << " done, " << now.running << " running, " << now.waiting
                        << " waiting\n"
                        << std::flush;
        },
        [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); });
    // The job has ended: its record no longer keeps calculations out of the folders (unless a
    // calculation holds one now; the next status update forgets it then).
    for (const calc::ClusterTask &task : cluster.tasks) {
        try {
            const calc::CalculationLock lock({task.folder});
            calc::forgetClusterJob(task.folder, jobId);
        } catch (const Error &) {
        }
    }
    db::UpdateAllRunResults(dm);
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    for (calc::RunOutcome &outcome : cluster.report.runs) {
        if (runs.locate(QStringLiteral("RunID"), outcome.runId)) {
            outcome.status = runs.text(QStringLiteral("RunResults"));
        }
    }
    for (const auto &[task, slurmState] : state.unsuccessful) {
        const QString message =
            QStringLiteral("the cluster task of run %1 ended %2; its console output is in %3")
                .arg(cluster.tasks[std::size_t(task)].runId, slurmState,
                     calc::taskOutputFile(cluster.tasks.front().folder, jobId, task));
        context.err << context.prefix() << message.toStdString() << "\n";
        prompter.messages[std::size_t(cluster.taskRuns[std::size_t(task)])].append(message);
    }
    printOutcome(context, dm, cluster.report, prompter.messages);
    return exitCodeOf(cluster.report);
}

int calculate(CommandContext &context)
{
    const bool minimal = context.isSet(QStringLiteral("minimal-output"));
    const QString projectName = context.args.front();

    calc::CalculationSettings settings;
    settings.prepare.graphicalOutput = !minimal;
    settings.exportEnvironment = exportEnvironmentOf(context); // a wrong style stops before all
    settings.jobs = jobsOf(context);

    RecordingPrompter prompter(context.err, context.prefix());
    runs::TrashRecycler recycler;
    runs::DeletingRecycler deleter;
    runs::Recycler &oldOutputs = context.isSet(QStringLiteral("discard-old-outputs"))
                                     ? static_cast<runs::Recycler &>(deleter)
                                     : recycler;
    db::SystemClock clock;
    shell::QProcessPool pool;
    std::unique_ptr<db::EditRules> rules; // declared first: the module goes first
    std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    rules = db::install(*dm, recycler, clock);
    loadParameterRanges(*dm);

    if (!calc::OpenProjectNamed(*dm, projectName)) {
        context.err << context.prefix() << "there is no project named '"
                    << terminalText(projectName).toStdString() << "'\n";
        return int(ExitError);
    }
    const QStringList chosen = context.args.size() > 1
                                   ? namedRunIds(*dm, context.args.mid(1), projectName)
                                   : calc::SelectedRunIds(*dm);
    calc::Calculation calculation(*dm, prompter, pool, oldOutputs, settings);
    calc::CalculationReport report;
    prompter.messages.resize(std::size_t(chosen.size()));
    if (chosen.isEmpty()) {
        clusterOptions(context);
        context.err << context.prefix() << "no run of project '"
                    << terminalText(projectName).toStdString() << "' is selected\n";
        db::UpdateAllRunResults(*dm);
        printOutcome(context, *dm, report, prompter.messages);
        return exitCodeOf(report);
    }
    const EndSignals endSignals;
    calc::CalculationCallbacks callbacks;
    callbacks.runStarting = [&](const calc::CalculationProgress &progress) {
        prompter.current = progress.index - 1;
        context.err << context.prefix() << "Run " << progress.index << " of " << progress.count
                    << ": " << terminalText(progress.runId).toStdString() << "\n"
                    << std::flush;
    };
    callbacks.endRequested = [] { return EndSignals::received(); };
    // Messages about a run whose model has ended belong to that run, not the one being prepared.
    callbacks.runEnding = [&](int index) { prompter.current = index - 1; };
    if (context.isSet(QStringLiteral("slurm"))) {
        return calculateOnCluster(context, *dm, calculation, chosen, prompter, callbacks);
    }
    clusterOptions(context);
    report = calculation.calculate(chosen, callbacks);
    if (report.ended) {
        context.err << context.prefix()
                    << "ended by a signal; the model runs going on were ended with it\n";
    }
    printOutcome(context, *dm, report, prompter.messages);
    return exitCodeOf(report);
}

const CommandRegistration calcRegistration(
    "calc",
    {QStringLiteral("PROJECTNAME [RUNID...]"),
     QStringLiteral(
         "Calculates runs of a project with the model (KELDAR_MODEL or keldar_focus beside this "
         "program): the RUNIDs named, else the selected runs. Prints \"Run i of n: RUNID\" on "
         "standard error as each is prepared, then lists every run of the project with its "
         "status. Up to --jobs model runs go on at once (default: one per core).\n"
         "With --slurm the runs go to a Slurm cluster as one job array (one task per run, "
         "submitted with sbatch) and the job id is printed before the list; --wait follows the "
         "job to its end first. The cluster's nodes must see the run-files folders and the model "
         "program at the same paths as this machine.\n"
         "Exit code 0 when every run calculated ended \"Available\" (with --slurm and no "
         "--wait: was submitted), 3 when a check refused a run (and the others are done), 1 when "
         "any other run did not, or the cluster refused the job. "
         "An unknown RUNID is a wrong command line (2) and nothing is calculated."),
     {{QStringLiteral("minimal-output"),
       QStringLiteral("Asks the model for no graphical output files.")},
      {QStringLiteral("jobs"), QStringLiteral("Runs at most N models at once (default: one per core)."),
       QStringLiteral("N")},
      {QStringLiteral("slurm"), QStringLiteral("Submits the runs to a Slurm cluster as one job array.")},
      {QStringLiteral("partition"), QStringLiteral("The cluster's partition (with --slurm)."),
       QStringLiteral("P")},
      {QStringLiteral("time"),
       QStringLiteral("Each run's time limit on the cluster, as sbatch takes it (with --slurm)."),
       QStringLiteral("T")},
      {QStringLiteral("wait"),
       QStringLiteral("Follows the cluster's job (squeue, sacct) to its end, then lists the "
                      "statuses (with --slurm).")},
      {QStringLiteral("discard-old-outputs"),
       QStringLiteral("Deletes the old input and output files of the runs instead of moving "
                      "them to the trash.")},
      pathStyleOption(),
      jsonOption(QStringLiteral("RunID, status, the step reached and the messages of each run "
                                "calculated"))},
     calculate});

} // namespace
} // namespace keldar::cli
