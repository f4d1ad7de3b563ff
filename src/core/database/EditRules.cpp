/*
 * Hangs the edit rules onto the data sets of a TdmKeldar module: callbacks in each DataSet's
 * DataSetRules that run before or after insert, edit, post, delete and cancel, plus validators and
 * change handlers for single columns. A rule refuses an action by showing a message through the
 * module's prompter and throwing SilentAbort, and SaveQuestion throws SilentAbort(true) for a No
 * answer. Most checks run only while the module state's guardsActive() holds. Several rules share
 * fields of ModuleState between calls, such as previousWaterBody from edit to validate to post,
 * and runInsertPending from before-insert to after-insert or cancel. Every installed lambda
 * captures the Impl, which keeps references to the module, the recycler and the clock.
 */
#include "core/database/EditRules.h"

#include "core/shell/Dates.h"

#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/runs/Identifiers.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Numbers.h"
#include "core/shell/Prompter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <vector>

namespace keldar::db {

namespace {

// Format of the dates shown in the curve-date messages.
const QString shortDate = QStringLiteral("dd-MM-yyyy");

// The answer to the message is ignored. The SilentAbort always cancels the action that triggered
// the rule.
[[noreturn]] void refuse(TdmKeldar &dm, const QString &text, Button button = Button::Cancel)
{
    dm.prompter().ask(MessageKind::Error, text, {button}, button);
    throw SilentAbort();
}

[[noreturn]] void refuseLocked(TdmKeldar &dm)
{
    refuse(dm, messages::locked);
}

// currentIndex() -1 means the data set has no current row.
bool hasCurrentRow(const DataSet &ds)
{
    return ds.isOpen() && ds.currentIndex() >= 0;
}

bool isLocked(const DataSet &ds)
{
    // A data set without a Locked column, or with no current row, never counts as locked.
    return hasCurrentRow(ds) && ds.hasColumn(QStringLiteral("Locked")) &&
           ds.boolean(QStringLiteral("Locked"));
}

/// Asks "Delete record ?"; No refuses.
void askDelete(TdmKeldar &dm)
{
    // When the state says the delete was already confirmed, no second question is asked.
    if (dm.state().deleteConfirmed) {
        return;
    }
    if (dm.prompter().ask(MessageKind::Confirmation, messages::deleteQuestion,
                          {Button::Yes, Button::No}, Button::Yes) != Button::Yes) {
        throw SilentAbort();
    }
}

qint64 countOf(TdmKeldar &dm, const QString &statement, const std::vector<QVariant> &binds)
{
    QSqlQuery query = sql::run(dm.database(), statement, binds);
    // Reads the first column of the first row. With no row the count is 0.
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Accepts a QDateTime or text in the form "yyyy-MM-dd[ HH:mm:ss]", read as UTC. "2020-03-05
// 14:30:00" gives 14:30 on that day, "2020-03-05" gives midnight, a time that cannot be read also
// gives midnight, and a date that cannot be read gives nullopt.
std::optional<QDateTime> storedDateTime(const QVariant &value)
{
    if (value.isNull()) {
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    const QString text = value.toString().trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        return std::nullopt;
    }
    // mid(11, 8) skips the separator at index 10, whatever character it is.
    const QTime time = text.size() > 10
                           ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"))
                           : QTime(0, 0);
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

void refreshIfOpen(TdmKeldar &dm, const char *name)
{
    DataSet &ds = dm.dataSet(QString::fromLatin1(name));
    // A data set that is being edited is not refreshed, so its pending changes are not lost.
    if (ds.isOpen() && !ds.isEditing()) {
        ds.refresh();
    }
}

} // namespace

// --- shared checks -------------------------------------------------------------------------

bool CodeExists(TdmKeldar &dm, const QString &table, const QString &keyColumn,
                const QVariant &code)
{
    // The table and column are passed through quoteName and the code is bound. The result is true
    // when at least one row matches.
    return countOf(dm,
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                       .arg(sql::quoteName(table), sql::quoteName(keyColumn)),
                   {code}) > 0;
}

void CheckRecordLocked(TdmKeldar &dm, DataSet &ds)
{
    if (isLocked(ds)) {
        refuseLocked(dm);
    }
}

void CheckMasterLocked(TdmKeldar &dm, DataSet &ds)
{
    // A data set without a master passes.
    if (const DataSet *master = ds.master(); master && isLocked(*master)) {
        refuseLocked(dm);
    }
}

bool RefreshFocusFlag(TdmKeldar &dm)
{
    const DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    // Recomputes the flag from the Focus column of the current project row and stores it in the
    // shared state. With no current row it becomes false.
    dm.state().focusProjectOpen = hasCurrentRow(maps) && maps.boolean(QStringLiteral("Focus"));
    return dm.state().focusProjectOpen;
}

void CheckFocusProject(TdmKeldar &dm)
{
    // A project marked as focus is refused with the same message as a locked record.
    if (RefreshFocusFlag(dm)) {
        refuseLocked(dm);
    }
}

void ClearFocusFlag(TdmKeldar &dm)
{
    dm.state().focusProjectOpen = false;
}

bool RunIsLocked(TdmKeldar &dm)
{
    return isLocked(dm.dataSet(QStringLiteral("qryRuns")));
}

void StampModificationDate(TdmKeldar &dm, DataSet &ds, const Clock &clock)
{
    try {
        // A failure here only warns; the post goes on without the new date.
        ds.setValue(QStringLiteral("ModificationDate"), clock.now());
    } catch (const std::exception &e) {
        dm.prompter().ask(MessageKind::Warning,
                          QStringLiteral("The modification date could not be set: %1")
                              .arg(QString::fromStdString(e.what())),
                          {Button::Ok}, Button::Ok);
    }
}

void SaveQuestion(TdmKeldar &dm, DataSet &ds, const std::function<void()> &onNo)
{
    // Yes lets the post continue. No runs onNo and throws SilentAbort(true). Cancel throws a plain
    // SilentAbort.
    Button answer = dm.prompter().ask(MessageKind::Confirmation, messages::saveQuestion,
                                      {Button::Yes, Button::No, Button::Cancel}, Button::Yes);
    // The second question comes only when another writer changed fields of this row, and it
    // defaults to No.
    if (answer == Button::Yes && !ds.changedUnderneath().isEmpty()) {
        // What another program wrote into the same fields is not overwritten unasked; No drops
        // this edit and shows the stored values.
        answer = dm.prompter().ask(MessageKind::Warning, messages::changedUnderneath,
                                   {Button::Yes, Button::No, Button::Cancel}, Button::No);
    }
    if (answer == Button::Yes) {
        return;
    }
    if (answer == Button::No) {
        if (onNo) {
            onNo();
        }
        throw SilentAbort(true);
    }
    throw SilentAbort();
}

namespace messages {

QString moveRunsQuestion(qint64 runs, const QString &location, const QString &from,
                         const QString &to)
{
    // Picks the singular or plural wording: (1, "L1", "W1", "W2") gives "1 run of location L1 uses
    // water body W1. Move it to water body W2 ?".
    return runs == 1
               ? QStringLiteral("1 run of location %1 uses water body %2.\r\nMove it to water "
                                "body %3 ?")
                     .arg(location, from, to)
               : QStringLiteral("%1 runs of location %2 use water body %3.\r\nMove them to "
                                "water body %4 ?")
                     .arg(runs)
                     .arg(location, from, to);
}

QString waterBodyAlreadyLinked(const QString &location, const QString &waterBody)
{
    return QStringLiteral("Location %1 is already linked to water body %2").arg(location, waterBody);
}

} // namespace messages

// --- the rules -----------------------------------------------------------------------------

struct EditRules::Impl
{
    // Impl holds these three by reference, so they must outlive EditRules and every callback it
    // installs.
    TdmKeldar &dm;
    runs::Recycler &recycler;
    const Clock &clock;

    ModuleState &state() { return dm.state(); }
    bool guards() { return dm.state().guardsActive(); }
    DataSet &ds(const char *name) { return dm.dataSet(QString::fromLatin1(name)); }

    void beforeInsert(DataSet &d)
    {
        // An already open focus project is refused at once. CheckFocusProject then re-reads the
        // flag from the current project row and may refuse as well.
        if (state().focusProjectOpen) {
            refuseLocked(dm);
        }
        CheckFocusProject(dm);
        if (guards()) {
            CheckMasterLocked(dm, d);
        }
    }
    void beforeEdit(DataSet &d)
    {
        if (guards()) {
            CheckRecordLocked(dm, d);
        }
    }
    void beforePost(DataSet &d)
    {
        if (guards()) {
            SaveQuestion(dm, d);
        }
    }
    void beforeDelete(DataSet &d)
    {
        if (guards()) {
            CheckRecordLocked(dm, d);
            askDelete(dm);
        }
    }
    static void cancelIfEditing(DataSet &d)
    {
        // Cancels only a data set that is in edit or insert.
        if (d.isEditing()) {
            d.cancel();
        }
    }
    void afterCancel(DataSet &d)
    {
        // Reloads after a cancel so the stored values show again.
        if (d.isOpen()) {
            d.refresh();
        }
    }

    /// The generic set: insert, edit, post and delete checks plus the refresh after a cancel.
    void generic(DataSet &d, bool withPost = true)
    {
        DataSetRules &r = d.rules();
        r.beforeInsert = [this](DataSet &x) { beforeInsert(x); };
        r.beforeEdit = [this](DataSet &x) { beforeEdit(x); };
        if (withPost) {
            r.beforePost = [this](DataSet &x) { beforePost(x); };
        }
        r.beforeDelete = [this](DataSet &x) { beforeDelete(x); };
        r.afterCancel = [this](DataSet &x) { afterCancel(x); };
    }

    // Projects --------------------------------------------------------------------------------

    void newProjectDefaults(DataSet &maps)
    {
        const qint64 mapId = NextId(dm, QStringLiteral("KeldarMap"), QStringLiteral("MapID"));
        // A negative id from NextId counts as failure. Id 12 names the new project "NewName12".
        if (mapId < 0) {
            throw keldar::Error(QStringLiteral("Failed to find new ID"));
        }
        maps.setValue(QStringLiteral("MapID"), mapId);
        maps.setValue(QStringLiteral("Name"), QStringLiteral("NewName%1").arg(mapId));
        maps.setValue(QStringLiteral("Description"), QStringLiteral("NewDescription"));
        maps.setValue(QStringLiteral("ModificationDate"), clock.today());
        maps.setValue(QStringLiteral("Focus"), false);
    }

    void projectDelete(DataSet &maps)
    {
        // The lock and delete checks run before anything is removed. The cascade then runs whether
        // or not guards are active.
        if (guards()) {
            CheckRecordLocked(dm, maps);
            askDelete(dm);
        }
        // The cascade removes the project row too, in the same transaction; the data set's own
        // delete that follows finds nothing left to remove.
        const QStringList folders = DeleteProjectCascade(dm, maps.integer(QStringLiteral("MapID")));
        refreshIfOpen(dm, "qryRuns");
        refreshIfOpen(dm, "tblProjects");
        refreshIfOpen(dm, "tblInsertMapxProject");
        refreshIfOpen(dm, "tblInsertRuns");
        // Each folder is recycled on its own. A failure is shown and the loop goes on, and the
        // database rows stay deleted.
        for (const QString &folder : folders) {
            try {
                runs::RecycleFolder(recycler, folder);
            } catch (const std::exception &e) {
                dm.prompter().ask(MessageKind::Error, QString::fromStdString(e.what()),
                                  {Button::Ok}, Button::Ok);
            }
        }
    }

    void makeFolder(const QString &folder, bool withParents)
    {
        if (QFileInfo(folder).isDir()) {
            return;
        }
        // A failure is only reported, not thrown, so the folder steps that follow still run.
        const bool made = withParents ? QDir().mkpath(folder) : QDir().mkdir(folder);
        if (!made) {
            dm.prompter().ask(MessageKind::Error, messages::cannotCreate + folder, {Button::Ok},
                              Button::Ok);
        }
    }

    void projectFolders(DataSet &)
    {
        DataSet &maps = ds("tblKeldarMap");
        QString name = hasCurrentRow(maps) ? maps.text(QStringLiteral("Name")) : QString();
        // A blank name falls back to "NewName<MapID>", or "NewName0" when no project row is
        // current.
        if (name.isEmpty()) {
            name = QStringLiteral("NewName%1")
                       .arg(hasCurrentRow(maps) ? maps.integer(QStringLiteral("MapID")) : 0);
        }
        try {
            checkProjectNameForPath(name);
        } catch (const keldar::Error &e) {
            // Rejecting the name before any folder is made leaves nothing on disk.
            refuse(dm, e.message(), Button::Ok);
        }
        QString base = state().defaultProjectFolder;
        // Backslashes become '/' and a trailing '/' is ensured, so "C:\P" gives "C:/P/".
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!base.endsWith(QLatin1Char('/'))) {
            base += QLatin1Char('/');
        }
        makeFolder(base, true);
        makeFolder(base + name, false);
        const QStringList existing = QDir(base + name).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        const bool hasRunFolder =
            std::any_of(existing.begin(), existing.end(), [](const QString &child) {
                // An existing run folder counts in any case, so "Keldar" or "KELDAR" stops a
                // second one from being made.
                return child.compare(QLatin1String("keldar"), Qt::CaseInsensitive) == 0;
            });
        if (!hasRunFolder) {
            makeFolder(base + name + QStringLiteral("/keldar"), false);
        }
    }

    // Runs ------------------------------------------------------------------------------------

    void runBeforeInsert(DataSet &)
    {
        // The flag is set before the check so that a refusal can clear it. Otherwise afterInsert
        // or afterCancel clears it.
        state().runInsertPending = true;
        try {
            CheckFocusProject(dm);
        } catch (...) {
            state().runInsertPending = false;
            throw;
        }
    }

    void runBeforePost(DataSet &runs)
    {
        // A run without a scheme takes the current scheme's id before the save question is asked.
        if (runs.isNull(QStringLiteral("ApplicationSchemeID"))) {
            DataSet &schemes = ds("tblApplicationSchemes");
            if (hasCurrentRow(schemes)) {
                runs.setValue(QStringLiteral("ApplicationSchemeID"),
                              schemes.value(QStringLiteral("ApplicationSchemeID")));
            }
        }
        beforePost(runs);
    }

    /// Two runs must not share their files: "2" and "000000002" name the same ones.
    void runIdNamesOwnFiles(DataSet &runs, const QVariant &newValue)
    {
        const QString runId = newValue.toString();
        // A new row has no stored id to exclude. An edited row excludes its own stored RunID, so
        // keeping the same id is not reported.
        const QString current = runs.state() == DataSetState::Insert
                                    ? QString()
                                    : runs.text(QStringLiteral("RunID"));
        const QString other = RunWithSameFiles(dm, runId, current);
        if (!other.isEmpty()) {
            refuse(dm, sameRunFilesMessage(runId, other), Button::Ok);
        }
    }

    /// The run's simulation parameters are saved with it; a failure there leaves the run saved.
    void runAfterPost(DataSet &)
    {
        // A parameter edit that is still open is posted after the run. Any exception from it is
        // dropped.
        DataSet &parameters = ds("tblSimulationParameters");
        if (parameters.isEditing()) {
            try {
                parameters.post();
            } catch (const std::exception &) {
            }
        }
    }

    void runBeforeDelete(DataSet &runs)
    {
        if (guards()) {
            askDelete(dm);
        }
        // The run's project id is kept in the shared state before the cascade removes the row.
        state().deletedRunProjectId = int(runs.integer(QStringLiteral("ProjectID")));
        // The run row goes with its dependants in one transaction; the data set's own delete
        // that follows finds nothing left to remove.
        DeleteRunCascade(dm, runs.text(QStringLiteral("RunID")));
        refreshIfOpen(dm, "tblProjects");
        refreshIfOpen(dm, "tblInsertRuns");
        refreshIfOpen(dm, "tblInsertMapxProject");
    }

    void waterBodiesOfLocation(DataSet &runs)
    {
        DataSet &combination = ds("qryWaterBodyLocationCombination");
        // The combination list is reopened with the new location as parameter "pCode".
        combination.close();
        combination.setParam(QStringLiteral("pCode"), runs.value(QStringLiteral("LocationCode")));
        combination.open();
    }

    void simulationParametersBeforeEdit(DataSet &parameters)
    {
        if (guards()) {
            CheckRecordLocked(dm, parameters);
        }
        DataSet &runs = ds("qryRuns");
        // Editing the parameters puts the current run into edit as well, so the run's post or
        // cancel covers them. This is skipped while a focus project is open.
        if (!RefreshFocusFlag(dm) && hasCurrentRow(runs)) {
            runs.edit();
        }
    }

    // Substances -------------------------------------------------------------------------------

    void checkSubstanceSource(DataSet &substances)
    {
        if (hasCurrentRow(substances) &&
            substances.value(QStringLiteral("SubSource")).toLongLong() != 4) {
            refuse(dm, messages::substanceLocked);
        }
    }

    void substanceBeforePost(DataSet &substances)
    {
        DataSet &macro = ds("tblSubstance_Macro");
        if (guards()) {
            // On No, a pending edit of the substance's macro row is dropped too, before
            // SilentAbort(true).
            SaveQuestion(dm, substances, [&macro] {
                if (macro.isEditing()) {
                    macro.cancel();
                }
            });
        }
    }

    void substanceDelete(DataSet &substances)
    {
        // The source check runs even when guards are off. The other checks need guards.
        checkSubstanceSource(substances);
        if (!guards()) {
            return;
        }
        CheckRecordLocked(dm, substances);
        askDelete(dm);
        if (countOf(dm,
                    QStringLiteral(
                        "SELECT COUNT(*) FROM Projects WHERE SubstanceCode = ? COLLATE BINARY"),
                    {substances.text(QStringLiteral("SubstanceCode"))}) > 0) {
            refuse(dm, messages::substanceInUse, Button::Ok);
        }
    }

    /// A record goes with its own child rows in one transaction; the data set's own delete that
    /// follows finds nothing left to remove.
    void deleteWithChildren(DataSet &master, const QString &keyColumn, const QString &childTable,
                            const char *childDataSet)
    {
        const QVariant code = master.value(keyColumn);
        {
            Transaction transaction(dm.database());
            // Child rows go first, then the master row, inside one Transaction that is committed
            // at the end.
            sql::run(dm.database(),
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(childTable, keyColumn),
                     {code});
            sql::run(dm.database(),
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(master.table(), keyColumn),
                     {code});
            transaction.commit();
        }
        refreshIfOpen(dm, childDataSet);
    }

    void substanceBeforeDelete(DataSet &substances)
    {
        // Every check runs before deleteWithChildren, so a refusal throws before anything is
        // removed.
        substanceDelete(substances);
        deleteWithChildren(substances, QStringLiteral("SubstanceCode"),
                           QStringLiteral("Substance_Macro"), "tblSubstance_Macro");
    }

    // Locations, water bodies, sediments -------------------------------------------------------

    void locationDelete(DataSet &locations)
    {
        if (!guards()) {
            return;
        }
        CheckRecordLocked(dm, locations);
        askDelete(dm);
        // The in-use check comes after the delete question, so a location used by runs is refused
        // even after Yes.
        if (countOf(dm, QStringLiteral("SELECT COUNT(*) FROM Runs WHERE LocationCode = ?"),
                    {locations.value(QStringLiteral("LocationCode"))}) > 0) {
            refuse(dm, messages::locationInUse, Button::Ok);
        }
    }

    void linkLockCheck(DataSet &link)
    {
        // Only a link that names a location is checked, against the lock of the current
        // tblLocations row.
        if (!link.text(QStringLiteral("LocationCode")).isEmpty() && guards() &&
            isLocked(ds("tblLocations"))) {
            refuseLocked(dm);
        }
    }

    void linkBeforeEdit(DataSet &link)
    {
        // The stored water body is kept for the validator and for linkBeforePost. It is cleared
        // again on a refusal, after a post and after a cancel.
        state().previousWaterBody = link.text(QStringLiteral("WaterBodyCode"));
        try {
            linkLockCheck(link);
        } catch (...) {
            state().previousWaterBody.clear();
            throw;
        }
    }

    /// A location has one link per water body: its runs name the water body, not the link.
    /// (Program code that copies links sets them in steps and checks its own rows.)
    void linkWaterBodyValidate(DataSet &link, const QVariant &newValue)
    {
        const QString location = link.text(QStringLiteral("LocationCode"));
        const QString waterBody = newValue.toString();
        // Passes when guards are off, when either value is empty, or when an edit gives back the
        // row's own stored code in any case: a link stored as "W1" may be set to "w1".
        if (!guards() || location.isEmpty() || waterBody.isEmpty() ||
            (link.state() == DataSetState::Edit &&
             waterBody.compare(state().previousWaterBody, Qt::CaseInsensitive) == 0)) {
            return; // the row's own stored water body
        }
        if (countOf(dm,
                    QStringLiteral("SELECT COUNT(*) FROM LocationxWaterBody WHERE LocationCode = ? "
                                   "AND WaterBodyCode = ? COLLATE NOCASE"),
                    {location, waterBody}) > 0) {
            refuse(dm, messages::waterBodyAlreadyLinked(location, newValue.toString()),
                   Button::Ok);
        }
    }

    void linkBeforePost(DataSet &link)
    {
        if (guards()) {
            SaveQuestion(dm, link);
        }
        // Only an edited link moves runs, and only those that used its former water body; a new
        // link or another water body of the location leaves the runs alone.
        const QString previous = state().previousWaterBody;
        const QString current = link.text(QStringLiteral("WaterBodyCode"));
        // Returns for a new link, for an unknown previous value, and for a change that differs
        // only in case.
        if (link.state() != DataSetState::Edit || previous.isEmpty() ||
            previous.compare(current, Qt::CaseInsensitive) == 0) {
            return;
        }
        // The user sees which runs would follow the link and may keep them where they are; the
        // change then stays unsaved.
        const qint64 moving = countOf(
            dm,
            QStringLiteral("SELECT COUNT(*) FROM Runs WHERE LocationCode = ? AND WaterbodyCode = ? "
                           "AND Locked = 0"),
            {link.value(QStringLiteral("LocationCode")), previous});
        if (moving > 0 && guards() &&
            dm.prompter().ask(MessageKind::Confirmation,
                              messages::moveRunsQuestion(
                                  moving, link.text(QStringLiteral("LocationCode")), previous,
                                  current),
                              {Button::Yes, Button::No}, Button::No) != Button::Yes) {
            throw SilentAbort();
        }
        sql::run(
            dm.database(),
            QStringLiteral(
                "UPDATE Runs SET WaterbodyCode = ? WHERE LocationCode = ? AND WaterbodyCode = ? "
                "AND Locked = 0"),
            {current, link.value(QStringLiteral("LocationCode")), previous});
        refreshIfOpen(dm, "tblInsertRuns");
        refreshIfOpen(dm, "qryRuns");
    }

    void joinRefresh(DataSet &)
    {
        // Skipped while a location or link is being inserted.
        if (ds("tblLocationxWaterBody").state() == DataSetState::Insert ||
            ds("tblLocations").state() == DataSetState::Insert) {
            return;
        }
        DataSet &join = ds("qryLocationWaterBody");
        if (!join.isOpen()) {
            return;
        }
        // The current pair is kept so the reopened join can go back to the same row.
        const QVariant location = join.value(QStringLiteral("LocationCode"));
        const QVariant waterBody = join.value(QStringLiteral("WaterBodyCode"));
        join.suspendNotifications();
        join.close();
        join.open();
        join.locate(QStringList{QStringLiteral("LocationCode"), QStringLiteral("WaterBodyCode")},
                    QVariantList{location, waterBody});
        join.resumeNotifications();
    }

    void inUse(const QString &statement, const QVariant &code, const QString &message)
    {
        // Refuses with the given message when the statement counts at least one row.
        if (countOf(dm, statement, {code}) > 0) {
            refuse(dm, message, Button::Ok);
        }
    }

    void waterBodyDelete(DataSet &waterBodies)
    {
        if (!guards()) {
            return;
        }
        CheckRecordLocked(dm, waterBodies);
        askDelete(dm);
        const QVariant code = waterBodies.value(QStringLiteral("WaterBodyCode"));
        // A water body that runs use, or that is linked to a location, is refused with the same
        // message.
        inUse(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE WaterbodyCode = ?"), code,
              messages::waterBodyInUse);
        inUse(QStringLiteral("SELECT COUNT(*) FROM LocationxWaterBody WHERE WaterBodyCode = ?"),
              code, messages::waterBodyInUse);
    }

    void sedimentDelete(DataSet &sediments)
    {
        if (!guards()) {
            return;
        }
        CheckRecordLocked(dm, sediments);
        askDelete(dm);
        inUse(QStringLiteral("SELECT COUNT(*) FROM Locations WHERE SedimentCode = ?"),
              sediments.value(QStringLiteral("SedimentCode")), messages::sedimentInUse);
    }

    void sedimentBeforeDelete(DataSet &sediments)
    {
        sedimentDelete(sediments);
        // The layers go with the sediment. The loop view of the layers is refreshed as well.
        deleteWithChildren(sediments, QStringLiteral("SedimentCode"),
                           QStringLiteral("SedimentxBuildingBlock"), "tblSedimentxBuildingBlock");
        refreshIfOpen(dm, "tblSedimentxBuildingBlockLoop");
    }

    void buildingBlockDelete(DataSet &blocks)
    {
        // The generic lock check and delete question come first, then the in-use check.
        beforeDelete(blocks);
        if (guards()) {
            inUse(QStringLiteral(
                      "SELECT COUNT(*) FROM SedimentxBuildingBlock WHERE BuildingBlockID = ?"),
                  blocks.value(QStringLiteral("BuildingBlockID")), messages::buildingBlockInUse);
        }
    }

    void sedimentLock(DataSet &)
    {
        // Layers follow the lock of the current sediment row, not a lock of their own.
        if (guards() && isLocked(ds("tblSediment"))) {
            refuseLocked(dm);
        }
    }

    void layerDefaults(DataSet &layer)
    {
        DataSet &sediments = ds("tblSediment");
        // A new layer takes the current sediment's code, or none when no sediment row is current.
        if (hasCurrentRow(sediments)) {
            layer.setValue(QStringLiteral("SedimentCode"),
                           sediments.value(QStringLiteral("SedimentCode")));
        }
        layer.setValue(QStringLiteral("LayerID"), 1);
        layer.setValue(QStringLiteral("Thickness"), 0.001);
        layer.setValue(QStringLiteral("NumberOfSegments"), 1);
    }

    void segmentTotal(DataSet &layer, const QVariant &newValue)
    {
        // The busy flag stops re-entry during the check. While it is set, the beforePost of
        // tblSedimentxBuildingBlock refuses silently.
        if (state().segmentCheckBusy) {
            return;
        }
        FlagScope busy(state().segmentCheckBusy, true);
        const ColumnInfo &info = layer.column(QStringLiteral("NumberOfSegments"));
        // Without a range from the parameter file (or with 0 to 0) the total has no limit.
        if (!info.hasRange() || !info.maxValue) {
            return;
        }
        const double maximum = *info.maxValue;
        const bool editing = layer.state() == DataSetState::Edit;
        // Sums the sediment's other layers. In Edit the row's own LayerID is left out so it is not
        // counted twice. With a maximum of 10 and 7 segments elsewhere, a new value of 4 (total
        // 11) is refused and 3 (total 10) passes.
        const qint64 others =
            countOf(dm,
                    QStringLiteral("SELECT IFNULL(SUM(NumberOfSegments), 0) FROM "
                                   "SedimentxBuildingBlock WHERE SedimentCode = ?") +
                        (editing ? QStringLiteral(" AND LayerID <> ?") : QString()),
                    editing ? std::vector<QVariant>{layer.value(QStringLiteral("SedimentCode")),
                                                    layer.value(QStringLiteral("LayerID"))}
                            : std::vector<QVariant>{layer.value(QStringLiteral("SedimentCode"))});
        if (maximum < double(others) + newValue.toDouble()) {
            dm.prompter().ask(MessageKind::Error,
                              messages::tooManySegments + QString::number(qint64(maximum)),
                              {Button::Cancel}, Button::Cancel);
            DataSet &layers = ds("tblSedimentxBuildingBlock");
            // After the refusal, the pending layer edit of tblSedimentxBuildingBlock is cancelled
            // before the abort.
            if (layers.isEditing()) {
                layers.cancel();
            }
            throw SilentAbort();
        }
    }

    // Applications ------------------------------------------------------------------------------

    void schemeLock(DataSet &)
    {
        // Applications follow the lock of the current scheme row.
        if (guards() && isLocked(ds("tblApplicationSchemes"))) {
            refuseLocked(dm);
        }
    }

    void applicationDefaults(DataSet &applications)
    {
        int number = 0;
        try {
            std::vector<int> numbers;
            // The scheme's existing numbers are read in rowid order and passed to
            // nextApplicationNumber. Any exception becomes "Failed to find new ID".
            QSqlQuery query = sql::run(
                dm.database(),
                QStringLiteral("SELECT ApplicationNr FROM KeldarApplications WHERE SchemeID = ? "
                               "ORDER BY rowid"),
                {applications.value(QStringLiteral("SchemeID"))});
            while (query.next()) {
                numbers.push_back(query.value(0).toInt());
            }
            number = runs::nextApplicationNumber(numbers);
        } catch (const std::exception &) {
            throw keldar::Error(QStringLiteral("Failed to find new ID"));
        }
        applications.setValue(QStringLiteral("ApplicationNr"), number);
        applications.setValue(QStringLiteral("DateOfApplication"), newApplicationDate());
    }

    /// A new event lies on the first day of the current run's simulation period, so that it is
    /// inside the period; without a run (or a start date) the date is date zero.
    QString newApplicationDate()
    {
        const DataSet &runs = ds("qryRuns");
        if (hasCurrentRow(runs) && !runs.isNull(QStringLiteral("RunID"))) {
            QSqlQuery query = sql::run(
                dm.database(),
                QStringLiteral("SELECT StartDate FROM SimulationParameters WHERE RunID = ?"),
                {runs.value(QStringLiteral("RunID"))});
            if (query.next()) {
                if (const auto start = storedDateTime(query.value(0))) {
                    // A start on 5 March 2020 gives "05-03-2020-00".
                    return start->toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("-00");
                }
            }
        }
        return QStringLiteral("30-12-1899-00");
    }

    void driftFromRate(DataSet &applications)
    {
        // setValueNoRules keeps this write from firing the DriftDeposition handler. Rate 2 with
        // PercOfRate 0.5 gives 1.0.
        applications.setValueNoRules(QStringLiteral("DriftDeposition"),
                                     applications.number(QStringLiteral("Rate")) *
                                         applications.number(QStringLiteral("PercOfRate")));
    }

    void percentageFromDrift(DataSet &applications)
    {
        const double rate = applications.number(QStringLiteral("Rate"));
        // The inverse of driftFromRate. With Rate 0 the percentage is left as it was:
        // DriftDeposition 1.0 at Rate 2 gives 0.5.
        if (rate != 0) {
            applications.setValueNoRules(QStringLiteral("PercOfRate"),
                                         applications.number(QStringLiteral("DriftDeposition")) /
                                             rate);
        }
    }

    void applicationDate(DataSet &, const QVariant &newValue)
    {
        std::optional<QDateTime> date;
        try {
            date = shell::parseApplicationDate(newValue.toString());
        } catch (const std::exception &e) {
            // A parse error is shown with its own text, and a date that parses to nothing gets the
            // badApplicationDate message.
            refuse(dm, QString::fromStdString(e.what()), Button::Ok);
        }
        if (!date) {
            refuse(dm, messages::badApplicationDate);
        }
    }

    // Hydrology curves --------------------------------------------------------------------------

    QVariant runIdOf(DataSet &curves)
    {
        // The run id comes from the curve row first, then from the master's current row, then from
        // the current qryRuns row. With none of these the result is a null QVariant.
        if (curves.currentIndex() >= 0 && !curves.isNull(QStringLiteral("RunID"))) {
            return curves.value(QStringLiteral("RunID"));
        }
        if (curves.master() && hasCurrentRow(*curves.master())) {
            return curves.master()->value(QStringLiteral("RunID"));
        }
        const DataSet &runs = ds("qryRuns");
        return hasCurrentRow(runs) ? runs.value(QStringLiteral("RunID")) : QVariant();
    }

    void tooManyCurves(DataSet &curves)
    {
        // A new curve is refused once the run already has more than four stored, for example five.
        if (countOf(dm, QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = ?"),
                    {runIdOf(curves)}) > 4) {
            refuse(dm, messages::tooManyCurves);
        }
    }

    void curveDate(DataSet &curves, const QVariant &newValue)
    {
        const auto date = storedDateTime(newValue);
        // A value that cannot be read as a date is not checked against the period.
        if (!date) {
            return;
        }
        QSqlQuery query = sql::run(
            dm.database(),
            QStringLiteral("SELECT StartDate, EndDate FROM SimulationParameters WHERE RunID = ?"),
            {runIdOf(curves)});
        // Without a parameter row the date is not checked. Both ends of the period are allowed: a
        // date equal to the start or the end passes.
        if (!query.next()) {
            return;
        }
        const auto start = storedDateTime(query.value(0));
        const auto end = storedDateTime(query.value(1));
        if (start && *date < *start) {
            refuse(dm, date->toString(shortDate) + messages::curveDateTooEarly +
                           start->toString(shortDate));
        }
        if (end && *date > *end) {
            refuse(dm, date->toString(shortDate) + messages::curveDateTooLate +
                           end->toString(shortDate));
        }
    }

    // Defaults ----------------------------------------------------------------------------------

    void buildingBlockDefaults(DataSet &blocks)
    {
        blocks.setValue(QStringLiteral("BulkDensity"), 800.0);
        blocks.setValue(QStringLiteral("Porosity"), 0.6);
        blocks.setValue(QStringLiteral("Tortuosity"), 0.6);
        blocks.setValue(QStringLiteral("RatioOrganicMatter"), 0.09);
    }

    void meteoStationDefaults(DataSet &stations)
    {
        stations.setValue(QStringLiteral("MeteoStationCode"), QStringLiteral("NewCode"));
        stations.setValue(QStringLiteral("Name"), QStringLiteral("NewStation"));
        stations.setValue(QStringLiteral("StartDate"), QDate(1980, 1, 1));
        stations.setValue(QStringLiteral("EndDate"), QDate(1993, 12, 31));
        stations.setValue(QStringLiteral("Longitude"), 13.03);
        stations.setValue(QStringLiteral("Latitude"), 58.02);
        stations.setValue(QStringLiteral("Altitude"), -99.0);
        stations.setValue(QStringLiteral("Locked"), false);
    }

    void install();
};

void EditRules::Impl::install()
{
    // Turns a member function into a callback that captures this Impl.
    const auto hook = [this](void (Impl::*fn)(DataSet &)) {
        return [this, fn](DataSet &x) { (this->*fn)(x); };
    };
    const auto check = [this](void (Impl::*fn)(DataSet &, const QVariant &)) {
        return [this, fn](DataSet &x, const QVariant &v) { (this->*fn)(x, v); };
    };
    const auto refresh = hook(&Impl::afterCancel);

    // Projects and their sub-projects.
    {
        DataSetRules &r = ds("tblKeldarMap").rules();
        r.afterInsert = hook(&Impl::newProjectDefaults);
        r.beforeEdit = hook(&Impl::beforeEdit);
        // The date is stamped before the save question, so it is saved with the post.
        r.beforePost = [this](DataSet &x) {
            StampModificationDate(dm, x, clock);
            beforePost(x);
        };
        r.beforeDelete = hook(&Impl::projectDelete);
        r.afterCancel = refresh;
    }
    {
        DataSetRules &r = ds("tblProjects").rules();
        r.beforeInsert = hook(&Impl::beforeInsert);
        r.afterInsert = hook(&Impl::projectFolders);
        // Editing a sub-project checks only the focus project, not a record lock.
        r.beforeEdit = [this](DataSet &) {
            if (guards()) {
                CheckFocusProject(dm);
            }
        };
        r.beforePost = [this](DataSet &x) {
            if (guards()) {
                CheckFocusProject(dm);
            }
            StampModificationDate(dm, x, clock);
            beforePost(x);
        };
        r.afterCancel = refresh;
    }
    // Both run data sets share the same rules.
    for (const char *name : {"qryRuns", "qryCompareRuns"}) {
        DataSetRules &r = ds(name).rules();
        r.beforeInsert = hook(&Impl::runBeforeInsert);
        // The insert went through, so the pending flag set in runBeforeInsert is cleared.
        r.afterInsert = [this](DataSet &) { state().runInsertPending = false; };
        r.beforeEdit = hook(&Impl::beforeEdit);
        r.beforePost = hook(&Impl::runBeforePost);
        r.afterPost = hook(&Impl::runAfterPost);
        r.beforeDelete = hook(&Impl::runBeforeDelete);
        // Cancelling a run drops the changes of its parameters as well.
        r.beforeCancel = [this](DataSet &) { cancelIfEditing(ds("tblSimulationParameters")); };
        r.afterCancel = [this](DataSet &x) {
            state().runInsertPending = false;
            afterCancel(x);
        };
        r.setOnChange(QStringLiteral("LocationCode"), hook(&Impl::waterBodiesOfLocation));
        // A RunID is checked against other runs' files before it is accepted.
        r.setValidator(QStringLiteral("RunID"), [this](DataSet &runs, const QVariant &newValue) {
            runIdNamesOwnFiles(runs, newValue);
        });
    }
    ds("tblCompareProjects").rules().afterScroll = [this](DataSet &projects) {
        // Opens the compare runs of the current project, or passes -1 when no project row is
        // current.
        dm.openRunsOfProject(ds("qryCompareRuns"), hasCurrentRow(projects)
                                                       ? projects.integer(QStringLiteral("MapID"))
                                                       : -1);
    };
    for (const char *name : {"tblSimulationParameters", "tblSimParam"}) {
        DataSetRules &r = ds(name).rules();
        r.beforeInsert = hook(&Impl::beforeInsert);
        r.beforeEdit = hook(&Impl::simulationParametersBeforeEdit);
        r.beforeDelete = hook(&Impl::beforeDelete);
        r.afterCancel = refresh;
    }

    // Substances.
    {
        DataSetRules &r = ds("tblSubstances").rules();
        r.beforeInsert = hook(&Impl::beforeInsert);
        r.beforeEdit = [this](DataSet &x) {
            // The source check comes first and runs even without guards.
            checkSubstanceSource(x);
            beforeEdit(x);
        };
        r.beforePost = hook(&Impl::substanceBeforePost);
        // A pending macro edit is saved after the substance row.
        r.afterPost = [this](DataSet &) {
            DataSet &macro = ds("tblSubstance_Macro");
            if (macro.isEditing()) {
                macro.post();
            }
        };
        r.beforeDelete = hook(&Impl::substanceBeforeDelete);
        r.beforeCancel = [this](DataSet &) { cancelIfEditing(ds("tblSubstance_Macro")); };
        r.afterCancel = refresh;
    }
    {
        DataSetRules &r = ds("tblSubstance_Macro").rules();
        r.beforeEdit = [this](DataSet &) {
            // Editing a macro row puts the current substance into edit, so the substance's post or
            // cancel covers both.
            DataSet &substances = ds("tblSubstances");
            if (hasCurrentRow(substances)) {
                substances.edit();
            }
        };
        r.afterCancel = refresh;
    }

    // Locations and their water bodies.
    {
        DataSet &locations = ds("tblLocations");
        generic(locations);
        // The location editor deletes through this data set: the in-use check applies here too.
        locations.rules().beforeDelete = hook(&Impl::locationDelete);
        locations.rules().setOnChange(QStringLiteral("SedimentCode"), hook(&Impl::joinRefresh));
    }
    // Deleting through the join applies the same location checks.
    ds("qryLocationWaterBody").rules().beforeDelete = hook(&Impl::locationDelete);
    {
        DataSetRules &r = ds("tblLocationxWaterBody").rules();
        r.beforeEdit = hook(&Impl::linkBeforeEdit);
        r.beforePost = hook(&Impl::linkBeforePost);
        // The remembered water body is cleared once the link is saved.
        r.afterPost = [this](DataSet &) { state().previousWaterBody.clear(); };
        r.beforeDelete = [this](DataSet &x) {
            if (guards()) {
                linkLockCheck(x);
                askDelete(dm);
            }
        };
        r.afterCancel = [this](DataSet &x) {
            state().previousWaterBody.clear();
            afterCancel(x);
        };
        r.setValidator(QStringLiteral("WaterBodyCode"), check(&Impl::linkWaterBodyValidate));
        r.setOnChange(QStringLiteral("WaterBodyCode"), hook(&Impl::joinRefresh));
        r.setOnChange(QStringLiteral("HydrologyCode"), hook(&Impl::joinRefresh));
    }
    generic(ds("tblWaterBodies"));
    ds("tblWaterBodies").rules().beforeDelete = hook(&Impl::waterBodyDelete);
    generic(ds("tblSediment"));
    ds("tblSediment").rules().beforeDelete = hook(&Impl::sedimentBeforeDelete);

    // Sediment layers and building blocks.
    for (const char *name : {"tblSedimentxBuildingBlock", "tblSedimentxBuildingBlockLoop"}) {
        // Only the first layer data set refuses its post while the segment check is busy.
        const bool first = QLatin1String(name) == QLatin1String("tblSedimentxBuildingBlock");
        DataSetRules &r = ds(name).rules();
        r.beforeInsert = hook(&Impl::sedimentLock);
        r.afterInsert = hook(&Impl::layerDefaults);
        r.beforeEdit = hook(&Impl::sedimentLock);
        r.beforePost = [this, first](DataSet &x) {
            if (first && state().segmentCheckBusy) {
                throw SilentAbort();
            }
            beforePost(x);
        };
        r.beforeDelete = [this](DataSet &x) {
            if (guards()) {
                sedimentLock(x);
                askDelete(dm);
            }
        };
        r.afterCancel = refresh;
        r.setValidator(QStringLiteral("NumberOfSegments"), check(&Impl::segmentTotal));
    }
    generic(ds("tblBuildingBlocks"));
    ds("tblBuildingBlocks").rules().afterInsert = hook(&Impl::buildingBlockDefaults);
    ds("tblBuildingBlocks").rules().beforeDelete = hook(&Impl::buildingBlockDelete);

    // Application schemes and applications.
    generic(ds("tblApplicationSchemes"), false);
    generic(ds("tblSchemes"));
    {
        DataSetRules &r = ds("tblApplications").rules();
        r.beforeInsert = hook(&Impl::schemeLock);
        r.afterInsert = hook(&Impl::applicationDefaults);
        r.beforeEdit = hook(&Impl::schemeLock);
        r.beforePost = hook(&Impl::beforePost);
        r.beforeDelete = [this](DataSet &x) {
            if (guards()) {
                schemeLock(x);
                askDelete(dm);
            }
        };
        r.afterCancel = refresh;
        // Changing Rate or PercOfRate recomputes DriftDeposition, and changing DriftDeposition
        // recomputes PercOfRate.
        r.setOnChange(QStringLiteral("Rate"), hook(&Impl::driftFromRate));
        r.setOnChange(QStringLiteral("PercOfRate"), hook(&Impl::driftFromRate));
        r.setOnChange(QStringLiteral("DriftDeposition"), hook(&Impl::percentageFromDrift));
        r.setValidator(QStringLiteral("DateOfApplication"), check(&Impl::applicationDate));
    }

    // Hydrology, meteo and the remaining tables.
    for (const char *name : {"tblHydrologyWatercourse", "tblHydrologyPond", "tblMeteoStationsMD",
                             "tblMeteoDataMD", "tblMeteoData"}) {
        // These tables get only the generic checks.
        generic(ds(name));
    }
    generic(ds("tblMeteoStations"));
    ds("tblMeteoStations").rules().afterInsert = hook(&Impl::meteoStationDefaults);
    {
        DataSetRules &r = ds("tblHydrologyOutput").rules();
        // The curve limit is checked before insert, and each CurveDate must lie inside the run's
        // period.
        r.beforeInsert = hook(&Impl::tooManyCurves);
        r.setValidator(QStringLiteral("CurveDate"), check(&Impl::curveDate));
    }
    for (const char *name : {"tblInitialConcSediment", "tblInitialConcWL"}) {
        // These tables only reload their stored values after a cancel.
        ds(name).rules().afterCancel = refresh;
    }
}

// Impl stores the three references as given. Nothing is copied.
EditRules::EditRules(TdmKeldar &dm, runs::Recycler &recycler, const Clock &clock)
    : d(new Impl{dm, recycler, clock})
{
}

EditRules::~EditRules() = default;

void EditRules::install()
{
    // The callbacks capture d, so this EditRules must stay alive while the data sets can fire
    // them.
    d->install();
}

// These wrappers expose the generic checks to callers outside the installed rules.
void EditRules::tblBeforeInsert(DataSet &ds)
{
    d->beforeInsert(ds);
}
void EditRules::tblBeforeEdit(DataSet &ds)
{
    d->beforeEdit(ds);
}
void EditRules::tblBeforePost(DataSet &ds)
{
    d->beforePost(ds);
}
void EditRules::tblBeforeDelete(DataSet &ds)
{
    d->beforeDelete(ds);
}
void EditRules::tblAfterCancel(DataSet &ds)
{
    d->afterCancel(ds);
}

std::unique_ptr<EditRules> install(TdmKeldar &dm, runs::Recycler &recycler, const Clock &clock)
{
    // Creates the rules and installs them at once. The caller must keep the returned object alive
    // for as long as the data sets are used.
    auto rules = std::make_unique<EditRules>(dm, recycler, clock);
    rules->install();
    return rules;
}

} // namespace keldar::db
