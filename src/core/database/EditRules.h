#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace keldar::runs {
class Recycler;
}

namespace keldar::db {

class Clock;
class DataSet;
class TdmKeldar;

/// The texts of the editing rules' messages.
namespace messages {
inline const QString locked =
    QStringLiteral("Record is locked because it is a MIRLE or other predefined input");
inline const QString substanceLocked =
    QStringLiteral("Record is locked because it is not a KELDAR defined substance");
inline const QString deleteQuestion = QStringLiteral("Delete record ?");
inline const QString saveQuestion = QStringLiteral("Save the changed information ?");
inline const QString waterBodyInUse =
    QStringLiteral("Water body is in use by a Run, please delete Run first");
inline const QString sedimentInUse =
    QStringLiteral("Sediment is in use by a Location, please delete Location first");
inline const QString locationInUse =
    QStringLiteral("Location is in use by a Run, please delete Run first");
inline const QString substanceInUse =
    QStringLiteral("Substance is in use by a Project, please delete Project first");
inline const QString buildingBlockInUse =
    QStringLiteral("Building block is in use by a Sediment, please delete Sediment first");
inline const QString tooManyCurves = QStringLiteral("Only 5 time curves for hydrology are allowed");
inline const QString badApplicationDate = QStringLiteral("Not a valid application date ");
inline const QString tooManySegments =
    QStringLiteral("Total amount of segments should not be over: ");
inline const QString curveDateTooEarly = QStringLiteral(" ,curve date is before startdate: ");
inline const QString curveDateTooLate = QStringLiteral(" ,curve date is after enddate: ");
inline const QString cannotCreate = QStringLiteral("Cannot create ");
inline const QString changedUnderneath =
    QStringLiteral("This record was changed by another program after it was read.\n"
                   "Overwrite those changes with yours ?");
/// The question before a changed link of a location moves the runs that use it.
QString moveRunsQuestion(qint64 runs, const QString &location, const QString &from,
                         const QString &to);
/// The refusal of a second link of a location to the same water body.
QString waterBodyAlreadyLinked(const QString &location, const QString &waterBody);
} // namespace messages

// --- shared checks (also called by windows and services) -----------------------------------
// A check that refuses shows its message through the module's prompter and throws SilentAbort.

/// Whether `code` is already the key of a row of `table`, compared as the key column compares
/// (codes that differ only in case are one code). Windows ask before they write a new record, so
/// a taken code gives their own message rather than the database's.
bool CodeExists(TdmKeldar &dm, const QString &table, const QString &keyColumn, const QVariant &code);
/// Refuses when `ds` has a column "Locked" that is true on its current row.
void CheckRecordLocked(TdmKeldar &dm, DataSet &ds);
/// Refuses when `ds` is the detail of a master whose current row has "Locked" true.
void CheckMasterLocked(TdmKeldar &dm, DataSet &ds);
/// Copies the Focus mark of the current project into the module state; refuses when it is set.
void CheckFocusProject(TdmKeldar &dm);
/// Copies the Focus mark of the current project into the module state and returns it.
bool RefreshFocusFlag(TdmKeldar &dm);
/// Forgets the Focus mark (the run browser has closed).
void ClearFocusFlag(TdmKeldar &dm);
/// `Locked` of the current run of qryRuns (false without one).
bool RunIsLocked(TdmKeldar &dm);
/// Sets ModificationDate of the data set's edited row to the clock's present date and time; a
/// failure is shown as a short message and the operation goes on.
void StampModificationDate(TdmKeldar &dm, DataSet &ds, const Clock &clock);
/// Asks the save question; when the fields this edit changes were changed in the database since
/// they were read, asks again before overwriting them. Yes: returns. No: runs `onNo`, then refuses with the edit cancelled.
/// Cancel: refuses with the edit kept open.
void SaveQuestion(TdmKeldar &dm, DataSet &ds, const std::function<void()> &onNo = {});

/// The editing rules of the scenario database, hooked into the data sets of `TdmKeldar`: they
/// protect standard (Locked) records and Focus projects, ask before saving and deleting, refuse
/// deletes of records still in use, keep dependent values consistent and fill new records.
/// Deleting a project or a run also removes its dependent rows, in one transaction. Folders of
/// deleted projects go to `recycler`; modification stamps come from `clock`. The object must
/// outlive the module's use of the data sets (the hooks refer to it).
class EditRules
{
public:
    EditRules(TdmKeldar &dm, runs::Recycler &recycler, const Clock &clock);
    ~EditRules();
    EditRules(const EditRules &) = delete;
    EditRules &operator=(const EditRules &) = delete;

    /// Wires every rule to its data sets (replacing the hooks they had).
    void install();

    // Generic handlers shared by many data sets.
    void tblBeforeInsert(DataSet &ds);
    void tblBeforeEdit(DataSet &ds);
    void tblBeforePost(DataSet &ds);
    void tblBeforeDelete(DataSet &ds);
    void tblAfterCancel(DataSet &ds);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// Makes the rules and installs them.
std::unique_ptr<EditRules> install(TdmKeldar &dm, runs::Recycler &recycler, const Clock &clock);

} // namespace keldar::db
