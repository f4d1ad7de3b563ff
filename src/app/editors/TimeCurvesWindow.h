#pragma once

#include <QDialog>

class QTableView;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class DataSet;
class TdmKeldar;
} // namespace keldar::db

namespace keldar::app {

class NavigatorBar;

/// The hydrology time curves of the current run (TfrmTimeCurves, "Keldar - Time curves for
/// hydrology"): the times (date and hour) at which the model writes an additional hydrology
/// curve, at most five, within the simulation period. The rules of tblHydrologyOutput check
/// every insert and date; closing posts a pending edit.
class TimeCurvesWindow : public QDialog
{
    Q_OBJECT

public:
    TimeCurvesWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    NavigatorBar &navigator() const { return *m_navigator; }
    QTableView &grid() const { return *m_grid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    db::DataSet &m_curves;
    NavigatorBar *m_navigator = nullptr;
    QTableView *m_grid = nullptr;
    bool m_opened = false;
};

} // namespace keldar::app
