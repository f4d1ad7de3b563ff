/*
 * Shows and edits the initial pesticide concentrations of the current run on two tabbed grids,
 * "WaterLayer" and "Sediment". The constructor builds both pages, then prepares the run's rows
 * under runGuarded and fills each grid with a position text and a concentration per segment. Edits
 * to a concentration cell are recorded per page in changedRows. When OK is pressed or the close
 * box is used, done() calls store(), which checks every changed cell and saves both pages
 * together. A failed check keeps the window open. m_loading keeps filling from counting as edits,
 * and m_finishing lets the close that QDialog::done causes go through.
 */
#include "app/editors/InitialConditionsWindow.h"

#include "app/widgets/DialogButtons.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/KeyboardHabits.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Numbers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

// The position column is read-only (see fill); only the concentration column is tracked for
// changes.
constexpr int positionColumn = 0;
constexpr int concentrationColumn = 1;

// Indexed by the Page values 0 and 1, to name the page in changedValues' error message.
const QString pageNames[] = {QStringLiteral("WaterLayer"), QStringLiteral("Sediment")};

/// "'x' is not a valid floating point value", as the fields say it.
QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

} // namespace

InitialConditionsWindow::InitialConditionsWindow(db::TdmKeldar &dm, Prompter &prompter,
                                                 QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter)
{
    setObjectName(QStringLiteral("TfrmInitialisationPesticides"));
    setWindowTitle(QStringLiteral("Keldar - Initialisation Pesticides"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pgcInitialisation"));
    m_tabs->addTab(buildPage(WaterLayer, QStringLiteral("WaterLayer"), QStringLiteral("µg/L"),
                             {QStringLiteral("Hor. Position (m)"),
                              QStringLiteral("Initial concentration (µg/L)")}),
                   QStringLiteral("WaterLayer"));
    m_tabs->addTab(buildPage(Sediment, QStringLiteral("Sediment"), QStringLiteral("µg/dm³"),
                             {QStringLiteral("Vert. Position (m)"),
                              QStringLiteral("Initial concentration (µg/dm³)")}),
                   QStringLiteral("Sediment"));

    QDialogButtonBox *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resize(640, 480);

    // If anything here throws, runGuarded reports it, m_prepared stays false and m_data keeps its
    // defaults. The grids then come up empty and disabled, and done() closes without storing.
    runGuarded(m_prompter, [this] {
        db::DataSet &runs = m_dm.dataSet(QStringLiteral("qryRuns"));
        if (!runs.isOpen() || runs.currentIndex() < 0) {
            throw Error(QStringLiteral("There is no run to set initial concentrations for"));
        }
        const QString runId = runs.text(QStringLiteral("RunID"));
        for (const char *name :
             {"tblSimulationParameters", "tblInitialConcWL", "tblInitialConcSediment"}) {
            m_dm.OpenUnfiltered(m_dm.dataSet(QString::fromLatin1(name)));
        }
        db::SetPondOption(m_dm);
        m_data = db::PrepareInitialConditions(m_dm, runId);
        m_prepared = true;
    });

    QStringList waterPositions;
    for (const db::SegmentConcentration &row : m_data.water) {
        // The water position text is derived from the run's segment length and the row's segment
        // number.
        waterPositions << db::waterPositionText(m_data.segmentLengthM, row.segment);
    }
    fill(WaterLayer, waterPositions, m_data.water);
    const QStringList depths = db::sedimentDepthTexts(m_data.sedimentThicknessesM);
    QStringList sedimentPositions;
    for (const db::SegmentConcentration &row : m_data.sediment) {
        // Segment numbers start at 1, so segment 1 takes depths[0]; value() yields an empty text
        // when there is no depth for the segment.
        sedimentPositions << depths.value(row.segment - 1);
    }
    fill(Sediment, sedimentPositions, m_data.sediment);

    // Editing needs a successful preparation and an unlocked run; otherwise the edit, "<< Set all"
    // and cell editing are all switched off.
    const bool editable = m_prepared && !m_data.locked;
    for (PageControls &page : m_pages) {
        page.edit->setEnabled(editable);
        page.setAll->setEnabled(editable);
        page.grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                            : QAbstractItemView::NoEditTriggers);
    }
}

QWidget *InitialConditionsWindow::buildPage(Page page, const QString &name, const QString &unit,
                                            const QStringList &titles)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("tbs") + name);
    PageControls &controls = m_pages[page];
    controls.grid = new QTableWidget(0, 2, widget);
    // Tab moves between the cells; Ctrl+Tab leaves the grid.
    leaveWithCtrlTab(*controls.grid);
    controls.grid->setObjectName(page == WaterLayer ? QStringLiteral("stgWaterLSegments")
                                                    : QStringLiteral("stgSedimentSegments"));
    controls.grid->setHorizontalHeaderLabels(titles);
    controls.grid->horizontalHeader()->setSectionResizeMode(positionColumn,
                                                            QHeaderView::ResizeToContents);
    controls.grid->horizontalHeader()->setSectionResizeMode(concentrationColumn,
                                                            QHeaderView::Stretch);
    controls.grid->setMinimumWidth(400);
    controls.grid->verticalHeader()->hide();
    controls.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Loaded values and position cells are ignored; setAll's setText also arrives here, so the
    // rows it changes are stored like typed ones.
    connect(controls.grid, &QTableWidget::itemChanged, this, [this, page](QTableWidgetItem *item) {
        if (!m_loading && item->column() == concentrationColumn) {
            m_pages[page].changedRows.insert(item->row());
        }
    });

    controls.edit = new QLineEdit(QStringLiteral("0"), widget);
    controls.edit->setObjectName(page == WaterLayer ? QStringLiteral("edtWaterConcentration")
                                                    : QStringLiteral("edtSedimentConcentration"));
    controls.setAll = new QPushButton(QStringLiteral("<< Set all"), widget);
    controls.setAll->setObjectName(page == WaterLayer ? QStringLiteral("btnSetAllWater")
                                                      : QStringLiteral("btnSetAllSediment"));
    // Pressing Return in the edit does the same as the button.
    connect(controls.setAll, &QPushButton::clicked, this, [this, page] { setAll(page); });
    connect(controls.edit, &QLineEdit::returnPressed, this, [this, page] { setAll(page); });

    auto *label = new QLabel(QStringLiteral("Initial concentration"), widget);
    label->setBuddy(controls.edit);
    auto *side = new QVBoxLayout;
    side->addWidget(label);
    auto *editRow = new QHBoxLayout;
    editRow->addWidget(controls.edit);
    editRow->addWidget(new QLabel(unit, widget));
    side->addLayout(editRow);
    side->addWidget(controls.setAll);
    side->addStretch(1);

    auto *layout = new QHBoxLayout(widget);
    layout->addWidget(controls.grid, 1);
    layout->addLayout(side);
    return widget;
}

void InitialConditionsWindow::fill(Page page, const QStringList &positions,
                                   const std::vector<db::SegmentConcentration> &rows)
{
    // Set before items are created so the itemChanged handler ignores them.
    m_loading = true;
    QTableWidget &table = *m_pages[page].grid;
    table.setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto *position = new QTableWidgetItem(positions.value(i));
        // Without Qt::ItemIsEditable the position cannot be typed over.
        position->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table.setItem(i, positionColumn, position);
        auto *value = new QTableWidgetItem(db::concentrationText(rows[size_t(i)].concentration));
        // The segment number travels with the cell, so changedValues keys values by segment rather
        // than by grid row.
        value->setData(Qt::UserRole, rows[size_t(i)].segment);
        table.setItem(i, concentrationColumn, value);
    }
    m_pages[page].changedRows.clear();
    m_loading = false;
}

void InitialConditionsWindow::setAll(Page page)
{
    PageControls &controls = m_pages[page];
    // setAll is public and bound to Return, so it checks the button state itself; a locked or
    // unprepared run changes nothing.
    if (!controls.setAll->isEnabled()) {
        return;
    }
    const QString typed = controls.edit->text().trimmed();
    const auto value = shell::parseDouble(typed);
    if (!value) {
        // The edit gets the focus back with its text unchanged; no row is touched.
        m_prompter.tell(MessageKind::Error, notANumber(typed));
        controls.edit->setFocus();
        return;
    }
    const QString text = db::concentrationText(*value);
    for (int row = 0; row < controls.grid->rowCount(); ++row) {
        controls.grid->item(row, concentrationColumn)->setText(text);
    }
}

bool InitialConditionsWindow::changedValues(Page page, std::map<int, double> &values)
{
    PageControls &controls = m_pages[page];
    // std::set visits rows in ascending order, so the first bad cell stops the check. Example:
    // "abc" in sediment row 3 shows "Sediment, row 3: 'abc' is not a valid floating point value"
    // with that cell selected.
    for (const int row : controls.changedRows) {
        QTableWidgetItem *item = controls.grid->item(row, concentrationColumn);
        const auto value = shell::parseDouble(item->text().trimmed());
        if (!value) {
            m_tabs->setCurrentIndex(page);
            controls.grid->setCurrentItem(item);
            m_prompter.tell(MessageKind::Error, QStringLiteral("%1, row %2: %3")
                                                    .arg(pageNames[page])
                                                    .arg(row + 1)
                                                    .arg(notANumber(item->text())));
            return false;
        }
        values[item->data(Qt::UserRole).toInt()] = *value;
    }
    return true;
}

bool InitialConditionsWindow::store()
{
    // A cell still being typed in is taken as it is.
    if (QWidget *editor = QApplication::focusWidget()) {
        for (const PageControls &page : m_pages) {
            // Only an editor inside one of the grids loses focus; focus elsewhere is left alone.
            if (page.grid->isAncestorOf(editor)) {
                editor->clearFocus();
            }
        }
    }
    std::map<int, double> water, sediment;
    // Water is checked first; a bad water cell means sediment is not checked and nothing is saved.
    if (!changedValues(WaterLayer, water) || !changedValues(Sediment, sediment)) {
        return false;
    }
    // With no changed cells the database is not called at all.
    if (water.empty() && sediment.empty()) {
        return true;
    }
    const bool stored = runGuarded(
        m_prompter, [&] { db::SaveInitialConcentrations(m_dm, m_data.runId, water, sediment); });
    // On failure the changed rows are kept, so the next OK tries them again.
    if (stored) {
        for (PageControls &page : m_pages) {
            page.changedRows.clear();
        }
    }
    return stored;
}

void InitialConditionsWindow::done(int result)
{
    // An unprepared window has nothing to store and just closes.
    if (m_prepared) {
        if (result != Accepted) {
            m_prompter.tell(MessageKind::Plain, QStringLiteral("Changes are not updated"));
        } else if (m_data.locked) {
            m_prompter.tell(MessageKind::Plain,
                            QStringLiteral("Changes are not updated, it is a Focus run"));
        } else if (!store()) {
            return; // the window stays open with what was typed; nothing was stored
        }
    }
    // While set, closeEvent passes straight to QDialog instead of calling done again.
    m_finishing = true;
    QDialog::done(result);
    m_finishing = false;
}

void InitialConditionsWindow::closeEvent(QCloseEvent *event)
{
    if (m_finishing) {
        QDialog::closeEvent(event);
        return;
    }
    // The close box counts as OK.
    event->ignore();
    // done may refuse (a bad cell); the event was ignored, so the window then stays open.
    done(Accepted);
}

} // namespace keldar::app
