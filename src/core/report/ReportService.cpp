/*
 * Reads a run's record and the records it links into a ReportSource, builds the summary report
 * from the run's summary file, and keeps the latest successful report text as the single row of
 * the tblKeldarSummaryReport data set. Each lookup opens a filtered data set of its own over a
 * table, while the store is the data set held by dm. BuildSummaryReport calls readSource and, only
 * when the report succeeds, StoreSummaryText; StoredSummaryText reads that row back.
 */
#include "core/report/ReportService.h"

#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Errors.h"
#include "core/shell/Paths.h"

#include <memory>

namespace keldar::report {
namespace {

const QString storeDataSet = QStringLiteral("tblKeldarSummaryReport");

/// A data set of its own over `table` holding the rows whose `column` equals `value` (compared
/// as the column compares: key texts without regard to case).
std::unique_ptr<db::DataSet> rowsWhere(db::TdmKeldar &dm, const QString &table,
                                       const QString &column, const QVariant &value)
{
    auto rows = db::DataSet::forTable(dm.database(), QStringLiteral("report.") + table, table);
    rows->setFilter({{column, value}});
    rows->setFiltered(true);
    rows->open();
    return rows;
}

/// `column` of the first row whose `keyColumn` equals `key`; empty without a key or a row.
QString lookUp(db::TdmKeldar &dm, const QString &table, const QString &keyColumn,
               const QString &key, const QString &column)
{
    // An empty key returns at once without opening a data set; a run without a CropCode gets an
    // empty crop folder name.
    if (key.isEmpty()) {
        return {};
    }
    const auto rows = rowsWhere(dm, table, keyColumn, key);
    // Only the first matching row is read; further rows with the same key are ignored.
    return rows->isEmpty() ? QString() : rows->text(column);
}

/// Opens the store on its current contents.
db::DataSet &openStore(db::TdmKeldar &dm)
{
    db::DataSet &store = dm.dataSet(storeDataSet);
    // An open store is refreshed so its rows are current rather than those read when it was
    // opened.
    if (store.isOpen()) {
        store.refresh();
    } else {
        store.open();
    }
    return store;
}

} // namespace

QString ReportService::unknownRunMessage(const QString &runId)
{
    return QStringLiteral("There is no run with RunID '%1'.").arg(runId);
}

ReportSource ReportService::readSource(const QString &runId)
{
    // Blanks around the RunID are ignored; an empty RunID is reported as unknown with the text as
    // given.
    const QString wanted = runId.trimmed();
    if (wanted.isEmpty()) {
        throw Error(unknownRunMessage(runId));
    }
    auto run = rowsWhere(m_dm, QStringLiteral("Runs"), QStringLiteral("RunID"), wanted);
    if (run->isEmpty()) {
        // When the RunID as typed matches nothing, it is tried again in the form
        // shell::runFileBaseName gives, falling back to itself; a second query runs only when that
        // form differs.
        const QString padded = shell::runFileBaseName(wanted).value_or(wanted);
        if (padded != wanted) {
            run = rowsWhere(m_dm, QStringLiteral("Runs"), QStringLiteral("RunID"), padded);
        }
    }
    if (run->isEmpty()) {
        throw Error(unknownRunMessage(runId));
    }

    ReportSource source;
    ReportRunInfo &info = source.run;
    // The RunID is taken from the row, not the input, so the lookups and summary file path below
    // use the stored form.
    info.runId = run->text(QStringLiteral("RunID"));
    info.locked = run->boolean(QStringLiteral("Locked"));
    info.comment = run->text(QStringLiteral("Comment"));
    info.cropCode = run->text(QStringLiteral("CropCode"));
    info.waterbodyCode = run->text(QStringLiteral("WaterbodyCode"));
    // The records that belong to this run, looked up by its own keys.
    info.locationTypeCode =
        lookUp(m_dm, QStringLiteral("Locations"), QStringLiteral("LocationCode"),
               run->text(QStringLiteral("LocationCode")), QStringLiteral("LocationTypeCode"));
    info.latEntryFile = lookUp(m_dm, QStringLiteral("SimulationParameters"),
                               QStringLiteral("RunID"), info.runId, QStringLiteral("LatEntryFile"));
    info.cropDirName = lookUp(m_dm, QStringLiteral("Crops"), QStringLiteral("CropCode"),
                              info.cropCode, QStringLiteral("Dir_name"));
    // A null ProjectID leaves projectPath empty.
    if (!run->isNull(QStringLiteral("ProjectID"))) {
        source.projectPath = m_dm.GetProjectPath(run->integer(QStringLiteral("ProjectID")));
    }
    info.projectFolder =
        shell::stripTrailingSeparator(shell::normalisePath(source.projectPath.trimmed()));
    // When this optional has no value, BuildSummaryReport reports the run as not a Keldar run.
    source.summaryFilePath = shell::summaryFilePathOf(source.projectPath, info.runId);
    return source;
}

SummaryReport ReportService::BuildSummaryReport(const QString &runId)
{
    const ReportSource source = readSource(runId);
    // Checked before the summary path, so a missing project folder is the message given first.
    if (source.run.projectFolder.isEmpty()) {
        SummaryReport failed;
        failed.errorMessage = shell::projectFolderMissingMessage();
        return failed;
    }
    if (!source.summaryFilePath) {
        SummaryReport failed;
        failed.errorMessage = SummaryReportBuilder::notAKeldarRunMessage(source.run.runId);
        return failed;
    }
    // A failed report keeps the previously stored text; only a report with ok set replaces it.
    SummaryReport report = SummaryReportBuilder::build(*source.summaryFilePath, source.run);
    if (report.ok) {
        StoreSummaryText(report.text());
    }
    return report;
}

void ReportService::StoreSummaryText(const QString &text)
{
    db::Transaction transaction(m_dm.database());
    db::DataSet &store = m_dm.dataSet(storeDataSet);
    // Registered before any change, so a rollback refreshes the store to its committed rows.
    transaction.refreshOnRollback(store);
    openStore(m_dm);
    // Every record goes, not only the current one: the store must never show an older text
    // beside the new one.
    while (!store.isEmpty()) {
        store.first();
        store.remove();
    }
    store.insert();
    // ID 1 cannot collide because the loop above has emptied the store.
    store.setValue(QStringLiteral("ID"), 1);
    store.setValue(QStringLiteral("SummaryText"), text);
    store.post();
    transaction.commit();
}

std::optional<QString> ReportService::StoredSummaryText()
{
    db::DataSet &store = openStore(m_dm);
    // nullopt tells "nothing stored yet" apart from a stored empty text.
    if (store.isEmpty()) {
        return std::nullopt;
    }
    // StoreSummaryText leaves at most one row, so the first row is the latest text.
    store.first();
    return store.text(QStringLiteral("SummaryText"));
}

} // namespace keldar::report
