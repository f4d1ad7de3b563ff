// Project with many runs: how long opening its runs (the data set the run browser shows) takes,
// how long bringing the status of all runs up to date takes, and how long copying a project of
// 1,000 runs with plain SQL in one transaction takes (the run services offer no project copy
// yet; this is the statement sequence such a copy would use).
//
//   project_runs_bench [RUNS] [COPY_RUNS]     (defaults 5000 and 1000)

#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

namespace {

using keldar::db::sql::run;

// Formats a ProjectID as a 9-digit zero-padded decimal RunID, e.g. 100007 gives "000100007". This
// is the same form that printf('%09d') produces in copyProject, so copied runs get RunIDs in the
// same shape.
QString runIdOf(qint64 projectId)
{
    return QStringLiteral("%1").arg(projectId, 9, 10, QLatin1Char('0'));
}

/// Map `mapId` gets `runs` sub-projects from `firstProjectId` on, each with one run and its
/// simulation parameters, one output segment and one initial concentration.
void insertProject(QSqlDatabase &db, qint64 mapId, qint64 firstProjectId, int runs,
                   const QString &folder)
{
    // The map row is added once per call, before the loop. Its Name is "Bench" followed by the
    // MapID, e.g. "Bench100".
    run(db, QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, ModificationDate, "
                           "Focus) VALUES (?, ?, 'bench', '2026-01-01 00:00:00', 0)"),
        {mapId, QStringLiteral("Bench%1").arg(mapId)});
    // The six statements are prepared once and run again for each run with new bound values, so no
    // SQL is parsed inside the loop.
    QSqlQuery project(db), link(db), runRow(db), parameters(db), segment(db), conc(db);
    project.prepare(QStringLiteral("INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) "
                                   "VALUES (?, ?, ?, 'KELDARIN')"));
    link.prepare(QStringLiteral("INSERT INTO MapxProject (MapID, ProjectID) VALUES (?, ?)"));
    runRow.prepare(QStringLiteral(
        "INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, "
        "ApplicationSchemeID, Selected, RunResults, Locked) VALUES (?, ?, 'DEMO_LOC', "
        "'CEREALS_WINTER', 'FOCUS_DITCH', ?, 1, 'Yes', 'Not available', 0)"));
    // Copies every parameter column from the row of run '000000001' and replaces only the RunID.
    // If that run has no row, the INSERT … SELECT adds nothing and raises no error, so the new run
    // is left without parameters.
    parameters.prepare(QStringLiteral(
        "INSERT INTO SimulationParameters SELECT ?, StartDate, EndDate, TimestepSediment, "
        "TimestepOutput, TimestepHydrology, NrOfSegmentsOutput, ThicknessSedimentOutput, "
        "NrOfHydrologyCurves, DispersionLength, opSimHydrology, op_hyb, op_mfl, op_rc1, op_rc2, "
        "op_cwa, op_cs1, op_mwa, op_mw1, op_msa, op_ms1, op_dba, op_db1, op_mob, op_OutputFiles, "
        "opVarFlow, opHourDay, opPondWC, opLatEntryModel, LatEntryFile FROM SimulationParameters "
        "WHERE RunID = '000000001'"));
    segment.prepare(QStringLiteral("INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (10, ?)"));
    conc.prepare(QStringLiteral(
        "INSERT INTO InitialConcWL (Concentration, RunID, WaterSegmentNr) VALUES (0, ?, 1)"));
    // ProjectID is firstProjectId + i; e.g. 100000 + 7 gives project 100007 with RunID
    // "000100007". Projects is written first because the link and the run refer to its ProjectID.
    // The per-run lists come after Runs.
    for (int i = 0; i < runs; ++i) {
        const qint64 id = firstProjectId + i;
        const QString runId = runIdOf(id);
        // Binds values by position in list order. A failed exec throws the error from errorOf,
        // which leaves insertProject and the caller's transaction scope before commit is reached.
        const auto exec = [](QSqlQuery &q, const QVariantList &values) {
            for (int v = 0; v < values.size(); ++v) {
                q.bindValue(v, values[v]);
            }
            if (!q.exec()) {
                throw keldar::db::sql::errorOf(q, QStringLiteral("bench insert"));
            }
        };
        exec(project, {id, QStringLiteral("Bench"), folder});
        exec(link, {mapId, id});
        exec(runRow, {runId, id, QStringLiteral("Bench run %1").arg(i)});
        exec(parameters, {runId});
        exec(segment, {runId});
        exec(conc, {runId});
    }
}

/// Copies project `sourceMap` to `targetMap`: new sub-projects (ProjectID + offset), links, runs
/// under new RunIDs, their simulation parameters and per-run lists; one transaction.
void copyProject(QSqlDatabase &db, qint64 sourceMap, qint64 targetMap, qint64 offset)
{
    // All statements below commit together at the end. An exception from any of them leaves this
    // function without the commit.
    keldar::db::Transaction transaction(db);
    run(db, QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, ModificationDate, "
                           "Focus) SELECT ?, 'Copy', Description, ModificationDate, 0 FROM "
                           "KeldarMap WHERE MapID = ?"),
        {targetMap, sourceMap});
    // CopyIds pairs each old RunID of the source map with its new one, made from ProjectID +
    // offset. E.g. 200005 + 1000000 gives "001200005". Every later insert joins this one table, so
    // a run and all its lists get the same new ID.
    run(db, QStringLiteral("CREATE TEMP TABLE CopyIds AS SELECT r.RunID AS OldID, "
                           "printf('%09d', r.ProjectID + ?) AS NewID, r.ProjectID AS OldProject "
                           "FROM Runs r JOIN MapxProject m ON m.ProjectID = r.ProjectID "
                           "WHERE m.MapID = ?"),
        {offset, sourceMap});
    // These inserts name no target columns. They depend on each SELECT list matching the table's
    // column order.
    run(db, QStringLiteral("INSERT INTO Projects SELECT ProjectID + ?, Name, Description, Path, "
                           "SubstanceCode, CreationDate, ModificationDate, Comment FROM Projects "
                           "WHERE ProjectID IN (SELECT ProjectID FROM MapxProject WHERE MapID = ?)"),
        {offset, sourceMap});
    run(db, QStringLiteral("INSERT INTO MapxProject SELECT ?, ProjectID + ? FROM MapxProject "
                           "WHERE MapID = ?"),
        {targetMap, offset, sourceMap});
    // The new run points at ProjectID + offset, which is the project row inserted above. Its name
    // gets the prefix "copy of ", its RunResults is reset to 'Not available' and the last column,
    // Locked in insertProject's column list, is set to 0.
    run(db, QStringLiteral(
                "INSERT INTO Runs SELECT c.NewID, r.ProjectID + ?, r.LocationCode, r.CropCode, "
                "r.WaterbodyCode, 'copy of ' || r.Name, r.CreationDate, r.ModificationDate, "
                "r.AppMethod, r.NumberOfApps, r.FirstDayYrApp, r.LastDayYrApp, r.MinIntervalApps, "
                "r.ApplicationSchemeID, r.Selected, 'Not available', r.CropNr, r.VolgNr, "
                "r.FirstDayYrAppJulian, r.LastDayYrAppJulian, r.Comment, 0 FROM Runs r "
                "JOIN CopyIds c ON c.OldID = r.RunID"),
        {offset});
    run(db, QStringLiteral("INSERT INTO SimulationParameters SELECT c.NewID, s.StartDate, "
                           "s.EndDate, s.TimestepSediment, s.TimestepOutput, s.TimestepHydrology, "
                           "s.NrOfSegmentsOutput, s.ThicknessSedimentOutput, "
                           "s.NrOfHydrologyCurves, s.DispersionLength, s.opSimHydrology, s.op_hyb, "
                           "s.op_mfl, s.op_rc1, s.op_rc2, s.op_cwa, s.op_cs1, s.op_mwa, s.op_mw1, "
                           "s.op_msa, s.op_ms1, s.op_dba, s.op_db1, s.op_mob, s.op_OutputFiles, "
                           "s.opVarFlow, s.opHourDay, s.opPondWC, s.opLatEntryModel, "
                           "s.LatEntryFile FROM SimulationParameters s JOIN CopyIds c ON "
                           "c.OldID = s.RunID"));
    run(db, QStringLiteral("INSERT INTO SegmentOutput SELECT s.SegmentNr, c.NewID FROM "
                           "SegmentOutput s JOIN CopyIds c ON c.OldID = s.RunID"));
    run(db, QStringLiteral("INSERT INTO HydrologyOutput SELECT c.NewID, h.Hour, h.CurveDate FROM "
                           "HydrologyOutput h JOIN CopyIds c ON c.OldID = h.RunID"));
    run(db, QStringLiteral("INSERT INTO InitialConcWL SELECT i.Concentration, c.NewID, "
                           "i.WaterSegmentNr FROM InitialConcWL i JOIN CopyIds c ON "
                           "c.OldID = i.RunID"));
    run(db, QStringLiteral("INSERT INTO InitialConcSediment SELECT i.Concentration, c.NewID, "
                           "i.SedimentSegmentNr FROM InitialConcSediment i JOIN CopyIds c ON "
                           "c.OldID = i.RunID"));
    // Dropping the temporary table frees its name on this connection. Without this, a second copy
    // would fail at CREATE TEMP TABLE CopyIds.
    run(db, QStringLiteral("DROP TABLE CopyIds"));
    transaction.commit();
}

// nsecsElapsed keeps fractions of a millisecond; e.g. 1,234,567 ns gives 1.234567 ms.
double millisecondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for an argument that is not a number, which means a project with no runs.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int copyRuns = argc > 2 ? std::atoi(argv[2]) : 1000;
    try {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(path, true, dir.filePath(QStringLiteral("projects")));

        keldar::DefaultAnswerPrompter prompter;
        // The direct SQL below and the DataSet calls through dm use the same connection, db.
        keldar::db::TdmKeldar dm(prompter, keldar::db::DatabaseOptions{{}, path});
        QSqlDatabase db = dm.database();

        QElapsedTimer timer;
        timer.start();
        {
            // Map 100 gets ProjectIDs from 100000 and map 200 from 200000. The two ranges stay
            // apart as long as runs is below 100000. Both inserts commit together.
            keldar::db::Transaction transaction(db);
            insertProject(db, 100, 100000, runs, dir.filePath(QStringLiteral("projects/Big")));
            insertProject(db, 200, 200000, copyRuns, dir.filePath(QStringLiteral("projects/Mid")));
            transaction.commit();
        }
        std::printf("insert %d + %d runs (one transaction): %10.1f ms\n", runs, copyRuns,
                    millisecondsOf(timer));

        keldar::db::DataSet &qryRuns = dm.dataSet(QStringLiteral("qryRuns"));
        // Three rounds are timed. The first may pay for cold caches that the later rounds no
        // longer pay for.
        for (int round = 1; round <= 3; ++round) {
            timer.restart();
            dm.openRunsOfProject(qryRuns, 100);
            std::printf("open the runs of a project of %d runs (round %d): %10.1f ms, %d rows\n",
                        runs, round, millisecondsOf(timer), qryRuns.recordCount());
        }

        timer.restart();
        // Times the status update of every run in the database, which here holds both inserted
        // projects.
        keldar::db::UpdateAllRunResults(dm);
        std::printf("update the status of %d runs (one transaction): %10.1f ms\n", runs,
                    millisecondsOf(timer));

        timer.restart();
        // Copies map 200 to map 300 with offset 1000000. Project 200000 becomes 1200000 and RunID
        // "001200000", so nothing overlaps the ranges of maps 100 and 200.
        copyProject(db, 200, 300, 1000000);
        std::printf("copy a project of %d runs with SQL (one transaction): %10.1f ms\n", copyRuns,
                    millisecondsOf(timer));
        // This count of runs linked to map 300 should equal copyRuns. An empty result prints 0.
        QSqlQuery copied = run(db, QStringLiteral("SELECT COUNT(*) FROM Runs r JOIN MapxProject m "
                                                  "ON m.ProjectID = r.ProjectID WHERE m.MapID = 300"));
        std::printf("  runs in the copy: %lld\n", copied.next() ? copied.value(0).toLongLong() : 0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "project_runs_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
