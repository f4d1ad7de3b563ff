/*
 * Copies a Keldar project row by row inside one transaction. First the KeldarMap row is copied,
 * then each linked sub-project yields one new Projects row per run (one when it has none), with
 * its MapxProject link, the run, its SimulationParameters row and its per-run lists. Each row is
 * copied by INSERT ... SELECT over the catalogue's columns, with chosen columns replaced by bound
 * values; a StatementCache reuses the prepared statements across rows. Folders are made only after
 * the commit. copiedLateralEntryFile decides where each copied lateral-entry reference points.
 */
#include "core/database/ProjectCopy.h"

#include "core/database/FieldCatalogue.h"
#include "core/database/RunBrowserServices.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Paths.h"
#include "core/shell/Prompter.h"

#include <QDir>
#include <QStringList>

#include <map>
#include <vector>

namespace keldar::db {
namespace {

// Used for ModificationDate and CreationDate; CopyProject formats `now` once, so every copied row
// carries the same timestamp.
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

/// Inserts a copy of the row of `table` whose `keyColumn` is `key`, every column in order, with
/// the `overrides` in place of the stored values. Returns the number of rows copied (0 or 1).
int copyRow(sql::StatementCache &statements, const QSqlDatabase &db, const QString &table,
            const QString &keyColumn, const QVariant &key,
            const std::map<QString, QVariant> &overrides)
{
    // Columns come from fieldsOf(table) in catalogue order. A column without an override selects
    // itself from the source row, so the copy keeps that value, while overridden ones take a
    // placeholder. The binds thus follow the overrides in column order.
    QStringList columns;
    QStringList values;
    std::vector<QVariant> binds;
    for (const FieldInfo &field : fieldsOf(table)) {
        columns << sql::quoteName(field.name);
        const auto found = overrides.find(field.name);
        if (found != overrides.end()) {
            values << QStringLiteral("?");
            binds.push_back(found->second);
        } else {
            values << sql::quoteName(field.name);
        }
    }
    // The key goes last, matching the placeholder of the WHERE clause after those of the SELECT
    // list.
    binds.push_back(key);
    QSqlQuery &query =
        statements.exec(db,
                        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = ?")
                            .arg(sql::quoteName(table), columns.join(QLatin1Char(',')),
                                 values.join(QLatin1Char(',')), sql::quoteName(keyColumn)),
                        binds);
    // This is 0 when no row has that key; CopyProject relies on that to detect a missing source
    // project.
    const int copied = query.numRowsAffected();
    // Finishing releases the cached statement, so the next exec of the same text can reuse it.
    query.finish();
    return copied;
}

// NextId signals failure with a negative value. The error texts match those CopyCurrentRun uses
// for the same failure.
qint64 nextId(TdmKeldar &dm, const QString &table, const QString &column)
{
    const qint64 id = NextId(dm, table, column);
    if (id < 0) {
        throw keldar::Error(table == QLatin1String("Projects")
                                ? QStringLiteral("Failed to find new project ID")
                                : QStringLiteral("Failed to find new ID"));
    }
    return id;
}

// Drops the first character of `runId` and tries 1, 2, 3, … in its place until Runs has no such
// RunID. For example "7xyz" tries "1xyz", "2xyz", and so on, moving to two digits ("10xyz") after
// nine. The loop has no upper bound and ends at the first free candidate.
QString uniqueRunId(sql::StatementCache &statements, const QSqlDatabase &db, const QString &runId)
{
    const QString rest = runId.mid(1);
    for (int n = 1;; ++n) {
        const QString candidate = QString::number(n) + rest;
        QSqlQuery &query =
            statements.exec(db, QStringLiteral("SELECT 1 FROM Runs WHERE RunID = ?"), {candidate});
        const bool taken = query.next();
        query.finish();
        if (!taken) {
            return candidate;
        }
    }
}

/// The substance a copied run simulates: the sub-project's substance, or for a metabolite run
/// ("..._m1", "..._m2") that substance's first or second metabolite when it has one.
QString runSubstanceCode(sql::StatementCache &statements, const QSqlDatabase &db,
                         const QString &runId, const QString &parentCode)
{
    // The last two characters, lower-cased, decide the case. "pa", or anything not starting with
    // 'm', keeps the parent. "m1" reads MetSubCode1, and any other "m?" reads MetSubCode2. A
    // missing substance row or an empty metabolite code also falls back to the parent.
    const QString suffix = runId.right(2).toLower();
    if (suffix == QLatin1String("pa") || !suffix.startsWith(QLatin1Char('m'))) {
        return parentCode;
    }
    QSqlQuery &query = statements.exec(
        db, QStringLiteral("SELECT MetSubCode1, MetSubCode2 FROM Substances WHERE SubstanceCode = ?"),
        {parentCode});
    const QString metabolite =
        query.next() ? query.value(suffix.mid(1) == QLatin1String("1") ? 0 : 1).toString()
                     : QString();
    query.finish();
    return metabolite.isEmpty() ? parentCode : metabolite;
}

// One source run, read once by runsOf with its location type, crop folder and lateral-entry file,
// so the copy needs no further lookups per run.
struct SourceRun
{
    QString runId, name, locationTypeCode, cropCode, cropDirName, cropNr, latEntryFile;
    bool locked = false;
};

std::vector<SourceRun> runsOf(sql::StatementCache &statements, const QSqlDatabase &db,
                              qint64 projectId)
{
    // The inner join with SimulationParameters leaves out runs without a parameters row. The left
    // joins keep runs whose location or crop is missing, giving empty strings. Ordering by rowid
    // copies runs in insertion order.
    QSqlQuery &query = statements.exec(
        db,
        QStringLiteral(
            "SELECT r.RunID, r.Name, r.Locked, l.LocationTypeCode, c.CropCode, c.Dir_name, "
            "r.CropNr, s.LatEntryFile FROM Runs r JOIN SimulationParameters s ON s.RunID = r.RunID "
            "LEFT JOIN Locations l ON l.LocationCode = r.LocationCode "
            "LEFT JOIN Crops c ON c.CropCode = r.CropCode WHERE r.ProjectID = ? ORDER BY r.rowid"),
        {projectId});
    std::vector<SourceRun> runs;
    while (query.next()) {
        SourceRun run;
        run.runId = query.value(0).toString();
        run.name = query.value(1).toString();
        run.locked = query.value(2).toInt() != 0;
        run.locationTypeCode = query.value(3).toString();
        run.cropCode = query.value(4).toString();
        run.cropDirName = query.value(5).toString();
        run.cropNr = query.value(6).toString();
        run.latEntryFile = query.value(7).toString();
        runs.push_back(run);
    }
    query.finish();
    return runs;
}

} // namespace

// Either separator counts as a folder part, so Windows and Unix style paths are both left
// unchanged.
QString copiedLateralEntryFile(const QString &latEntryFile, bool locked,
                               const QString &oldProjectPath, const QString &locationTypeCode,
                               const QString &cropCode, const QString &cropDirName,
                               const QString &cropNr)
{
    const bool hasFolder = latEntryFile.contains(QLatin1Char('/')) ||
                           latEntryFile.contains(QLatin1Char('\\'));
    if (!locked || hasFolder) {
        // The empty-to-`oldProjectPath` replacement happens only on this branch, that is for
        // unlocked runs; a locked run with an empty name goes on to the location-type rules.
        return latEntryFile.isEmpty() ? oldProjectPath : latEntryFile;
    }
    // Location types compare case-insensitively, crop codes exactly. For example, a locked RUNOFF
    // run of "Vegetables, root" with crop dir D, crop nr 3 and file f gives
    // oldProjectPath/PRZM/D_3/f.
    const QString type = locationTypeCode.toUpper();
    if (type == QLatin1String("RUNOFF")) {
        const bool vegetables = cropCode == QLatin1String("Vegetables, leafy") ||
                                cropCode == QLatin1String("Vegetables, root");
        const QString folder = vegetables ? cropDirName + QLatin1Char('_') + cropNr : cropDirName;
        return shell::joinPath(shell::joinPath(shell::joinPath(oldProjectPath, QStringLiteral("PRZM")), folder),
                               latEntryFile);
    }
    if (type == QLatin1String("DRAINAGE")) {
        return shell::joinPath(shell::joinPath(shell::joinPath(oldProjectPath, QStringLiteral("MACRO")),
                                               cropDirName),
                               latEntryFile);
    }
    // Location types other than RUNOFF and DRAINAGE keep the bare file name.
    return latEntryFile;
}

ProjectCopyResult CopyProject(TdmKeldar &dm, Prompter &prompter, qint64 sourceMapId,
                              const QString &name, const QString &description,
                              const QDateTime &now)
{
    // The name is checked before the database is touched, since it also becomes the folder name.
    checkProjectNameForPath(name);
    const QSqlDatabase db = dm.database();
    {
        // COLLATE BINARY makes names that differ only in case count as different. The check runs
        // before the transaction, so a refused name writes nothing.
        QSqlQuery taken = sql::run(
            db, QStringLiteral("SELECT 1 FROM Projects WHERE Name = ? COLLATE BINARY"), {name});
        if (taken.next()) {
            prompter.ask(MessageKind::Error,
                         QStringLiteral("Name already present in Database, please change"),
                         {Button::Ok}, Button::Ok);
            throw keldar::Aborted();
        }
    }

    // The folder root comes from the module state, falling back to the shell's default projects
    // folder when that is empty.
    QString base = dm.state().defaultProjectFolder;
    if (base.isEmpty()) {
        base = shell::defaultProjectsFolder();
    }
    const QString folder = shell::joinPath(base, name);
    const QString created = now.toString(dateTimeFormat);

    ProjectCopyResult result;
    {
        // Nothing is committed until every row is copied; any throw below leaves the transaction
        // uncommitted.
        Transaction transaction(db);
        // One prepared statement per kind of row, run once per copied row.
        sql::StatementCache statements;
        // The copy gets a fresh MapID and Focus 0. A result other than one copied row means
        // `sourceMapId` does not exist.
        result.mapId = nextId(dm, QStringLiteral("KeldarMap"), QStringLiteral("MapID"));
        if (copyRow(statements, db, QStringLiteral("KeldarMap"), QStringLiteral("MapID"), sourceMapId,
                    {{QStringLiteral("MapID"), result.mapId},
                     {QStringLiteral("Name"), name},
                     {QStringLiteral("Description"), description},
                     {QStringLiteral("ModificationDate"), created},
                     {QStringLiteral("Focus"), 0}}) != 1) {
            throw keldar::Error(QStringLiteral("The project to copy was not found."));
        }

        // The links are read in full first, so the loop below iterates a fixed list while it
        // inserts new MapxProject rows.
        std::vector<qint64> sourceProjects;
        {
            QSqlQuery links = sql::run(
                db, QStringLiteral("SELECT ProjectID FROM MapxProject WHERE MapID = ? ORDER BY rowid"),
                {sourceMapId});
            while (links.next()) {
                sourceProjects.push_back(links.value(0).toLongLong());
            }
        }

        // The new sub-projects are numbered on from the highest number in use; nobody else can
        // take numbers while this transaction holds the database.
        qint64 nextProjectId = -1;
        for (const qint64 sourceProject : sourceProjects) {
            QSqlQuery &source = statements.exec(
                db, QStringLiteral("SELECT Path, SubstanceCode FROM Projects WHERE ProjectID = ?"),
                {sourceProject});
            if (!source.next()) {
                continue; // a link to a missing sub-project: nothing to copy
            }
            // The source path is normalised before copiedLateralEntryFile joins sub-folders onto
            // it.
            const QString oldPath = shell::normalisePath(source.value(0).toString());
            const QString parentSubstance = source.value(1).toString();
            // Finished before the loop runs other cached statements, so this one can be reused for
            // the next sub-project.
            source.finish();

            // Makes one new sub-project from the source sub-project's row. It takes the copy's
            // name, description, folder and timestamp, is unlocked, gets linked to the new map,
            // and is counted in the result.
            const auto newSubProject = [&]() {
                if (nextProjectId < 0) {
                    nextProjectId =
                        nextId(dm, QStringLiteral("Projects"), QStringLiteral("ProjectID"));
                }
                const qint64 id = nextProjectId++;
                copyRow(statements, db, QStringLiteral("Projects"), QStringLiteral("ProjectID"), sourceProject,
                        {{QStringLiteral("ProjectID"), id},
                         {QStringLiteral("Name"), name},
                         {QStringLiteral("Description"), description},
                         {QStringLiteral("Path"), folder},
                         {QStringLiteral("CreationDate"), created},
                         {QStringLiteral("Locked"), 0}});
                statements
                    .exec(db,
                          QStringLiteral("INSERT INTO MapxProject (ProjectID, MapID) VALUES (?, ?)"),
                          {id, result.mapId})
                    .finish();
                ++result.subProjects;
                return id;
            };

            const std::vector<SourceRun> runs = runsOf(statements, db, sourceProject);
            // A sub-project without runs still yields one empty sub-project, so every source
            // sub-project is represented.
            if (runs.empty()) {
                newSubProject();
                continue;
            }
            for (const SourceRun &run : runs) {
                // Each run gets a sub-project of its own, even when several runs share a source
                // sub-project.
                const qint64 projectId = newSubProject();
                const QString substance =
                    runSubstanceCode(statements, db, run.runId, parentSubstance);
                // Only metabolite runs change the substance; others keep the value copied from the
                // source row.
                if (substance != parentSubstance) {
                    statements
                        .exec(db,
                              QStringLiteral(
                                  "UPDATE Projects SET SubstanceCode = ? WHERE ProjectID = ?"),
                              {substance, projectId})
                        .finish();
                }
                const QString newRunId = uniqueRunId(statements, db, run.runId);
                copyRow(statements, db, QStringLiteral("Runs"), QStringLiteral("RunID"), run.runId,
                        {{QStringLiteral("RunID"), newRunId},
                         {QStringLiteral("Name"), QStringLiteral("copy of ") + run.name},
                         {QStringLiteral("ProjectID"), projectId},
                         {QStringLiteral("Locked"), 0}});
                // The parameters row gets the new RunID, is unlocked, and has its lateral-entry
                // path rewritten from the source run's lock state, location type and crop.
                copyRow(statements, db, QStringLiteral("SimulationParameters"), QStringLiteral("RunID"), run.runId,
                        {{QStringLiteral("RunID"), newRunId},
                         {QStringLiteral("LatEntryFile"),
                          copiedLateralEntryFile(run.latEntryFile, run.locked, oldPath,
                                                 run.locationTypeCode, run.cropCode,
                                                 run.cropDirName, run.cropNr)},
                         {QStringLiteral("Locked"), 0}});
                // The shared cache is passed on, so the per-run list inserts are prepared once for
                // the whole copy.
                copyRunLists(dm, run.runId, newRunId, statements);
                ++result.runs;
            }
        }
        transaction.commit();
    }

    // Runs after the commit, so a folder that cannot be made is reported while the database copy
    // stays.
    for (const QString &path : {base, folder, shell::joinPath(folder, QStringLiteral("keldar"))}) {
        if (!QDir().mkpath(path)) {
            prompter.ask(MessageKind::Error, QStringLiteral("Cannot create ") + path, {Button::Ok},
                         Button::Ok);
        }
    }
    return result;
}

} // namespace keldar::db
