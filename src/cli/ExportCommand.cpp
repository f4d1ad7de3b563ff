// `keldar export`: writes the model input file and the meteo file of one run.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/calc/Calculation.h"
#include "core/calc/PrepareCurrentRun.h"
#include "core/calc/RunInputLoader.h"
#include "core/database/Clock.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Prompter.h"
#include "core/txw/MeteoFileWriter.h"
#include "core/txw/TKeldarExportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

int exportRun(CommandContext &context)
{
    const QString dir = context.value(QStringLiteral("dir"));
    // An absent `--dir` leaves `dir` empty and selects the run-files folder. Only a given but
    // empty value is refused.
    if (context.isSet(QStringLiteral("dir")) && dir.isEmpty()) {
        throw UsageError{QStringLiteral("--dir needs a folder")};
    }
    // The registration's "RUNID" makes `checkArgumentCount` require exactly one argument, so
    // front() has an element.
    const QString runId = context.args.front();

    StderrPrompter prompter(context.err, context.prefix());
    runs::TrashRecycler recycler;
    db::SystemClock clock;
    std::unique_ptr<db::EditRules> rules; // declared first: the module goes first
    std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    // The rules and the parameter ranges are installed before the run is prepared, so a stored
    // value outside the ranges is refused when the input file is written.
    rules = db::install(*dm, recycler, clock);
    loadParameterRanges(*dm);

    if (!calc::OpenProjectOfRun(*dm, runId)) {
        // The run id comes from the command line and is passed through `terminalText` before it is
        // echoed.
        context.err << "keldar export: there is no run '" << terminalText(runId).toStdString()
                    << "' in a project\n";
        return int(ExitError);
    }
    const calc::PreparedRun prepared = calc::PrepareCurrentRun(*dm);
    QString folder;
    if (dir.isEmpty()) {
        folder = db::RunFilesFolder(*dm); // an empty project path has been reported
        if (folder.isEmpty()) {
            return int(ExitError);
        }
    } else {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(dir)) {
            context.err << "keldar export: the folder '" << dir.toStdString()
                        << "' cannot be made\n";
            return int(ExitError);
        }
        folder = QFileInfo(dir).absoluteFilePath();
    }

    txw::TKeldarExportFiles writer(prompter, exportEnvironmentOf(context));
    try {
        // A false result from the check gives exit 3. Aborted is caught here so it gives exit 1;
        // left to `runCommand`, it would become exit 3.
        if (!writer.WriteInputFile(calc::LoadRunInput(*dm, prepared, folder))) {
            return int(ExitRefused); // the check's message is on standard error
        }
    } catch (const Aborted &) {
        return int(ExitError); // the missing folder has been reported
    }
    // Standard output gets one path per line: the input file first, then the meteo file.
    context.out << writer.CurrentFileName().toStdString() << "\n";

    const calc::StationData station = calc::LoadStationOfLocation(*dm, prepared.locationCode);
    // An empty station code skips the meteo writer. Either failure gives exit 1 even though the
    // input file has already been written.
    if (station.stationCode.isEmpty() ||
        !txw::WriteMeteoDataFile(folder, station.stationCode, station.station, station.rows,
                                 QDate::currentDate())) {
        context.err << "keldar export: " << calc::meteoFileMessage(prepared.locationCode).toStdString()
                    << "\n";
        return int(ExitError);
    }
    context.out << QDir(folder).filePath(txw::MeteoFileNameOf(station.stationCode)).toStdString()
                << "\n";
    return int(ExitOk);
}

const CommandRegistration exportRegistration(
    "export",
    {QStringLiteral("RUNID"),
     QStringLiteral("Prepares a run and writes its model input file (.txw) and meteo file (.met) "
                    "into its run-files folder or DIR; prints the paths written. Exit code 3 when "
                    "a check refuses the run."),
     {{QStringLiteral("dir"), QStringLiteral("Writes into DIR (made when missing)."),
       QStringLiteral("DIR")},
      pathStyleOption()},
     exportRun});

} // namespace
} // namespace keldar::cli
