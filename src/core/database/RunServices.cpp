/*
 * Carries out the database and file-system work around projects and runs: handing out new IDs and
 * free codes, creating a project with its first run, finding a run's folder and files, clearing
 * old outputs, refreshing result statuses, and deleting runs and projects with everything that
 * hangs on them. Most functions act on the current row of qryRuns, and some on the current rows of
 * tblKeldarMap, tblLocations or tblProjects, so callers move those data sets first. A missing
 * current row mostly gives an empty or false result rather than an error. Writes of several rows
 * are wrapped in a Transaction, and GuardSuspension is held where posts must not meet the editing
 * guards. File names start from RunFilesFolder, the "keldar" folder below the run's project path,
 * and the run's RunID.
 */
#include "core/database/RunServices.h"

#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/NewRunSettings.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/runs/Identifiers.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Errors.h"
#include "core/shell/Paths.h"
#include "core/shell/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>

namespace keldar::db {

namespace {

// Shared start of the folder messages of RunFilesFolder, CheckRunFilesFolder and
// readableRunFilesFolder.
const QString unableToFindProjectDirectory =
    QStringLiteral("Unable to find the project directory : ");

DataSet &runsOf(TdmKeldar &dm)
{
    return dm.dataSet(QStringLiteral("qryRuns"));
}

// A current row needs an open data set and an index of 0 or more.
bool hasCurrentRow(const DataSet &ds)
{
    return ds.isOpen() && ds.currentIndex() >= 0;
}

/// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(TdmKeldar &dm, const QString &statement, const std::vector<QVariant> &binds)
{
    QSqlQuery query = sql::run(dm.database(), statement, binds);
    return query.next() ? query.value(0) : QVariant();
}

// Trims the path, turns backslashes into slashes, makes it absolute from the working directory and
// cleans it, so "a\b/../c/" and "a/c" compare equal. An empty path returns before QFileInfo, which
// would otherwise make it the working directory.
QString normalisedFolder(const QString &path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

/// Removes the per-run rows and the run itself (inside the caller's transaction).
void deleteRunRows(TdmKeldar &dm, const QString &runId)
{
    // Every table keyed by RunID, with Runs last; all of it runs inside the caller's transaction.
    static const char *const perRunTables[] = {"SimulationParameters", "SegmentOutput",
                                               "HydrologyOutput",      "InitialConcWL",
                                               "InitialConcSediment",  "Runs"};
    for (const char *table : perRunTables) {
        sql::run(dm.database(),
                 QStringLiteral("DELETE FROM %1 WHERE RunID = ?").arg(QLatin1String(table)),
                 {runId});
    }
}

// Removes the project row and all of its links to maps.
void deleteSubProject(TdmKeldar &dm, qint64 projectId)
{
    sql::run(dm.database(), QStringLiteral("DELETE FROM Projects WHERE ProjectID = ?"),
             {projectId});
    sql::run(dm.database(), QStringLiteral("DELETE FROM MapxProject WHERE ProjectID = ?"),
             {projectId});
}

} // namespace

qint64 NextId(TdmKeldar &dm, const QString &table, const QString &column)
{
    // Only these three pairs get IDs, matched without case. The names written into the statement
    // are taken from the list entry, not from the caller's arguments.
    static const QStringList allowed = {QStringLiteral("KeldarMap.MapID"),
                                        QStringLiteral("Projects.ProjectID"),
                                        QStringLiteral("ApplicationSchemes.ApplicationSchemeID")};
    const QString wanted = table + QLatin1Char('.') + column;
    const auto found = std::find_if(allowed.begin(), allowed.end(), [&wanted](const QString &name) {
        return name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (found == allowed.end()) {
        throw keldar::Error(QStringLiteral("No identifiers are handed out for %1.").arg(wanted));
    }
    const QStringList parts = found->split(QLatin1Char('.'));
    try {
        // IFNULL makes an empty table give 0, so the first ID is 1. A result that is not a number,
        // or a DbError from the query, gives -1; CreateProjectWithRun treats anything below 0 as
        // failure.
        const QVariant max = scalar(
            dm,
            QStringLiteral("SELECT IFNULL(MAX(%1), 0) AS WAARDE FROM %2").arg(parts[1], parts[0]),
            {});
        bool ok = false;
        const qint64 value = max.toLongLong(&ok);
        return ok ? value + 1 : -1;
    } catch (const DbError &) {
        return -1;
    }
}

namespace {

QString lowerKey(const QString &code)
{
    return code.toLower();
}

// Reads every value of the column from the data set's table, not only the rows the data set shows,
// and keys them with `key`, by default without case. It then tries candidate(1), candidate(2) and
// so on until one is free.
QString firstFreeCode(DataSet &ds, const QString &column,
                      const std::function<QString(int)> &candidate,
                      const std::function<QString(const QString &)> &key = lowerKey)
{
    const ColumnInfo &info = ds.column(column); // throws for a column the data set does not have
    if (ds.table().isEmpty()) {
        throw keldar::Error(QStringLiteral("%1 has no table to look codes up in.").arg(ds.name()));
    }
    QSet<QString> taken;
    QSqlQuery query =
        sql::run(ds.database(), QStringLiteral("SELECT %1 FROM %2")
                                    .arg(sql::quoteName(info.name), sql::quoteName(ds.table())));
    while (query.next()) {
        taken.insert(key(query.value(0).toString()));
    }
    for (int n = 1;; ++n) {
        QString code = candidate(n);
        // Cutting to the column width before the lookup means the code is compared as it will be
        // stored.
        if (info.width > 0) {
            code.truncate(info.width);
        }
        if (!taken.contains(key(code))) {
            return code;
        }
    }
}

} // namespace

QString UniqueCopyCode(DataSet &ds, const QString &column, const QString &code)
{
    // A copy of a copy is numbered after the original: c_1_D1 gives c_2_D1, not c_1_c_1_D1.
    static const QRegularExpression copyPrefix(QStringLiteral("^c_\\d+_"));
    QString original = code;
    original.remove(copyPrefix);
    // A code that is only the prefix, such as "c_3_", would leave nothing; the whole code is then
    // used.
    if (original.isEmpty()) {
        original = code;
    }
    // Tries "c_1_<original>", then "c_2_<original>" and so on, compared without case.
    return firstFreeCode(ds, column,
                         [&original](int n) { return QStringLiteral("c_%1_").arg(n) + original; });
}

QString UniqueNumberedCode(DataSet &ds, const QString &column, const QString &code)
{
    // "D1" gives "1D1", or "2D1" when "1D1" is taken.
    return firstFreeCode(ds, column, [&code](int n) { return QString::number(n) + code; });
}

QString UniqueRunId(DataSet &ds, const QString &column, const QString &runId)
{
    // The first character is dropped and the counter takes its place: old RunID "7pa" tries "1pa",
    // "2pa" and so on. A one-character RunID gives bare numbers.
    const QString rest = runId.mid(1);
    // A RunID is taken as well when a run's files already have its name ("2" and "000000002").
    return firstFreeCode(
        ds, column, [&rest](int n) { return QString::number(n) + rest; },
        [](const QString &code) { return shell::runFileBaseName(code).value_or(code).toLower(); });
}

void checkProjectNameForPath(const QString &name)
{
    // Blank, "." and ".." cannot name a folder of their own; each character is then checked.
    bool bad =
        name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..");
    for (const QChar c : name) {
        // Control characters below 32 and 127, and the separators '/', '\' and ':', are refused.
        // The loop checks every character and the message names the whole name.
        if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char('/') ||
            c == QLatin1Char('\\') || c == QLatin1Char(':')) {
            bad = true;
        }
    }
    if (bad) {
        throw keldar::Error(
            QStringLiteral("The project name '%1' cannot be used as a folder name: use a name "
                           "without '/', '\\' or ':' that is not '.' or '..'.")
                .arg(name));
    }
}

bool CreateProjectWithRun(TdmKeldar &dm, const Clock &clock, const QString &wantedRunId)
{
    // Held for the whole function, so it covers the posts in both blocks below.
    GuardSuspension guards(dm.state());
    DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    if (!hasCurrentRow(maps)) {
        throw keldar::Error(QStringLiteral("There is no open project to add a run to."));
    }
    const qint64 mapId = maps.integer(QStringLiteral("MapID"));
    QString projectName = maps.text(QStringLiteral("Name"));
    // Map 12 without a name gives "NewName12", which is then checked as a folder name like any
    // other.
    if (projectName.isEmpty()) {
        projectName = QStringLiteral("NewName%1").arg(mapId);
    }
    checkProjectNameForPath(projectName);

    DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    DataSet &links = dm.dataSet(QStringLiteral("tblInsertMapxProject"));
    DataSet &insertRuns = dm.dataSet(QStringLiteral("tblInsertRuns"));
    DataSet &runs = runsOf(dm);
    QString runId;
    {
        // Every insert of the project, its map link, the run and its parameters shares this
        // transaction. The three data sets are refreshed when it rolls back.
        Transaction transaction(dm.database());
        transaction.refreshOnRollback(projects);
        transaction.refreshOnRollback(links);
        transaction.refreshOnRollback(insertRuns);

        const qint64 projectId =
            NextId(dm, QStringLiteral("Projects"), QStringLiteral("ProjectID"));
        if (projectId < 0) {
            // Before throwing, a pending insert on qryRuns is cancelled, so the runs grid is not
            // left in insert state.
            if (runs.state() == DataSetState::Insert) {
                runs.cancel();
            }
            throw keldar::Error(QStringLiteral("Failed to find new project ID"));
        }
        const QDateTime today = clock.today();

        dm.OpenUnfiltered(projects);
        projects.insert();
        projects.setValue(QStringLiteral("ProjectID"), projectId);
        projects.setValue(QStringLiteral("Name"), projectName);
        projects.setValue(QStringLiteral("Description"), QStringLiteral("Made by Keldar"));
        // The default folder gets slashes and one trailing slash before the name: "C:\data" and
        // "P1" give "C:/data/P1".
        QString base = dm.state().defaultProjectFolder;
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!base.endsWith(QLatin1Char('/'))) {
            base += QLatin1Char('/');
        }
        projects.setValue(QStringLiteral("Path"), base + projectName);
        projects.setValue(QStringLiteral("CreationDate"), today);
        projects.setValue(QStringLiteral("ModificationDate"), today);
        projects.setValue(QStringLiteral("SubstanceCode"), QStringLiteral("1_sw"));
        projects.post();

        dm.OpenUnfiltered(links);
        links.insert();
        links.setValue(QStringLiteral("ProjectID"), projectId);
        links.setValue(QStringLiteral("MapID"), mapId);
        links.post();

        // Empty when tblLocations has no current row. The first water body linked to the location,
        // in rowid order, becomes the run's; with none the query gives an invalid QVariant, which
        // isNull, so the code is empty.
        QString locationCode;
        DataSet &locations = dm.dataSet(QStringLiteral("tblLocations"));
        if (hasCurrentRow(locations)) {
            locationCode = locations.text(QStringLiteral("LocationCode"));
        }
        const QVariant waterBody = scalar(
            dm,
            QStringLiteral("SELECT WaterBodyCode FROM LocationxWaterBody WHERE LocationCode = ? "
                           "ORDER BY rowid LIMIT 1"),
            {locationCode});
        // Without a wanted RunID, runs::newRunId makes one from the project ID; the run's name is
        // "Run<ProjectID>".
        runId = wantedRunId.isEmpty() ? runs::newRunId(int(projectId)) : wantedRunId;
        dm.OpenUnfiltered(insertRuns);
        insertRuns.insert();
        insertRuns.setValue(QStringLiteral("RunID"), runId);
        insertRuns.setValue(QStringLiteral("Name"), QStringLiteral("Run%1").arg(projectId));
        insertRuns.setValue(QStringLiteral("ProjectID"), projectId);
        insertRuns.setValue(QStringLiteral("LocationCode"), locationCode);
        insertRuns.setValue(QStringLiteral("WaterbodyCode"),
                            waterBody.isNull() ? QString() : waterBody.toString());
        insertRuns.setValue(QStringLiteral("Selected"), QStringLiteral("Yes"));
        insertRuns.setValue(QStringLiteral("CreationDate"), today);
        insertRuns.setValue(QStringLiteral("ModificationDate"), today);
        insertRuns.setValue(QStringLiteral("FirstDayYrApp"), 1);
        insertRuns.setValue(QStringLiteral("LastDayYrApp"), 366);
        insertRuns.setValue(QStringLiteral("CropNr"), QStringLiteral("1st"));
        insertRuns.post();

        // The parameters row is written in the same transaction as the run, so a committed run
        // never lacks one, which is what ProjectRunsComplete checks. completeNewRunSettings runs
        // before the commit as well.
        sql::run(
            dm.database(),
            QStringLiteral(
                "INSERT INTO SimulationParameters (RunID, opLatEntryModel, NrOfHydrologyCurves, "
                "ThicknessSedimentOutput) VALUES (?, 2, 1, 0.05)"),
            {runId});
        completeNewRunSettings(dm, runId);
        transaction.commit();
    }

    {
        // runInsertPending is true for this block while qryRuns is reopened for the current map
        // and moved to the new run.
        FlagScope pending(dm.state().runInsertPending, true);
        FilterRunsOfCurrentMap(dm);
        // The move to the new run is made with notifications suspended; they resume once it is
        // current.
        runs.suspendNotifications();
        runs.locate(QStringLiteral("RunID"), runId);
        runs.resumeNotifications();
        DataSet &combination = dm.dataSet(QStringLiteral("qryWaterBodyLocationCombination"));
        // Closed before setParam, then opened with the new run's LocationCode as pCode.
        combination.close();
        combination.setParam(QStringLiteral("pCode"), runs.value(QStringLiteral("LocationCode")));
        combination.open();
        DataSet &parameters = dm.dataSet(QStringLiteral("tblSimulationParameters"));
        // Reopened only when open, so that it reads the new run's row; a closed one is left
        // closed.
        if (parameters.isOpen()) {
            parameters.close();
            parameters.open();
        }
    }
    return true;
}

std::vector<qint64> BuildProjectFilter(TdmKeldar &dm, qint64 mapId)
{
    std::vector<qint64> ids;
    // ProjectIDs come in rowid order of the links.
    QSqlQuery query =
        sql::run(dm.database(),
                 QStringLiteral("SELECT ProjectID FROM MapxProject WHERE MapID = ? ORDER BY rowid"),
                 {mapId});
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
    }
    return ids;
}

void FilterRunsOfCurrentMap(TdmKeldar &dm)
{
    DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    // Without a current map row, -1 is passed as the map ID.
    const qint64 mapId = hasCurrentRow(maps) ? maps.integer(QStringLiteral("MapID")) : -1;
    dm.openRunsOfProject(runsOf(dm), mapId);
}

bool ProjectRunsComplete(TdmKeldar &dm, qint64 projectId)
{
    const QString missing = QStringLiteral(
        "SELECT COUNT(*) FROM Runs WHERE %1 AND NOT EXISTS "
        "(SELECT 1 FROM SimulationParameters WHERE SimulationParameters.RunID = Runs.RunID)");
    // projectId 0 stands for runs without a project, matched with IS NULL since "= 0" would not
    // match NULL. The result is true when each such run has a SimulationParameters row, and also
    // when there are no runs.
    const QVariant count =
        projectId == 0 ? scalar(dm, missing.arg(QStringLiteral("ProjectID IS NULL")), {})
                       : scalar(dm, missing.arg(QStringLiteral("ProjectID = ?")), {projectId});
    return count.toLongLong() == 0;
}

namespace {

/// The run-files folder of a sub-project folder; empty for an empty one.
QString runFilesFolderIn(QString path)
{
    // Trailing slashes go, but a lone "/" is kept: "/p/A//" becomes "/p/A".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    if (path.isEmpty()) {
        return {};
    }
    const QString canonical = path + QStringLiteral("/keldar");
    // The case-insensitive search runs only when "keldar" itself is missing, and takes the first
    // match in entryList order. With no match the canonical path is returned anyway, and
    // CheckRunFilesFolder reports it.
    if (!QFileInfo(canonical).isDir()) {
        // A folder made on another system may differ in case ("KELDAR").
        const QStringList children = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &child : children) {
            if (child.compare(QLatin1String("keldar"), Qt::CaseInsensitive) == 0) {
                return path + QLatin1Char('/') + child;
            }
        }
    }
    return canonical;
}

} // namespace

QString RunFilesFolder(TdmKeldar &dm)
{
    // Empty without a current run or with an empty project path. Then the error is shown with an
    // OK button and the empty text is returned.
    const QString folder =
        runFilesFolderIn(hasCurrentRow(runsOf(dm)) ? dm.GetRunProjectPath() : QString());
    if (folder.isEmpty()) {
        dm.prompter().ask(MessageKind::Error, unableToFindProjectDirectory, {Button::Ok},
                          Button::Ok);
    }
    return folder;
}

QStringList RunFilesFoldersOf(TdmKeldar &dm, const QStringList &runIds)
{
    QStringList folders;
    // Runs without a project row are skipped. Folders keep the order in which they are first met,
    // without duplicates. Unlike RunFilesFolder, nothing is shown to the user.
    for (const QString &runId : runIds) {
        QSqlQuery query = sql::run(dm.database(),
                                   QStringLiteral("SELECT Projects.Path FROM Runs JOIN Projects "
                                                  "ON Projects.ProjectID = Runs.ProjectID "
                                                  "WHERE Runs.RunID = ?"),
                                   {runId});
        if (!query.next()) {
            continue;
        }
        const QString folder =
            runFilesFolderIn(query.value(0).toString().replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (!folder.isEmpty() && !folders.contains(folder)) {
            folders << folder;
        }
    }
    return folders;
}

bool CheckRunFilesFolder(TdmKeldar &dm)
{
    const QString folder = RunFilesFolder(dm);
    // An empty folder has already been reported by RunFilesFolder; a missing one is reported here
    // with its path.
    if (folder.isEmpty()) {
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        dm.prompter().ask(
            MessageKind::Error,
            unableToFindProjectDirectory + QStringLiteral("\r\n") + folder +
                QStringLiteral("\r\n\r\n") +
                QStringLiteral("If the project was made by MIRLE: \n\r - export the project first "
                               "before continueing."),
            {Button::Ok}, Button::Ok);
        return false;
    }
    return true;
}

QString InputFileName(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    // Empty without a current run or without a folder. The RunID is checked for use as a file name
    // before the folder is looked up.
    if (!hasCurrentRow(runs)) {
        return {};
    }
    const QString runId = runs.text(QStringLiteral("RunID"));
    runs::checkRunIdForFileName(runId);
    const QString folder = RunFilesFolder(dm);
    return folder.isEmpty() ? QString() : runs::InputFileName(folder, runId);
}

QString ErrorFileName(TdmKeldar &dm)
{
    const QString input = InputFileName(dm);
    // An empty input name passes through unchanged, and so do the ones below.
    return input.isEmpty() ? input : runs::ErrorFileName(input);
}

QString EchoFileName(TdmKeldar &dm)
{
    const QString input = InputFileName(dm);
    return input.isEmpty() ? input : runs::EchoFileName(input);
}

QString SummaryFileName(TdmKeldar &dm)
{
    const QString input = InputFileName(dm);
    return input.isEmpty() ? input : runs::SummaryFileName(input);
}

QString MeteoFileName(TdmKeldar &dm)
{
    DataSet &locations = dm.dataSet(QStringLiteral("tblLocations"));
    const QString station =
        hasCurrentRow(locations) ? locations.text(QStringLiteral("MeteoStationCode")) : QString();
    // Throws without a current location or without a station code, before any folder lookup.
    if (station.isEmpty()) {
        throw keldar::Error(QStringLiteral("The location has no meteo station."));
    }
    const QString folder = RunFilesFolder(dm);
    return folder.isEmpty() ? QString() : runs::MeteoFileName(folder, station);
}

bool RecycleRunOutputs(TdmKeldar &dm, runs::Recycler &recycler)
{
    // A missing folder gives false; no input name gives true, since there is nothing to clear.
    if (!CheckRunFilesFolder(dm)) {
        return false;
    }
    const QString input = InputFileName(dm);
    if (input.isEmpty()) {
        return true;
    }
    // The status goes first: a program ended while the files are moved must not leave the run
    // "Available" with its results gone or half gone.
    {
        DataSet &run = runsOf(dm);
        const QString notAvailable = runs::runResultText(runs::RunResult::NotAvailable);
        // Posts only when the status differs, so an unchanged run is not edited.
        if (hasCurrentRow(run) && run.text(QStringLiteral("RunResults")) != notAvailable) {
            GuardSuspension guards(dm.state());
            run.edit();
            run.setValue(QStringLiteral("RunResults"), notAvailable);
            run.post();
        }
    }
    try {
        runs::RecycleRunOutputs(recycler, input);
    } catch (const IoError &) {
        // Old outputs can be made again: what the trash refuses is deleted.
        QStringList files = {input};
        for (const QString &extension : runs::modelFileExtensions()) {
            files << runs::replaceExtension(input, extension);
        }
        for (const QString &file : files) {
            if (QFileInfo::exists(file)) {
                QFile::remove(file);
            }
        }
        // Only these two files are checked afterwards: a summary or error file left over would be
        // read as the result of the new run, so an IoError stops the start.
        for (const QString &file : {runs::SummaryFileName(input), runs::ErrorFileName(input)}) {
            if (QFileInfo::exists(file)) {
                throw IoError(QStringLiteral(
                                  "The old file '%1' could not be removed; the run is not started, "
                                  "since its results would be taken for the new ones.")
                                  .arg(file),
                              file);
            }
        }
    }
    return true;
}

bool RunEndedNormally(TdmKeldar &dm)
{
    const QString errorFile = ErrorFileName(dm);
    // Without an error file name, for lack of a run or of a folder, the run counts as ended
    // normally.
    return errorFile.isEmpty() || runs::RunEndedNormally(errorFile);
}

bool RunExists(TdmKeldar &dm, const QString &runId, const QString &waterbodyCode)
{
    // Both values must match exactly.
    return scalar(dm,
                  QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunID = ? AND WaterbodyCode = ?"),
                  {runId, waterbodyCode})
               .toLongLong() > 0;
}

QString RunWithSameFiles(TdmKeldar &dm, const QString &runId, const QString &exceptRunId,
                         bool onlyEarlier)
{
    const std::optional<QString> padded = shell::runFileBaseName(runId);
    // Only a RunID whose file name pads to 9 characters is compared; any other gives no conflict.
    if (!padded || padded->size() != 9) {
        return {};
    }
    // Every RunID that pads to the same name: the padded one with none, one, ... of its leading
    // zeros taken away.
    QVariantList candidates;
    // For "12", padded "000000012", the candidates are "000000012", "00000012" and so on down to
    // "12": 8 IDs. The loop stops after the first character that is not '0'.
    for (qsizetype k = 0; k < padded->size(); ++k) {
        candidates << padded->mid(k);
        if (padded->at(k) != QLatin1Char('0')) {
            break;
        }
    }
    QString marks;
    for (qsizetype k = 0; k < candidates.size(); ++k) {
        marks += k == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    QVariantList binds = candidates;
    // (A null text would bind as NULL, and "<> NULL" holds for no row.)
    binds << runId << (exceptRunId.isEmpty() ? runId : exceptRunId);
    QString text = QStringLiteral("SELECT RunID FROM Runs WHERE RunID IN (%1) AND RunID <> ? "
                                  "AND RunID <> ?")
                       .arg(marks);
    // The other run must come before this one in rowid order. When runId has no row the subquery
    // is NULL and no row matches.
    if (onlyEarlier) {
        text += QStringLiteral(" AND rowid < (SELECT rowid FROM Runs WHERE RunID = ?)");
        binds << runId;
    }
    // The earliest conflicting run in rowid order is returned.
    text += QStringLiteral(" ORDER BY rowid LIMIT 1");
    QSqlQuery query = sql::run(dm.database(), text, std::vector<QVariant>(binds.begin(), binds.end()));
    return query.next() ? query.value(0).toString() : QString();
}

QString sameRunFilesMessage(const QString &runId, const QString &otherRunId)
{
    return QStringLiteral("The run '%1' would use the files of the run '%2': a run's files are "
                          "named after its RunID padded with \"0\" to 9 characters (%3). Give "
                          "the run another RunID.")
        .arg(runId, otherRunId, shell::runFileBaseName(runId).value_or(runId));
}

bool LocateRunSubstance(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    if (!hasCurrentRow(runs)) {
        return false;
    }
    // The project's substance is the starting point; restore puts tblSubstances back on the row it
    // had before and returns false.
    const QVariant parent =
        scalar(dm, QStringLiteral("SELECT SubstanceCode FROM Projects WHERE ProjectID = ?"),
               {runs.value(QStringLiteral("ProjectID"))});
    DataSet &substances = dm.dataSet(QStringLiteral("tblSubstances"));
    dm.OpenUnfiltered(substances);
    const int before = substances.currentIndex();
    const auto restore = [&] {
        if (before >= 0 && substances.currentIndex() != before) {
            substances.moveTo(before);
        }
        return false;
    };
    if (parent.isNull() || !substances.locate(QStringLiteral("SubstanceCode"), parent)) {
        return restore();
    }
    // RefreshFocusFlag false: the parent substance stays current and counts as found.
    if (!RefreshFocusFlag(dm)) {
        return true;
    }
    // An index of 1 picks MetSubCode1 and any higher one MetSubCode2. An empty metabolite code
    // leaves the parent current; a code that is not found restores the old row.
    const int b = runs::metaboliteIndex(runs.text(QStringLiteral("RunID")),
                                        runs.text(QStringLiteral("LocationCode")),
                                        runs.text(QStringLiteral("WaterbodyCode")),
                                        [&dm](const QString &runId, const QString &waterbody) {
                                            return RunExists(dm, runId, waterbody);
                                        });
    if (b > 0) {
        const QString metabolite =
            substances.text(b == 1 ? QStringLiteral("MetSubCode1") : QStringLiteral("MetSubCode2"));
        if (!metabolite.isEmpty() &&
            !substances.locate(QStringLiteral("SubstanceCode"), metabolite)) {
            return restore();
        }
    }
    return true;
}

QString RunSubstanceCode(TdmKeldar &dm, const QString &runId)
{
    DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    // Empty when tblProjects has no current row.
    const QString code =
        hasCurrentRow(projects) ? projects.text(QStringLiteral("SubstanceCode")) : QString();
    const QString suffix = runId.right(2).toLower();
    // RunIDs ending in "pa" (any case), or whose last two characters do not start with 'm', get
    // the project's substance.
    if (suffix == QLatin1String("pa") || !suffix.startsWith(QLatin1Char('m'))) {
        return code;
    }
    // "m1" picks MetSubCode1; any other second character, "m2" or "mx" alike, picks MetSubCode2.
    // An empty metabolite code falls back to the parent.
    const int n = suffix.size() > 1 ? suffix.at(1).digitValue() : -1;
    QSqlQuery query = sql::run(
        dm.database(),
        QStringLiteral("SELECT MetSubCode1, MetSubCode2 FROM Substances WHERE SubstanceCode = ?"),
        {code});
    if (!query.next()) {
        return code;
    }
    const QString metabolite = query.value(n == 1 ? 0 : 1).toString();
    return metabolite.isEmpty() ? code : metabolite;
}

bool SetPondOption(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    if (!hasCurrentRow(runs)) {
        return false;
    }
    // Upper-cased, so "focus_pond" counts as FOCUS_POND. The water-body grid follows only when it
    // is open, and whether it finds the row is not used.
    const QString waterBody = runs.text(QStringLiteral("WaterbodyCode")).toUpper();
    DataSet &waterBodies = dm.dataSet(QStringLiteral("tblWaterBodies"));
    if (waterBodies.isOpen()) {
        waterBodies.locate(QStringLiteral("WaterBodyCode"), waterBody);
    }
    // opPondWC is 0 for FOCUS_POND and 1 for any other water body.
    const int pond = waterBody == QLatin1String("FOCUS_POND") ? 0 : 1;
    QSqlQuery query =
        sql::run(dm.database(),
                 QStringLiteral("UPDATE SimulationParameters SET opPondWC = ? WHERE RunID = ?"),
                 {pond, runs.value(QStringLiteral("RunID"))});
    DataSet &parameters = dm.dataSet(QStringLiteral("tblSimulationParameters"));
    if (parameters.isOpen()) {
        parameters.refresh();
    }
    // True only when the run has a SimulationParameters row to update.
    return query.numRowsAffected() > 0;
}

bool WriteMeteoFile(TdmKeldar &dm, const QString &locationCode, const MeteoFileWriter &writer)
{
    DataSet &locations = dm.dataSet(QStringLiteral("tblLocations"));
    dm.OpenUnfiltered(locations);
    const int before = locations.currentIndex();
    // The location is made current so that MeteoFileName reads its station. The old row and the
    // notifications are put back on both the normal and the exception path.
    locations.suspendNotifications();
    bool written = false;
    try {
        if (locations.locate(QStringLiteral("LocationCode"), locationCode)) {
            const QString fileName = MeteoFileName(dm);
            // False when the location is not found, when there is no file name or when no writer
            // is given.
            written = !fileName.isEmpty() && writer && writer(dm, fileName);
        }
    } catch (...) {
        if (before >= 0) {
            locations.moveTo(before);
        }
        locations.resumeNotifications();
        throw;
    }
    if (before >= 0) {
        locations.moveTo(before);
    }
    locations.resumeNotifications();
    return written;
}

namespace {

// The run-files folder of the current run, when it can be read. A folder that is missing (moved,
// unmounted) or a project without a folder throws IoError: the status of a run is never taken
// from files that cannot be seen.
QString readableRunFilesFolder(TdmKeldar &dm)
{
    const QString project = dm.GetRunProjectPath();
    // RunFilesFolder is asked only for a non-empty project path. For such a path it never comes
    // back empty, so its error prompt does not show here; failures come out as the IoError below.
    const QString folder = project.isEmpty() ? QString() : RunFilesFolder(dm);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QDir(folder).isReadable()) {
        throw IoError(unableToFindProjectDirectory + QStringLiteral("\r\n") +
                          (folder.isEmpty() ? QStringLiteral("(the run's project has no folder)")
                                            : QDir::toNativeSeparators(folder)) +
                          QStringLiteral("\r\nThe result status of the runs is not changed."),
                      folder);
    }
    return folder;
}

} // namespace

bool UpdateRunResult(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    // An empty or closed data set, or no current row, changes nothing.
    if (!runs.isOpen() || runs.isEmpty() || runs.currentIndex() < 0) {
        return false;
    }
    GuardSuspension guards(dm.state());
    const QString runId = runs.text(QStringLiteral("RunID"));
    runs::checkRunIdForFileName(runId);
    // An unreadable folder throws before edit, so the stored status stays as it was.
    const QString input = runs::InputFileName(readableRunFilesFolder(dm), runId);
    const runs::RunResult result = runs::decideRunResult(input);
    runs.edit();
    runs.setValue(QStringLiteral("RunResults"), runs::runResultText(result));
    runs.post();
    // True only for Available; every decided status is posted, whatever it is.
    return result == runs::RunResult::Available;
}

QStringList UpdateAllRunResults(TdmKeldar &dm)
{
    DataSet &runs = runsOf(dm);
    if (!runs.isOpen()) {
        return {};
    }
    Transaction transaction(dm.database());
    transaction.refreshOnRollback(runs);
    // The walk reads nothing of the run's details and shows nothing: bound controls and details
    // follow once, when it ends.
    const DataSet::WalkScope walk(runs);
    // The rows are read again under the write lock, so that each status is compared with what
    // the database holds now, not with a copy another program may have changed since.
    runs.refresh();
    const int before = runs.currentIndex();
    QStringList unusable;
    // Each step makes the next row current, and UpdateRunResult posts that row. An IoError from a
    // missing folder leaves the loop before the commit, so the transaction is not committed.
    for (runs.first(); !runs.eof(); runs.next()) {
        // A run whose RunID cannot name a file keeps its status; the others go on.
        const QString runId = runs.text(QStringLiteral("RunID"));
        if (!shell::isUsableRunId(runId)) {
            unusable << runId;
            continue;
        }
        UpdateRunResult(dm);
    }
    // Goes back to the row that was current before the walk.
    if (before >= 0) {
        runs.moveTo(before);
    }
    transaction.commit();
    // Warnings come only after the commit, one for each run that was skipped.
    for (const QString &runId : unusable) {
        dm.prompter().tell(MessageKind::Warning,
                           QStringLiteral("The run identifier '%1' cannot be used as a file name; "
                                          "the status of that run is not changed.")
                               .arg(runId));
    }
    return unusable;
}

void DeleteRunCascade(TdmKeldar &dm, const QString &runId)
{
    Transaction transaction(dm.database());
    // The project is read before the run's rows go. A missing run or a run without a project gives
    // a null value, and no project is deleted.
    const QVariant projectId =
        scalar(dm, QStringLiteral("SELECT ProjectID FROM Runs WHERE RunID = ?"), {runId});
    deleteRunRows(dm, runId);
    // The sub-project goes only when no run of it is left.
    if (!projectId.isNull() &&
        scalar(dm, QStringLiteral("SELECT COUNT(*) FROM Runs WHERE ProjectID = ?"), {projectId})
                .toLongLong() == 0) {
        deleteSubProject(dm, projectId.toLongLong());
    }
    transaction.commit();
}

QStringList DeleteProjectCascade(TdmKeldar &dm, qint64 mapId)
{
    QStringList candidates;
    {
        Transaction transaction(dm.database());
        // A project linked to another map keeps its runs and its row.
        for (const qint64 projectId : BuildProjectFilter(dm, mapId)) {
            const qint64 elsewhere =
                scalar(dm,
                       QStringLiteral(
                           "SELECT COUNT(*) FROM MapxProject WHERE ProjectID = ? AND MapID <> ?"),
                       {projectId, mapId})
                    .toLongLong();
            if (elsewhere > 0) {
                continue; // still part of another project: only its link to this one goes
            }
            // Each removed project's folder becomes a candidate for removal from disk.
            candidates << scalar(dm,
                                 QStringLiteral("SELECT Path FROM Projects WHERE ProjectID = ?"),
                                 {projectId})
                              .toString();
            QStringList runIds;
            QSqlQuery query =
                sql::run(dm.database(),
                         QStringLiteral("SELECT RunID FROM Runs WHERE ProjectID = ?"), {projectId});
            while (query.next()) {
                runIds << query.value(0).toString();
            }
            for (const QString &runId : runIds) {
                deleteRunRows(dm, runId);
            }
            deleteSubProject(dm, projectId);
        }
        // Every link of the map goes, shared projects' included, then the map row itself.
        sql::run(dm.database(), QStringLiteral("DELETE FROM MapxProject WHERE MapID = ?"), {mapId});
        sql::run(dm.database(), QStringLiteral("DELETE FROM KeldarMap WHERE MapID = ?"), {mapId});
        transaction.commit();
    }

    // The filesystem root, the home folder and the default project folder are never returned.
    QStringList protectedFolders = {QStringLiteral("/"), normalisedFolder(QDir::homePath()),
                                    normalisedFolder(dm.state().defaultProjectFolder)};
    QStringList stillUsed;
    QSqlQuery remaining = sql::run(dm.database(), QStringLiteral("SELECT Path FROM Projects"));
    while (remaining.next()) {
        stillUsed << normalisedFolder(remaining.value(0).toString());
    }
    QStringList folders;
    for (const QString &candidate : candidates) {
        const QString folder = normalisedFolder(candidate);
        // Empty, repeated and protected folders are dropped.
        if (folder.isEmpty() || folders.contains(folder) || protectedFolders.contains(folder)) {
            continue;
        }
        const bool inUse =
            std::any_of(stillUsed.begin(), stillUsed.end(), [&folder](const QString &used) {
                // A folder still used by a remaining project, or above one, is kept: "/p/A" is not
                // returned while "/p/A/sub" remains. The added '/' stops "/p/A" from being blocked
                // by "/p/AB".
                return used == folder || used.startsWith(folder + QLatin1Char('/'));
            });
        if (!inUse) {
            folders << folder;
        }
    }
    return folders;
}

} // namespace keldar::db
