/*
 * Builds a modal dialog over tblHydrologyOutput, where a grid and a navigator browse the rows and
 * two line edits bound to CurveDate and Hour edit the current row. The constructor opens
 * tblSimulationParameters and the curves table unfiltered. The first show closes and reopens the
 * curves, and done() closes only when allowEditorClose agrees, checking the curves table alone.
 */
#include "app/editors/TimeCurvesWindow.h"

#include "app/editors/RecordEditor.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/NavigatorBar.h"
#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace keldar::app {

TimeCurvesWindow::TimeCurvesWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter),
      m_curves(dm.dataSet(QStringLiteral("tblHydrologyOutput")))
{
    setObjectName(QStringLiteral("TfrmTimeCurves"));
    setWindowTitle(QStringLiteral("Keldar - Time curves for hydrology"));
    runGuarded(m_prompter, [this] {
        // The simulation parameters are opened next to the curves, although no control in this
        // window is bound to them.
        m_dm.OpenUnfiltered(m_dm.dataSet(QStringLiteral("tblSimulationParameters")));
        m_dm.OpenUnfiltered(m_curves);
    });

    auto *group =
        new QGroupBox(QStringLiteral(" times for additional output (maximum of 5) "), this);
    group->setObjectName(QStringLiteral("grbTimeCurves"));
    auto *model =
        new DataSetTableModel(m_curves, m_prompter,
                              {{QStringLiteral("CurveDate"), QStringLiteral("Year (dd-mm-yyyy)")},
                               {QStringLiteral("Hour"), QStringLiteral("Hour (0-24)")}},
                              this);
    m_grid = browseGrid(*group, QStringLiteral("grdTimeCurves"), *model, m_prompter);
    // Column 0 is CurveDate, the first column given to the model, so the date column is sized to
    // its text.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_navigator = new NavigatorBar(m_curves, m_prompter, group);
    m_navigator->setObjectName(QStringLiteral("navTimeCurves"));
    m_navigator->setVisibleButtons({NavButton::First, NavButton::Last, NavButton::Insert,
                                    NavButton::Delete, NavButton::Post, NavButton::Cancel});
    m_navigator->setConfirmDelete(true);

    auto *date = new QLineEdit(group);
    date->setObjectName(QStringLiteral("edtCurveDate"));
    new FieldBinder(*date, m_curves, QStringLiteral("CurveDate"), m_prompter);
    auto *hour = new QLineEdit(group);
    hour->setObjectName(QStringLiteral("edtHour"));
    new FieldBinder(*hour, m_curves, QStringLiteral("Hour"), m_prompter);
    auto *edits = new QFormLayout;
    edits->addRow(QStringLiteral("Year (dd-mm-yyyy)"), date);
    edits->addRow(QStringLiteral("Hour (0-24)"), hour);

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid, 1);
    auto *navigatorRow = new QHBoxLayout;
    navigatorRow->addWidget(m_navigator);
    navigatorRow->addStretch(1);
    groupLayout->addLayout(navigatorRow);
    groupLayout->addLayout(edits);

    auto *content = new QVBoxLayout;
    content->addWidget(group);
    layOutWithCloseButton(*this, content);
    resize(420, 380);
}

void TimeCurvesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_opened limits the reload to the first show, so a later show after a hide keeps the rows
    // and any pending edit as they are.
    if (m_opened) {
        return;
    }
    m_opened = true;
    // The run's curves as they are stored now.
    runGuarded(m_prompter, [this] {
        // Closing first forces a fresh read even though the constructor already opened the table;
        // without it the grid would show the rows read at construction.
        m_curves.close();
        m_dm.OpenUnfiltered(m_curves);
    });
}

void TimeCurvesWindow::done(int result)
{
    // When allowEditorClose returns false the dialog stays open and `result` is dropped; otherwise
    // QDialog::done ends exec with it.
    if (allowEditorClose(*this, m_prompter, {&m_curves})) {
        QDialog::done(result);
    }
}

} // namespace keldar::app
