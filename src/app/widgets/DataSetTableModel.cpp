/*
 * Table model for grids over a DataSet's cached rows, plus `followCurrentRow`, which keeps a
 * QTableView's current row in step with the data set's current row. The model keeps its own row
 * count `m_rows` and changes it only in the data set's reset, insert and remove handlers, between
 * the matching begin and end notices. `m_changingRows` marks that span, so `followCurrentRow`
 * ignores view row numbers that still lag behind. Reads use `valueAt`; edits use `moveTo`, `edit`
 * and `setValue` inside `runGuarded`, so the data set's own rules and error reporting apply.
 */
#include "app/widgets/DataSetTableModel.h"

#include "app/widgets/ErrorDisplay.h"
#include "core/shell/Numbers.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

namespace keldar::app {

using db::ColumnKind;
using db::DataSet;

DataSetTableModel::DataSetTableModel(DataSet &dataSet, Prompter &prompter, QObject *parent)
    : DataSetTableModel(dataSet, prompter, {}, parent)
{
}

DataSetTableModel::DataSetTableModel(DataSet &dataSet, Prompter &prompter,
                                     std::vector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_prompter(prompter),
      m_requested(std::move(columns))
{
    rebuildColumns();
    // The count is taken once here and afterwards changes only through the handlers below. A
    // closed data set shows no rows.
    m_rows = m_dataSet.isOpen() ? m_dataSet.recordCount() : 0;
    connect(&m_dataSet, &DataSet::reset, this, &DataSetTableModel::resetFromDataSet);
    connect(&m_dataSet, &DataSet::rowInserted, this, &DataSetTableModel::rowInserted);
    connect(&m_dataSet, &DataSet::rowRemoved, this, &DataSetTableModel::rowRemoved);
    connect(&m_dataSet, &DataSet::rowChanged, this, &DataSetTableModel::rowChanged);
    // A state change redraws the current row, since the row marker in the vertical header depends
    // on the state.
    connect(&m_dataSet, &DataSet::stateChanged, this, [this] {
        if (m_dataSet.currentIndex() >= 0) {
            rowChanged(m_dataSet.currentIndex());
        }
    });
}

void DataSetTableModel::rebuildColumns()
{
    m_columns.clear();
    m_fields.clear();
    // Without requested columns every data-set column is shown, titled by its name.
    if (m_requested.empty()) {
        for (const db::ColumnInfo &info : m_dataSet.columns()) {
            m_columns.push_back({info.name, info.name, false});
            m_fields.push_back(m_dataSet.columnIndex(info.name));
        }
        return;
    }
    // The requested columns are kept as they are and only their field indexes are looked up again,
    // so a reopened data set with other columns remaps them. data() and flags() treat a negative
    // index as a column without data.
    m_columns = m_requested;
    for (const GridColumn &column : m_columns) {
        m_fields.push_back(m_dataSet.columnIndex(column.field));
    }
}

void DataSetTableModel::resetFromDataSet()
{
    // The counter drops before endResetModel, so slots on modelReset (those of followCurrentRow)
    // already see the change as finished and can select a row.
    ++m_changingRows;
    beginResetModel();
    rebuildColumns();
    m_rows = m_dataSet.isOpen() ? m_dataSet.recordCount() : 0;
    --m_changingRows;
    endResetModel();
}

void DataSetTableModel::rowInserted(int row)
{
    // Only a single row at a position in 0..m_rows that grows the data set's count by exactly one
    // is announced as an insert. Anything else, say m_rows 5 while the data set already holds 7,
    // resets the whole model.
    if (row < 0 || row > m_rows || m_rows + 1 != m_dataSet.recordCount()) {
        resetFromDataSet();
        return;
    }
    ++m_changingRows;
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    --m_changingRows;
    endInsertRows();
}

void DataSetTableModel::rowRemoved(int row)
{
    // The same check for a removal: a valid row, and a count exactly one lower, or a full reset.
    if (row < 0 || row >= m_rows || m_rows - 1 != m_dataSet.recordCount()) {
        resetFromDataSet();
        return;
    }
    // The views move their current row off the removed one while it is removed; that move
    // is theirs, not the user's (the data set has chosen its next row itself).
    ++m_changingRows;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    // The counter drops before endRemoveRows, so rowsRemoved slots can select the data set's new
    // current row.
    --m_changingRows;
    endRemoveRows();
}

void DataSetTableModel::rowChanged(int row)
{
    // A row outside the model's count, or no columns (index(row, -1) would be invalid), leaves
    // nothing to redraw.
    if (row < 0 || row >= m_rows || m_columns.empty()) {
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool DataSetTableModel::isOwnIndex(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < m_rows && index.column() < columnCount();
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

int DataSetTableModel::fieldIndex(int column) const
{
    if (column < 0 || column >= columnCount()) {
        return -1;
    }
    return m_fields[static_cast<std::size_t>(column)];
}

QString DataSetTableModel::displayText(const QVariant &value, ColumnKind kind)
{
    if (value.isNull() || !value.isValid()) {
        return {};
    }
    switch (kind) {
    case ColumnKind::Boolean:
        // A boolean shows no text; its check box comes from CheckStateRole.
        return {};
    case ColumnKind::DateTime: {
        const QDateTime when = value.toDateTime();
        if (!when.isValid()) {
            return value.toString();
        }
        // A value at 00:00:00 shows only "dd-MM-yyyy"; one at 14:05:30 adds " 14:05:30".
        return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("dd-MM-yyyy"))
                                          : when.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    case ColumnKind::Double:
        return shell::toQString(shell::formatShortest(value.toDouble()));
    default:
        return value.toString();
    }
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    // The data set's own count is checked too, since m_rows can differ from it while a change is
    // being announced.
    if (!isOwnIndex(index) || index.row() >= m_dataSet.recordCount()) {
        return {};
    }
    const int field = fieldIndex(index.column());
    if (field < 0) {
        return {};
    }
    const ColumnKind kind = m_dataSet.columns()[static_cast<std::size_t>(field)].kind;
    const QVariant value = m_dataSet.valueAt(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value, kind);
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (kind == ColumnKind::Boolean) {
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (kind == ColumnKind::Integer || kind == ColumnKind::Double) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_rows) {
            return {};
        }
        // The row being edited or inserted is marked as the old grids did.
        if (section == m_dataSet.currentIndex() && m_dataSet.isEditing()) {
            // On the current row: "*" while inserting and "I" while editing; otherwise the current
            // row gets a marker and the other rows stay blank.
            return m_dataSet.state() == db::DataSetState::Insert ? QStringLiteral("*")
                                                                 : QStringLiteral("I");
        }
        return section == m_dataSet.currentIndex() ? QStringLiteral("\u25b8") : QString();
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    return m_columns[static_cast<std::size_t>(section)].title;
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    if (!isOwnIndex(index)) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int field = fieldIndex(index.column());
    // Cells stay read-only unless setEditable(true) was called, in a column marked readOnly, and
    // in a column without a data-set field.
    if (!m_editable || field < 0 || m_columns[static_cast<std::size_t>(index.column())].readOnly) {
        return flags;
    }
    // A boolean column is edited through its check box, not an editor.
    if (m_dataSet.columns()[static_cast<std::size_t>(field)].kind == ColumnKind::Boolean) {
        return flags | Qt::ItemIsUserCheckable;
    }
    return flags | Qt::ItemIsEditable;
}

bool DataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
        return false;
    }
    const int field = fieldIndex(index.column());
    const bool isBoolean =
        m_dataSet.columns()[static_cast<std::size_t>(field)].kind == ColumnKind::Boolean;
    // The role must match the kind of column: check boxes send CheckStateRole, editors EditRole.
    if ((isBoolean && role != Qt::CheckStateRole) || (!isBoolean && role != Qt::EditRole)) {
        return false;
    }
    // Qt::Checked is 2, so only a full check stores true; PartiallyChecked (1) stores false.
    const QVariant stored = isBoolean ? QVariant(value.toInt() == Qt::Checked) : value;
    const QString column = m_dataSet.columns()[static_cast<std::size_t>(field)].name;
    // The move, the edit and the set run as one step through runGuarded with the prompter, and its
    // result is what setData returns.
    const bool done = runGuarded(m_prompter, [&] {
        // The data set is moved to the edited row first, since edit and setValue act on its
        // current row.
        if (m_dataSet.currentIndex() != index.row()) {
            m_dataSet.moveTo(index.row());
        }
        m_dataSet.edit();
        m_dataSet.setValue(column, stored);
    });
    // Refused or not, the grid shows what the data set holds now.
    if (index.row() < m_rows) {
        rowChanged(index.row());
    }
    return done;
}

void followCurrentRow(QTableView &view, DataSetTableModel &model, Prompter &prompter)
{
    // A shared flag, copied into every lambda, marks the selection this code makes, so the
    // currentRowChanged handler does not take it for a user's move.
    auto syncing = std::make_shared<bool>(false);
    auto selectCurrent = [&view, &model, syncing] {
        if (*syncing || model.isChangingRows()) {
            return;
        }
        *syncing = true;
        const int row = model.dataSet().currentIndex();
        if (row >= 0 && row < model.rowCount()) {
            const QModelIndex current = view.currentIndex();
            // The view's column is kept, so moving rows does not jump the focus to the first
            // column.
            const int column = current.isValid() ? current.column() : 0;
            view.selectionModel()->setCurrentIndex(model.index(row, column),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
        } else {
            // With no current row in the data set (-1 or beyond the model), nothing is selected.
            view.selectionModel()->clearSelection();
        }
        *syncing = false;
    };
    // Each connection uses the view as its context, so the connections end when the view is
    // destroyed.
    QObject::connect(&model.dataSet(), &DataSet::currentChanged, &view, selectCurrent);
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, selectCurrent);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &view, selectCurrent);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &view, selectCurrent);
    QObject::connect(
        view.selectionModel(), &QItemSelectionModel::currentRowChanged, &view,
        [&view, &model, &prompter, syncing, selectCurrent](const QModelIndex &current) {
            // Selections made by this code, selections during row changes, and a row the data set
            // is already on do not move the data set.
            if (*syncing || model.isChangingRows() || !current.isValid() ||
                current.row() == model.dataSet().currentIndex()) {
                return;
            }
            const int row = current.row();
            DataSet &dataSet = model.dataSet();
            const bool wasEditing = dataSet.isEditing();
            const auto moveThere = [&] {
                if (row < dataSet.recordCount()) {
                    dataSet.moveTo(row);
                }
            };
            // The first move can fail while a pending edit is being posted. If the edit is gone
            // afterwards (it was editing and is not now), a second move goes through. Otherwise
            // the data set stays where it is.
            if (!runGuarded(prompter, moveThere) && wasEditing && !dataSet.isEditing()) {
                // The user dropped the pending edit: go where the user clicked.
                runGuarded(prompter, moveThere);
            }
            // Whatever happened, the grid is put back on the data set's current row.
            selectCurrent();
            // A mouse press selects the row it hit after this notice; the grid shows the data
            // set's row again once the press is handled.
            QTimer::singleShot(0, &view, selectCurrent);
        });
    // The grid starts on the data set's current row.
    selectCurrent();
}

} // namespace keldar::app
