// Copying a project with the project manager's copy service (CopyProject), on projects laid out
// as users' are: one sub-project per run, each run with its simulation parameters and per-run
// lists. Measured at 1,000 and 5,000 runs, each against a reference taken in the same run: the
// same rows copied by a handful of set-wise SQL statements in one transaction, the least a copy
// has to write.
//
//   project_copy_bench [RUNS...]     (default 1000 5000)

#include "BenchDatabase.h"
#include "core/database/ProjectCopy.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using namespace keldar;
using db::sql::run;

/// Copies project `sourceMap` to `targetMap` with set-wise statements: sub-projects numbered on
/// by `offset`, runs under new RunIDs, their parameters and list rows.
void referenceCopy(const QSqlDatabase &db, qint64 sourceMap, qint64 targetMap, qint64 offset)
{
    // All of the reference copy is one transaction, committed only after the last statement, as a
    // single copy would be.
    db::Transaction transaction(db);
    // The new map row takes the id targetMap, the name 'Reference' and Focus 0, and keeps the
    // source's description and date.
    run(db, QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, ModificationDate, "
                           "Focus) SELECT ?, 'Reference', Description, ModificationDate, 0 FROM "
                           "KeldarMap WHERE MapID = ?"),
        {targetMap, sourceMap});
    // Maps each source run to a new RunID made from its sub-project's shifted ProjectID padded to
    // nine digits. ProjectID 4 with offset 10,000,000 gives '010000004'. This gives each run its
    // own new ID only while each sub-project holds one run, as the grown project does.
    run(db, QStringLiteral("CREATE TEMP TABLE CopyIds AS SELECT r.RunID AS OldID, "
                           "printf('%09d', r.ProjectID + ?) AS NewID FROM Runs r JOIN MapxProject "
                           "m ON m.ProjectID = r.ProjectID WHERE m.MapID = ?"),
        {offset, sourceMap});
    // Writes the columns out by position, so this list must match the column order of Projects.
    run(db, QStringLiteral("INSERT INTO Projects SELECT ProjectID + ?, Name, Description, Path, "
                           "SubstanceCode, CreationDate, ModificationDate, Comment FROM Projects "
                           "WHERE ProjectID IN (SELECT ProjectID FROM MapxProject WHERE MapID = ?)"),
        {offset, sourceMap});
    // The values go in by position: target MapID, then the shifted ProjectID.
    run(db, QStringLiteral("INSERT INTO MapxProject SELECT ?, ProjectID + ? FROM MapxProject "
                           "WHERE MapID = ?"),
        {targetMap, offset, sourceMap});
    const QString runColumns = bench::columnsOf(db, QStringLiteral("Runs"), QStringLiteral("RunID"));
    // Prefixes every column with r. and shifts ProjectID. For example, "ProjectID, Name" becomes
    // "r.ProjectID + 10000000, r.Name", to match the shifted sub-projects.
    const QString runValues = QString(QStringLiteral("r.") + runColumns)
                                  .replace(QStringLiteral(", "), QStringLiteral(", r."))
                                  .replace(QStringLiteral("r.ProjectID"),
                                           QStringLiteral("r.ProjectID + %1").arg(offset));
    run(db, QStringLiteral("INSERT INTO Runs (RunID, %1) SELECT c.NewID, %2 FROM Runs r JOIN "
                           "CopyIds c ON c.OldID = r.RunID")
                .arg(runColumns, runValues));
    const QString parameterColumns =
        bench::columnsOf(db, QStringLiteral("SimulationParameters"), QStringLiteral("RunID"));
    // Copies the parameters of each mapped run under its new RunID, with every column but RunID
    // taken from the s alias.
    run(db, QStringLiteral("INSERT INTO SimulationParameters (RunID, %1) SELECT c.NewID, s.%2 "
                           "FROM SimulationParameters s JOIN CopyIds c ON c.OldID = s.RunID")
                .arg(parameterColumns, QString(parameterColumns)
                                           .replace(QStringLiteral(", "), QStringLiteral(", s."))));
    // Each per-run list table is copied the same way, with its columns read from the schema and
    // RunID replaced.
    for (const char *table :
         {"SegmentOutput", "HydrologyOutput", "InitialConcWL", "InitialConcSediment"}) {
        const QString columns =
            bench::columnsOf(db, QLatin1String(table), QStringLiteral("RunID"));
        run(db, QStringLiteral("INSERT INTO %1 (RunID, %2) SELECT c.NewID, l.%3 FROM %1 l JOIN "
                               "CopyIds c ON c.OldID = l.RunID")
                    .arg(QLatin1String(table), columns,
                         QString(columns).replace(QStringLiteral(", "), QStringLiteral(", l."))));
    }
    // Drops the temporary table so that a later call in the same connection can create CopyIds
    // again.
    run(db, QStringLiteral("DROP TABLE CopyIds"));
    transaction.commit();
}

// Counts the runs of a map through its sub-projects, giving -1 if the query returns no row.
long long countRuns(const QSqlDatabase &db, qint64 mapId)
{
    QSqlQuery query = run(db, QStringLiteral("SELECT COUNT(*) FROM Runs r JOIN MapxProject m ON "
                                             "m.ProjectID = r.ProjectID WHERE m.MapID = ?"),
                          {mapId});
    return query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    // Each argument is a run count; a non-number becomes 0.
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 5000};
    }
    try {
        std::printf("%8s %12s %12s %14s %10s %14s\n", "runs", "copy wall s", "copy CPU s",
                    "reference s", "copy/ref", "CPU per run ms");
        for (const int n : sizes) {
            // A fresh database for each size, so one size's copies do not add to the next.
            QTemporaryDir dir;
            const QString database = dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
            db::initDatabaseFile(database, true, dir.filePath(QStringLiteral("projects")));
            DefaultAnswerPrompter prompter;
            db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, database});
            // The trailing slash is part of the folder path as the state holds it.
            dm.state().defaultProjectFolder = dir.filePath(QStringLiteral("projects")) + QLatin1Char('/');
            // Grows demo project 1 to n runs before any timing starts.
            bench::growDemoProject(dm.database(), n);

            bench::Stopwatch copy;
            const db::ProjectCopyResult result =
                db::CopyProject(dm, prompter, 1, QStringLiteral("BenchCopy"),
                                QStringLiteral("bench"), QDateTime::currentDateTime());
            const double copyWall = copy.wall();
            const double copyCpu = copy.cpu();
            // Checks both the count the copy reports and the runs actually found under the new
            // map.
            if (result.runs != n || countRuns(dm.database(), result.mapId) != n) {
                std::fprintf(stderr, "project_copy_bench: copied %d runs, not %d\n", result.runs,
                             n);
                return 1;
            }
            bench::Stopwatch reference;
            // Copies into the map after the new one, with sub-project numbers shifted by
            // 10,000,000, past those of the grown project (1 to n).
            referenceCopy(dm.database(), 1, result.mapId + 1, 10000000);
            // Only the reference's CPU time is taken; it is the base of the copy/ref ratio.
            const double referenceCpu = reference.cpu();
            if (countRuns(dm.database(), result.mapId + 1) != n) {
                std::fprintf(stderr, "project_copy_bench: the reference copy is incomplete\n");
                return 1;
            }
            // The 1e-6 floor keeps the ratio finite if the reference takes no measurable CPU. CPU
            // per run is copyCpu / n × 1000, so 2.5 s over 1000 runs is 2.5 ms.
            std::printf("%8d %12.3f %12.3f %14.4f %10.1f %14.3f\n", n, copyWall, copyCpu,
                        referenceCpu, copyCpu / std::max(referenceCpu, 1e-6), copyCpu / n * 1e3);
        }
    } catch (const std::exception &e) {
        // Any exception from setting up, growing or copying ends the whole run with status 1,
        // including the sizes not yet measured.
        std::fprintf(stderr, "project_copy_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
