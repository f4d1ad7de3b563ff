/*
 * Shows a modal dialog with two read-only grids, one of crops and applications and one of water
 * body types, filled from TableGrid data by fill. The constructor picks the object name, title and
 * width from the family, and Help asks the context for the family's help page. fillGrid drops the
 * old cells and sizes the grid to the header's columns and to at least a minimum row count. It
 * pads the rows past the data with empty cells, and every cell gets its column's hint as tooltip.
 */
#include "driftcalc/ui/TablesWindow.h"

#include "driftcalc/ui/AppContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvr::ui {

namespace {

// Rows are the larger of minimumRows and the data rows: 3 data rows with a minimum of 12 give 12
// rows, 9 of them empty but still carrying the hint. Each data row needs at least as many entries
// as the header, as that indexing is unchecked.
void fillGrid(QTableWidget *grid, const TableGrid &data, int minimumRows)
{
    grid->clearContents();
    const int columns = static_cast<int>(data.header.size());
    const int rows = std::max(minimumRows, static_cast<int>(data.rows.size()));
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    QStringList header;
    // Headers and cell texts get the same single leading space.
    for (const std::string &h : data.header)
        header << QLatin1Char(' ') + qs(h);
    grid->setHorizontalHeaderLabels(header);
    for (int c = 0; c < columns; ++c) {
        // hints.at throws std::out_of_range when there are fewer hints than header columns; CR LF
        // pairs become plain newlines for the tooltip text.
        QString hint = qs(data.hints.at(static_cast<std::size_t>(c)));
        hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (int r = 0; r < rows; ++r) {
            auto *item = new QTableWidgetItem;
            if (r < static_cast<int>(data.rows.size()))
                item->setText(QLatin1Char(' ') +
                              qs(data.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            // Every cell of a column, filled or padding, carries the column hint, so pointing
            // anywhere in the column shows its explanation.
            item->setToolTip(hint);
            // Enabled alone, without the selectable or editable flags, so the cells cannot be
            // selected or edited.
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(r, c, item);
        }
    }
    // Sized once, after all texts are set, so the widths fit the longest header or cell.
    grid->resizeColumnsToContents();
}

} // namespace

TablesWindow::TablesWindow(Family family, AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_family(family)
    , m_context(context)
{
    // The family chooses the object name, the title and the starting width (900 against 760).
    const bool focus = family == Family::Focus;
    setObjectName(focus ? QStringLiteral("frmTabFCS") : QStringLiteral("frmTablesNL"));
    setWindowTitle(focus ? QStringLiteral("ULMO Drift Calculator  -  selection tables (FOCUS-like "
                                          "scenarios, with extended applications)")
                         : QStringLiteral("ULMO Drift Calculator  -  selection tables (refined NL "
                                          "scenarios)"));
    setModal(true);
    m_crops = new QTableWidget(this);
    m_crops->setObjectName(QStringLiteral("grdCrops"));
    m_water = new QTableWidget(this);
    m_water->setObjectName(QStringLiteral("grdWater"));
    // Hidden row numbers, no editing and mouse tracking are set alike on both grids.
    for (QTableWidget *g : {m_crops, m_water}) {
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setMouseTracking(true);
    }
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setToolTip(QStringLiteral("close current window"));
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setToolTip(QStringLiteral("help on using current window"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addWidget(help);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Table of crop types and applications"), this));
    // Stretch factors 3 and 1 give the crop grid three times the spare height of the water grid.
    layout->addWidget(m_crops, 3);
    layout->addWidget(new QLabel(QStringLiteral("Table of water body types"), this));
    layout->addWidget(m_water, 1);
    layout->addLayout(buttons);
    resize(focus ? 900 : 760, 560);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] {
        m_context.showHelp(this, m_family == Family::Focus ? helpFocusTables : helpNlTables);
    });
}

void TablesWindow::fill(const TableGrid &crops, const TableGrid &water)
{
    // At least 13 and 5 rows with the header, as the grids were laid out for.
    fillGrid(m_crops, crops, 12);
    fillGrid(m_water, water, 4);
}

} // namespace qvr::ui
