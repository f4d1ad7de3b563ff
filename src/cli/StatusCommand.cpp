// `keldar status`: brings the result status of every run of a project up to date from the
// model's files and lists it.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/calc/CalculationLock.h"
#include "core/calc/RunFilesOwner.h"
#include "core/calc/Slurm.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Errors.h"
#include "core/shell/Prompter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QJsonObject>
#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

int status(CommandContext &context)
{
    const bool json = context.isSet(QStringLiteral("json"));
    const QString projectName = context.args.front();

    StderrPrompter prompter(context.err, context.prefix());
    runs::TrashRecycler recycler;
    db::SystemClock clock;
    std::unique_ptr<db::EditRules>
        rules; // declared first: the module, whose data sets call it, goes first
    std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    rules = db::install(*dm, recycler, clock);

    db::DataSet &maps = dm->dataSet(QStringLiteral("tblKeldarMap"));
    dm->OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("Name"), projectName)) {
        context.err << "keldar status: there is no project named '" << terminalText(projectName).toStdString()
                    << "'\n";
        return int(ExitError);
    }
    db::FilterRunsOfCurrentMap(*dm);
    db::DataSet &runs = dm->dataSet(QStringLiteral("qryRuns"));
    QStringList runIds;
    for (runs.first(); !runs.eof(); runs.next()) {
        runIds << runs.text(QStringLiteral("RunID"));
    }
    const QStringList folders = db::RunFilesFoldersOf(*dm, runIds);
    for (const QString &folder : folders) {
        // Files another database's runs wrote say nothing about this database's runs.
        calc::checkRunFilesOwner(folder, dm->state().databasePath, false);
    }
    for (const QString &folder : folders) {
        // A cluster job recorded there is forgotten once the cluster says it has ended; not
        // while a calculation holds the folder (it does that itself).
        if (!QFileInfo::exists(calc::clusterJobsFilePath(folder))) {
            continue;
        }
        try {
            const calc::CalculationLock lock({folder});
            calc::dropEndedClusterJobs(folder, calc::SlurmJobQuery({}), false);
        } catch (const Error &) {
        }
    }
    const bool allUpdated = db::UpdateAllRunResults(*dm).isEmpty();

    QJsonArray array;
    for (runs.first(); !runs.eof(); runs.next()) {
        const QString runId = runs.text(QStringLiteral("RunID"));
        const QString result = runs.text(QStringLiteral("RunResults"));
        if (json) {
            array.append(QJsonObject{{QStringLiteral("RunID"), runId},
                                     {QStringLiteral("RunResults"), result}});
        } else {
            context.out << runId.toStdString() << "\t" << result.toStdString() << "\n";
        }
    }
    if (json) {
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
    }
    return allUpdated ? int(ExitOk) : int(ExitError);
}

const CommandRegistration statusRegistration(
    "status",
    {QStringLiteral("PROJECTNAME"),
     QStringLiteral("Brings the result status of every run of a project up to date from the "
                    "model's files and lists RunID and status."),
     {jsonOption(QStringLiteral("the list"))},
     status});

} // namespace
} // namespace keldar::cli
