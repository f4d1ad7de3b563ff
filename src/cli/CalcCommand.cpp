// `keldar calc`: calculates the selected runs of a project with the model, on this machine or on
// a Slurm cluster, and lists the result status of every run of the project.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/calc/Calculation.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Errors.h"
#include "core/shell/ProcessPool.h"
#include "core/shell/Prompter.h"

#include <QThread>

#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

/// The options of `calc` besides the project name.
struct CalcOptions
{
    bool minimal = false;
    int jobs = 0; ///< 0: one per core
    bool slurm = false;
    bool wait = false;
    calc::SlurmOptions cluster;
};

/// Takes the value of `option` from `args` ("--name VALUE" or "--name=VALUE"); false when absent.
bool takeValue(QStringList &args, const QString &option, QString &value)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == option) {
            if (i + 1 >= args.size()) {
                throw UsageError{option + QStringLiteral(" needs a value")};
            }
            value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(option + QLatin1Char('='))) {
            value = args[i].mid(option.size() + 1);
            args.remove(i);
            return true;
        }
    }
    return false;
}

CalcOptions takeOptions(QStringList &args)
{
    CalcOptions options;
    options.minimal = args.removeAll(QStringLiteral("--minimal-output")) > 0;
    options.slurm = args.removeAll(QStringLiteral("--slurm")) > 0;
    options.wait = args.removeAll(QStringLiteral("--wait")) > 0;
    QString jobs;
    if (takeValue(args, QStringLiteral("--jobs"), jobs)) {
        bool ok = false;
        options.jobs = jobs.toInt(&ok);
        if (!ok || options.jobs < 1) {
            throw UsageError{QStringLiteral("--jobs needs a whole number of at least 1")};
        }
        if (options.slurm) {
            throw UsageError{QStringLiteral("--jobs is for calculations on this machine; the "
                                            "cluster decides how many of its tasks run at once")};
        }
    }
    const bool partition =
        takeValue(args, QStringLiteral("--partition"), options.cluster.partition);
    const bool time = takeValue(args, QStringLiteral("--time"), options.cluster.timeLimit);
    if (!options.slurm && (partition || time || options.wait)) {
        throw UsageError{QStringLiteral("--partition, --time and --wait go with --slurm")};
    }
    return options;
}

/// "RUNID<tab>STATUS" for every run of qryRuns.
void printStatuses(db::TdmKeldar &dm, std::ostream &out)
{
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    for (runs.first(); !runs.eof(); runs.next()) {
        out << runs.text(QStringLiteral("RunID")).toStdString() << "\t"
            << runs.text(QStringLiteral("RunResults")).toStdString() << "\n";
    }
}

std::string oneLinePerLine(const QString &message)
{
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.toStdString();
}

/// 0: every run asked for reached the model (`reached`), whatever its status. 1: the calculation
/// stopped, or a run failed or the model could not run it. 3: otherwise, when the checks refused
/// a run.
int exitCodeOf(const calc::CalculationReport &report, calc::RunStep reached)
{
    bool refused = false;
    bool failed = report.stopped;
    for (const calc::RunOutcome &outcome : report.runs) {
        if (outcome.step == calc::RunStep::Refused) {
            refused = true;
        } else if (outcome.step != reached) {
            failed = true;
        }
    }
    return failed ? int(ExitError) : refused ? int(ExitRefused) : int(ExitOk);
}

/// Submits the runs to the cluster and, with --wait, follows the job to its end.
int calculateOnCluster(CommandContext &context, db::TdmKeldar &dm, calc::Calculation &calculation,
                       const QStringList &selected, const CalcOptions &options,
                       const calc::CalculationCallbacks &callbacks)
{
    const calc::ClusterSubmission cluster =
        calculation.submitToSlurm(selected, options.cluster, callbacks);
    if (!cluster.submission.submitted) {
        if (cluster.tasks.empty()) {
            context.err << "keldar calc: no run is ready for the model; nothing was submitted\n";
        } else {
            context.err << "keldar calc: " << oneLinePerLine(cluster.submission.message) << "\n"
                        << "Nothing was submitted; the input files and the job script "
                        << cluster.script.toStdString() << " are kept.\n";
        }
        printStatuses(dm, context.out);
        return int(ExitError);
    }
    const QString &jobId = cluster.submission.jobId;
    const int tasks = int(cluster.tasks.size());
    context.out << "Submitted job " << jobId.toStdString() << " (" << tasks
                << (tasks == 1 ? " run)\n" : " runs)\n")
                << std::flush;
    if (!options.wait) {
        printStatuses(dm, context.out);
        return exitCodeOf(cluster.report, calc::RunStep::Submitted);
    }

    const calc::JobState state = calc::followJob(
        calc::SlurmJobQuery(options.cluster), jobId, tasks,
        [&context, &jobId](const calc::JobState &now) {
            context.out << "Job " << jobId.toStdString() << ": " << now.done << " done, "
                        << now.running << " running, " << now.waiting << " waiting\n"
                        << std::flush;
        },
        [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); });
    db::UpdateAllRunResults(dm);
    int code = exitCodeOf(cluster.report, calc::RunStep::Submitted);
    for (const auto &[task, slurmState] : state.unsuccessful) {
        const calc::ClusterTask &run = cluster.tasks[std::size_t(task)];
        context.err << "keldar calc: the cluster task of run " << run.runId.toStdString()
                    << " ended " << slurmState.toStdString() << "; its console output is in "
                    << calc::taskOutputFile(cluster.tasks.front().folder, jobId, task)
                           .toStdString()
                    << "\n";
        code = int(ExitError);
    }
    printStatuses(dm, context.out);
    return code;
}

int calculate(CommandContext &context)
{
    QStringList args = context.args;
    const CalcOptions options = takeOptions(args);
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("unknown option ") + arg};
        }
    }
    if (args.size() != 1) {
        throw UsageError{args.isEmpty() ? QStringLiteral("a project name is needed")
                                        : QStringLiteral("unexpected argument ") + args[1]};
    }
    const QString projectName = args.front();

    StderrPrompter prompter(context.err, "keldar calc: ");
    runs::TrashRecycler recycler;
    db::SystemClock clock;
    shell::QProcessPool pool;
    std::unique_ptr<db::EditRules> rules; // declared first: the module goes first
    std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    rules = db::install(*dm, recycler, clock);

    if (!calc::OpenProjectNamed(*dm, projectName)) {
        context.err << "keldar calc: there is no project named '" << projectName.toStdString()
                    << "'\n";
        return int(ExitError);
    }
    calc::CalculationSettings settings;
    settings.prepare.graphicalOutput = !options.minimal;
    settings.jobs = options.jobs;
    calc::Calculation calculation(*dm, prompter, pool, recycler, settings);
    const QStringList selected = calc::SelectedRunIds(*dm);
    if (selected.isEmpty()) {
        context.err << "keldar calc: no run of project '" << projectName.toStdString()
                    << "' is selected\n";
        db::UpdateAllRunResults(*dm);
        printStatuses(*dm, context.out);
        return int(ExitOk);
    }
    calc::CalculationCallbacks callbacks;
    callbacks.runStarting = [&context](const calc::CalculationProgress &progress) {
        context.out << "Run " << progress.index << " of " << progress.count << ": "
                    << progress.runId.toStdString() << "\n"
                    << std::flush;
    };
    if (options.slurm) {
        return calculateOnCluster(context, *dm, calculation, selected, options, callbacks);
    }
    const calc::CalculationReport report = calculation.calculate(selected, callbacks);
    printStatuses(*dm, context.out);
    return exitCodeOf(report, calc::RunStep::ModelEnded);
}

const CommandRegistration calcRegistration(
    "calc",
    {"calc PROJECTNAME [--minimal-output] [--jobs N | --slurm [--partition P] [--time T] "
     "[--wait]]",
     "Calculates the selected runs of a project with the model (KELDAR_MODEL or keldar_focus "
     "beside this program), printing \"Run i of n: RUNID\" as each is prepared, then lists every "
     "run with its status. Up to N model runs go on at once (default: one per core). With "
     "--slurm the runs go to a Slurm cluster as one job array (sbatch; partition and time limit "
     "as given) and the job id is printed; --wait follows the job to its end before the list. "
     "Exit code 0 when the model ran (or the cluster took) every selected run, whatever their "
     "status, 3 when a check refused a run, 1 when a run could not be calculated or the cluster "
     "refused the job.",
     calculate});

} // namespace
} // namespace keldar::cli
