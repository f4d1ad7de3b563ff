/*
 * Implements the data set: it describes columns, reads rows into an in-memory cache, moves the
 * current row and requeries details when their master moves. `open`, `refresh` and
 * `requeryFromMaster` all go through `load`. For a table, `load` reads the table's description
 * once, builds the columns and runs the cached SELECT from `selectText`/`selectBinds`. For a SQL
 * text, it prepares the statement afresh, binds the parameters and takes the columns from the
 * result record. The cached SELECT text, the built columns and the range overrides are shared
 * state that the setters invalidate or patch. Each change of the current row ends in
 * `notifyDetails` and then the afterScroll hook.
 */
#include "core/database/DataSet.h"

#include "core/database/DataSetDetail.h"
#include "core/database/FieldCatalogue.h"
#include "core/database/SqlUtil.h"
#include "core/shell/Numbers.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <cmath>

namespace keldar::db {

using namespace detail;

namespace {

/// Completes a column from the field catalogue: kind, width, fixed range and display format.
void describeFromCatalogue(const QString &table, ColumnInfo &column)
{
    // Columns the catalogue does not know keep the kind and width guessed from their declared
    // type.
    const FieldInfo *field = findField(table, column.name);
    if (!field) {
        return;
    }
    switch (field->type) {
    case FieldType::Text:
    case FieldType::Memo:
        column.kind = ColumnKind::Text;
        break;
    case FieldType::Integer:
        column.kind = ColumnKind::Integer;
        break;
    case FieldType::Double:
        column.kind = ColumnKind::Double;
        break;
    case FieldType::Boolean:
        column.kind = ColumnKind::Boolean;
        break;
    case FieldType::DateTime:
        column.kind = ColumnKind::DateTime;
        break;
    }
    // Catalogue values replace the guessed ones: a column declared CHAR(10) that the catalogue
    // gives width 20 ends with width 20.
    column.width = field->width;
    column.minValue = field->minValue;
    column.maxValue = field->maxValue;
    column.displayFormat = field->displayFormat;
}

// Guesses by substring, and the first test that matches wins. "VARCHAR(40)" gives Text with width
// 40, "TIMESTAMP" gives DateTime, "BIGINT" gives Integer, "DOUBLE PRECISION" gives Double, and an
// empty declared type gives Other. Width is reset to 0 for every type without a size.
ColumnKind kindOfDeclaredType(const QString &declared, int &width)
{
    const QString t = declared.toUpper();
    width = 0;
    static const QRegularExpression sized(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"));
    if (const auto m = sized.match(t); m.hasMatch()) {
        width = m.captured(1).toInt();
        return ColumnKind::Text;
    }
    if (t.contains(QLatin1String("BOOL"))) {
        return ColumnKind::Boolean;
    }
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
        return ColumnKind::DateTime;
    }
    if (t.contains(QLatin1String("INT"))) {
        return ColumnKind::Integer;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM"))) {
        return ColumnKind::Double;
    }
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("MEMO"))) {
        return ColumnKind::Text;
    }
    return ColumnKind::Other;
}

// Null equals only null. Two numbers (bool counts as one) compare as doubles. A number against
// text parses the trimmed text, so " 12.0 " matches int 12, and text that does not parse matches
// nothing. Two texts compare with `cs`.
bool sameValue(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    const auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        return a.toDouble() == b.toDouble();
    }
    if (isNumber(a) || isNumber(b)) {
        const QVariant &text = isNumber(a) ? b : a;
        const QVariant &number = isNumber(a) ? a : b;
        const auto parsed = shell::parseDouble(text.toString().trimmed());
        return parsed && *parsed == number.toDouble();
    }
    return a.toString().compare(b.toString(), cs) == 0;
}

} // namespace

QString rangeMessage(const ColumnInfo &column, double value)
{
    const auto show = [&column](double v) {
        if (column.kind == ColumnKind::Integer) {
            return QString::number(static_cast<qint64>(v));
        }
        return QString::number(v, 'g', 15);
    };
    return QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
        .arg(show(value), column.name, show(column.minValue.value_or(0)),
             show(column.maxValue.value_or(0)));
}

// Private; the two factories below decide between a table data set and a SQL one.
DataSet::DataSet(QSqlDatabase db, const QString &name) : m_db(std::move(db)), m_name(name) {}

std::unique_ptr<DataSet> DataSet::forTable(QSqlDatabase db, const QString &name,
                                           const QString &table, const QStringList &orderBy)
{
    std::unique_ptr<DataSet> ds(new DataSet(std::move(db), name));
    ds->m_table = table;
    ds->m_orderBy = orderBy;
    return ds;
}

// A SQL data set starts read-only; `setUpdateTable` makes it writable again.
std::unique_ptr<DataSet> DataSet::forSql(QSqlDatabase db, const QString &name, const QString &sql)
{
    std::unique_ptr<DataSet> ds(new DataSet(std::move(db), name));
    ds->m_isSql = true;
    ds->m_writable = false;
    ds->m_sql = sql;
    return ds;
}

// Unlinks both ways, so neither the master nor the details keep a pointer to this object; the
// details stay alive without a master.
DataSet::~DataSet()
{
    if (m_master) {
        std::erase(m_master->m_details, this);
    }
    for (DataSet *detail : m_details) {
        detail->m_master = nullptr;
    }
}

// --- definition --------------------------------------------------------------------------

void DataSet::setSql(const QString &sql)
{
    // Closes first, so rows read with the old text never sit beside the new one; parameters stay
    // bound.
    close();
    m_sql = sql;
}

static QString paramKey(const QString &name)
{
    // "pCode" and ":pCode" map to the same key, ":pCode".
    return name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    m_params[paramKey(name)] = value;
}

QVariant DataSet::param(const QString &name) const
{
    const auto found = m_params.find(paramKey(name));
    return found == m_params.end() ? QVariant() : found->second;
}

void DataSet::setUpdateTable(const QString &table)
{
    // Also the source of column descriptions; `load` reads its description only while
    // `m_tableOrder` is empty.
    m_table = table;
    m_writable = true;
}

void DataSet::setFieldSource(const QString &table)
{
    m_table = table;
    m_writable = false;
}

void DataSet::setMaster(DataSet *master, const std::vector<std::pair<QString, QString>> &links)
{
    // Leaves the old master's list first, so a detail is listed under one master at most; a null
    // `master` just unlinks.
    if (m_master) {
        std::erase(m_master->m_details, this);
    }
    m_master = master;
    m_links = links;
    // The WHERE clause depends on the links, so the cached SELECT must be rebuilt.
    m_selectText.clear();
    if (m_master) {
        m_master->m_details.push_back(this);
    }
}

void DataSet::setFilter(const std::vector<std::pair<QString, QVariant>> &equalities)
{
    m_filter = equalities;
    m_selectText.clear();
    // A filter set while unfiltered or closed only takes effect on the next read.
    if (m_filtered && isOpen()) {
        refresh();
    }
}

void DataSet::setFiltered(bool on)
{
    // Setting the same value again reads nothing.
    if (m_filtered == on) {
        return;
    }
    m_filtered = on;
    m_selectText.clear();
    if (isOpen()) {
        refresh();
    }
}

// --- opening -----------------------------------------------------------------------------

void DataSet::readTableInfo(const QString &table)
{
    // Everything derived from the table is reset first, so an empty table name leaves no stale
    // description and forces the columns to be rebuilt.
    m_tableInfo.clear();
    m_tableOrder.clear();
    m_updateKey.clear();
    m_selectText.clear();
    m_columnsBuilt = false;
    if (table.isEmpty()) {
        return;
    }
    if (!sql::tableExists(m_db, table)) {
        throw DbError(QStringLiteral("The table '%1' does not exist in the database.").arg(table));
    }
    QSqlQuery info(m_db);
    // The name was checked against the database's own table list above.
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(sql::quoteName(table)))) {
        throw sql::errorOf(info, QStringLiteral("Reading the columns of '%1' failed.").arg(table));
    }
    // table_info gives the name in field 1, the declared type in field 2 and the position in the
    // primary key in field 5 (0 when not in the key). Sorting keeps a composite key's order: "B"
    // at 2 and "A" at 1 give the update key A, B.
    std::vector<std::pair<int, QString>> keys;
    while (info.next()) {
        ColumnInfo column;
        column.name = info.value(1).toString();
        column.kind = kindOfDeclaredType(info.value(2).toString(), column.width);
        describeFromCatalogue(table, column);
        if (const int pk = info.value(5).toInt(); pk > 0) {
            keys.emplace_back(pk, column.name);
        }
        // Looked up by lower-case name so result columns match regardless of case; `m_tableOrder`
        // keeps the spelling and physical order used in the SELECT.
        m_tableInfo[column.name.toLower()] = column;
        m_tableOrder.push_back(column.name);
    }
    std::sort(keys.begin(), keys.end());
    for (const auto &key : keys) {
        m_updateKey << key.second;
    }
}

// Builds the columns of a SQL result: a column named like a column of the described table takes
// that description, and any other column takes its kind from the driver's field type.
void DataSet::readColumns(const QSqlRecord &record)
{
    m_columns.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        ColumnInfo column;
        if (const auto found = m_tableInfo.find(name.toLower()); found != m_tableInfo.end()) {
            column = found->second;
        } else {
            column.name = name;
            switch (record.field(i).metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                column.kind = ColumnKind::Integer;
                break;
            case QMetaType::Double:
                column.kind = ColumnKind::Double;
                break;
            case QMetaType::QString:
                column.kind = ColumnKind::Text;
                break;
            default:
                column.kind = ColumnKind::Other;
            }
        }
        // Ranges set through `setRange`, even before opening, override the described ones.
        if (const auto range = m_rangeOverrides.find(name.toLower());
            range != m_rangeOverrides.end()) {
            column.minValue = range->second.first;
            column.maxValue = range->second.second;
        }
        m_columns.push_back(column);
    }
    indexColumns();
}

// The text is cached until a setter clears it. Each name is passed through `sql::quoteName`, and
// values are never written into it, only "?" placeholders. rowid is selected first, which is why
// `load` reads data columns at i + 1. It is also the last sort key, so rows with equal sort values
// keep a stable order.
const QString &DataSet::selectText()
{
    if (!m_selectText.isEmpty()) {
        return m_selectText;
    }
    QStringList names;
    for (const QString &name : m_tableOrder) {
        names << sql::quoteName(name);
    }
    QString text = QStringLiteral("SELECT rowid, %1 FROM %2")
                       .arg(names.join(QStringLiteral(", ")), sql::quoteName(m_table));
    QStringList where;
    // Link, filter and order names must be columns of the table, so a wrong name fails with a
    // DbError naming it rather than a SQL error.
    const auto checkedName = [this](const QString &column) {
        if (!m_tableInfo.count(column.toLower())) {
            throw DbError(
                QStringLiteral("The table '%1' has no column '%2'.").arg(m_table, column));
        }
        return sql::quoteName(column);
    };
    if (m_master) {
        for (const auto &link : m_links) {
            where << checkedName(link.first) + QStringLiteral(" = ?");
        }
    }
    if (m_filtered) {
        for (const auto &filter : m_filter) {
            where << checkedName(filter.first) + QStringLiteral(" = ?");
        }
    }
    if (!where.isEmpty()) {
        text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    QStringList order;
    for (const QString &column : m_orderBy) {
        order << checkedName(column);
    }
    order << QStringLiteral("rowid");
    text += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    m_selectText = text;
    return m_selectText;
}

// The binds must follow the placeholders of `selectText` one for one: links first (the master's
// current values), then filters, under the same conditions.
std::vector<QVariant> DataSet::selectBinds() const
{
    std::vector<QVariant> binds;
    if (m_master) {
        for (const auto &link : m_links) {
            binds.push_back(m_master->value(link.second));
        }
    }
    if (m_filtered) {
        for (const auto &filter : m_filter) {
            binds.push_back(filter.second);
        }
    }
    return binds;
}

// Both paths start from empty rows, ids and buffer, so a failing statement leaves an empty cache.
void DataSet::load()
{
    m_rows.clear();
    m_rowIds.clear();
    m_buffer.clear();
    if (!m_isSql) {
        if (m_tableOrder.empty()) {
            readTableInfo(m_table);
        }
        readColumnsFromTableInfo();
        if (m_master) {
            // Recorded before the early returns, so a later `requeryFromMaster(true)` can tell
            // whether the master's link values changed.
            m_loadedLink = masterLinkValues();
            // A master that is closed or has no current row, or any null link value, gives a
            // detail with no rows and runs no query.
            if (!m_master->isOpen() || m_master->currentIndex() < 0) {
                return;
            }
            for (const auto &link : m_links) {
                if (m_master->value(link.second).isNull()) {
                    return;
                }
            }
        }
        // The statement is kept in `m_statements` across reads; `finish` then releases the result,
        // so no read stays open.
        QSqlQuery *query = &m_statements.exec(m_db, selectText(), selectBinds(),
                                              QStringLiteral("Opening '%1' failed.").arg(m_name));
        const int n = columnCount();
        while (query->next()) {
            m_rowIds.push_back(query->value(0).toLongLong());
            Row row(at(n));
            for (int i = 0; i < n; ++i) {
                row[at(i)] = query->value(i + 1);
            }
            m_rows.push_back(std::move(row));
        }
        query->finish();
        return;
    }
    // For a SQL data set the table only describes matching columns; a missing table description is
    // read once.
    if (m_tableOrder.empty() && !m_table.isEmpty()) {
        readTableInfo(m_table);
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(m_sql)) {
        throw sql::errorOf(query, QStringLiteral("Opening '%1' failed.").arg(m_name));
    }
    // Only parameters whose name occurs in the SQL text are bound, so parameters from an earlier
    // text can stay set.
    for (const auto &[name, value] : m_params) {
        if (m_sql.contains(name)) {
            query.bindValue(name, value);
        }
    }
    if (!query.exec()) {
        throw sql::errorOf(query, QStringLiteral("Opening '%1' failed.").arg(m_name));
    }
    readColumns(query.record());
    const int n = columnCount();
    while (query.next()) {
        Row row(at(n));
        for (int i = 0; i < n; ++i) {
            row[at(i)] = query.value(i);
        }
        // SQL rows have no rowid; `refresh` finds them again by `keyOfRow` instead.
        m_rowIds.push_back(-1);
        m_rows.push_back(std::move(row));
    }
}

void DataSet::readColumnsFromTableInfo()
{
    // The columns of a table change only when its description is read again; ranges set
    // meanwhile went straight into them.
    if (m_columnsBuilt) {
        return;
    }
    // Only `readTableInfo` clears this flag; `m_tableOrder` and `m_tableInfo` are filled together,
    // so the `at` lookup below always finds its column.
    m_columnsBuilt = true;
    m_columns.clear();
    for (const QString &name : m_tableOrder) {
        ColumnInfo column = m_tableInfo.at(name.toLower());
        if (const auto range = m_rangeOverrides.find(name.toLower());
            range != m_rangeOverrides.end()) {
            column.minValue = range->second.first;
            column.maxValue = range->second.second;
        }
        m_columns.push_back(column);
    }
    indexColumns();
}

// Opening lands on row 0 with bof set, or on -1 with bof and eof set for no rows. Details are
// requeried before the afterOpen and afterScroll hooks run.
void DataSet::open()
{
    if (isOpen()) {
        return;
    }
    load();
    m_state = DataSetState::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (!m_quiet) {
        emit stateChanged(m_state);
        emit reset();
        emit currentChanged();
    }
    notifyDetails();
    runHook(m_rules.afterOpen);
    runHook(m_rules.afterScroll);
}

// Runs no hooks. The requeried details find their master closed in `load` and so end up empty.
void DataSet::close()
{
    if (!isOpen()) {
        return;
    }
    m_rows.clear();
    m_rowIds.clear();
    m_buffer.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Closed;
    if (!m_quiet) {
        emit stateChanged(m_state);
        emit reset();
        emit currentChanged();
    }
    notifyDetails();
}

void DataSet::refresh()
{
    if (!isOpen()) {
        return;
    }
    // A pending edit is posted before re-reading, so it is not lost.
    checkBrowseMode();
    const int oldIndex = m_current;
    const qint64 oldRowId = oldIndex >= 0 ? m_rowIds[at(oldIndex)] : -1;
    std::vector<std::pair<QString, QVariant>> oldKey;
    // Table rows are identified by rowid; SQL rows by their key values.
    if (m_isSql && oldIndex >= 0) {
        oldKey = keyOfRow(oldIndex);
    }
    load();
    int index = -1;
    for (int i = 0; i < recordCount(); ++i) {
        if (!m_isSql ? (oldRowId >= 0 && m_rowIds[at(i)] == oldRowId)
                     : (!oldKey.empty() && keyOfRow(i) == oldKey)) {
            index = i;
            break;
        }
    }
    // When the old row is gone the position is clamped: old index 7 with 5 rows left gives index
    // 4; old index -1 with rows now present gives 0.
    if (index < 0 && !m_rows.empty()) {
        index = std::clamp(oldIndex, 0, recordCount() - 1);
    }
    m_current = index;
    m_bof = m_eof = m_rows.empty();
    if (!m_quiet) {
        emit reset();
        emit currentChanged();
    }
    notifyDetails();
    runHook(m_rules.afterScroll);
}

// Empty when the master is closed or has no current row, which is also what `load` records in that
// case.
QVariantList DataSet::masterLinkValues() const
{
    QVariantList values;
    if (m_master && m_master->isOpen() && m_master->currentIndex() >= 0) {
        for (const auto &link : m_links) {
            values << m_master->value(link.second);
        }
    }
    return values;
}

void DataSet::requeryFromMaster(bool onlyIfLinkChanged)
{
    // With `onlyIfLinkChanged`, a master move that keeps the same link values reads nothing again.
    if (!isOpen() || (onlyIfLinkChanged && masterLinkValues() == m_loadedLink)) {
        return;
    }
    // The rows the pending edit belongs to are about to be replaced, so the edit is dropped rather
    // than posted. The data set then starts over on its first row without the afterOpen hook.
    discardEdit();
    load();
    m_state = DataSetState::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (!m_quiet) {
        emit reset();
        emit currentChanged();
    }
    notifyDetails();
    runHook(m_rules.afterScroll);
}

void DataSet::notifyDetails(bool onlyIfLinkChanged)
{
    // While held, only a flag records that details exist that missed a requery.
    if (m_detailsHeld > 0) {
        m_detailsStale = m_detailsStale || !m_details.empty();
        return;
    }
    // Iterates over a copy, so a detail that links or unlinks itself during its requery does not
    // disturb the loop.
    for (DataSet *detail : std::vector<DataSet *>(m_details)) {
        detail->requeryFromMaster(onlyIfLinkChanged);
    }
}

void DataSet::resumeDetails()
{
    // Nested holds count down; only the last resume requeries, and only when something was skipped
    // meanwhile.
    if (m_detailsHeld > 0 && --m_detailsHeld == 0 && m_detailsStale) {
        m_detailsStale = false;
        notifyDetails();
    }
}

void DataSet::resumeNotifications()
{
    // Only the end of the outermost suspension emits, as one reset and one currentChanged; state
    // changes held back are not sent again.
    if (m_quiet > 0 && --m_quiet == 0) {
        emit reset();
        emit currentChanged();
    }
}

// --- columns -----------------------------------------------------------------------------

void DataSet::indexColumns()
{
    // Two maps: an exact-name lookup first, with a lower-case lookup as fallback for
    // `columnIndex`.
    m_columnByName.clear();
    m_columnByLowerName.clear();
    for (int i = 0; i < columnCount(); ++i) {
        // A join may repeat a name: the first column of that name wins.
        m_columnByName.try_emplace(m_columns[at(i)].name, i);
        m_columnByLowerName.try_emplace(m_columns[at(i)].name.toLower(), i);
    }
}

int DataSet::columnIndex(const QString &column) const
{
    if (const auto exact = m_columnByName.find(column); exact != m_columnByName.end()) {
        return exact->second;
    }
    const auto found = m_columnByLowerName.find(column.toLower());
    return found == m_columnByLowerName.end() ? -1 : found->second;
}

int DataSet::checkedColumn(const QString &column) const
{
    const int index = columnIndex(column);
    // The message names the data set and the column, e.g. "Sites: Field 'Lat' not found".
    if (index < 0) {
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, column));
    }
    return index;
}

const ColumnInfo &DataSet::column(const QString &name) const
{
    return m_columns[at(checkedColumn(name))];
}

void DataSet::setRange(const QString &column, double minValue, double maxValue)
{
    // A range of 0 to 0 means no range, as in `ColumnInfo::hasRange`.
    if (minValue == 0 && maxValue == 0) {
        clearRange(column);
        return;
    }
    // While closed the columns may not be known yet, so the name is checked only when open.
    if (isOpen()) {
        checkedColumn(column);
    }
    // Kept as an override so it survives reopening, and applied to the current columns at once.
    m_rangeOverrides[column.toLower()] = {minValue, maxValue};
    if (const int i = columnIndex(column); i >= 0) {
        m_columns[at(i)].minValue = minValue;
        m_columns[at(i)].maxValue = maxValue;
    }
}

void DataSet::clearRange(const QString &column)
{
    // Stores 0 to 0 rather than erasing the override, so a range from the catalogue is hidden as
    // well.
    m_rangeOverrides[column.toLower()] = {0.0, 0.0};
    if (const int i = columnIndex(column); i >= 0) {
        m_columns[at(i)].minValue = 0.0;
        m_columns[at(i)].maxValue = 0.0;
    }
}

// --- navigation --------------------------------------------------------------------------

void DataSet::requireOpen() const
{
    if (!isOpen()) {
        throw DbError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
    }
}

void DataSet::requireCurrent() const
{
    requireOpen();
    // An open data set with no rows has current index -1.
    if (m_current < 0) {
        throw DbError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    }
}

void DataSet::requireEditing() const
{
    if (!isEditing()) {
        throw DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    }
}

void DataSet::goTo(int index)
{
    // An unchanged index emits nothing, notifies no details and runs no afterScroll hook.
    if (index == m_current) {
        return;
    }
    m_current = index;
    if (!m_quiet) {
        emit currentChanged();
    }
    notifyDetails();
    runHook(m_rules.afterScroll);
}

void DataSet::first()
{
    // A pending edit is posted before any move, as in each navigation method below.
    requireOpen();
    checkBrowseMode();
    m_bof = true;
    m_eof = m_rows.empty();
    goTo(m_rows.empty() ? -1 : 0);
}

void DataSet::last()
{
    requireOpen();
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rows.empty();
    goTo(recordCount() - 1);
}

void DataSet::next()
{
    requireOpen();
    checkBrowseMode();
    // At the last row nothing moves and no hook runs; only eof is set, which ends a loop of the
    // form while (!eof()) { ...; next(); }.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    goTo(m_current + 1);
}

void DataSet::prior()
{
    requireOpen();
    checkBrowseMode();
    // Mirror of `next`: at row 0 (or with no row) only bof is set.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    goTo(m_current - 1);
}

void DataSet::moveTo(int index)
{
    requireOpen();
    // The index is checked before a pending edit is posted, so a bad index leaves the edit
    // untouched.
    if (index < 0 || index >= recordCount()) {
        throw DbError(QStringLiteral("%1: row %2 does not exist").arg(m_name).arg(index));
    }
    checkBrowseMode();
    m_bof = m_eof = false;
    goTo(index);
}

bool DataSet::locate(const QString &column, const QVariant &value, Qt::CaseSensitivity cs)
{
    return locate(QStringList{column}, QVariantList{value}, cs);
}

bool DataSet::locate(const QStringList &columns, const QVariantList &values, Qt::CaseSensitivity cs)
{
    requireOpen();
    std::vector<int> indexes;
    // Column names are checked before posting, so an unknown name throws with the edit still
    // pending.
    for (const QString &c : columns) {
        indexes.push_back(checkedColumn(c));
    }
    checkBrowseMode();
    for (int row = 0; row < recordCount(); ++row) {
        bool match = true;
        for (std::size_t k = 0; k < indexes.size() && match; ++k) {
            // When fewer values than columns are given, the missing ones compare as null and match
            // only null cells.
            const auto wanted = qsizetype(k) < values.size() ? values[qsizetype(k)] : QVariant();
            // Compares converted values from `valueAt`: searching a Boolean column for "1" finds
            // `true`, since bool counts as a number and "1" parses to 1.
            match = sameValue(valueAt(row, indexes[k]), wanted, cs);
        }
        if (match) {
            m_bof = m_eof = false;
            goTo(row);
            return true;
        }
    }
    return false;
}

// --- values ------------------------------------------------------------------------------

QVariant DataSet::valueAt(int row, int column) const
{
    // Out-of-range row or column gives an invalid QVariant rather than an exception; the current
    // row reads from the edit buffer while editing.
    if (row < 0 || row >= recordCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    const QVariant &stored =
        (row == m_current && isEditing()) ? m_buffer[at(column)] : m_rows[at(row)][at(column)];
    if (stored.isNull()) {
        return stored;
    }
    switch (m_columns[at(column)].kind) {
    // A nonzero integer or the text "true" in any case gives true; "0" and "yes" give false.
    case ColumnKind::Boolean:
        return QVariant(stored.toLongLong() != 0 ||
                        stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    case ColumnKind::DateTime:
        // Text that `parseStoredDateTime` cannot read is returned unchanged.
        if (const auto parsed = parseStoredDateTime(stored.toString())) {
            return *parsed;
        }
        return stored;
    default:
        return stored;
    }
}

QVariant DataSet::valueAt(int column) const
{
    // A bad column index throws, but a missing current row still yields an invalid QVariant
    // through the overload above.
    if (column < 0 || column >= columnCount()) {
        throw DbError(QStringLiteral("%1: column %2 does not exist").arg(m_name).arg(column));
    }
    return valueAt(m_current, column);
}

QVariant DataSet::value(const QString &column) const
{
    return valueAt(m_current, checkedColumn(column));
}

QString DataSet::text(const QString &column) const
{
    const QVariant v = value(column);
    // Date-times use `isoFormat`; an invalid or null value gives an empty string.
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().toString(isoFormat);
    }
    return v.toString();
}

} // namespace keldar::db
