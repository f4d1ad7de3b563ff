#pragma once

#include "core/database/RunOptions.h"

#include <QDialog>
#include <QString>
#include <set>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// The initial concentrations of the current run (TfrmInitialisationPesticides, "Keldar -
/// Initialisation Pesticides"): a page per compartment ("WaterLayer", "Sediment"), each a grid of
/// segment position and concentration with "<< Set all". Opening makes the run's rows match its
/// segments. OK (and the close box) stores the concentrations the user changed, both pages in one
/// transaction; Cancel and Escape store nothing. A locked (Focus) run is shown only.
class InitialConditionsWindow : public QDialog
{
    Q_OBJECT

public:
    enum Page { WaterLayer = 0, Sediment = 1 };

    InitialConditionsWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    QTableWidget &grid(Page page) const { return *m_pages[page].grid; }
    QLineEdit &concentrationEdit(Page page) const { return *m_pages[page].edit; }
    /// "<< Set all": every row of the page gets the edit's value rounded to 1 decimal.
    void setAll(Page page);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct PageControls
    {
        QTableWidget *grid = nullptr;
        QLineEdit *edit = nullptr;
        QPushButton *setAll = nullptr;
        std::set<int> changedRows;
    };

    QWidget *buildPage(Page page, const QString &name, const QString &unit,
                       const QStringList &titles);
    void fill(Page page, const QStringList &positions,
              const std::vector<db::SegmentConcentration> &rows);
    /// The values of the changed rows by segment number; false (after a message naming the cell)
    /// when one is not a number.
    bool changedValues(Page page, std::map<int, double> &values);
    bool store();

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    db::InitialConditions m_data;
    bool m_prepared = false;
    QTabWidget *m_tabs = nullptr;
    PageControls m_pages[2];
    bool m_loading = false;
    bool m_finishing = false;
};

} // namespace keldar::app
