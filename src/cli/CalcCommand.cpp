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

#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

int calculate(CommandContext &context)
{
    const bool minimal = context.isSet(QStringLiteral("minimal-output"));
    const QString projectName = context.args.front();

    StderrPrompter prompter(context.err, "keldar calc: ");
    runs::TrashRecycler recycler;
    db::SystemClock clock;
    shell::QProcessRunner runner;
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
    settings.prepare.graphicalOutput = !minimal;
    calc::Calculation calculation(*dm, prompter, runner, recycler, settings);
    const QStringList selected = calc::SelectedRunIds(*dm);
    calc::CalculationReport report;
    if (selected.isEmpty()) {
        context.err << "keldar calc: no run of project '" << projectName.toStdString()
                    << "' is selected\n";
        db::UpdateAllRunResults(*dm);
    } else {
        calc::CalculationCallbacks callbacks;
        callbacks.runStarting = [&context](const calc::CalculationProgress &progress) {
            context.out << "Run " << progress.index << " of " << progress.count << ": "
                        << progress.runId.toStdString() << "\n"
                        << std::flush;
        };
        report = calculation.calculate(selected, callbacks);
    }

    db::DataSet &runs = dm->dataSet(QStringLiteral("qryRuns"));
    for (runs.first(); !runs.eof(); runs.next()) {
        context.out << runs.text(QStringLiteral("RunID")).toStdString() << "\t"
                    << runs.text(QStringLiteral("RunResults")).toStdString() << "\n";
    }

    // 0: every selected run was given to the model and the model ended (its files decide the
    // status, "Error" included). 1: the calculation stopped, or a run failed or the model could
    // not run it. 3: otherwise, when the checks refused a run.
    bool refused = false;
    bool failed = report.stopped;
    for (const calc::RunOutcome &outcome : report.runs) {
        switch (outcome.step) {
        case calc::RunStep::ModelEnded:
            break;
        case calc::RunStep::Refused:
            refused = true;
            break;
        default:
            failed = true;
            break;
        }
    }
    return failed ? int(ExitError) : refused ? int(ExitRefused) : int(ExitOk);
}

const CommandRegistration calcRegistration(
    "calc",
    {QStringLiteral("PROJECTNAME"),
     QStringLiteral(
         "Calculates the selected runs of a project with the model (KELDAR_MODEL or keldar_focus "
         "beside this program), printing \"Run i of n: RUNID\", then lists every run with its "
         "status. Exit code 0 when the model ran every selected run (whatever their status), 3 "
         "when a check refused a run, 1 when a run could not be calculated."),
     {{QStringLiteral("minimal-output"),
       QStringLiteral("Asks the model for no graphical output files.")}},
     calculate});

} // namespace
} // namespace keldar::cli
