#pragma once

#include "core/database/DataSet.h"
#include "core/database/ModuleState.h"
#include "core/shell/Errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldar {
class Prompter;
}

namespace keldar::db {

/// No database could be connected; the user has been told (the messages of the creation
/// sequence). The program cannot work and ends.
class DatabaseNotFound : public keldar::Aborted
{
public:
    const char *what() const noexcept override { return "No database connected"; }
};

/// Water body as read for the drift window.
struct TWaterBodyType
{
    QString WaterBodyCode;
    int Width = 0;                ///< m, whole number
    int SegmentLength = 0;        ///< m, whole number
    int TotalLength = 0;          ///< m, whole number
    double Depth = 0;             ///< m
    double DistanceBankWater = 0; ///< m, from the top of the bank to the water's edge
};

/// Crop as read for the drift window; shown by its `Name`.
struct TCrop
{
    QString CropCode;
    QString Name;
    int GanzelmeierCode = 0;
    double DistanceCropBank = 0;
    int CropNr = 0;
};

/// The four drift regression coefficients of a crop group and the further value after them;
/// all zero when the reference table has no row.
struct RegressionCoefficients
{
    double A = 0, B = 0, C = 0, D = 0;
    double E = 0;
};

/// Where to find the database.
struct DatabaseOptions
{
    /// Folder of the program; the database is searched in its parent's and then its own "Data"
    /// folder. Empty: the folder of the running executable.
    QString programFolder;
    /// A database named on the command line or in KELDAR_DATABASE; used instead of the search.
    QString databasePath;
};

/// The database module: owns the connection to the scenario database, every named data set of
/// the program with its master-detail links, the module state and the general services and
/// lookups. One instance per process (tests make their own), passed by reference; every window,
/// writer and command reaches the database through it and shares its data sets' current rows.
///
/// Data sets are made on construction but not opened; whoever needs one opens it
/// (`OpenUnfiltered`). Get one by its name: `dm.dataSet("qryRuns")`. The editing rules attach
/// to `dataSet(name).rules()`.
class TdmKeldar
{
public:
    static constexpr const char *databaseFileName = "MIRLE_db.sqlite";
    static constexpr const char *dataFolderName = "Data";

    /// Finds and connects the database. Messages go through `prompter`, which must outlive the
    /// module: "MIRLE database not found. Running KELDAR stand-alone." when the parent folder
    /// has none; when the file is missing in the end "Database file '<path>' does not exist" and
    /// "You are not connected to a database, exiting Keldar !" (errors), then DatabaseNotFound
    /// is thrown. Never creates a database file. A file that cannot be opened throws DbError.
    TdmKeldar(Prompter &prompter, const DatabaseOptions &options);
    ~TdmKeldar();
    TdmKeldar(const TdmKeldar &) = delete;
    TdmKeldar &operator=(const TdmKeldar &) = delete;

    /// The database path the search arrives at, showing the stand-alone message when the
    /// parent folder has none (the file itself may still be missing).
    static QString locateDatabase(Prompter &prompter, const QString &programFolder);
    /// The parent folder of `folder` ("/opt/mirle/keldar" gives "/opt/mirle").
    static QString parentFolder(const QString &folder);

    QSqlDatabase database() const { return m_db; }
    const QString &databasePath() const { return m_state.databasePath; }
    ModuleState &state() { return m_state; }
    Prompter &prompter() { return m_prompter; }

    /// The data set of that name (case-sensitive, as "qryRuns", "tblSimulationParameters");
    /// throws keldar::Error for an unknown name.
    DataSet &dataSet(const QString &name);
    /// Every data set name, in creation order (masters before their details).
    QStringList dataSetNames() const;

    /// Sets the range of `table`.`column` on every data set over that table (0 to 0: none).
    void setRange(const QString &table, const QString &column, double minValue, double maxValue);
    /// Puts the ranges set by `setRange` for its table on a data set made outside the module.
    void applyRanges(DataSet &ds) const;

    /// SQL of the runs of one Keldar project (parameter ":mapId"): the runs of the sub-projects
    /// linked to it, ordered by RunID. A project without links has no runs.
    static const QString runsOfProjectSql;
    /// (Re)opens a runs query (qryRuns, qryCompareRuns) on the runs of project `mapId`.
    void openRunsOfProject(DataSet &runs, qint64 mapId);
    /// (Re)opens a runs query on the one run `runId` of project `mapId` (empty when the project
    /// does not hold it): for the commands that work on one run, whose cost must not grow with
    /// the other runs of the project.
    void openRunOfProject(DataSet &runs, qint64 mapId, const QString &runId);

    // --- general services ----------------------------------------------------------------
    void SuspendGuards() { m_state.SuspendGuards(); }
    void ResumeGuards() { m_state.ResumeGuards(); }
    /// Posts the data set's pending edit or insert, if any.
    void PostIfEditing(DataSet &ds);
    /// Opens the data set if closed and switches its filter off.
    void OpenUnfiltered(DataSet &ds);
    void CloseIfOpen(DataSet &ds);
    /// A new data set on the same table as `table`, opened on its first row; the caller owns it.
    std::unique_ptr<DataSet> CloneTable(const DataSet &table);
    /// Copies the current row of `source` into the current (inserted or edited) row of `target`,
    /// column by column by position for as many columns as `source` has: a column named "Locked"
    /// or "Focus" becomes false; a float value not above the target column's minimum (0 without a
    /// range) is rounded to 10 decimals; everything else is copied as it is. On a failing
    /// assignment shows its message (error box) and returns false. A refusal by a rule
    /// (SilentAbort) passes through.
    bool CopyRecordFields(DataSet &source, DataSet &target);
    /// Closes `query`, gives it the SQL `lines` (joined by line breaks) and the `params`, opens it
    /// and goes to its first row. On failure shows "Error in Query" and then the SQL text (plain
    /// messages) and returns false; the query stays closed.
    bool RunQuery(DataSet &query, const QStringList &lines,
                  const std::map<QString, QVariant> &params = {});
    /// Puts the data set into edit mode and assigns the value; false (no message) on failure.
    bool SetFloatField(DataSet &ds, const QString &column, double value);
    /// `Path` of the sub-project of the current run of qryRuns, '\' turned into '/'; empty when
    /// there is no current run or no such sub-project. A database error is shown (error box) and
    /// gives an empty result. Moves no data set.
    QString GetRunProjectPath();
    /// The same for a given ProjectID; errors give an empty result without a message.
    QString GetProjectPath(qint64 projectId);

    // --- lookups of the drift window ------------------------------------------------------
    /// Every WaterBodyCode of WaterBodies in table order.
    QStringList WaterBodyCodes();
    /// The water body of that code (without regard to case), or nothing.
    std::optional<TWaterBodyType> WaterBodyInfo(const QString &code);
    /// Regression coefficients of a crop group; code 7 always reads the row for 1 application.
    RegressionCoefficients RegressionParameters(int ganzelmeierCode, int numberOfApplications);
    /// Crops in CropNR order; without `allCrops` those numbered above 25 are left out.
    std::vector<TCrop> CropList(bool allCrops);
    /// The texts of the second column of Mitigation, in table order.
    QStringList MitigationList();
    /// The drift percentile for a number of applications; 0 when the table has no row for it.
    int DriftPercentage(int numberOfApplications);

private:
    /// Throws DbError saying what is wrong when the open file cannot be used: locked by another
    /// program, not a database, damaged (PRAGMA quick_check) or empty.
    void checkDatabaseFile() const;
    /// The problems PRAGMA quick_check finds; empty when there are none.
    QString quickCheck() const;
    QString damagedMessage(const QString &detail) const;
    void connectDatabaseFile(const QString &path);
    void createDataSets();
    DataSet &add(std::unique_ptr<DataSet> ds);

    Prompter &m_prompter;
    ModuleState m_state;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::vector<std::unique_ptr<DataSet>> m_dataSets;
    std::map<QString, DataSet *> m_byName;
    /// Ranges set by `setRange`, per lower-case table, then column as given.
    std::map<QString, std::map<QString, std::pair<double, double>>> m_ranges;
};

} // namespace keldar::db
