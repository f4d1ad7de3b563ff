/*
 * Brings the stored data of qryRuns' current run up to date before its input file is written.
 * PrepareCurrentRun posts the pending edits of the run and its simulation parameters. In one
 * transaction it then stores the output preset of the selected runs, finds the run's substance,
 * sets its pond option, and stores its output segments and hydrology curves. The helpers change
 * the tables through SQL statements rather than through the data sets, so the open data sets over
 * those tables are re-read after the commit. Positioning the location, sediment and building-block
 * tables comes last, outside the transaction.
 */
#include "core/calc/PrepareCurrentRun.h"

#include "core/runs/WaterSegments.h"

#include "core/database/DataSet.h"
#include "core/database/ModuleState.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Prompter.h"
#include "core/txw/TxwFormat.h"

#include <QSqlQuery>
#include <algorithm>
#include <set>

namespace keldar::calc {

namespace {

bool hasCurrentRow(const db::DataSet &ds)
{
    return ds.isOpen() && ds.currentIndex() >= 0;
}

// COUNT(*) gives one row; the 0 is used only when the query gives no row at all.
qint64 countRows(db::TdmKeldar &dm, const QString &table, const QString &runId)
{
    // Table names come only from the fixed texts of this file.
    QSqlQuery query = db::sql::run(
        dm.database(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RunID = ?").arg(table),
        {runId});
    return query.next() ? query.value(0).toLongLong() : 0;
}

/// Re-reads an open data set so that it shows what the statements of this file wrote.
void refreshIfOpen(db::TdmKeldar &dm, const char *name)
{
    // The data set is looked up by name whether or not it is open; only an open one is re-read, so
    // a closed one stays closed.
    db::DataSet &ds = dm.dataSet(QString::fromLatin1(name));
    if (ds.isOpen()) {
        ds.refresh();
    }
}

} // namespace

QString noOutputSegmentMessage()
{
    return QStringLiteral("At least one output segment should be in the selected box");
}

const QStringList &outputSwitchColumns()
{
    static const QStringList columns = {
        QStringLiteral("op_hyb"), QStringLiteral("op_mfl"), QStringLiteral("op_rc1"),
        QStringLiteral("op_rc2"), QStringLiteral("op_cwa"), QStringLiteral("op_cs1"),
        QStringLiteral("op_mwa"), QStringLiteral("op_mw1"), QStringLiteral("op_msa"),
        QStringLiteral("op_ms1"), QStringLiteral("op_dba"), QStringLiteral("op_db1"),
        QStringLiteral("op_mob")};
    return columns;
}

// Worked example: preset 1 gives op_rc1 → 0 and op_hyb → 1; preset 2 gives 0 for every column;
// presets 0 and 3 give 1 for every column. The column name is matched without regard to case.
int outputSwitchValue(int preset, const QString &column)
{
    if (preset == allOutputPreset || preset == userDefinedOutputPreset) {
        return 1;
    }
    if (preset != graphicalOutputPreset) {
        return 0;
    }
    static const QStringList notForGraphs = {QStringLiteral("op_rc1"), QStringLiteral("op_rc2"),
                                             QStringLiteral("op_mw1")};
    return notForGraphs.contains(column, Qt::CaseInsensitive) ? 0 : 1;
}

void ApplyOutputPresetToSelectedRuns(db::TdmKeldar &dm, bool graphicalOutput)
{
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    // A closed or empty qryRuns writes nothing and opens no transaction.
    if (!runs.isOpen() || runs.isEmpty()) {
        return;
    }
    // Only preset 1 or 2 is stored here. With 1, ten of the thirteen switches are on; with 2, all
    // of them are off.
    const int preset = graphicalOutput ? graphicalOutputPreset : minimalOutputPreset;
    // The placeholders and `binds` are built in the same order: op_OutputFiles first, then the
    // switches in column order. The RunID for the WHERE clause is appended last, per row.
    QStringList assignments{QStringLiteral("op_OutputFiles = ?")};
    std::vector<QVariant> binds{preset};
    for (const QString &column : outputSwitchColumns()) {
        assignments << column + QStringLiteral(" = ?");
        binds.emplace_back(outputSwitchValue(preset, column));
    }
    const QString statement = QStringLiteral("UPDATE SimulationParameters SET ") +
                              assignments.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE RunID = ?");
    const int runIdColumn = runs.columnIndex(QStringLiteral("RunID"));
    const int selectedColumn = runs.columnIndex(QStringLiteral("Selected"));
    db::Transaction transaction(dm.database());
    db::sql::StatementCache statements; // one prepared statement for all the runs
    for (int row = 0; row < runs.recordCount(); ++row) {
        // "yes", "Yes" and "YES" all count as selected; any other value, including null, skips the
        // row.
        if (runs.valueAt(row, selectedColumn).toString().toUpper() != QLatin1String("YES")) {
            continue;
        }
        std::vector<QVariant> rowBinds = binds;
        rowBinds.push_back(runs.valueAt(row, runIdColumn));
        // Finishing the query frees it before the cached statement is executed again for the next
        // row.
        statements.exec(dm.database(), statement, rowBinds).finish();
    }
    transaction.commit();
}

int StoreOutputSegments(db::TdmKeldar &dm, const QString &runId, const QString &waterbodyCode)
{
    if (runId.isEmpty()) {
        return 0;
    }
    QSqlQuery body = db::sql::run(
        dm.database(),
        QStringLiteral("SELECT SegmentLength, TotalLength FROM WaterBodies WHERE WaterBodyCode = ?"),
        {waterbodyCode.toUpper()});
    const QString deleteOutput = QStringLiteral("DELETE FROM SegmentOutput WHERE RunID = ?");
    const QString insertOutput =
        QStringLiteral("INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (?, ?)");
    if (body.next() && body.value(0).toDouble() > 0.0) {
        // A count from a missing or zero segment length would be infinite: those rows stay.
        int n = runs::waterSegmentCount(body.value(1).toDouble(), body.value(0).toDouble());
        // A computed count of 0 or less still gives one segment.
        n = std::max(n, 1);
        // Worked example: if the run has 5 rows of InitialConcWL and n is 8, the 5 rows are
        // deleted, rows 1..8 are inserted at concentration 0, and segment 8 alone becomes the
        // output segment. When the counts already match, nothing here is touched.
        if (countRows(dm, QStringLiteral("InitialConcWL"), runId) != n) {
            db::sql::run(dm.database(), QStringLiteral("DELETE FROM InitialConcWL WHERE RunID = ?"),
                         {runId});
            db::sql::run(dm.database(), deleteOutput, {runId});
            for (int k = 1; k <= n; ++k) {
                db::sql::run(dm.database(),
                             QStringLiteral("INSERT INTO InitialConcWL (Concentration, RunID, "
                                            "WaterSegmentNr) VALUES (0, ?, ?)"),
                             {runId, k});
            }
            db::sql::run(dm.database(), insertOutput, {n, runId});
        }
    }
    // The segments of the run are 1..m, m its rows of InitialConcWL; the chosen ones are kept in
    // number order (numbers from 100 on sort as numbers, not as text).
    const qint64 m = countRows(dm, QStringLiteral("InitialConcWL"), runId);
    // The set removes duplicates and sorts numerically, so 100 comes after 99.
    std::set<qint64> chosen;
    QSqlQuery rows = db::sql::run(
        dm.database(), QStringLiteral("SELECT SegmentNr FROM SegmentOutput WHERE RunID = ?"),
        {runId});
    while (rows.next()) {
        const qint64 k = rows.value(0).toLongLong();
        // Out-of-range numbers are dropped. Worked example: with m = 8, stored rows 3, 3, 12 and 0
        // leave {3}. With m = 0, every output row is dropped.
        if (k >= 1 && k <= m) {
            chosen.insert(k);
        }
    }
    // All of the run's output rows are rewritten, so the table ends up holding exactly the kept
    // numbers in order.
    db::sql::run(dm.database(), deleteOutput, {runId});
    for (const qint64 k : chosen) {
        db::sql::run(dm.database(), insertOutput, {k, runId});
    }
    db::sql::run(dm.database(),
                 QStringLiteral("UPDATE SimulationParameters SET NrOfSegmentsOutput = ? "
                                "WHERE RunID = ?"),
                 {qint64(chosen.size()), runId});
    return int(chosen.size());
}

void StoreHydrologyCurves(db::TdmKeldar &dm, const QString &runId)
{
    const qint64 curves = countRows(dm, QStringLiteral("HydrologyOutput"), runId);
    db::sql::run(
        dm.database(),
        QStringLiteral("UPDATE SimulationParameters SET NrOfHydrologyCurves = ? WHERE RunID = ?"),
        {curves == 0 ? qint64(1) : curves, runId});
}

bool SyncSedimentOfLocation(db::TdmKeldar &dm, const QString &locationCode)
{
    // The suspension lasts the whole function, across every repositioning below.
    db::GuardSuspension guards(dm.state());
    db::DataSet &locations = dm.dataSet(QStringLiteral("tblLocations"));
    dm.OpenUnfiltered(locations);
    // An unknown location returns before the sediment tables are opened or moved.
    if (!locations.locate(QStringLiteral("LocationCode"), locationCode)) {
        return false;
    }
    db::DataSet &sediments = dm.dataSet(QStringLiteral("tblSediment"));
    dm.OpenUnfiltered(sediments);
    db::DataSet &layers = dm.dataSet(QStringLiteral("tblSedimentxBuildingBlock"));
    if (sediments.locate(QStringLiteral("SedimentCode"),
                         locations.value(QStringLiteral("SedimentCode")))) {
        // Layers are opened only when closed; an open set is left as it is.
        if (!layers.isOpen()) {
            layers.open();
        }
        db::DataSet &blocks = dm.dataSet(QStringLiteral("tblBuildingBlocks"));
        dm.OpenUnfiltered(blocks);
        // A sediment without a current layer leaves tblBuildingBlocks wherever OpenUnfiltered put
        // it.
        if (hasCurrentRow(layers)) {
            blocks.locate(QStringLiteral("BuildingBlockID"),
                          layers.value(QStringLiteral("BuildingBlockID")));
        }
    }
    // True as soon as the location is found, even when its sediment is not in tblSediment.
    return true;
}

PreparedRun PrepareCurrentRun(db::TdmKeldar &dm, const PrepareOptions &options)
{
    PreparedRun prepared;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    // Without a current run, the returned runId stays empty and nothing is written.
    if (!runs.isOpen() || runs.isEmpty() || runs.currentIndex() < 0) {
        return prepared;
    }
    // Posting comes first so that the SQL statements below read and update the edited values, not
    // the old ones.
    dm.PostIfEditing(runs);
    dm.PostIfEditing(dm.dataSet(QStringLiteral("tblSimulationParameters")));
    prepared.runId = runs.text(QStringLiteral("RunID"));
    prepared.locationCode = runs.text(QStringLiteral("LocationCode"));
    const QString waterbodyCode = runs.text(QStringLiteral("WaterbodyCode"));

    int outputSegments = 0;
    {
        // If any step throws, commit is never reached and none of the changes below are stored.
        db::Transaction transaction(dm.database());
        ApplyOutputPresetToSelectedRuns(dm, options.graphicalOutput);
        if (db::LocateRunSubstance(dm)) {
            prepared.substanceCode =
                dm.dataSet(QStringLiteral("tblSubstances")).text(QStringLiteral("SubstanceCode"));
        }
        db::SetPondOption(dm);
        // The count is kept for the closing warning below.
        outputSegments = StoreOutputSegments(dm, prepared.runId, waterbodyCode);
        StoreHydrologyCurves(dm, prepared.runId);
        transaction.commit();
    }
    // The data sets are re-read only after the commit, so they show what was written.
    for (const char *name : {"tblSimulationParameters", "tblSegmentOutput", "tblInitialConcWL",
                             "tblHydrologyOutput"}) {
        refreshIfOpen(dm, name);
    }
    // The warning is given only when the program is closing; otherwise a run with no output
    // segment passes silently here.
    if (options.closingProgram && outputSegments == 0) {
        dm.prompter().tell(MessageKind::Warning, noOutputSegmentMessage());
    }
    // This runs after the transaction and after the refreshes, so its repositioning is not undone
    // by a re-read.
    prepared.locationFound = SyncSedimentOfLocation(dm, prepared.locationCode);
    return prepared;
}

} // namespace keldar::calc
