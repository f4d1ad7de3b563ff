#pragma once

#include "core/database/SqlUtil.h"
#include "core/shell/Errors.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlRecord;

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace keldar::db {

class DataSet;

/// A refusal thrown by a data-set hook after it has shown its own message. The data set restores
/// the exact state it had before the refused operation and rethrows; the boundary (a window action
/// or a command) swallows it. With `cancelEdit` set, a refused post first cancels the pending edit
/// (the user answered "No" to a save question).
class SilentAbort : public keldar::Aborted
{
public:
    explicit SilentAbort(bool cancelEdit = false) : m_cancelEdit(cancelEdit) {}
    bool cancelEdit() const { return m_cancelEdit; }

private:
    bool m_cancelEdit = false;
};

/// A value outside the range of its field, or of the wrong kind; the message is the one the user
/// sees ("90.5 is not a valid value for field 'Latitude'. The allowed range is -90 to 90").
class FieldValueError : public keldar::Error
{
public:
    using Error::Error;
};

/// Kind of value a data-set column holds; decides how values are stored and checked.
enum class ColumnKind { Text, Integer, Double, Boolean, DateTime, Other };

/// One column of a data set: name, kind, text width (0 = none) and the range that assignments must
/// keep (no range when unset; a range of 0 to 0 also means none).
struct ColumnInfo
{
    QString name;
    ColumnKind kind = ColumnKind::Other;
    int width = 0;
    std::optional<double> minValue, maxValue;
    QString displayFormat;
    bool hasRange() const
    {
        return (minValue || maxValue) && !(minValue.value_or(0) == 0 && maxValue.value_or(0) == 0);
    }
};

/// The event hooks of one data set: the points where the editing rules plug in. Each hook may
/// throw `SilentAbort` (after showing its own message) to refuse the operation; the data set then
/// restores its earlier state. Hooks may work on other data sets and may assign values of their
/// own data set (`setValueNoRules`); they must not navigate, post or cancel their own data set.
struct DataSetRules
{
    using Hook = std::function<void(DataSet &)>;
    /// Runs before a value is stored; `newValue` is already normalised (cut, converted), the data
    /// set still shows the old value. Throw to refuse the assignment.
    using Validator = std::function<void(DataSet &, const QVariant &newValue)>;
    /// Runs after a value is stored; the data set shows the new value.
    using ChangeHook = std::function<void(DataSet &)>;

    Hook beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost, beforeDelete,
        afterDelete, beforeCancel, afterCancel, afterScroll, afterOpen;
    /// Per column, keyed by the column name in lower case (use `setValidator`/`setOnChange`).
    std::map<QString, Validator> validate;
    std::map<QString, ChangeHook> changed;

    void setValidator(const QString &column, Validator v)
    {
        validate[column.toLower()] = std::move(v);
    }
    void setOnChange(const QString &column, ChangeHook h)
    {
        changed[column.toLower()] = std::move(h);
    }
};

/// States of a data set.
enum class DataSetState { Closed, Browse, Edit, Insert };

/// A named set of rows from one table (optionally filtered by link columns to a master data set
/// and by equality filters) or from a fixed SQL text with bound parameters. The rows are read once
/// on opening and cached (a static cursor; no read lock stays open); one row is current. Edits go
/// through a buffer: `edit`/`insert`, `setValue`, then `post` writes the row with bound values,
/// keyed on the primary key of the table as read (the rowid for tables without a key) or
/// `cancel` drops it. Every operation runs the hooks of `rules()`; a hook that throws
/// `SilentAbort` leaves the data set exactly as it was before the operation.
///
/// Navigation and `insert` first post a pending edit (of this data set and of its details).
/// Details follow their master: whenever the master's current row changes, the master is
/// reopened or refreshed, or a post changes its link values, each detail re-reads the rows whose
/// link columns equal the master's.
class DataSet : public QObject
{
    Q_OBJECT

public:
    /// A data set on `table`, rows in rowid (table) order unless `orderBy` names columns.
    static std::unique_ptr<DataSet> forTable(QSqlDatabase db, const QString &name,
                                             const QString &table, const QStringList &orderBy = {});
    /// A data set on a SQL text with ":name" parameters; read-only unless `setUpdateTable` is set.
    static std::unique_ptr<DataSet> forSql(QSqlDatabase db, const QString &name,
                                           const QString &sql);
    ~DataSet() override;

    const QString &name() const { return m_name; }
    /// The table of a table data set, or the update table of a SQL data set (may be empty).
    const QString &table() const { return m_table; }
    bool isSqlDataSet() const { return m_isSql; }
    /// True for SQL data sets without an update table (or whose table has no primary key).
    bool isReadOnly() const;
    QSqlDatabase database() const { return m_db; }

    // --- definition (while closed, except ranges and rules) -------------------------------
    /// Replaces the SQL text of a SQL data set; closes it first. Parameters are kept.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    /// Binds a parameter (":pCode" or "pCode") of a SQL data set; takes effect on the next open.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    /// SQL data sets: the table that `post`/`remove` write, keyed by its primary key. Its
    /// columns also describe the matching result columns (kind, width, range).
    void setUpdateTable(const QString &table);
    /// SQL data sets: a table whose columns describe the matching result columns, read-only.
    void setFieldSource(const QString &table);
    /// Links this data set as a detail of `master`: pairs (detail column, master column).
    void setMaster(DataSet *master, const std::vector<std::pair<QString, QString>> &links);
    DataSet *master() const { return m_master; }
    const std::vector<std::pair<QString, QString>> &masterLinks() const { return m_links; }
    /// Equality filter on table columns (ANDed); used while `isFiltered()`. Reopens when open.
    void setFilter(const std::vector<std::pair<QString, QVariant>> &equalities);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    /// The hooks of the editing rules; change them freely.
    DataSetRules &rules() { return m_rules; }

    // --- opening -------------------------------------------------------------------------
    /// Reads the rows and goes to the first; throws DbError when the statement fails.
    void open();
    /// Drops a pending edit without hooks and forgets the rows.
    void close();
    /// Re-reads the rows (posting a pending edit first) and goes back to the same row by its
    /// identity when it is still there, else to the nearest position.
    void refresh();
    bool isOpen() const { return m_state != DataSetState::Closed; }
    DataSetState state() const { return m_state; }
    bool isEditing() const
    {
        return m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    }

    // --- columns -------------------------------------------------------------------------
    const std::vector<ColumnInfo> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    /// Index of a column (case-insensitive), -1 when absent.
    int columnIndex(const QString &column) const;
    bool hasColumn(const QString &column) const { return columnIndex(column) >= 0; }
    const ColumnInfo &column(const QString &name) const;
    /// Sets the range of a numeric column (0 to 0 clears it); kept over reopening.
    void setRange(const QString &column, double minValue, double maxValue);
    void clearRange(const QString &column);

    // --- rows and navigation -------------------------------------------------------------
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    /// Index of the current row, -1 when there is none.
    int currentIndex() const { return m_current; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    /// Goes to row `index` (0-based); out of range throws.
    void moveTo(int index);
    /// Goes to the first row (from the top) whose column equals `value`; text compares without
    /// regard to case unless `cs` says otherwise, numbers by value. Returns false and leaves the
    /// current row where it was when no row matches.
    bool locate(const QString &column, const QVariant &value,
                Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    /// The same for several columns at once.
    bool locate(const QStringList &columns, const QVariantList &values,
                Qt::CaseSensitivity cs = Qt::CaseInsensitive);

    // --- values of the current row (the edit buffer while editing) ------------------------
    /// Value of a column; an invalid QVariant when the data set has no current row; throws for an
    /// unknown column. Booleans read as bool, date-times as QDateTime (naive, UTC-spec).
    QVariant value(const QString &column) const;
    QVariant valueAt(int column) const;
    /// Value as text; date-times as "yyyy-MM-dd HH:mm:ss", null as "".
    QString text(const QString &column) const;
    double number(const QString &column) const { return value(column).toDouble(); }
    qint64 integer(const QString &column) const { return value(column).toLongLong(); }
    bool boolean(const QString &column) const { return value(column).toBool(); }
    bool isNull(const QString &column) const { return value(column).isNull(); }
    /// Value of any cached row (for grids); row and column 0-based.
    QVariant valueAt(int row, int column) const;

    // --- editing -------------------------------------------------------------------------
    /// Appends a new row and makes it current (state Insert). Link columns of a detail are filled
    /// from the master. Hooks: beforeInsert, afterInsert.
    void insert();
    /// Starts editing the current row (no-op while editing). Hooks: beforeEdit, afterEdit.
    void edit();
    /// Assigns a value in the edit buffer: text is cut to the column width, numbers are checked
    /// against the range (FieldValueError with the user's message), then the column's validator
    /// runs, the value is stored and the change hook runs. Requires state Edit or Insert.
    void setValue(const QString &column, const QVariant &value);
    void setValueAt(int column, const QVariant &value);
    /// The same without the column's validator and change hook (width and range still apply).
    void setValueNoRules(const QString &column, const QVariant &value);
    /// Writes the edit buffer (no-op in Browse). Hooks: beforePost, afterPost. The posted row
    /// stays current. A database failure throws DbError and keeps the edit open.
    void post();
    /// In Edit: the columns this edit changes whose stored value is no longer the one read (another
    /// program or another cursor wrote them since); empty otherwise, and when the row is gone.
    QStringList changedUnderneath() const;
    /// Drops the edit buffer (no-op in Browse); a cancelled insert removes its row.
    /// Hooks: beforeCancel, afterCancel.
    void cancel();
    /// Deletes the current row (cancels a pending insert instead). Hooks: beforeDelete,
    /// afterDelete.
    void remove();
    /// Posts a pending edit, if any (of the details first, then this data set).
    void checkBrowseMode();

    /// Holds the change signals back; `resumeNotifications` emits one `reset` when the last
    /// suspension ends.
    void suspendNotifications() { ++m_quiet; }
    void resumeNotifications();
    /// Holds the details back: moves, refreshes and posts no longer requery them (nor their
    /// details) until `resumeDetails` ends the last hold and brings them to the current row in
    /// one requery. For walks over many rows that read nothing of the details.
    void suspendDetails() { ++m_detailsHeld; }
    void resumeDetails();

    /// Suspends the notifications and the details of a data set for its lifetime (a walk over
    /// its rows), also when the walk ends in an error.
    class WalkScope
    {
    public:
        explicit WalkScope(DataSet &ds) : m_ds(ds)
        {
            m_ds.suspendNotifications();
            m_ds.suspendDetails();
        }
        ~WalkScope()
        {
            try {
                m_ds.resumeDetails();
            } catch (...) { // a failing requery of a detail must not end the program here
            }
            m_ds.resumeNotifications();
        }
        WalkScope(const WalkScope &) = delete;
        WalkScope &operator=(const WalkScope &) = delete;

    private:
        DataSet &m_ds;
    };

signals:
    void currentChanged();
    void stateChanged(keldar::db::DataSetState state);
    void fieldChanged(const QString &column);
    /// The rows were replaced (opened, closed, refreshed, requeried by the master).
    void reset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    DataSet(QSqlDatabase db, const QString &name);

    using Row = std::vector<QVariant>;
    struct Snapshot
    {
        int current;
        bool bof, eof;
        DataSetState state;
    };

    void readColumns(const QSqlRecord &record);
    void readColumnsFromTableInfo();
    void indexColumns();
    void readTableInfo(const QString &table);
    void load();
    const QString &selectText();
    std::vector<QVariant> selectBinds() const;
    QVariantList masterLinkValues() const;
    void requeryFromMaster(bool onlyIfLinkChanged = false);
    void notifyDetails(bool onlyIfLinkChanged = false);
    void setState(DataSetState s);
    void goTo(int index);
    void requireOpen() const;
    void requireCurrent() const;
    void requireEditing() const;
    void requireWritable() const;
    int checkedColumn(const QString &column) const;
    QVariant normalise(int column, const QVariant &value) const;
    void checkRange(int column, const QVariant &value) const;
    void assign(int column, const QVariant &value, bool withRules);
    void writeInsert();
    void writeUpdate();
    void writeDelete();
    std::vector<std::pair<QString, QVariant>> keyOfRow(int row) const;
    void runHook(const DataSetRules::Hook &hook);
    void discardEdit();
    Snapshot snapshot() const;

    QSqlDatabase m_db;
    QString m_name;
    QString m_table;
    QStringList m_orderBy;
    bool m_isSql = false;
    bool m_writable = true;
    QString m_sql;
    std::map<QString, QVariant> m_params;
    QStringList m_updateKey; ///< primary key columns of the table

    DataSet *m_master = nullptr;
    std::vector<std::pair<QString, QString>> m_links;
    std::vector<DataSet *> m_details;
    QVariantList m_loadedLink; ///< the master's link values the rows were read for
    std::vector<std::pair<QString, QVariant>> m_filter;
    bool m_filtered = false;

    DataSetRules m_rules;
    /// The prepared statements of this data set (its SELECT, reads after inserts, writes), kept
    /// over reopening: details are requeried on every move of their master.
    sql::StatementCache m_statements;
    QString m_selectText; ///< empty until built; rebuilt when the filter, links or table change
    bool m_columnsBuilt = false;
    std::vector<ColumnInfo> m_columns;
    std::map<QString, int> m_columnByName, m_columnByLowerName;
    std::map<QString, std::pair<double, double>> m_rangeOverrides; ///< lower-case column name
    std::map<QString, ColumnInfo> m_tableInfo;                     ///< lower-case column name
    QStringList m_tableOrder; ///< columns of the table in physical order

    std::vector<Row> m_rows;
    std::vector<qint64> m_rowIds; ///< rowid of each row (table data sets); -1 for new rows
    int m_current = -1;
    bool m_bof = true, m_eof = true;
    DataSetState m_state = DataSetState::Closed;
    Row m_buffer; ///< edit buffer of the current row while editing
    Snapshot m_beforeInsert{-1, true, true, DataSetState::Closed};
    int m_quiet = 0;
    int m_detailsHeld = 0;
    bool m_detailsStale = false;
    bool m_inHook = false;
};

/// Formats the refusal of an out-of-range value as the user sees it.
QString rangeMessage(const ColumnInfo &column, double value);

} // namespace keldar::db
