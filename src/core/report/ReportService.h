#pragma once

#include "core/report/SummaryReportBuilder.h"

#include <QString>
#include <optional>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::report {

/// Where a run's report comes from: what the builder needs of the run's records, and the run's
/// summary file.
struct ReportSource
{
    ReportRunInfo run;
    /// The sub-project's `Path` as stored ('\' turned into '/'); empty when the run has no
    /// sub-project or it has no folder.
    QString projectPath;
    /// The ".sum" file in the sub-project's run-files folder; nothing when the project folder or
    /// the RunID cannot make a path.
    std::optional<QString> summaryFilePath;
};

/// Builds the summary report of a run named by its RunID and keeps it as the one record of the
/// working store `KeldarSummaryFile`, which the report preview (and the file viewer) shows.
/// Reads the database through its own data sets, so the current rows of the module's shared
/// data sets do not move.
class ReportService
{
public:
    /// The module must outlive the service.
    explicit ReportService(db::TdmKeldar &dm) : m_dm(dm) {}

    /// Reads the run `runId` (compared without regard to case; when no run has that RunID, the
    /// RunID padded to nine characters is tried too) with its simulation parameters, location,
    /// crop and sub-project. Throws keldar::Error "There is no run with RunID '<id>'." when
    /// neither exists; DbError on a database failure.
    ReportSource readSource(const QString &runId);

    /// Builds the report of run `runId` and stores it as the one record (1, text) of
    /// `KeldarSummaryFile`, replacing every earlier record in one transaction.
    ///
    /// When the report cannot be built the result has `ok` false and the message to show, and
    /// the store keeps what it held: the sub-project without folder gives "Unable to find the
    /// project directory : ", a missing summary file or one the model did not write gives
    /// "Internal error: run is not a Keldar run" + "\n\r" + "or cannot find <RunID>.sum file".
    /// Throws like `readSource` for an unknown run.
    SummaryReport BuildSummaryReport(const QString &runId);

    /// Replaces every record of `KeldarSummaryFile` by the one record (1, `text`), in one
    /// transaction: on an error the store is left as it was. Throws DbError.
    void StoreSummaryText(const QString &text);

    /// The text of the stored record; nothing when the store is empty.
    std::optional<QString> StoredSummaryText();

    /// "There is no run with RunID '<runId>'."
    static QString unknownRunMessage(const QString &runId);

private:
    db::TdmKeldar &m_dm;
};

} // namespace keldar::report
