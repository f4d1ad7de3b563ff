/*
 * Exports one named project into a new database file. selectProject() follows the links from the
 * project's map row to its sub-projects, runs, scenario records and substances, including
 * metabolites of metabolites, and gathers their keys into KeySets. exportProject() creates the
 * schema in a hidden ".part" file beside the target and copies each table's rows for those keys
 * with copyRows(). When asked, it also stores the sub-projects' run files as blobs. It then writes
 * name/value meta rows, including the row counts of the written file, and finally renames the part
 * file onto the target.
 */
#include "core/database/DatabaseSetup.h"
#include "core/database/FieldCatalogue.h"
#include "core/database/SqlUtil.h"
#include "core/projectfile/ProjectFile.h"
#include "core/projectfile/ProjectFileTables.h"
#include "core/shell/Paths.h"
#include "core/shell/Version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <filesystem>

namespace keldar::projectfile {
namespace {

using detail::columnList;

/// Keys in the order first met, each once (compared without regard to case, as the database
/// compares them).
class KeySet
{
public:
    bool add(const QVariant &key)
    {
        // A null or empty key is never stored, so missing codes in a row do not show up as keys.
        if (key.isNull() || key.toString().isEmpty()) {
            return false;
        }
        // Folded only for the duplicate test: "ABC" after "abc" is dropped, and the stored key
        // keeps the spelling met first.
        const QString folded = key.toString().toLower();
        if (m_seen.contains(folded)) {
            return false;
        }
        m_seen.insert(folded);
        m_keys.push_back(key);
        return true;
    }
    const std::vector<QVariant> &keys() const { return m_keys; }

private:
    QSet<QString> m_seen;
    std::vector<QVariant> m_keys;
};

/// Copies the rows of `table` whose `column` holds one of `keys` from `source` to `target`,
/// every column in physical order, values unchanged. Returns the number of rows copied.
int copyRows(const QSqlDatabase &source, const QSqlDatabase &target, const QString &table,
             const QString &column, const std::vector<QVariant> &keys)
{
    // The select and the insert are prepared once and run again for each key, so only the bound
    // value changes between rounds.
    const QString columns = columnList(table);
    QSqlQuery select(source);
    select.setForwardOnly(true);
    if (!select.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                            .arg(columns, db::sql::quoteName(table), db::sql::quoteName(column)))) {
        throw db::sql::errorOf(select, QStringLiteral("The table %1 could not be read").arg(table));
    }
    // One placeholder per field of the table: with 4 fields the insert ends in "VALUES (?,?,?,?)".
    const int width = int(db::fieldsOf(table).size());
    QStringList marks;
    for (int i = 0; i < width; ++i) {
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db::sql::quoteName(table), columns, marks.join(QLatin1Char(','))))) {
        throw db::sql::errorOf(insert, QStringLiteral("The project file could not be written"));
    }
    int copied = 0;
    // Rows come out grouped by key, in KeySet order and then in rowid order within each key. A key
    // that matches no row copies nothing.
    for (const QVariant &key : keys) {
        select.addBindValue(key);
        if (!select.exec()) {
            throw db::sql::errorOf(select,
                                   QStringLiteral("The table %1 could not be read").arg(table));
        }
        while (select.next()) {
            for (int i = 0; i < width; ++i) {
                insert.addBindValue(select.value(i));
            }
            if (!insert.exec()) {
                throw db::sql::errorOf(insert,
                                       QStringLiteral("The project file could not be written"));
            }
            ++copied;
        }
        // Releases the result set before the same prepared query runs again with the next key.
        select.finish();
    }
    return copied;
}

/// The values of `column` of the rows of `table` whose `keyColumn` is one of `keys`.
std::vector<QVariant> valuesOf(const QSqlDatabase &db, const QString &table,
                               const QString &keyColumn, const std::vector<QVariant> &keys,
                               const QString &column)
{
    // Values are returned in key order, then in rowid order, and duplicates are kept. Callers pass
    // them to KeySet::add(), which drops duplicates.
    std::vector<QVariant> values;
    db::sql::StatementCache statements(1);
    for (const QVariant &key : keys) {
        QSqlQuery &query = statements.exec(
            db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                    .arg(db::sql::quoteName(column), db::sql::quoteName(table),
                         db::sql::quoteName(keyColumn)),
            {key});
        while (query.next()) {
            values.push_back(query.value(0));
        }
        query.finish();
    }
    return values;
}

struct SubProject
{
    qint64 id = 0;
    QString path;
    QStringList runIds;
};

struct Selection
{
    qint64 mapId = 0;
    QString name;
    std::vector<SubProject> subProjects;
    KeySet projects, runs, locations, waterBodies, hydrology, sediments, buildingBlocks, stations,
        substances, schemes;
};

// Each later step reads keys that an earlier step gathered. Sub-projects come from the map, runs
// from the sub-projects, locations from the runs, hydrology and sediments from the locations, and
// building blocks from the sediments, so the steps must stay in this order.
Selection selectProject(const QSqlDatabase &db, const QString &projectName)
{
    Selection s;
    {
        // An exact match first: names compare without regard to case in the database.
        QSqlQuery map = db::sql::run(
            db,
            QStringLiteral("SELECT MapID, Name FROM KeldarMap WHERE Name = ? "
                           "ORDER BY (Name = ? COLLATE BINARY) DESC, MapID"),
            {projectName, projectName});
        if (!map.next()) {
            throw Error(QStringLiteral("There is no project named '%1'.").arg(projectName));
        }
        // With names "Alpha" and "ALPHA" in the table, asking for "ALPHA" makes both rows match,
        // but the binary-equal one sorts first and is taken. Ties fall to the lowest MapID.
        s.mapId = map.value(0).toLongLong();
        s.name = map.value(1).toString();
    }
    {
        QSqlQuery links = db::sql::run(
            db, QStringLiteral("SELECT m.ProjectID, p.Path, p.SubstanceCode FROM MapxProject m "
                               "JOIN Projects p ON p.ProjectID = m.ProjectID WHERE m.MapID = ? "
                               "ORDER BY m.rowid"),
            {s.mapId});
        while (links.next()) {
            // A sub-project linked twice is listed once. Only the first link also adds its
            // SubstanceCode, which starts the substance search.
            if (s.projects.add(links.value(0))) {
                s.subProjects.push_back({links.value(0).toLongLong(), links.value(1).toString(), {}});
                s.substances.add(links.value(2));
            }
        }
    }
    db::sql::StatementCache statements(2);
    bool anyLocked = false;
    for (SubProject &sub : s.subProjects) {
        QSqlQuery &runs = statements.exec(
            db, QStringLiteral("SELECT RunID, LocationCode, WaterbodyCode, ApplicationSchemeID, "
                               "Locked FROM Runs WHERE ProjectID = ? ORDER BY rowid"),
            {sub.id});
        while (runs.next()) {
            // A run already seen under an earlier sub-project is not listed again for this one, so
            // each run's files are exported with one sub-project only.
            if (s.runs.add(runs.value(0))) {
                sub.runIds << runs.value(0).toString();
            }
            // Scenario keys are taken from every run row, even from a run that was already seen.
            s.locations.add(runs.value(1));
            s.waterBodies.add(runs.value(2));
            s.schemes.add(runs.value(3));
            anyLocked = anyLocked || runs.value(4).toLongLong() != 0;
        }
        runs.finish();
    }
    // Only when at least one run is locked does the fixed high-Koc sediment join the export, and
    // only if the database has it.
    if (anyLocked) {
        // The input file of a locked run takes the high-Koc sediment by its fixed code.
        QSqlQuery highKoc = db::sql::run(
            db, QStringLiteral("SELECT SedimentCode FROM Sediment WHERE SedimentCode = ?"),
            {QStringLiteral("FOCUS_highKoc")});
        if (highKoc.next()) {
            s.sediments.add(highKoc.value(0));
        }
    }
    // `statements` is shared with the runs loop above, and each query is finished before the next
    // exec.
    for (const QVariant &location : s.locations.keys()) {
        QSqlQuery &row = statements.exec(
            db, QStringLiteral("SELECT MeteoStationCode, SedimentCode FROM Locations "
                               "WHERE LocationCode = ?"),
            {location});
        while (row.next()) {
            s.stations.add(row.value(0));
            s.sediments.add(row.value(1));
        }
        row.finish();
        QSqlQuery &links = statements.exec(
            db, QStringLiteral("SELECT WaterBodyCode, HydrologyCode FROM LocationxWaterBody "
                               "WHERE LocationCode = ?"),
            {location});
        while (links.next()) {
            s.waterBodies.add(links.value(0));
            s.hydrology.add(links.value(1));
        }
        links.finish();
    }
    // Must follow the location loop, which fills `hydrology` and `sediments`. Water bodies reached
    // through hydrology join those named by runs and location links.
    for (const QVariant &water :
         valuesOf(db, QStringLiteral("HydrologyWatercourse"), QStringLiteral("HydrologyCode"),
                  s.hydrology.keys(), QStringLiteral("WaterbodyCode"))) {
        s.waterBodies.add(water);
    }
    for (const QVariant &block :
         valuesOf(db, QStringLiteral("SedimentxBuildingBlock"), QStringLiteral("SedimentCode"),
                  s.sediments.keys(), QStringLiteral("BuildingBlockID"))) {
        s.buildingBlocks.add(block);
    }
    // Metabolites, and their metabolites in turn.
    for (std::size_t i = 0; i < s.substances.keys().size(); ++i) {
        // Indexed, and the size is read again each round, because add() appends to the vector
        // being walked. The code is copied since appending may move the vector. A substance
        // already in the set is not added again, so a metabolite cycle ends. If several rows
        // match, the last row's pair is kept.
        const QVariant code = s.substances.keys()[i];
        QSqlQuery &row = statements.exec(
            db, QStringLiteral("SELECT MetSubCode1, MetSubCode2 FROM Substances "
                               "WHERE SubstanceCode = ?"),
            {code});
        std::vector<QVariant> metabolites;
        while (row.next()) {
            metabolites = {row.value(0), row.value(1)};
        }
        row.finish();
        for (const QVariant &metabolite : metabolites) {
            s.substances.add(metabolite);
        }
    }
    return s;
}

void writeMeta(const QSqlDatabase &file, const QString &name, const QVariant &value)
{
    // The value is stored as text, so numbers become digits, such as 1 for WithResults.
    db::sql::run(file,
                 QStringLiteral("INSERT INTO %1 (Name, Value) VALUES (?, ?)").arg(detail::metaTable),
                 {name, value.toString()});
}

/// The files of the runs of `sub` in its run-files folder (those named after a run's padded
/// RunID, any extension) and the meteo files of `stations` found there.
QStringList runFilesOf(const SubProject &sub, const std::vector<QVariant> &stations,
                       QString *folderOut)
{
    QStringList files;
    // Without an existing folder the list is empty and `folderOut` is left unchanged.
    const std::optional<QString> folder = shell::runFilesFolderOf(sub.path);
    if (!folder || !QFileInfo(*folder).isDir()) {
        return files;
    }
    *folderOut = *folder;
    QSet<QString> bases;
    for (const QString &runId : sub.runIds) {
        if (const auto base = shell::runFileBaseName(runId)) {
            bases.insert(base->toLower());
        }
    }
    QSet<QString> meteo;
    for (const QVariant &station : stations) {
        meteo.insert((station.toString() + QStringLiteral(".met")).toLower());
    }
    const QStringList entries = QDir(*folder).entryList(QDir::Files, QDir::Name);
    for (const QString &entry : entries) {
        const QString lower = entry.toLower();
        const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
        // A file matches on its name up to the last dot, in lower case: with a run base "abc",
        // "ABC.in" and "abc.out" match, while "abc.tar.gz" compares as "abc.tar" and does not. A
        // meteo file must be exactly the station code plus ".met", in any case. `dot > 0` keeps
        // names that start with a dot out.
        if ((dot > 0 && bases.contains(lower.left(dot))) || meteo.contains(lower)) {
            files << entry;
        }
    }
    return files;
}

} // namespace

ExportSummary exportProject(const QSqlDatabase &db, const QString &projectName,
                            const QString &file, bool withResults, const Progress &progress)
{
    // Runs first, so an unknown project name fails before any file is created.
    const Selection s = selectProject(db, projectName);
    const QFileInfo target(file);
    if (target.isDir()) {
        throw Error(QStringLiteral("'%1' is a folder, not a file name.").arg(file));
    }
    QString databaseFile;
    {
        // Finds the file behind the "main" database. A path that stays empty skips the test below.
        QSqlQuery list = db::sql::run(db, QStringLiteral("PRAGMA database_list"));
        while (list.next()) {
            if (list.value(1).toString() == QLatin1String("main")) {
                databaseFile = list.value(2).toString();
            }
        }
    }
    // canonicalFilePath() is empty for a path that does not exist, hence the exists() test. The
    // test stops the export from replacing the database it reads.
    if (target.exists() && !databaseFile.isEmpty() &&
        target.canonicalFilePath() == QFileInfo(databaseFile).canonicalFilePath()) {
        throw Error(QStringLiteral("'%1' is the database itself; choose another file name.")
                        .arg(file));
    }
    // Kept in the target's own folder so the final rename stays within one folder. The UUID keeps
    // two exports to the same name from sharing a part file.
    const QString partial =
        target.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                          .arg(target.fileName(),
                                               QUuid::createUuid().toString(QUuid::Id128)));
    ExportSummary summary;
    summary.projectName = s.name;
    summary.subProjects = int(s.subProjects.size());
    summary.runs = int(s.runs.keys().size());
    // Three steps are always taken (after Projects, after the run tables, after the meta rows),
    // plus one per sub-project with results. Two sub-projects with results give 5. step() throws
    // Aborted when `progress` returns false.
    const int total = (withResults ? int(s.subProjects.size()) : 0) + 3;
    int done = 0;
    const auto step = [&] {
        if (progress && !progress(++done, total)) {
            throw Aborted();
        }
    };

    db::createDatabaseFile(partial, [&](QSqlDatabase &out) {
        db::createSchema(out);
        db::sql::run(out, QStringLiteral("CREATE TABLE %1 (Name TEXT PRIMARY KEY, Value TEXT)")
                              .arg(detail::metaTable));
        db::sql::run(out, QStringLiteral("CREATE TABLE %1 (ProjectID INTEGER NOT NULL, "
                                         "FileName TEXT NOT NULL, Content BLOB, "
                                         "PRIMARY KEY (ProjectID, FileName))")
                              .arg(detail::filesTable));
        const auto copy = [&](const QString &table, const QString &column, const KeySet &keys) {
            return copyRows(db, out, table, column, keys.keys());
        };
        KeySet map;
        // The map row is copied through the same per-key path as every other table, with a one-key
        // set.
        map.add(s.mapId);
        copy(QStringLiteral("KeldarMap"), QStringLiteral("MapID"), map);
        // The links of this project only: another project may share a sub-project.
        db::sql::run(out, QStringLiteral("DELETE FROM MapxProject"));
        // One link per distinct sub-project, in the order the map listed them.
        for (const SubProject &sub : s.subProjects) {
            db::sql::run(out, QStringLiteral("INSERT INTO MapxProject (MapID, ProjectID) VALUES (?, ?)"),
                         {s.mapId, sub.id});
        }
        copy(QStringLiteral("Projects"), QStringLiteral("ProjectID"), s.projects);
        step();
        for (const QString &table :
             {QStringLiteral("Runs"), QStringLiteral("SimulationParameters"),
              QStringLiteral("SegmentOutput"), QStringLiteral("HydrologyOutput"),
              QStringLiteral("InitialConcWL"), QStringLiteral("InitialConcSediment")}) {
            // Every run table is keyed by RunID, so each one takes exactly the selected runs.
            copy(table, QStringLiteral("RunID"), s.runs);
        }
        step();
        // scenarioRecords counts the main scenario tables only. Link and data tables such as
        // LocationxWaterBody, MeteoData or KeldarApplications are copied but not counted.
        summary.scenarioRecords += copy(QStringLiteral("Locations"), QStringLiteral("LocationCode"), s.locations);
        copy(QStringLiteral("LocationxWaterBody"), QStringLiteral("LocationCode"), s.locations);
        summary.scenarioRecords += copy(QStringLiteral("WaterBodies"), QStringLiteral("WaterBodyCode"), s.waterBodies);
        summary.scenarioRecords += copy(QStringLiteral("HydrologyWatercourse"), QStringLiteral("HydrologyCode"), s.hydrology);
        summary.scenarioRecords += copy(QStringLiteral("HydrologyPond"), QStringLiteral("HydrologyCode"), s.hydrology);
        summary.scenarioRecords += copy(QStringLiteral("Sediment"), QStringLiteral("SedimentCode"), s.sediments);
        copy(QStringLiteral("SedimentxBuildingBlock"), QStringLiteral("SedimentCode"), s.sediments);
        summary.scenarioRecords += copy(QStringLiteral("BuildingBlocks"), QStringLiteral("BuildingBlockID"), s.buildingBlocks);
        summary.scenarioRecords += copy(QStringLiteral("MeteoStations"), QStringLiteral("MeteoStationCode"), s.stations);
        copy(QStringLiteral("MeteoData"), QStringLiteral("MeteoStationCode"), s.stations);
        summary.scenarioRecords += copy(QStringLiteral("Substances"), QStringLiteral("SubstanceCode"), s.substances);
        copy(QStringLiteral("Substance_Macro"), QStringLiteral("SubstanceCode"), s.substances);
        summary.scenarioRecords += copy(QStringLiteral("ApplicationSchemes"), QStringLiteral("ApplicationSchemeID"), s.schemes);
        copy(QStringLiteral("KeldarApplications"), QStringLiteral("SchemeID"), s.schemes);

        if (withResults) {
            for (const SubProject &sub : s.subProjects) {
                QString folder;
                // A sub-project without a run-files folder adds no files but still counts as one
                // progress step.
                for (const QString &name : runFilesOf(sub, s.stations.keys(), &folder)) {
                    QFile in(QDir(folder).filePath(name));
                    if (!in.open(QIODevice::ReadOnly)) {
                        throw IoError(QStringLiteral("The run file '%1' could not be read: %2")
                                          .arg(in.fileName(), in.errorString()),
                                      in.fileName());
                    }
                    // Each file is read whole into memory and stored under its own name for its
                    // sub-project.
                    db::sql::run(out,
                                 QStringLiteral("INSERT INTO %1 (ProjectID, FileName, Content) "
                                                "VALUES (?, ?, ?)")
                                     .arg(detail::filesTable),
                                 {sub.id, name, in.readAll()});
                    ++summary.files;
                }
                step();
            }
        }

        writeMeta(out, QStringLiteral("FormatVersion"), formatVersion);
        writeMeta(out, QStringLiteral("Program"), shell::guiVersionText());
        writeMeta(out, QStringLiteral("ProgramVersion"), shell::fileVersionText());
        writeMeta(out, QStringLiteral("ProjectName"), s.name);
        writeMeta(out, QStringLiteral("Exported"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        writeMeta(out, QStringLiteral("WithResults"), withResults ? 1 : 0);
        // Row counts, so that a file that lost rows is recognised.
        for (const QString &table : detail::carriedTables()) {
            // Counted in the written file itself, so the stored counts describe what the file
            // holds, not the source database.
            QSqlQuery count =
                db::sql::run(out, QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::sql::quoteName(table)));
            writeMeta(out, QStringLiteral("Rows.") + table, count.next() ? count.value(0) : 0);
        }
        QSqlQuery files = db::sql::run(
            out, QStringLiteral("SELECT COUNT(*) FROM %1").arg(detail::filesTable));
        writeMeta(out, QStringLiteral("Rows.") + detail::filesTable, files.next() ? files.value(0) : 0);
        step();
    });

    std::error_code error;
    // std::filesystem::rename replaces an existing target file. On failure the part file is
    // removed, and the target is left as it was before the export.
    std::filesystem::rename(QFile::encodeName(partial).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error) {
        QFile::remove(partial);
        throw IoError(QStringLiteral("The project file '%1' could not be written: %2")
                          .arg(target.absoluteFilePath(), QString::fromStdString(error.message())),
                      target.absoluteFilePath());
    }
    return summary;
}

} // namespace keldar::projectfile
