/*
 * Opens one SQLite file and builds the named data sets that the rest of the program reads and
 * writes through. The constructor resolves the path, connects read-write, probes the file, ensures
 * indexes and builds every data set from a fixed list, linking each detail to a master built
 * earlier; on any failure it undoes the connection and rethrows. Later calls look data sets up by
 * name, reopen them with new SQL or parameters, or run small direct queries through sql::run.
 * Column ranges set per table are remembered so applyRanges can give them to data sets again.
 */
#include "core/database/TdmKeldar.h"

#include "core/database/DatabaseSetup.h"
#include "core/database/FieldCatalogue.h"
#include "core/database/SqlUtil.h"
#include "core/shell/Numbers.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <cmath>

namespace keldar::db {

namespace {

// Shared by all instances so each gets its own Qt connection name, keldar-1, keldar-2 and so on;
// atomic so instances made on different threads still get distinct numbers.
std::atomic<int> s_connections{0};

// Turns backslashes into forward slashes so Qt path functions and the '/' search in parentFolder
// treat Windows paths alike, e.g. C:\data\x becomes C:/data/x.
QString normalisedPath(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

/// One data set of the module: a table (with optional order and master link) or a SQL text.
struct DataSetDef
{
    const char *name;
    const char *table; ///< table of a table data set, update or field-source table of a SQL one
    // nullptr builds a table data set; createDataSets replaces an empty text with runsOfProjectSql
    // and "-" with its run check statement.
    const char *sql = nullptr;
    // Name of a data set that must already be built, since createDataSets looks the master up by
    // name when it reaches this entry.
    const char *master = nullptr;
    // Pairs of (detail column, master column) that tie this data set's rows to the master's
    // current row.
    std::vector<std::pair<const char *, const char *>> links = {};
    // A single column to sort a table data set by; SQL data sets ignore it.
    const char *orderBy = nullptr;
    bool updatable = false; ///< SQL data sets: writes go to `table`
};

// Latin-1 conversion for the ASCII literals used in the definitions and names below.
QString q(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Default statement of the run data sets: :mapId selects every run whose project is linked to that
// map through MapxProject.
const QString TdmKeldar::runsOfProjectSql =
    QStringLiteral("SELECT * FROM Runs\n"
                   "WHERE ProjectID IN (SELECT ProjectID FROM MapxProject WHERE MapID = :mapId)\n"
                   "ORDER BY RunID");

TdmKeldar::TdmKeldar(Prompter &prompter, const DatabaseOptions &options)
    : m_prompter(prompter), m_connectionName(QStringLiteral("keldar-%1").arg(++s_connections))
{
    QString path;
    // An explicit database path wins; otherwise the file is searched for next to the program
    // folder, which defaults to the executable's folder.
    if (!options.databasePath.isEmpty()) {
        path = QFileInfo(options.databasePath).absoluteFilePath();
    } else {
        const QString folder = options.programFolder.isEmpty()
                                   ? QCoreApplication::applicationDirPath()
                                   : options.programFolder;
        path = locateDatabase(prompter, folder);
    }
    connectDatabaseFile(path);
    try {
        checkDatabaseFile();
        ensureIndexes(m_db); // files made before the indexes get them now
        try {
            createDataSets();
        } catch (const DbError &error) {
            // A table the program cannot read may be a symptom of a damaged file: say so.
            const QString damage = quickCheck();
            // A non-empty quick check result means the file itself is damaged, so that message
            // replaces the original error; otherwise the original error is rethrown unchanged.
            if (!damage.isEmpty()) {
                throw DbError(damagedMessage(damage));
            }
            throw;
        }
    } catch (...) {
        // Cleanup mirrors the destructor: data sets go before the connection, and the handle is
        // reset so no QSqlDatabase copy is left when removeDatabase drops the named connection.
        m_byName.clear();
        m_dataSets.clear();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
}

TdmKeldar::~TdmKeldar()
{
    m_byName.clear();
    // Details first: they unlink from their masters.
    while (!m_dataSets.empty()) {
        // Popping from the back destroys data sets in reverse creation order, and createDataSets
        // adds each master before any detail that names it.
        m_dataSets.pop_back();
    }
    m_db.close();
    // Resetting m_db first leaves no copy of the connection in use, which Qt's removeDatabase
    // expects.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TdmKeldar::parentFolder(const QString &folder)
{
    // For example /opt/keldar/bin stays /opt/keldar/bin after cleaning, and the cut below returns
    // /opt/keldar.
    const QString clean = QDir::cleanPath(QFileInfo(normalisedPath(folder)).absoluteFilePath());
    const qsizetype cut = clean.lastIndexOf(QLatin1Char('/'));
    // A path whose only slash is the leading one, such as /opt, has the root as its parent.
    if (cut <= 0) {
        return QStringLiteral("/");
    }
    return clean.left(cut);
}

QString TdmKeldar::locateDatabase(Prompter &prompter, const QString &programFolder)
{
    const QString tail = q(dataFolderName) + QLatin1Char('/') + q(databaseFileName);
    // First choice: the data folder beside the program folder, e.g. under /opt/keldar for a
    // program in /opt/keldar/bin.
    const QString inParent = QDir(parentFolder(programFolder)).filePath(tail);
    if (QFileInfo::exists(inParent)) {
        return QDir::cleanPath(inParent);
    }
    prompter.tell(MessageKind::Plain,
                  QStringLiteral("MIRLE database not found. Running KELDAR stand-alone."));
    // Second choice, returned without checking that it exists; connectDatabaseFile reports it and
    // throws when it does not.
    return QDir::cleanPath(QDir(QDir::cleanPath(normalisedPath(programFolder))).filePath(tail));
}

void TdmKeldar::connectDatabaseFile(const QString &path)
{
    const QFileInfo file(path);
    // A missing path or a directory is reported to the user and ends in DatabaseNotFound before
    // any connection is added.
    if (!file.exists() || !file.isFile()) {
        m_prompter.tell(MessageKind::Error, QStringLiteral("Database file '") + path +
                                                QStringLiteral("' does not exist"));
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("You are not connected to a database, exiting Keldar !"));
        throw DatabaseNotFound();
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // Read-write on an existing file only: the driver must never create a database.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    // The file is given as an encoded file: URL so the ?mode=rw suffix is read as a URI option,
    // which QSQLITE_OPEN_URI enables; the busy timeout makes SQLite wait up to 5000 ms for another
    // program's lock.
    m_db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                         QStringLiteral("?mode=rw"));
    if (!m_db.open()) {
        // The error text is taken before the handle is reset, since it comes from that handle.
        const QString message = m_db.lastError().text();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw DbError(
            QStringLiteral("The database '%1' could not be opened.\n%2").arg(path, message));
    }
    // Set only after a successful open; checkDatabaseFile and damagedMessage name the file from
    // it.
    m_state.databasePath = file.absoluteFilePath();
}

QString TdmKeldar::damagedMessage(const QString &detail) const
{
    return QStringLiteral("The database '%1' is damaged: %2\nRestore it from a backup copy.")
        .arg(QDir::toNativeSeparators(m_state.databasePath), detail);
}

QString TdmKeldar::quickCheck() const
{
    QSqlQuery check(m_db);
    // quick_check(5) reports at most five problems; if the check cannot run at all, the database
    // error text is the result.
    if (!check.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
        return check.lastError().databaseText();
    }
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        // A healthy file yields the single row "ok", so the result is empty exactly when no
        // problem was found.
        if (line != QLatin1String("ok")) {
            problems << line;
        }
    }
    return problems.join(QLatin1Char('\n'));
}

void TdmKeldar::checkDatabaseFile() const
{
    const QString name = QDir::toNativeSeparators(m_state.databasePath);
    QSqlQuery probe(m_db);
    // Counting tables is the first statement that reads the file, so this is where a locked,
    // non-database or corrupt file shows up.
    if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"))) {
        const QSqlError error = probe.lastError();
        // The primary SQLite result code (the driver gives the extended one).
        switch (error.nativeErrorCode().toInt() & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            throw DbError(QStringLiteral("The database '%1' is locked by another program. Close "
                                         "that program, or wait until it has finished, and try "
                                         "again.")
                              .arg(name));
        case 26: // SQLITE_NOTADB
            throw DbError(
                QStringLiteral("The file '%1' is not a database (or it is encrypted).").arg(name));
        case 11: // SQLITE_CORRUPT
        {
            // The quick check supplies the details when it finds any; otherwise the probe's own
            // database text is shown.
            const QString damage = quickCheck();
            throw DbError(damagedMessage(damage.isEmpty() ? error.databaseText() : damage));
        }
        default:
            throw DbError(QStringLiteral("The database '%1' could not be read.\n%2")
                              .arg(name, error.text()));
        }
    }
    // A file that opened but holds no tables, e.g. one created empty, is refused with a hint on
    // how to make a database.
    if (probe.next() && probe.value(0).toLongLong() == 0) {
        throw DbError(QStringLiteral("The database '%1' is empty: it holds no tables. Create a "
                                     "database with 'keldar init-db'.")
                          .arg(name));
    }
}

DataSet &TdmKeldar::add(std::unique_ptr<DataSet> ds)
{
    // The reference is taken before ds is moved; m_dataSets owns the data set and m_byName only
    // points at it, so a second data set with the same name would replace the lookup entry.
    DataSet &ref = *ds;
    m_byName[ds->name()] = ds.get();
    m_dataSets.push_back(std::move(ds));
    return ref;
}

void TdmKeldar::createDataSets()
{
    const QString runsCheckSql =
        QStringLiteral("SELECT * FROM Runs WHERE ProjectID = :projectId ORDER BY RunID");
    const std::vector<DataSetDef> defs = {
        {"tblProjects", "Projects"},
        {"tblKeldarMap", "KeldarMap"},
        {"tblMapxProject", "MapxProject", nullptr, "tblKeldarMap", {{"MapID", "MapID"}}},
        {"qryRuns", "Runs", "", nullptr, {}, nullptr, true},
        {"tblSimulationParameters",
         "SimulationParameters",
         nullptr,
         "qryRuns",
         {{"RunID", "RunID"}}},
        {"tblInitialConcSediment",
         "InitialConcSediment",
         nullptr,
         "tblSimulationParameters",
         {{"RunID", "RunID"}}},
        {"tblInitialConcWL",
         "InitialConcWL",
         nullptr,
         "tblSimulationParameters",
         {{"RunID", "RunID"}}},
        {"tblSegmentOutput",
         "SegmentOutput",
         nullptr,
         "tblSimulationParameters",
         {{"RunID", "RunID"}}},
        {"tblHydrologyOutput",
         "HydrologyOutput",
         nullptr,
         "tblSimulationParameters",
         {{"RunID", "RunID"}}},
        {"tblCrops", "Crops", nullptr, "qryRuns", {{"CropCode", "CropCode"}}},
        {"tblSubstances", "Substances"},
        {"tblSubstance_Macro",
         "Substance_Macro",
         nullptr,
         "tblSubstances",
         {{"SubstanceCode", "SubstanceCode"}}},
        {"tblSubstancesLookup", "Substances"},
        {"tblLocations", "Locations"},
        {"tblMeteoStationsMD",
         "MeteoStations",
         nullptr,
         "tblLocations",
         {{"MeteoStationCode", "MeteoStationCode"}}},
        {"tblMeteoDataMD",
         "MeteoData",
         nullptr,
         "tblMeteoStationsMD",
         {{"MeteoStationCode", "MeteoStationCode"}}},
        {"tblMeteoStations", "MeteoStations", nullptr, nullptr, {}, "MeteoStationCode"},
        {"tblMeteoData",
         "MeteoData",
         nullptr,
         "tblMeteoStations",
         {{"MeteoStationCode", "MeteoStationCode"}}},
        {"tblLocationxWaterBody", "LocationxWaterBody"},
        {"tblWaterBodies", "WaterBodies"},
        {"tblHydrologyWatercourse", "HydrologyWatercourse"},
        {"tblHydrologyPond", "HydrologyPond"},
        {"tblSediment", "Sediment"},
        {"tblSedimentxBuildingBlock",
         "SedimentxBuildingBlock",
         nullptr,
         "tblSediment",
         {{"SedimentCode", "SedimentCode"}}},
        {"tblBuildingBlocks", "BuildingBlocks"},
        {"tblBuildingBlocksMD",
         "BuildingBlocks",
         nullptr,
         "tblSedimentxBuildingBlock",
         {{"BuildingBlockID", "BuildingBlockID"}}},
        {"tblSchemes", "ApplicationSchemes"},
        {"tblApplicationSchemes",
         "ApplicationSchemes",
         nullptr,
         nullptr,
         {},
         "ApplicationSchemeID"},
        {"tblApplications",
         "KeldarApplications",
         nullptr,
         "tblApplicationSchemes",
         {{"SchemeID", "ApplicationSchemeID"}}},
        {"tblHydrologyOptions", "HydrologyOptions"},
        {"tblDrainageRunoff", "DrainageRunoff"},
        {"tblKeldarSummaryReport", "KeldarSummaryFile"},
        {"qryWaterbody",
         "WaterBodies",
         "select * from Waterbodies\nwhere WaterbodyCode = :pCode",
         nullptr,
         {},
         nullptr,
         true},
        {"qryWaterBodyLocationCombination", "WaterBodies",
         "SELECT LocationxWaterBody.LocationCode, WaterBodies.WaterBodyCode, "
         "WaterBodies.Waterbody\n"
         "FROM WaterBodies INNER JOIN LocationxWaterBody ON WaterBodies.WaterBodyCode = "
         "LocationxWaterBody.WaterBodyCode\n"
         "WHERE LocationxWaterBody.LocationCode=:pCode;"},
        {"qryLocationWaterBody", "Locations",
         "SELECT Locations.*, LocationxWaterBody.*\n"
         "FROM Locations INNER JOIN LocationxWaterBody ON Locations.LocationCode = "
         "LocationxWaterBody.LocationCode;"},
        {"qryWaterBodyType", "WaterBodies",
         "SELECT *\nFROM WaterBodies\nWHERE WaterbodyCode=:pWaterbody"},
        {"qryRegParams", "Regression",
         "SELECT *\nFROM Regression\nWHERE GanzelmeierCode=:pCode and NrOfApplications=:pNrOfApps"},
        {"qryCrops", "Crops", "SELECT *\nFROM Crops\nORDER BY CropNR"},
        {"qryDrift", "Drift", "SELECT DriftPerc\nFROM Drift\nWHERE NrOfAppl=:pNR"},
        {"tblMitigation", "Mitigation"},
        {"tblApplicationMethods", "ApplicationMethods"},
        {"tblCompareProjects", "KeldarMap"},
        {"qryCompareRuns", "Runs", "", nullptr, {}, nullptr, true},
        {"qryRunsCheck", "Runs", "-"},
        {"tblSimParam", "SimulationParameters", nullptr, "qryRunsCheck", {{"RunID", "RunID"}}},
        {"tblInsertRuns", "Runs"},
        {"qryInsertRuns", "Runs",
         "Select Runs.* , SimulationParameters.LatEntryFile\nfrom Runs, SimulationParameters\n"
         "Where (Runs.RunID=SimulationParameters.RunID) and (ProjectID = :qId)"},
        {"tblInsertMapxProject", "MapxProject"},
        {"tblMapxProjectDelete", "MapxProject"},
        {"tblLocationsLoop", "Locations"},
        {"tblLocationxWaterbodyLoop", "LocationxWaterBody"},
        {"tblSedimentxBuildingBlockLoop",
         "SedimentxBuildingBlock",
         nullptr,
         "tblSediment",
         {{"SedimentCode", "SedimentCode"}}},
        {"tblInsertSedimentxBuildingBlock", "SedimentxBuildingBlock"},
        {"tblCheckNrOfSegm",
         "SedimentxBuildingBlock",
         nullptr,
         "tblSediment",
         {{"SedimentCode", "SedimentCode"}}},
        {"tblApplicationsLoop",
         "KeldarApplications",
         nullptr,
         "tblApplicationSchemes",
         {{"SchemeID", "ApplicationSchemeID"}}},
        {"tblApplicationsInsert", "KeldarApplications"},
        {"tblApplicationsCopy", "KeldarApplications"},
    };
    // Order matters: dataSet(def.master) throws for a master not yet added, so each master must
    // come earlier in defs than its details.
    for (const DataSetDef &def : defs) {
        // Table names in statements come only from the catalogue.
        if (!tableNames().contains(q(def.table), Qt::CaseInsensitive)) {
            throw keldar::Error(QStringLiteral("The data set '%1' names the unknown table '%2'.")
                                    .arg(q(def.name), q(def.table)));
        }
        std::unique_ptr<DataSet> ds;
        if (def.sql) {
            QString text = q(def.sql);
            // An empty text selects the runs of a map through :mapId, and "-" the runs of one
            // project through :projectId.
            if (text.isEmpty()) {
                text = runsOfProjectSql;
            } else if (text == QLatin1String("-")) {
                text = runsCheckSql;
            }
            ds = DataSet::forSql(m_db, q(def.name), text);
            // Updatable SQL data sets write back to def.table; the others only take their column
            // details from it.
            if (def.updatable) {
                ds->setUpdateTable(q(def.table));
            } else {
                ds->setFieldSource(q(def.table));
            }
        } else {
            // Table data sets get at most one sort column, or none.
            ds = DataSet::forTable(m_db, q(def.name), q(def.table),
                                   def.orderBy ? QStringList{q(def.orderBy)} : QStringList{});
        }
        if (def.master) {
            std::vector<std::pair<QString, QString>> links;
            // For example tblApplications links its SchemeID to the master's ApplicationSchemeID.
            for (const auto &[detail, master] : def.links) {
                links.emplace_back(q(detail), q(master));
            }
            ds->setMaster(&dataSet(q(def.master)), links);
        }
        add(std::move(ds));
    }
}

DataSet &TdmKeldar::dataSet(const QString &name)
{
    // Names match exactly, case included, as spelled in createDataSets.
    const auto found = m_byName.find(name);
    if (found == m_byName.end()) {
        throw keldar::Error(QStringLiteral("There is no data set named '%1'.").arg(name));
    }
    return *found->second;
}

QStringList TdmKeldar::dataSetNames() const
{
    // Names come in creation order, masters before their details.
    QStringList names;
    for (const auto &ds : m_dataSets) {
        names << ds->name();
    }
    return names;
}

void TdmKeldar::setRange(const QString &table, const QString &column, double minValue,
                         double maxValue)
{
    // Stored under the lower-cased table name so applyRanges can give the same limits to data sets
    // opened later; setting the same column again replaces its limits.
    m_ranges[table.toLower()][column] = {minValue, maxValue};
    for (const auto &ds : m_dataSets) {
        // A query over the table may show only some of its columns.
        if (ds->table().compare(table, Qt::CaseInsensitive) == 0 &&
            (!ds->isOpen() || ds->hasColumn(column))) {
            // A closed data set takes every range of its table, since its columns are not known
            // until it opens.
            ds->setRange(column, minValue, maxValue);
        }
    }
}

void TdmKeldar::applyRanges(DataSet &ds) const
{
    // The lower-cased key makes the table match case-insensitive; a table with no stored ranges
    // leaves ds unchanged.
    const auto table = m_ranges.find(ds.table().toLower());
    if (table == m_ranges.end()) {
        return;
    }
    for (const auto &[column, range] : table->second) {
        if (!ds.isOpen() || ds.hasColumn(column)) {
            ds.setRange(column, range.first, range.second);
        }
    }
}

void TdmKeldar::openRunsOfProject(DataSet &runs, qint64 mapId)
{
    // The data set is closed before its SQL and parameter change and reopened afterwards, so the
    // rows read come from the new map.
    runs.close();
    runs.setSql(runsOfProjectSql);
    runs.setParam(QStringLiteral("mapId"), mapId);
    runs.open();
}

void TdmKeldar::openRunOfProject(DataSet &runs, qint64 mapId, const QString &runId)
{
    // Same statement as runsOfProjectSql narrowed to one RunID and still limited to the map's
    // projects, so a run of another map gives no row.
    static const QString oneRunSql = QStringLiteral(
        "SELECT * FROM Runs\n"
        "WHERE ProjectID IN (SELECT ProjectID FROM MapxProject WHERE MapID = :mapId)\n"
        "AND RunID = :runId\n"
        "ORDER BY RunID");
    runs.close();
    runs.setSql(oneRunSql);
    runs.setParam(QStringLiteral("mapId"), mapId);
    runs.setParam(QStringLiteral("runId"), runId);
    runs.open();
}

// --- general services --------------------------------------------------------------------

void TdmKeldar::PostIfEditing(DataSet &ds)
{
    // Posting only in edit mode lets callers call this whatever the data set's state.
    if (ds.isEditing()) {
        ds.post();
    }
}

void TdmKeldar::OpenUnfiltered(DataSet &ds)
{
    if (!ds.isOpen()) {
        ds.open();
    }
    if (ds.isFiltered()) {
        ds.setFiltered(false);
    }
}

void TdmKeldar::CloseIfOpen(DataSet &ds)
{
    if (ds.isOpen()) {
        ds.close();
    }
}

std::unique_ptr<DataSet> TdmKeldar::CloneTable(const DataSet &table)
{
    // The clone reads the same table under the name with "Clone" appended, has no sort order, is
    // not entered in m_byName and belongs to the caller.
    auto clone = DataSet::forTable(m_db, table.name() + QStringLiteral("Clone"), table.table());
    clone->open();
    return clone;
}

bool TdmKeldar::CopyRecordFields(DataSet &source, DataSet &target)
{
    try {
        // Columns are matched by position, not by name, so target needs at least as many columns
        // as source, in the same order.
        for (int i = 0; i < source.columnCount(); ++i) {
            if (i >= target.columnCount()) {
                throw keldar::Error(QStringLiteral("%1: the copy has no column %2 for '%3'")
                                        .arg(target.name())
                                        .arg(i + 1)
                                        .arg(source.columns()[std::size_t(i)].name));
            }
            const ColumnInfo &column = target.columns()[std::size_t(i)];
            // Locked and Focus columns are set to false in the copy instead of copied.
            if (column.name.compare(QLatin1String("Locked"), Qt::CaseInsensitive) == 0 ||
                column.name.compare(QLatin1String("Focus"), Qt::CaseInsensitive) == 0) {
                target.setValueAt(i, false);
                continue;
            }
            QVariant value = source.valueAt(i);
            if (column.kind == ColumnKind::Double && !value.isNull()) {
                const double v = value.toDouble();
                // A double that is not above the column's minimum (0 when none is set) is rounded
                // to 10 decimals, e.g. -0.00000000000003 becomes zero; larger values are copied
                // unchanged.
                if (!(v > column.minValue.value_or(0.0))) {
                    value = shell::RoundToDecimals(v, 10);
                }
            }
            target.setValueAt(i, value);
        }
    } catch (const keldar::Aborted &) {
        // Aborted passes through; any other error is shown and gives false, leaving the target
        // with the fields copied so far.
        throw;
    } catch (const std::exception &e) {
        m_prompter.tell(MessageKind::Error, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

bool TdmKeldar::RunQuery(DataSet &query, const QStringList &lines,
                         const std::map<QString, QVariant> &params)
{
    const QString text = lines.join(QLatin1Char('\n'));
    try {
        query.close();
        query.setSql(text);
        // Each parameter is set by name after the new text, e.g. an entry {"qId", 12} fills :qId.
        for (const auto &[name, value] : params) {
            query.setParam(name, value);
        }
        query.open();
        // Moves to the first row; on failure the query is closed and its full text shown so the
        // user can see which statement failed.
        query.first();
        return true;
    } catch (const keldar::Aborted &) {
        throw;
    } catch (const std::exception &) {
        query.close();
        m_prompter.tell(MessageKind::Plain, QStringLiteral("Error in Query"));
        m_prompter.tell(MessageKind::Plain, text);
        return false;
    }
}

bool TdmKeldar::SetFloatField(DataSet &ds, const QString &column, double value)
{
    try {
        // Leaves ds in edit mode; the value is stored only when the caller posts, e.g. through
        // PostIfEditing.
        ds.edit();
        ds.setValue(column, value);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString TdmKeldar::GetRunProjectPath()
{
    DataSet &runs = dataSet(QStringLiteral("qryRuns"));
    // Without an open qryRuns positioned on a row with a ProjectID there is no project to look up,
    // and an empty string comes back.
    if (!runs.isOpen() || runs.currentIndex() < 0 || runs.isNull(QStringLiteral("ProjectID"))) {
        return {};
    }
    try {
        QSqlQuery query =
            sql::run(m_db, QStringLiteral("SELECT Path FROM Projects WHERE ProjectID = ?"),
                     {runs.value(QStringLiteral("ProjectID"))});
        // A project id with no Projects row gives an empty string; a found path has its
        // backslashes turned into slashes.
        return query.next() ? normalisedPath(query.value(0).toString()) : QString();
    } catch (const std::exception &e) {
        m_prompter.tell(MessageKind::Error, QString::fromStdString(e.what()));
        return {};
    }
}

QString TdmKeldar::GetProjectPath(qint64 projectId)
{
    // Unlike GetRunProjectPath, errors are not reported: an unknown id and a failed query both
    // give an empty string.
    try {
        QSqlQuery query = sql::run(
            m_db, QStringLiteral("SELECT Path FROM Projects WHERE ProjectID = ?"), {projectId});
        return query.next() ? normalisedPath(query.value(0).toString()) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

// --- lookups -----------------------------------------------------------------------------

QStringList TdmKeldar::WaterBodyCodes()
{
    QStringList codes;
    // Codes come in rowid order; errors from sql::run are not caught here and reach the caller as
    // DbError.
    QSqlQuery query =
        sql::run(m_db, QStringLiteral("SELECT WaterBodyCode FROM WaterBodies ORDER BY rowid"));
    while (query.next()) {
        codes << query.value(0).toString();
    }
    return codes;
}

std::optional<TWaterBodyType> TdmKeldar::WaterBodyInfo(const QString &code)
{
    DataSet &query = dataSet(QStringLiteral("qryWaterBodyType"));
    query.close();
    query.setParam(QStringLiteral("pWaterbody"), code);
    query.open();
    std::optional<TWaterBodyType> result;
    // No row for the code gives an empty optional.
    if (!query.isEmpty()) {
        // Rounds to the nearest whole number, e.g. 12.5 becomes 13 and 12.4 becomes 12.
        const auto whole = [&query](const char *column) {
            return int(std::lround(query.number(q(column))));
        };
        result = TWaterBodyType{query.text(QStringLiteral("WaterBodyCode")),
                                whole("Width"),
                                whole("SegmentLength"),
                                whole("TotalLength"),
                                query.number(QStringLiteral("Depth")),
                                query.number(QStringLiteral("DistanceBankWater"))};
    }
    query.close();
    return result;
}

RegressionCoefficients TdmKeldar::RegressionParameters(int ganzelmeierCode,
                                                       int numberOfApplications)
{
    DataSet &query = dataSet(QStringLiteral("qryRegParams"));
    query.close();
    query.setParam(QStringLiteral("pCode"), ganzelmeierCode);
    // Code 7 is always looked up with one application, whatever numberOfApplications is.
    query.setParam(QStringLiteral("pNrOfApps"), ganzelmeierCode == 7 ? 1 : numberOfApplications);
    query.open();
    RegressionCoefficients result;
    // Coefficients are read by position from columns 2 to 6; with no row or fewer than seven
    // columns the default-constructed result is returned.
    if (!query.isEmpty() && query.columnCount() >= 7) {
        result = {query.valueAt(2).toDouble(), query.valueAt(3).toDouble(),
                  query.valueAt(4).toDouble(), query.valueAt(5).toDouble(),
                  query.valueAt(6).toDouble()};
    }
    query.close();
    return result;
}

std::vector<TCrop> TdmKeldar::CropList(bool allCrops)
{
    DataSet &query = dataSet(QStringLiteral("qryCrops"));
    query.close();
    query.open();
    std::vector<TCrop> crops;
    for (query.first(); !query.eof(); query.next()) {
        const int number = int(query.integer(QStringLiteral("CropNr")));
        // Unless allCrops is set, crops numbered above 25 are skipped; the rest come in CropNR
        // order.
        if (!allCrops && number > 25) {
            continue;
        }
        crops.push_back({query.text(QStringLiteral("CropCode")), query.text(QStringLiteral("Name")),
                         int(query.integer(QStringLiteral("GanzelmeierCode"))),
                         query.number(QStringLiteral("DistanceCropBank")), number});
    }
    query.close();
    return crops;
}

QStringList TdmKeldar::MitigationList()
{
    QStringList texts;
    QSqlQuery query = sql::run(m_db, QStringLiteral("SELECT * FROM Mitigation ORDER BY rowid"));
    while (query.next()) {
        // The second column of each Mitigation row, in rowid order.
        texts << query.value(1).toString();
    }
    return texts;
}

int TdmKeldar::DriftPercentage(int numberOfApplications)
{
    DataSet &query = dataSet(QStringLiteral("qryDrift"));
    query.close();
    query.setParam(QStringLiteral("pNR"), numberOfApplications);
    query.open();
    // First column of the first row, or 0 when no row matches the number of applications.
    const int result = query.isEmpty() ? 0 : int(query.valueAt(0).toLongLong());
    query.close();
    return result;
}

} // namespace keldar::db
