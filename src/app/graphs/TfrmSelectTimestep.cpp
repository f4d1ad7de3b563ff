/*
 * Shows the output times in a two-column table and returns the one the user confirms. The table
 * model keeps a reference to the dialog's own copy of the times. It asks timeStepRows for a cell's
 * text only when that cell is drawn, pairing the row's time with the first time. chosenTime passes
 * the grid's current row, or -1 without one, to timeStepChoice. selectTimestep builds the dialog
 * on the stack, sets a caption when one is given, and returns nothing on Cancel.
 */
#include "app/graphs/TfrmSelectTimestep.h"

#include "app/widgets/WaitCursor.h"
#include "core/graphs/GraphPages.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

/// The rows are formatted when shown, so hundreds of thousands of output times open at once.
class TimestepModel : public QAbstractTableModel
{
public:
    // Only a reference is stored, so the vector must outlive the model; the dialog passes its
    // member m_times and parents the model to its own grid.
    explicit TimestepModel(const std::vector<graphs::ModelTime> &times, QObject *parent)
        : QAbstractTableModel(parent), m_times(times)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: a valid parent index has no child rows.
        return parent.isValid() ? 0 : static_cast<int>(m_times.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        // data is reached only for a valid index, so at least one row exists and front() is safe.
        // Entry 1 of the result holds the texts for both columns.
        const auto row = graphs::timeStepRows(
            {m_times.front(), m_times[static_cast<std::size_t>(index.row())]});
        return index.column() == 0 ? row[1].first : row[1].second;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return section == 0 ? QStringLiteral("Timestep: ") : QStringLiteral("Real date:");
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const std::vector<graphs::ModelTime> &m_times;
};

} // namespace

TfrmSelectTimestep::TfrmSelectTimestep(std::vector<graphs::ModelTime> times, QWidget *parent)
    : QDialog(parent), m_times(std::move(times))
{
    setObjectName(QStringLiteral("TfrmSelectTimestep"));
    setWindowTitle(QStringLiteral("Select timestep"));
    const WaitCursor busy;
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdTimesteps"));
    m_grid->setModel(new TimestepModel(m_times, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows get a fixed height of the font's line height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Row 0 starts selected, so OK without a click confirms the first time.
    if (!m_times.empty()) {
        m_grid->selectRow(0);
    }
    connect(m_grid, &QTableView::doubleClicked, this, &QDialog::accept);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(380, 420);
}

std::optional<graphs::ModelTime> TfrmSelectTimestep::chosenTime() const
{
    const QModelIndex current = m_grid->currentIndex();
    // Without a current index, -1 is passed and timeStepChoice decides the result.
    return graphs::timeStepChoice(m_times, current.isValid() ? current.row() : -1);
}

std::optional<graphs::ModelTime> selectTimestep(const std::vector<graphs::ModelTime> &times,
                                                const QString &caption, QWidget *parent)
{
    TfrmSelectTimestep dialog(times, parent);
    if (!caption.isEmpty()) {
        dialog.setWindowTitle(caption);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosenTime();
}

} // namespace keldar::app
