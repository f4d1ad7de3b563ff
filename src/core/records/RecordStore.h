#pragma once

#include "core/records/RecordKinds.h"
#include "core/shell/Errors.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace keldar::db {
class Clock;
class DataSet;
class TdmKeldar;
struct ColumnInfo;
} // namespace keldar::db

namespace keldar::records {

/// A request that names no record or field of the database, or a value of the wrong form (not a
/// number, not a date): the command line is wrong.
class RecordUsageError : public keldar::Error
{
public:
    using Error::Error;
};

/// A change the editing rules refused; `message` is the window's message (range, lock, rule),
/// `field` the field it concerns ("" for the record as a whole).
class RecordRefused : public keldar::Error
{
public:
    RecordRefused(QString field, const QString &message) : Error(message), m_field(std::move(field))
    {
    }
    const QString &field() const { return m_field; }

private:
    QString m_field;
};

/// The prompter of the record commands: keeps every message the rules show (the commands print
/// them), answers the save question with Yes and the delete question with Yes only when deletes
/// are confirmed beforehand.
class MessageLog : public Prompter
{
public:
    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override;

    bool confirmDeletes = false;
    /// Set when a delete question was answered No.
    bool deleteDeclined = false;
    QStringList messages;
    /// The last message since `mark`, "" when none was shown.
    QString lastSince(qsizetype mark) const
    {
        return messages.size() > mark ? messages.back() : QString();
    }
};

/// One field of a shown record.
struct FieldValue
{
    QString name;
    QVariant value; ///< as stored (dates as QDateTime)
    QString text;   ///< as the windows show it
    QString unit;
    std::optional<double> minimum, maximum;
};

/// One row of a record's children.
struct ChildRow
{
    QString child;
    int number = 0; ///< 1-based
    std::vector<FieldValue> fields;
};

struct RecordView
{
    QString kind;
    QString key;
    std::vector<FieldValue> fields;
    std::vector<ChildRow> children;
};

/// FIELD=VALUE of a command line; FIELD may be CHILD.N.FIELD.
struct Assignment
{
    QString field;
    QString value;
};
/// Splits "FIELD=VALUE"; throws RecordUsageError without '='.
Assignment parseAssignment(const QString &text);

/// The value typed for a column, converted as the windows take it: numbers in the program's
/// notation, dates as dd-mm-yyyy (or yyyy-mm-dd, with an optional time), booleans as
/// yes/no/true/false/1/0. Throws RecordUsageError naming `field` for a value of the wrong form.
QVariant typedValue(const db::ColumnInfo &column, const QString &field, const QString &text);

/// Shows, changes, makes and deletes the records of the scenario database through the data sets
/// of the database module, so that every rule of the windows applies: ranges, locks and Focus
/// projects, the save and delete questions (answered by the MessageLog), refusals of deletes of
/// records in use, and the dependent updates. Every change is one transaction: a refusal or an
/// error leaves the database as it was. The editing rules must be installed on `dm`, whose
/// prompter must be `log`.
class RecordStore
{
public:
    RecordStore(db::TdmKeldar &dm, MessageLog &log, const db::Clock &clock);

    RecordView show(const RecordKind &kind, const QString &key);
    void set(const RecordKind &kind, const QString &key, const std::vector<Assignment> &changes);
    /// A new record `key`: a copy of `fromKey` with its children when given, else with the
    /// window's defaults; then `changes`. Returns the key as stored.
    QString create(const RecordKind &kind, const QString &key, const QString &fromKey,
                   const std::vector<Assignment> &changes);
    void remove(const RecordKind &kind, const QString &key);
    /// A new run `runId` in project `projectName`, made as the run browser makes it: a new run
    /// with its sub-project, or a copy of run `fromRunId` of that project; then `changes`.
    void createRun(const QString &runId, const QString &projectName, const QString &fromRunId,
                   const std::vector<Assignment> &changes);

private:
    struct Target;
    db::DataSet &position(const RecordKind &kind, const QString &key);
    void positionRun(const QString &runId);
    std::vector<Target> resolve(const RecordKind &kind, db::DataSet &main,
                                const std::vector<Assignment> &changes);
    void apply(const RecordKind &kind, db::DataSet &main, const std::vector<Target> &targets);
    void afterChanges(const RecordKind &kind, db::DataSet &main,
                      const std::vector<Target> &targets);
    void checkNewKey(const RecordKind &kind, db::DataSet &ds, const QString &key);
    void copyChildren(const RecordKind &kind, const QString &fromKey, const QString &key);
    [[noreturn]] void refused(const QString &field, qsizetype mark);

    db::TdmKeldar &m_dm;
    MessageLog &m_log;
    const db::Clock &m_clock;
};

} // namespace keldar::records
