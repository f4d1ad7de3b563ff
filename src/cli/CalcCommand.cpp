// `keldar calc`: calculates the selected runs of a project with the model and lists the result
// status of every run of the project.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/calc/Calculation.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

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

/// 0 when every run ended "Available"; 3 when a check refused a run and every other run is
/// available; 1 otherwise.
int exitCodeOf(const calc::CalculationReport &report)
{
    bool refused = false;
    bool failed = report.stopped;
    for (const calc::RunOutcome &outcome : report.runs) {
        if (outcome.step == calc::RunStep::Refused) {
            refused = true;
        } else if (outcome.status != runs::runResultText(runs::RunResult::Available)) {
            failed = true;
        }
    }
    return failed ? int(ExitError) : refused ? int(ExitRefused) : int(ExitOk);
}

int calculate(CommandContext &context)
{
    const bool minimal = context.isSet(QStringLiteral("minimal-output"));
    const bool json = context.isSet(QStringLiteral("json"));
    const QString projectName = context.args.front();

    calc::CalculationSettings settings;
    settings.prepare.graphicalOutput = !minimal;
    settings.exportEnvironment = exportEnvironmentOf(context); // a wrong style stops before all

    RecordingPrompter prompter(context.err, context.prefix());
    runs::TrashRecycler recycler;
    runs::DeletingRecycler deleter;
    runs::Recycler &oldOutputs = context.isSet(QStringLiteral("discard-old-outputs"))
                                     ? static_cast<runs::Recycler &>(deleter)
                                     : recycler;
    db::SystemClock clock;
    shell::QProcessRunner runner;
    std::unique_ptr<db::EditRules> rules; // declared first: the module goes first
    std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    rules = db::install(*dm, recycler, clock);

    if (!calc::OpenProjectNamed(*dm, projectName)) {
        context.err << context.prefix() << "there is no project named '"
                    << projectName.toStdString() << "'\n";
        return int(ExitError);
    }
    const QStringList chosen = context.args.size() > 1
                                   ? namedRunIds(*dm, context.args.mid(1), projectName)
                                   : calc::SelectedRunIds(*dm);
    calc::Calculation calculation(*dm, prompter, runner, oldOutputs, settings);
    calc::CalculationReport report;
    prompter.messages.resize(std::size_t(chosen.size()));
    if (chosen.isEmpty()) {
        context.err << context.prefix() << "no run of project '" << projectName.toStdString()
                    << "' is selected\n";
        db::UpdateAllRunResults(*dm);
    } else {
        calc::CalculationCallbacks callbacks;
        callbacks.runStarting = [&](const calc::CalculationProgress &progress) {
            prompter.current = progress.index - 1;
            context.err << context.prefix() << "Run " << progress.index << " of "
                        << progress.count << ": " << progress.runId.toStdString() << "\n"
                        << std::flush;
        };
        report = calculation.calculate(chosen, callbacks);
    }

    if (json) {
        context.out << QJsonDocument(outcomeJson(report, prompter.messages))
                           .toJson(QJsonDocument::Indented)
                           .toStdString();
    } else {
        db::DataSet &runs = dm->dataSet(QStringLiteral("qryRuns"));
        for (runs.first(); !runs.eof(); runs.next()) {
            context.out << runs.text(QStringLiteral("RunID")).toStdString() << "\t"
                        << runs.text(QStringLiteral("RunResults")).toStdString() << "\n";
        }
    }
    return exitCodeOf(report);
}

const CommandRegistration calcRegistration(
    "calc",
    {QStringLiteral("PROJECTNAME [RUNID...]"),
     QStringLiteral(
         "Calculates runs of a project with the model (KELDAR_MODEL or keldar_focus beside this "
         "program): the RUNIDs named, else the selected runs. Prints \"Run i of n: RUNID\" on "
         "standard error as it goes, then lists every run of the project with its status.\n"
         "Exit code 0 when every run calculated ended \"Available\", 3 when a check refused a "
         "run (and the others are available), 1 when any other run did not end \"Available\". "
         "An unknown RUNID is a wrong command line (2) and nothing is calculated."),
     {{QStringLiteral("minimal-output"),
       QStringLiteral("Asks the model for no graphical output files.")},
      {QStringLiteral("discard-old-outputs"),
       QStringLiteral("Deletes the old input and output files of the runs instead of moving "
                      "them to the trash.")},
      pathStyleOption(),
      jsonOption(QStringLiteral("RunID, status, the step reached and the messages of each run "
                                "calculated"))},
     calculate});

} // namespace
} // namespace keldar::cli
