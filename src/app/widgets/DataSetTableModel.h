#pragma once

#include "core/database/DataSet.h"
#include "core/shell/Prompter.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class QTableView;

namespace keldar::app {

/// One column of a grid: the data-set column it shows and its title.
struct GridColumn
{
    QString field;
    QString title;
    bool readOnly = false;
};

/// A table model over the cached rows of a data set, for grids. Rows follow the data set (its
/// inserts, deletes and reopenings); the row being edited shows the edit buffer. Edits go through
/// the data set (`moveTo`, `edit`, `setValue`), so the editing rules run; a refusal leaves the
/// data set as it was and the grid shows it again. Errors are shown through the prompter.
class DataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// All columns of the data set, titled by their names.
    DataSetTableModel(db::DataSet &dataSet, Prompter &prompter, QObject *parent = nullptr);
    /// The given columns only, in that order.
    DataSetTableModel(db::DataSet &dataSet, Prompter &prompter, std::vector<GridColumn> columns,
                      QObject *parent = nullptr);

    db::DataSet &dataSet() const { return m_dataSet; }
    /// Whether the grid may edit values (read-only by default).
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// The data-set column shown in grid column `column` (-1 when there is none).
    int fieldIndex(int column) const;
    /// True while rows are being inserted, removed or reset: the data set already holds its new
    /// rows while the views still count the old ones, so row numbers of views do not match it.
    bool isChangingRows() const { return m_changingRows > 0; }

    /// The text a value shows in a grid (dates as dd-mm-yyyy hh:mm, booleans as check boxes).
    static QString displayText(const QVariant &value, db::ColumnKind kind);

private:
    bool isOwnIndex(const QModelIndex &index) const;
    void rebuildColumns();
    void resetFromDataSet();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

    db::DataSet &m_dataSet;
    Prompter &m_prompter;
    std::vector<GridColumn> m_requested;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fields;
    int m_rows = 0;
    int m_changingRows = 0;
    bool m_editable = false;
};

/// Keeps a grid's current row and its data set's current row together: selecting a row moves
/// the data set there (posting a pending edit first). When the user drops the pending edit ("No"
/// to the save question) the move goes on; when the edit stays (Cancel, a refusal) the grid
/// returns to the data set's row. Moving the data set, deleting or adding rows selects the data
/// set's current row in the grid.
void followCurrentRow(QTableView &view, DataSetTableModel &model, Prompter &prompter);

} // namespace keldar::app
