/*
 * Lets the user pick a CSV table of parameter values, previews its rows beside the RunIDs they
 * would produce from a base run, and makes those runs on OK. loadTable parses the file into
 * m_table, fills the preview (column 0 for the new RunIDs, the table's columns after it) and
 * checks the whole table with a trial make; only a table that passes and yields runs enables OK.
 * accept repeats the make for real and keeps the RunIDs in m_made. showRunsFromTable reads m_made
 * to refresh the data sets and move qryRuns to the first new run.
 */
#include "app/projects/RunsFromTableDialog.h"

#include "app/widgets/DialogButtons.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/WaitCursor.h"
#include "core/database/DataSet.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace keldar::app {

RunsFromTableDialog::RunsFromTableDialog(const RunBrowserEnvironment &environment,
                                         QString projectName, QString baseRunId,
                                         QWidget *parent)
    : QDialog(parent), m_env(environment), m_projectName(std::move(projectName)),
      m_baseRunId(std::move(baseRunId))
{
    setObjectName(QStringLiteral("frmRunsFromTable"));
    setWindowTitle(QStringLiteral("Keldar - Runs from table"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("New runs of project %1, one per row, as copies of run %2. The header "
                       "names RunID (optional) and fields as KIND.FIELD or KIND.CHILD.N.FIELD "
                       "(substance.DT50WatRef, scheme.event.1.Rate); records that other runs "
                       "use are changed on copies.")
            .arg(m_projectName, m_baseRunId),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("&Table:"), this);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("edtTableFile"));
    m_file->setReadOnly(true);
    fileLabel->setBuddy(m_file);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("btnBrowseTable"));
    browse->setAutoDefault(false); // Enter makes the runs, not a new choice of file
    connect(browse, &QPushButton::clicked, this, &RunsFromTableDialog::browse);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("grdTablePreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_preview, 1);

    m_status = new QLabel(QStringLiteral("Choose a table of parameter values (CSV)."), this);
    m_status->setObjectName(QStringLiteral("lblTableStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_buttons = okCancelButtons(this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Make runs"));
    // OK stays disabled until loadTable has checked a table that yields at least one run.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(m_buttons);
    resize(720, 420);
}

void RunsFromTableDialog::showStatus(const QString &text, bool problem)
{
    m_status->setText(text);
    // An empty style sheet drops the red colour left by an earlier problem.
    m_status->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

void RunsFromTableDialog::showProblem(const records::VariationError &error)
{
    showStatus(error.located() + QStringLiteral("\nNothing can be made from this table."), true);
    // Only a parsed table has a preview to mark, and a row below 1 names no line of the file, so
    // only the message is shown. A parse failure leaves m_table empty and also ends here.
    if (!m_table || error.row() < 1) {
        return;
    }
    // Preview column 0 holds the new RunIDs, so table column k is preview column k+1. A column
    // name missing from the header gives indexOf -1 and so 0, the RunID column. Example: error
    // column at header index 2 gives preview column 3.
    const int column = int(m_table->header.indexOf(error.column())) + 1;
    int row = -1;
    // Maps the file line the error names to a preview row through m_table->lines; if the line is
    // not among the rows, row stays -1 and no cell is marked.
    for (std::size_t r = 0; r < m_table->lines.size(); ++r) {
        if (m_table->lines[r] == error.row()) {
            row = int(r);
        }
    }
    if (error.row() == 1 && column > 0) {
        m_preview->horizontalHeaderItem(column)->setForeground(QColor(0xb0, 0, 0));
    } else if (row >= 0) {
        const int at = column > 0 ? column : 0;
        if (QTableWidgetItem *item = m_preview->item(row, at)) {
            item->setBackground(QColor(0xff, 0xd0, 0xd0));
        }
        m_preview->setCurrentCell(row, at);
    }
}

bool RunsFromTableDialog::loadTable(const QString &fileName)
{
    m_file->setText(fileName);
    // Everything from a previous table is cleared and OK disabled first, so a failure below leaves
    // no stale preview and no enabled OK.
    m_table.reset();
    m_preview->clear();
    m_preview->setRowCount(0);
    m_preview->setColumnCount(0);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showStatus(QStringLiteral("Cannot read '%1': %2").arg(fileName, file.errorString()), true);
        return false;
    }
    try {
        m_table = records::parseVariationTable(QString::fromUtf8(file.readAll()));
    } catch (const records::VariationError &e) {
        showProblem(e);
        return false;
    }
    // One extra leading column for the RunIDs the check produces.
    m_preview->setColumnCount(int(m_table->header.size()) + 1);
    m_preview->setHorizontalHeaderLabels(QStringList{QStringLiteral("New run")} +
                                         m_table->header);
    m_preview->setRowCount(int(m_table->rows.size()));
    QStringList lines; // the rows numbered as the table's lines, as the messages name them
    for (const int line : m_table->lines) {
        lines << QString::number(line);
    }
    m_preview->setVerticalHeaderLabels(lines);
    for (int r = 0; r < int(m_table->rows.size()); ++r) {
        const QStringList &cells = m_table->rows[std::size_t(r)];
        // Each cell goes one column right of its table index, after the RunID column.
        for (int c = 0; c < int(cells.size()); ++c) {
            m_preview->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
        }
    }
    // The whole table is checked by making its runs and undoing them.
    const WaitCursor wait;
    try {
        // make is called with true here and with false in accept. The returned runs are written
        // into the preview by index, so runs[r] fills row r.
        records::RunVariation variation(m_env.dm, m_env.clock);
        const std::vector<records::VariedRun> runs =
            variation.make(m_projectName, m_baseRunId, *m_table, true);
        for (int r = 0; r < int(runs.size()); ++r) {
            m_preview->setItem(r, 0, new QTableWidgetItem(runs[std::size_t(r)].runId));
        }
        showStatus(QStringLiteral("%1 run(s) can be made.").arg(runs.size()), false);
        // A table with no data rows passes the check but still leaves OK disabled.
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!runs.empty());
        return true;
    } catch (const records::VariationError &e) {
        showProblem(e);
    } catch (const keldar::Aborted &) {
        showStatus(QStringLiteral("The table was refused."), true);
    } catch (const std::exception &e) {
        showStatus(QString::fromStdString(e.what()), true);
    }
    return false;
}

void RunsFromTableDialog::browse()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, QStringLiteral("Table of parameter values"), m_file->text(),
        QStringLiteral("CSV tables (*.csv);;All files (*)"));
    // An empty name means the file dialog was cancelled, and the loaded table stays as it was.
    if (!fileName.isEmpty()) {
        loadTable(fileName);
    }
}

void RunsFromTableDialog::accept()
{
    // Without a checked table OK does nothing and the dialog stays open.
    if (!m_table) {
        return;
    }
    bool done = false;
    {
        // The wait cursor is scoped so it ends before the dialog closes.
        const WaitCursor wait;
        done = runGuarded(m_env.prompter, [this] {
            try {
                records::RunVariation variation(m_env.dm, m_env.clock);
                // Cleared inside the attempt, so a failed earlier try leaves no RunIDs behind.
                m_made.clear();
                for (const records::VariedRun &run :
                     variation.make(m_projectName, m_baseRunId, *m_table, false)) {
                    m_made << run.runId;
                }
            } catch (const records::VariationError &e) {
                // The problem is marked in the dialog first; Aborted then ends the guarded action,
                // so the dialog is not accepted and the user can see which cell failed.
                showProblem(e);
                throw keldar::Aborted();
            }
        });
    }
    // The dialog closes only when the guarded make completed.
    if (done) {
        QDialog::accept();
    }
}

bool showRunsFromTable(const RunBrowserEnvironment &environment, QWidget *parent)
{
    db::TdmKeldar &dm = environment.dm;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    // Needs an open qryRuns with a current run and a current row in tblKeldarMap: the run is the
    // base of the copies and the map row gives the project name.
    if (!runs.isOpen() || runs.currentIndex() < 0 || maps.currentIndex() < 0) {
        return false;
    }
    // Pending edits of the base run are posted so the copies start from what the user typed.
    dm.PostIfEditing(runs);
    RunsFromTableDialog dialog(environment, maps.text(QStringLiteral("Name")),
                               runs.text(QStringLiteral("RunID")), parent);
    // Cancel, or an OK that made nothing, changes nothing here.
    if (dialog.exec() != QDialog::Accepted || dialog.madeRunIds().isEmpty()) {
        return false;
    }
    // The lists of the editors show the copies made for the new runs.
    for (const char *name : {"tblSubstancesLookup", "tblSubstances", "tblSchemes",
                             "tblApplicationSchemes", "tblLocations", "tblWaterBodies",
                             "tblLocationxWaterBody", "tblSediment", "tblMeteoStations",
                             "tblHydrologyWatercourse", "tblHydrologyPond", "tblProjects"}) {
        db::DataSet &ds = dm.dataSet(QString::fromLatin1(name));
        // Open sets are refreshed to show the copied records; a set in the middle of an edit is
        // skipped.
        if (ds.isOpen() && !ds.isEditing()) {
            ds.refresh();
        }
    }
    // The runs are filtered to the current project again, then the cursor goes to the first RunID
    // made.
    db::FilterRunsOfCurrentMap(dm);
    runs.locate(QStringLiteral("RunID"), dialog.madeRunIds().front());
    return true;
}

} // namespace keldar::app
