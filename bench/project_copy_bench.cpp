// Times copying a project of many runs (default 1000) with the project manager's copy service.
// Usage: project_copy_bench [RUNS]
#include "core/database/DatabaseSetup.h"
#include "core/database/ProjectCopy.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace keldar;
using namespace keldar::db;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
    initDatabaseFile(database, true, dir.filePath(QStringLiteral("projects")));
    DefaultAnswerPrompter prompter;
    TdmKeldar dm(prompter, DatabaseOptions{{}, database});
    dm.state().defaultProjectFolder = dir.filePath(QStringLiteral("projects")) + QLatin1Char('/');

    {
        // Grow the demo's first sub-project to the wanted number of runs.
        Transaction transaction(dm.database());
        for (int i = 4; i <= runCount; ++i) {
            const QString runId = QString::number(i).rightJustified(9, QLatin1Char('0'));
            sql::run(dm.database(),
                     QStringLiteral("INSERT INTO Runs SELECT ?, ProjectID, LocationCode, CropCode, "
                                    "WaterbodyCode, Name, CreationDate, ModificationDate, AppMethod, "
                                    "NumberOfApps, FirstDayYrApp, LastDayYrApp, MinIntervalApps, "
                                    "ApplicationSchemeID, Selected, RunResults, CropNr, VolgNr, "
                                    "FirstDayYrAppJulian, LastDayYrAppJulian, Comment, Locked "
                                    "FROM Runs WHERE RunID = '000000001'"),
                     {runId});
        }
        transaction.commit();
    }
    // Parameters for every run: copy the first run's row under each new RunID.
    {
        Transaction transaction(dm.database());
        QSqlQuery columns = sql::run(dm.database(), QStringLiteral("PRAGMA table_info(SimulationParameters)"));
        QStringList rest;
        while (columns.next()) {
            if (columns.value(1).toString() != QLatin1String("RunID")) {
                rest << columns.value(1).toString();
            }
        }
        const QString list = rest.join(QLatin1Char(','));
        sql::run(dm.database(),
                 QStringLiteral("INSERT INTO SimulationParameters (RunID,%1) SELECT r.RunID,%2 FROM Runs r, "
                                "(SELECT * FROM SimulationParameters WHERE RunID = '000000001') p "
                                "WHERE r.RunID NOT IN (SELECT RunID FROM SimulationParameters)")
                     .arg(list, QStringLiteral("p.") + rest.join(QStringLiteral(",p."))));
        transaction.commit();
    }

    const auto start = std::chrono::steady_clock::now();
    const ProjectCopyResult copy =
        CopyProject(dm, prompter, 1, QStringLiteral("BenchCopy"), QStringLiteral("bench"),
                    QDateTime::currentDateTime());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("copied %d runs into %d sub-projects in %.3f s\n", copy.runs, copy.subProjects,
                seconds);
    return copy.runs >= runCount ? 0 : 1;
}
