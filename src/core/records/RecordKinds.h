#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace keldar::records {

/// A list of rows that belongs to a record (a scheme's spray events, a sediment's layers), shown
/// and addressed as CHILD.N.FIELD with N counted from 1 in the order the windows list them.
struct ChildKind
{
    QString name;       ///< "event"
    QString dataSet;    ///< the module's data set the windows edit the rows through
    QString linkColumn; ///< the column that holds the owner's key
    /// The rows are the detail of the owner's data set; otherwise the data set is filtered on
    /// the link column.
    bool isDetail = true;
};

/// A kind of record the command line edits: the name users see, the data set of the window that
/// edits it (so that its rules apply), its key and its children.
struct RecordKind
{
    QString name;       ///< "water-body"
    QStringList dataSets; ///< the data set(s) that hold such records, searched in this order
    QString keyColumn;
    QString nameColumn;     ///< the record's name, "" when it has none
    QString copyNamePrefix; ///< put before the name of a copy, as the window's copy does
    std::vector<ChildKind> children;
    bool integerKey = false;

    const ChildKind *child(const QString &childName) const;
};

/// Every kind, in the order the help lists them.
const std::vector<RecordKind> &recordKinds();
/// The kind of that name (case-insensitive); nullptr when there is none.
const RecordKind *findKind(const QString &name);
/// "project (Name), run (RunID), ..." for the help and for messages.
QString kindList();

/// The unit the windows show beside a field ("m", "mg/L"); empty when they show none.
QString unitOf(const QString &table, const QString &column);

} // namespace keldar::records
