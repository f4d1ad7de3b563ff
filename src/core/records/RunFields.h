#pragma once

#include "core/database/SqlUtil.h"
#include "core/records/RecordKinds.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::records {

/// A field of one of a run's records, named as `KIND.FIELD` or `KIND.CHILD.N.FIELD`
/// (`substance.DT50WatRef`, `scheme.event.1.Rate`, `run.EndDate`).
struct RunField
{
    QString name; ///< as given
    const RecordKind *kind = nullptr;
    const ChildKind *child = nullptr;
    int number = 0;
    QStringList tables; ///< the table(s) that hold the field
    QString column;
};

/// Reads the named fields of runs, without moving any data set of the module.
class RunFieldReader
{
public:
    explicit RunFieldReader(db::TdmKeldar &dm);

    /// The field a name stands for; RecordUsageError for a name that is not a field of a run's
    /// records.
    RunField field(const QString &name) const;
    /// The value of `field` for run `runId`; null when the run has no such record or row.
    QVariant value(const RunField &field, const QString &runId);
    /// The value as the windows show it (numbers shortest, dates dd-mm-yyyy).
    static QString text(const QVariant &value);

private:
    QVariant scalar(const QString &text, const std::vector<QVariant> &binds);
    QVariant keyOf(const RecordKind &kind, const QString &runId);

    db::TdmKeldar &m_dm;
    db::sql::StatementCache m_statements;
};

} // namespace keldar::records
