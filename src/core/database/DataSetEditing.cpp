/*
 * Implements editing a DataSet row and writing it back to its table. insert and edit copy a row
 * into m_buffer and switch the state. setValue and its variants pass each value through normalise,
 * checkRange and the column's validate and changed rules before storing it in the buffer. post
 * writes the buffer with an INSERT or UPDATE and copies it into m_rows, while cancel and
 * discardEdit drop it. Rule hooks run around each step, signals are emitted only while m_quiet is
 * unset, and notifyDetails re-points linked detail datasets; rows are found in the table by the
 * key built in keyOfRow.
 */
#include "core/database/DataSet.h"
#include "core/database/DataSetDetail.h"
#include "core/database/SqlUtil.h"
#include "core/shell/Numbers.h"

#include <QSqlQuery>
#include <cmath>

// Editing and writing of DataSet: the edit buffer, assignments with their checks, post, cancel,
// delete and the SQL they run.

namespace keldar::db {

using namespace detail;

// --- editing -----------------------------------------------------------------------------

DataSet::Snapshot DataSet::snapshot() const
{
    // Captures the position and state so that insert can restore them if the new row is dropped.
    return {m_current, m_bof, m_eof, m_state};
}

void DataSet::runHook(const DataSetRules::Hook &hook)
{
    // Unset hooks are skipped, so every rule is optional.
    if (hook) {
        hook(*this);
    }
}

void DataSet::setState(DataSetState s)
{
    if (m_state == s) {
        return;
    }
    m_state = s;
    if (!m_quiet) {
        emit stateChanged(s);
    }
}

void DataSet::checkBrowseMode()
{
    // Pending edits in detail datasets are posted before this dataset posts its own.
    for (DataSet *detail : m_details) {
        detail->checkBrowseMode();
    }
    if (isEditing()) {
        post();
    }
}

void DataSet::discardEdit()
{
    // An unposted insert still occupies a row in m_rows and m_rowIds, so that row is removed and
    // the position saved by insert is restored; an edit only needs its buffer dropped.
    if (m_state == DataSetState::Insert && m_current >= 0) {
        const int row = m_current;
        m_rows.erase(m_rows.begin() + row);
        m_rowIds.erase(m_rowIds.begin() + row);
        m_current = m_beforeInsert.current;
        m_bof = m_beforeInsert.bof;
        m_eof = m_beforeInsert.eof;
        if (!m_quiet) {
            emit rowRemoved(row);
        }
    }
    m_buffer.clear();
    if (isEditing()) {
        setState(DataSetState::Browse);
    }
}

void DataSet::insert()
{
    requireOpen();
    requireWritable();
    checkBrowseMode();
    runHook(m_rules.beforeInsert);
    // The snapshot is taken after any pending edit is posted and beforeInsert has run, so a failed
    // insert returns to the row that was current then.
    m_beforeInsert = snapshot();
    // The new row starts with one null per column and a rowid of -1 until writeInsert stores the
    // real one.
    Row row(at(columnCount()));
    m_rows.push_back(row);
    m_rowIds.push_back(-1);
    m_buffer = row;
    m_current = recordCount() - 1;
    m_bof = m_eof = false;
    setState(DataSetState::Insert);
    if (!m_quiet) {
        emit rowInserted(m_current);
        emit currentChanged();
    }
    // If linking to the master or afterInsert throws, the blank row is removed again, listeners
    // and details are told, and the error is passed on.
    try {
        notifyDetails();
        if (m_master) {
            // Each detail column in m_links takes the master's current value, with validate and
            // changed rules skipped.
            for (const auto &[detailColumn, masterColumn] : m_links) {
                assign(checkedColumn(detailColumn), m_master->value(masterColumn), false);
            }
        }
        runHook(m_rules.afterInsert);
    } catch (...) {
        discardEdit();
        if (!m_quiet) {
            emit currentChanged();
        }
        notifyDetails();
        throw;
    }
}

void DataSet::edit()
{
    // Calling edit while already editing or inserting does nothing, so the buffer keeps its
    // changes.
    if (isEditing()) {
        return;
    }
    requireCurrent();
    requireWritable();
    runHook(m_rules.beforeEdit);
    // m_rows keeps the row as read until post; writeUpdate and changedUnderneath compare the
    // buffer against it.
    m_buffer = m_rows[at(m_current)];
    setState(DataSetState::Edit);
    try {
        runHook(m_rules.afterEdit);
    } catch (...) {
        discardEdit();
        throw;
    }
}

QVariant DataSet::normalise(int column, const QVariant &value) const
{
    // Converts a value to the stored form for the column's kind, or throws FieldValueError. Null
    // becomes null, and so does an empty string for any kind but Text and Other.
    const ColumnInfo &info = m_columns[at(column)];
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty() &&
                           info.kind != ColumnKind::Text && info.kind != ColumnKind::Other)) {
        return {};
    }
    switch (info.kind) {
    case ColumnKind::Text: {
        QString text = value.typeId() == QMetaType::QDateTime
                           ? value.toDateTime().toString(isoFormat)
                           : value.toString();
        // A width of zero or less means no limit; with width 5, "abcdefgh" is stored as "abcde".
        if (info.width > 0 && text.size() > info.width) {
            text.truncate(info.width);
        }
        return text;
    }
    case ColumnKind::Integer: {
        if (value.typeId() == QMetaType::QString) {
            const auto parsed = shell::parseInteger(value.toString().trimmed().toStdString());
            if (!parsed) {
                throw FieldValueError(
                    QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
            }
            return QVariant(static_cast<qlonglong>(*parsed));
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Non-string values must be whole with magnitude at most 9.2e18: 3.0 becomes 3, 3.5 is
        // rejected.
        if (!ok || d != std::floor(d) || std::abs(d) > 9.2e18) {
            throw FieldValueError(
                QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        }
        return QVariant(static_cast<qlonglong>(d));
    }
    case ColumnKind::Double: {
        if (value.typeId() == QMetaType::QString) {
            const auto parsed = shell::parseDouble(value.toString().trimmed());
            if (!parsed) {
                throw FieldValueError(QStringLiteral("'%1' is not a valid floating point value")
                                          .arg(value.toString()));
            }
            return *parsed;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        // NaN and infinities are rejected.
        if (!ok || !std::isfinite(d)) {
            throw FieldValueError(
                QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        }
        return d;
    }
    case ColumnKind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            // A string is true for "true" or "yes" in any case, or a non-zero integer, so "Yes"
            // and "2" store 1 while "no" and "abc" store 0.
            return (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                    t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                    t.toLongLong() != 0)
                       ? 1
                       : 0;
        }
        return value.toBool() ? 1 : 0;
    case ColumnKind::DateTime: {
        // Every accepted form ends as isoFormat text. A QDateTime keeps its date and clock time,
        // and its zone is replaced by UTC without conversion.
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            return QDateTime(dt.date(), dt.time(), Qt::UTC).toString(isoFormat);
        }
        if (value.typeId() == QMetaType::QDate) {
            return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC).toString(isoFormat);
        }
        // Stored ISO text is tried first, then the day-month-year forms in the listed order.
        if (const auto parsed = parseStoredDateTime(value.toString())) {
            return parsed->toString(isoFormat);
        }
        // The short date form the grids and edits show (dd-mm-yyyy, optionally with the time).
        const QString shown = value.toString().trimmed();
        for (const QString &format :
             {QStringLiteral("dd-MM-yyyy"), QStringLiteral("d-M-yyyy"),
              QStringLiteral("dd-MM-yyyy HH:mm:ss"), QStringLiteral("dd-MM-yyyy HH:mm")}) {
            const QDateTime typed = QDateTime::fromString(shown, format);
            if (typed.isValid()) {
                return QDateTime(typed.date(), typed.time(), Qt::UTC).toString(isoFormat);
            }
        }
        throw FieldValueError(
            QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
    }
    case ColumnKind::Other:
        break;
    }
    return value;
}

void DataSet::checkRange(int column, const QVariant &value) const
{
    const ColumnInfo &info = m_columns[at(column)];
    // Only non-null Integer and Double values with a range are checked, as doubles against
    // whichever bound is set; with a minimum of 0, the value -1 throws.
    if (value.isNull() || !info.hasRange() ||
        (info.kind != ColumnKind::Integer && info.kind != ColumnKind::Double)) {
        return;
    }
    const double v = value.toDouble();
    if ((info.minValue && v < *info.minValue) || (info.maxValue && v > *info.maxValue)) {
        throw FieldValueError(rangeMessage(info, v));
    }
}

void DataSet::assign(int column, const QVariant &value, bool withRules)
{
    requireEditing();
    // Rules therefore see the normalised value, and a validate rule that throws leaves the buffer
    // untouched.
    const QVariant stored = normalise(column, value);
    checkRange(column, stored);
    const ColumnInfo &info = m_columns[at(column)];
    const QString key = info.name.toLower();
    if (withRules) {
        if (const auto v = m_rules.validate.find(key); v != m_rules.validate.end() && v->second) {
            v->second(*this, stored);
        }
    }
    // Changed rules run only when withRules is set. The new value is already in the buffer while
    // the rule runs, so it can read it and set other fields.
    const auto c = withRules ? m_rules.changed.find(key) : m_rules.changed.end();
    if (c != m_rules.changed.end() && c->second) {
        // A hook that fails half way (after it has set other fields) leaves the whole row as
        // it was.
        auto before = m_buffer;
        m_buffer[at(column)] = stored;
        try {
            c->second(*this);
        } catch (...) {
            m_buffer = std::move(before);
            throw;
        }
    } else {
        m_buffer[at(column)] = stored;
    }
    if (!m_quiet) {
        emit fieldChanged(info.name);
        emit rowChanged(m_current);
    }
}

void DataSet::setValue(const QString &column, const QVariant &value)
{
    assign(checkedColumn(column), value, true);
}

void DataSet::setValueAt(int column, const QVariant &value)
{
    // Out-of-range indexes are rejected here because assign indexes m_columns without a check.
    if (column < 0 || column >= columnCount()) {
        throw DbError(QStringLiteral("%1: column %2 does not exist").arg(m_name).arg(column));
    }
    assign(column, value, true);
}

void DataSet::setValueNoRules(const QString &column, const QVariant &value)
{
    // Skips validate and changed rules, but normalisation and the range check still apply.
    assign(checkedColumn(column), value, false);
}

void DataSet::post()
{
    if (!isEditing()) {
        return;
    }
    try {
        runHook(m_rules.beforePost);
    } catch (const SilentAbort &abort) {
        if (abort.cancelEdit()) {
            cancel();
        }
        throw;
    }
    if (!isEditing()) {
        return; // a hook ended the edit itself
    }
    // If the write throws, the state stays Edit or Insert with the buffer intact, so the user can
    // correct it and post again.
    const bool inserting = m_state == DataSetState::Insert;
    if (inserting) {
        writeInsert();
    } else {
        writeUpdate();
    }
    // The buffer, refreshed with database defaults after an insert, replaces the stored row only
    // once the write succeeded.
    m_rows[at(m_current)] = m_buffer;
    m_buffer.clear();
    setState(DataSetState::Browse);
    if (!m_quiet) {
        emit rowChanged(m_current);
        emit currentChanged();
    }
    // Details whose link values stayed the same keep their rows and any pending edit: a rule
    // of a detail may post its master half way through its own post.
    notifyDetails(true);
    runHook(m_rules.afterPost);
}

void DataSet::cancel()
{
    if (!isEditing()) {
        return;
    }
    // beforeCancel may throw to keep the edit open.
    runHook(m_rules.beforeCancel);
    const bool wasInsert = m_state == DataSetState::Insert;
    discardEdit();
    if (!m_quiet) {
        emit currentChanged();
        if (!wasInsert && m_current >= 0) {
            emit rowChanged(m_current);
        }
    }
    // Only a dropped insert moves the current row, so only then do the details need re-pointing.
    if (wasInsert) {
        notifyDetails();
    }
    runHook(m_rules.afterCancel);
}

void DataSet::remove()
{
    // Cancelling an unposted insert removes it without touching the database.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    requireCurrent();
    runHook(m_rules.beforeDelete);
    // If the DELETE throws, nothing in memory has changed yet.
    writeDelete();
    const int row = m_current;
    m_buffer.clear();
    m_rows.erase(m_rows.begin() + row);
    m_rowIds.erase(m_rowIds.begin() + row);
    setState(DataSetState::Browse);
    // The cursor keeps its index, or moves to the new last row; removing row 4 of rows 0 to 4
    // leaves row 3 current.
    m_current = m_rows.empty() ? -1 : std::min(row, recordCount() - 1);
    m_bof = m_eof = m_rows.empty();
    if (!m_quiet) {
        emit rowRemoved(row);
        emit currentChanged();
    }
    notifyDetails();
    runHook(m_rules.afterDelete);
}

// --- writing -----------------------------------------------------------------------------

namespace {

/// The WHERE condition that finds a row by `key`; its values are appended to `binds`.
QString keyCondition(const std::vector<std::pair<QString, QVariant>> &key,
                     std::vector<QVariant> &binds)
{
    // Each key column adds "name = ?", with rowid left unquoted, joined with AND. The values go to
    // the end of binds, after any SET values already there, matching the placeholder order.
    QStringList where;
    for (const auto &[column, value] : key) {
        where << (column == QLatin1String("rowid") ? column : sql::quoteName(column)) +
                     QStringLiteral(" = ?");
        binds.push_back(value);
    }
    return where.join(QStringLiteral(" AND "));
}

} // namespace

std::vector<std::pair<QString, QVariant>> DataSet::keyOfRow(int row) const
{
    // The primary key as read (so a key changed in the edit still finds its row); the rowid
    // for tables without a key, or a row whose key is incomplete.
    std::vector<std::pair<QString, QVariant>> key;
    for (const QString &column : m_updateKey) {
        const int index = columnIndex(column);
        const QVariant value = index >= 0 ? m_rows[at(row)][at(index)] : QVariant();
        // For a table dataset, a null key value drops the whole key in favour of the rowid. SQL
        // datasets keep nulls and never fall back to the rowid.
        if (value.isNull() && !m_isSql) {
            key.clear();
            break;
        }
        key.emplace_back(column, value);
    }
    if (key.empty() && !m_isSql) {
        key.emplace_back(QStringLiteral("rowid"), m_rowIds[at(row)]);
    }
    return key;
}

bool DataSet::isReadOnly() const
{
    // An open SQL dataset without an update key is read-only, since its rows could not be located
    // for writing.
    return m_table.isEmpty() || !m_writable || (m_isSql && isOpen() && m_updateKey.isEmpty());
}

void DataSet::requireWritable() const
{
    if (isReadOnly()) {
        throw DbError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    }
}

void DataSet::writeInsert()
{
    requireWritable();
    QStringList names, marks;
    std::vector<QVariant> binds;
    for (int i = 0; i < columnCount(); ++i) {
        const ColumnInfo &info = m_columns[at(i)];
        // Null fields and columns absent from m_tableInfo are left out so the database fills them;
        // if none remain, DEFAULT VALUES is used.
        if (m_buffer[at(i)].isNull() || !m_tableInfo.count(info.name.toLower())) {
            continue;
        }
        names << sql::quoteName(info.name);
        marks << QStringLiteral("?");
        binds.push_back(m_buffer[at(i)]);
    }
    const QString text =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sql::quoteName(m_table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(sql::quoteName(m_table), names.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    QSqlQuery &query = m_statements.exec(m_db, text, binds);
    // lastInsertId is read before finish releases the query.
    const qint64 rowId = query.lastInsertId().toLongLong();
    query.finish();
    // SQL datasets keep the buffer as written, and their rowid entry stays -1.
    if (m_isSql) {
        return;
    }
    m_rowIds[at(m_current)] = rowId;
    // Read the row back so that column defaults of the database show.
    QSqlQuery &back = m_statements.exec(
        m_db, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(sql::quoteName(m_table)),
        {rowId});
    // Values are copied by position from SELECT *.
    if (back.next()) {
        for (int i = 0; i < columnCount(); ++i) {
            m_buffer[at(i)] = back.value(i);
        }
    }
    back.finish();
}

void DataSet::writeUpdate()
{
    requireWritable();
    QStringList sets;
    std::vector<QVariant> binds;
    const Row &original = m_rows[at(m_current)];
    for (int i = 0; i < columnCount(); ++i) {
        const ColumnInfo &info = m_columns[at(i)];
        // Only table columns whose value differs from the row as read are set, so an edit that
        // changed nothing writes nothing.
        if (!m_tableInfo.count(info.name.toLower()) || !differs(original[at(i)], m_buffer[at(i)])) {
            continue;
        }
        sets << sql::quoteName(info.name) + QStringLiteral(" = ?");
        binds.push_back(m_buffer[at(i)]);
    }
    if (sets.isEmpty()) {
        return;
    }
    // The key is taken from the unedited row, and its values are bound after the SET values.
    const QString where = keyCondition(keyOfRow(m_current), binds);
    QSqlQuery &query =
        m_statements.exec(m_db,
                          QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(sql::quoteName(m_table), sets.join(QStringLiteral(", ")),
                                   where),
                          binds);
    const int affected = query.numRowsAffected();
    query.finish();
    // No affected row means the key no longer matches any row in the table.
    if (affected == 0) {
        throw DbError(QStringLiteral("%1: The record to update was not found; it may have been "
                                     "changed or deleted by another user.")
                          .arg(m_name));
    }
}

QStringList DataSet::changedUnderneath() const
{
    // Rereads the current database values of the columns this edit changed and returns the names
    // of those that differ from the row as first read. The list is empty when not editing, when
    // nothing changed, or when the row is gone.
    if (m_state != DataSetState::Edit || m_current < 0 || isReadOnly()) {
        return {};
    }
    const Row &original = m_rows[at(m_current)];
    QStringList selected;
    std::vector<int> indexes;
    for (int i = 0; i < columnCount(); ++i) {
        const ColumnInfo &info = m_columns[at(i)];
        if (m_tableInfo.count(info.name.toLower()) && differs(original[at(i)], m_buffer[at(i)])) {
            selected << sql::quoteName(info.name);
            indexes.push_back(i);
        }
    }
    if (indexes.empty()) {
        return {};
    }
    std::vector<QVariant> binds;
    const QString where = keyCondition(keyOfRow(m_current), binds);
    QSqlQuery query = sql::run(m_db,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                   .arg(selected.join(QStringLiteral(", ")),
                                        sql::quoteName(m_table), where),
                               binds);
    QStringList changed;
    if (!query.next()) {
        return changed;
    }
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const int i = indexes[k];
        // Result position k belongs to column indexes[k], since the SELECT list was built in the
        // same order.
        if (differs(original[at(i)], query.value(static_cast<int>(k)))) {
            changed << m_columns[at(i)].name;
        }
    }
    return changed;
}

void DataSet::writeDelete()
{
    requireWritable();
    std::vector<QVariant> binds;
    // Only the table row is deleted here; remove drops the in-memory row after this succeeds.
    const QString where = keyCondition(keyOfRow(m_current), binds);
    m_statements
        .exec(m_db,
              QStringLiteral("DELETE FROM %1 WHERE %2")
                  .arg(sql::quoteName(m_table), where),
              binds)
        .finish();
}

} // namespace keldar::db
