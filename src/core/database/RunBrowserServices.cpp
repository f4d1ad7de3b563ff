/*
 * Services behind the run browser, working on the current row of the module's qryRuns data set.
 * They toggle or bulk-set the Selected flag and copy the current run, with its parameters and
 * per-run lists, into a new sub-project unless the run is locked. They keep a run's initial
 * concentrations and output segments in line with its water body's segment count, and keep
 * NrOfHydrologyCurves in step with HydrologyOutput. Pending edits are posted before direct SQL
 * writes, the writes go through transactions where several statements belong together, and open
 * data sets over changed tables are refreshed afterwards.
 */
#include "core/database/RunBrowserServices.h"

#include "core/runs/WaterSegments.h"

#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/ModuleState.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"
#include "core/shell/Prompter.h"

#include <QSqlQuery>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

namespace keldar::db {

namespace {

// The values stored in Runs.Selected.
const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");

DataSet &runsOf(TdmKeldar &dm)
{
    return dm.dataSet(QStringLiteral("qryRuns"));
}

// A current row needs an open data set and a non-negative index; an empty data set has none.
bool hasCurrentRow(const DataSet &ds)
{
    return ds.isOpen() && ds.currentIndex() >= 0;
}

/// RunID of the current run; empty without one.
QString currentRunId(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    return hasCurrentRow(runs) ? runs.text(QStringLiteral("RunID")) : QString();
}

// Returns 0 when the query gives no row.
qint64 countOf(TdmKeldar &dm, const QString &text, const std::vector<QVariant> &binds)
{
    QSqlQuery query = sql::run(dm.database(), text, binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Closed data sets stay closed; only open ones are refreshed.
void refreshIfOpen(TdmKeldar &dm, const char *name)
{
    DataSet &ds = dm.dataSet(QString::fromLatin1(name));
    if (ds.isOpen()) {
        ds.refresh();
    }
}

// Returns a clone of the named data set positioned on the wanted row, so the shared data set's
// position is not moved; a missing row throws with the column, value and table named.
std::unique_ptr<DataSet> cloneOn(TdmKeldar &dm, const char *dataSet, const QString &column,
                                 const QVariant &value)
{
    auto clone = dm.CloneTable(dm.dataSet(QString::fromLatin1(dataSet)));
    if (!clone->locate(column, value)) {
        throw keldar::Error(QStringLiteral("The record %1 = '%2' of %3 was not found.")
                                .arg(column, value.toString(), clone->table()));
    }
    return clone;
}

// A refused field copy becomes keldar::Aborted, ending the caller's transaction uncommitted.
void copyFields(TdmKeldar &dm, DataSet &source, DataSet &target)
{
    if (!dm.CopyRecordFields(source, target)) {
        throw keldar::Aborted();
    }
}

QString formatRightEnd(double value)
{
    return QString::fromStdString(shell::formatGeneral(value));
}

} // namespace

/// The per-run lists copied with a run: table, its columns other than RunID.
struct RunList
{
    // Pasted into the SQL text as given, so it must hold plain column names separated by commas.
    const char *table;
    const char *columns;
};
// The lists copied with each run by both CopyProject and CopyCurrentRun.
constexpr std::array<RunList, 4> runLists = {{
    {"SegmentOutput", "SegmentNr"},
    {"HydrologyOutput", "Hour, CurveDate"},
    {"InitialConcWL", "Concentration, WaterSegmentNr"},
    {"InitialConcSediment", "Concentration, SedimentSegmentNr"},
}};

// For a single copy: the statements are prepared in a cache local to this call.
void copyRunLists(TdmKeldar &dm, const QString &fromRunId, const QString &toRunId)
{
    sql::StatementCache statements;
    copyRunLists(dm, fromRunId, toRunId, statements);
}

void copyRunLists(TdmKeldar &dm, const QString &fromRunId, const QString &toRunId,
                  sql::StatementCache &statements)
{
    for (const RunList &list : runLists) {
        const QString table = QString::fromLatin1(list.table);
        const QString columns = QString::fromLatin1(list.columns);
        // Copies every row of the source run under the new RunID in rowid order; a source run
        // without rows in a table copies nothing there.
        statements
            .exec(dm.database(),
                  QStringLiteral("INSERT INTO %1 (RunID, %2) SELECT ?, %2 FROM %1 WHERE RunID = ? "
                                 "ORDER BY rowid")
                      .arg(sql::quoteName(table), columns),
                  {toRunId, fromRunId})
            .finish();
    }
}


// Case-insensitive: "yes", "YES" and "Yes" all count as selected.
bool isRunSelected(const QString &selected)
{
    return selected.toUpper() == QLatin1String("YES");
}

// Any value other than exactly "Yes" becomes "Yes", so "yes" or an empty value is switched on, and
// only "Yes" is switched off.
void ToggleRunSelected(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    if (!hasCurrentRow(runs)) {
        return;
    }
    GuardSuspension guards(dm.state());
    runs.edit();
    const QString now = runs.text(QStringLiteral("Selected"));
    runs.setValue(QStringLiteral("Selected"), now == yes ? no : yes);
    runs.post();
}

// Any pending edit is posted first, so the walk below does not meet a half-edited row.
void SetAllRunsSelected(TdmKeldar &dm, bool selected)
{
    DataSet &runs = runsOf(dm);
    if (!hasCurrentRow(runs)) {
        return;
    }
    dm.PostIfEditing(runs);
    const QString runId = runs.text(QStringLiteral("RunID"));
    const QString wanted = selected ? yes : no;
    GuardSuspension guards(dm.state());
    // Notifications stay off while the walk moves the cursor. On success or on any throw the data
    // set returns to the remembered run and notifications resume, and a rollback refreshes the
    // runs.
    runs.suspendNotifications();
    try {
        Transaction transaction(dm.database());
        transaction.refreshOnRollback(runs);
        for (int row = 0; row < runs.recordCount(); ++row) {
            runs.moveTo(row);
            // Only rows whose value differs are edited, so rows already right cause no writes.
            if (runs.text(QStringLiteral("Selected")) != wanted) {
                runs.edit();
                runs.setValue(QStringLiteral("Selected"), wanted);
                runs.post();
            }
        }
        transaction.commit();
    } catch (...) {
        runs.locate(QStringLiteral("RunID"), runId);
        runs.resumeNotifications();
        throw;
    }
    runs.locate(QStringLiteral("RunID"), runId);
    runs.resumeNotifications();
}

// Returns an empty string without a current run; otherwise it returns the new RunID and leaves the
// browser on it.
QString CopyCurrentRun(TdmKeldar &dm, const QString &wantedRunId)
{
    DataSet &runs = runsOf(dm);
    if (!hasCurrentRow(runs)) {
        return {};
    }
    if (dm.state().guardsActive()) {
        CheckFocusProject(dm);
    }
    // Pending edits of the run and its parameters are posted so that the copy includes them.
    dm.PostIfEditing(runs);
    dm.PostIfEditing(dm.dataSet(QStringLiteral("tblSimulationParameters")));
    const QString oldRunId = runs.text(QStringLiteral("RunID"));
    const QString oldName = runs.text(QStringLiteral("Name"));
    const bool locked = runs.boolean(QStringLiteral("Locked"));
    const qint64 oldProjectId = runs.integer(QStringLiteral("ProjectID"));

    DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    DataSet &links = dm.dataSet(QStringLiteral("tblInsertMapxProject"));
    DataSet &insertRuns = dm.dataSet(QStringLiteral("tblInsertRuns"));

    GuardSuspension guards(dm.state());
    QString newRunId;
    {
        Transaction transaction(dm.database());
        transaction.refreshOnRollback(projects);
        transaction.refreshOnRollback(links);
        transaction.refreshOnRollback(insertRuns);

        qint64 projectId = oldProjectId;
        // A locked run's copy stays in the run's own sub-project. An unlocked run's copy gets a
        // new sub-project, cloned from the run's one and linked to the current map, which must
        // exist.
        if (!locked) {
            if (!hasCurrentRow(maps)) {
                throw keldar::Error(QStringLiteral("There is no open project to copy a run into."));
            }
            projectId = NextId(dm, QStringLiteral("Projects"), QStringLiteral("ProjectID"));
            if (projectId < 0) {
                throw keldar::Error(QStringLiteral("Failed to find new project ID"));
            }
            auto source = cloneOn(dm, "tblProjects", QStringLiteral("ProjectID"), oldProjectId);
            dm.OpenUnfiltered(projects);
            projects.insert();
            copyFields(dm, *source, projects);
            projects.setValue(QStringLiteral("ProjectID"), projectId);
            projects.post();

            dm.OpenUnfiltered(links);
            links.insert();
            links.setValue(QStringLiteral("ProjectID"), projectId);
            links.setValue(QStringLiteral("MapID"), maps.value(QStringLiteral("MapID")));
            links.post();
        }

        dm.OpenUnfiltered(insertRuns);
        // The source run is read through a clone, so inserting into insertRuns does not lose its
        // position.
        auto sourceRun = cloneOn(dm, "tblInsertRuns", QStringLiteral("RunID"), oldRunId);
        // A non-empty `wantedRunId` is used as given, without a uniqueness check here.
        newRunId = wantedRunId.isEmpty()
                       ? UniqueRunId(*sourceRun, QStringLiteral("RunID"), oldRunId)
                       : wantedRunId;
        insertRuns.insert();
        copyFields(dm, *sourceRun, insertRuns);
        insertRuns.setValue(QStringLiteral("RunID"), newRunId);
        insertRuns.setValue(QStringLiteral("Name"), QStringLiteral("copy of ") + oldName);
        insertRuns.setValue(QStringLiteral("ProjectID"), projectId);
        insertRuns.post();

        auto sourceParameters =
            cloneOn(dm, "tblSimulationParameters", QStringLiteral("RunID"), oldRunId);
        // The new parameters row is written through a clone of tblSimulationParameters, leaving
        // the shared data set's current row alone.
        auto newParameters = dm.CloneTable(dm.dataSet(QStringLiteral("tblSimulationParameters")));
        newParameters->insert();
        copyFields(dm, *sourceParameters, *newParameters);
        newParameters->setValue(QStringLiteral("RunID"), newRunId);
        newParameters->post();

        copyRunLists(dm, oldRunId, newRunId);
        transaction.commit();
    }

    // After the commit, the link table is refreshed and the runs are re-filtered to the current
    // map, so the new run is in qryRuns before it is located.
    refreshIfOpen(dm, "tblMapxProject");
    FilterRunsOfCurrentMap(dm);
    runs.locate(QStringLiteral("RunID"), newRunId);
    return newRunId;
}

// --- output segments ---------------------------------------------------------------------------

int segmentCount(double totalLengthM, double segmentLengthM)
{
    // A zero, negative or NaN segment length, or a non-finite total length, gives 0 segments.
    // Otherwise the count is at least 1, since runs::waterSegmentCount returning 0 is raised to 1.
    if (!(segmentLengthM > 0) || !std::isfinite(totalLengthM)) {
        return 0;
    }
    const int n = runs::waterSegmentCount(totalLengthM, segmentLengthM);
    return n == 0 ? 1 : n;
}

// Each item's text is a two-digit number (wider from 10 on), 17 spaces, then left and right ends
// formatted by shell::formatGeneral. A left end after the first is the previous right end rounded
// with nearbyint. With length 2.5 and count 3 the left ends are 0, 2 (2.5 rounds to even) and 5,
// and the right ends 2.5, 5 and 7.5.
std::vector<SegmentItem> segmentItems(double segmentLengthM, int count)
{
    std::vector<SegmentItem> items;
    double previousRight = 0;
    for (int k = 1; k <= count; ++k) {
        const double left = k == 1 ? 0.0 : std::nearbyint(previousRight);
        const double right = segmentLengthM * k;
        SegmentItem item;
        item.number = k;
        item.text = (k < 10 ? QStringLiteral("0%1").arg(k) : QString::number(k)) +
                    QString(17, QLatin1Char(' ')) + formatRightEnd(left) + QStringLiteral(" - ") +
                    formatRightEnd(right);
        items.push_back(item);
        previousRight = right;
    }
    return items;
}

// Reads the leading decimal digits and stops at the first non-digit, so "03" followed by spaces
// gives 3. A text without a leading digit gives 0. Stopping once past 100000 keeps the value
// within int.
int segmentNumberOf(const QString &itemText)
{
    int number = 0;
    for (const QChar c : itemText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || number > 100000) {
            break;
        }
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

// Without a current run, a matching water body or a positive segment count, both lists come back
// empty.
SegmentLists FillSegmentLists(TdmKeldar &dm)
{
    const QString runId = currentRunId(dm);
    if (runId.isEmpty()) {
        return {};
    }
    QSqlQuery water = sql::run(dm.database(),
                               QStringLiteral("SELECT SegmentLength, TotalLength FROM WaterBodies "
                                              "WHERE WaterBodyCode = ? COLLATE NOCASE"),
                               {runsOf(dm).text(QStringLiteral("WaterbodyCode")).toUpper()});
    if (!water.next()) {
        return {};
    }
    const double segmentLength = water.value(0).toDouble();
    const int count = segmentCount(water.value(1).toDouble(), segmentLength);
    if (count == 0) {
        return {};
    }

    const qint64 concentrations =
        countOf(dm, QStringLiteral("SELECT COUNT(*) FROM InitialConcWL WHERE RunID = ?"), {runId});
    // When the stored concentrations do not match the segment count, both lists are rebuilt in one
    // transaction. Every segment gets concentration 0, and only the last segment is selected for
    // output; for example, 4 segments give concentration rows 1 to 4 and output segment 4.
    if (concentrations != count) {
        {
            Transaction transaction(dm.database());
            sql::run(dm.database(), QStringLiteral("DELETE FROM InitialConcWL WHERE RunID = ?"),
                     {runId});
            sql::run(dm.database(), QStringLiteral("DELETE FROM SegmentOutput WHERE RunID = ?"),
                     {runId});
            for (int k = 1; k <= count; ++k) {
                sql::run(dm.database(),
                         QStringLiteral("INSERT INTO InitialConcWL (RunID, WaterSegmentNr, "
                                        "Concentration) VALUES (?, ?, 0)"),
                         {runId, k});
            }
            sql::run(dm.database(),
                     QStringLiteral("INSERT INTO SegmentOutput (RunID, SegmentNr) VALUES (?, ?)"),
                     {runId, count});
            transaction.commit();
        }
        refreshIfOpen(dm, "tblInitialConcWL");
        refreshIfOpen(dm, "tblSegmentOutput");
    }

    // Segments with a SegmentOutput row go to `selected`, all others to `available`; output
    // numbers beyond the count match no item.
    std::set<int> withOutput;
    QSqlQuery output =
        sql::run(dm.database(),
                 QStringLiteral("SELECT SegmentNr FROM SegmentOutput WHERE RunID = ?"), {runId});
    while (output.next()) {
        withOutput.insert(output.value(0).toInt());
    }
    SegmentLists lists;
    for (SegmentItem &item : segmentItems(segmentLength, count)) {
        (withOutput.count(item.number) ? lists.selected : lists.available).push_back(item);
    }
    return lists;
}

// Replaces the run's output segments with `segmentNumbers` as given, duplicates included, and
// stores their count in NrOfSegmentsOutput. Pending parameter edits are posted first, before the
// direct update and the refresh.
void SaveOutputSegments(TdmKeldar &dm, const std::vector<int> &segmentNumbers)
{
    const QString runId = currentRunId(dm);
    if (runId.isEmpty()) {
        return;
    }
    DataSet &parameters = dm.dataSet(QStringLiteral("tblSimulationParameters"));
    dm.PostIfEditing(parameters);
    {
        Transaction transaction(dm.database());
        sql::run(dm.database(), QStringLiteral("DELETE FROM SegmentOutput WHERE RunID = ?"),
                 {runId});
        for (const int number : segmentNumbers) {
            sql::run(dm.database(),
                     QStringLiteral("INSERT INTO SegmentOutput (RunID, SegmentNr) VALUES (?, ?)"),
                     {runId, number});
        }
        sql::run(dm.database(),
                 QStringLiteral(
                     "UPDATE SimulationParameters SET NrOfSegmentsOutput = ? WHERE RunID = ?"),
                 {qint64(segmentNumbers.size()), runId});
        transaction.commit();
    }
    refreshIfOpen(dm, "tblSimulationParameters");
    refreshIfOpen(dm, "tblSegmentOutput");
}

// 0 means no limit: either the column has no range or its range has no maximum.
int maxOutputSegments(TdmKeldar &dm)
{
    const ColumnInfo &column = dm.dataSet(QStringLiteral("tblSimulationParameters"))
                                   .column(QStringLiteral("NrOfSegmentsOutput"));
    if (!column.hasRange() || !column.maxValue) {
        return 0;
    }
    return int(*column.maxValue);
}

bool ApplySegmentSelection(TdmKeldar &dm, Prompter &prompter,
                           const std::vector<int> &segmentNumbers)
{
    // Over the limit, nothing is saved; the caller gets false after the warning.
    const int most = maxOutputSegments(dm);
    if (most > 0 && int(segmentNumbers.size()) > most) {
        prompter.ask(
            MessageKind::Warning,
            QStringLiteral("Not more then %1 items in selected output segments allowed").arg(most),
            {Button::Ok}, Button::Ok);
        return false;
    }
    SaveOutputSegments(dm, segmentNumbers);
    return true;
}

// --- hydrology time curves ---------------------------------------------------------------------

bool SyncHydrologyCurves(TdmKeldar &dm)
{
    // NrOfHydrologyCurves is set to the number of HydrologyOutput rows, or to 1 when there are
    // none. IS NOT also catches a NULL value, and the row is written only when it differs. Returns
    // whether the run has any curve rows.
    const QString runId = currentRunId(dm);
    if (runId.isEmpty()) {
        return false;
    }
    const qint64 curves = countOf(
        dm, QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = ?"), {runId});
    const qint64 wanted = curves == 0 ? 1 : curves;
    if (countOf(dm,
                QStringLiteral("SELECT COUNT(*) FROM SimulationParameters WHERE RunID = ? AND "
                               "NrOfHydrologyCurves IS NOT ?"),
                {runId, wanted}) > 0) {
        DataSet &parameters = dm.dataSet(QStringLiteral("tblSimulationParameters"));
        dm.PostIfEditing(parameters);
        sql::run(dm.database(),
                 QStringLiteral(
                     "UPDATE SimulationParameters SET NrOfHydrologyCurves = ? WHERE RunID = ?"),
                 {wanted, runId});
        refreshIfOpen(dm, "tblSimulationParameters");
    }
    return curves > 0;
}

// Removes every curve row of the current run and sets the count back to 1, the value
// SyncHydrologyCurves uses for no curves.
void ClearHydrologyCurves(TdmKeldar &dm)
{
    const QString runId = currentRunId(dm);
    if (runId.isEmpty()) {
        return;
    }
    DataSet &parameters = dm.dataSet(QStringLiteral("tblSimulationParameters"));
    dm.PostIfEditing(parameters);
    {
        Transaction transaction(dm.database());
        sql::run(dm.database(), QStringLiteral("DELETE FROM HydrologyOutput WHERE RunID = ?"),
                 {runId});
        sql::run(dm.database(),
                 QStringLiteral(
                     "UPDATE SimulationParameters SET NrOfHydrologyCurves = 1 WHERE RunID = ?"),
                 {runId});
        transaction.commit();
    }
    refreshIfOpen(dm, "tblSimulationParameters");
    refreshIfOpen(dm, "tblHydrologyOutput");
}

} // namespace keldar::db
