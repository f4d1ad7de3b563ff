#pragma once

#include "core/shell/Paths.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class DataSet;
class TdmKeldar;
} // namespace keldar::db
namespace keldar::shell {
class ProcessRunner;
}

namespace keldar::app {

class DataSetTableModel;
class NavigatorBar;

/// What the events window starts: the drift calculator program, and the FOCUS drift window
/// (the real one by default; tests put their own in).
struct SprayDriftTools
{
    shell::ProcessRunner &runner;
    shell::Paths paths;
    /// Opens the FOCUS drift window modally over the given window.
    std::function<void(QWidget *owner)> focusDriftWindow;
};

/// The spray-drift events of the current application scheme ("Keldar - Spray drift events"):
/// one row of KeldarApplications per event, edited through the data set tblApplications, so the
/// editing rules run (locked schemes, Focus projects, the coupling of rate, deposition and
/// percentage, the date check). Copy duplicates an event under the lowest free number; the two
/// calculator buttons open the FOCUS drift window and start the drift calculator. Closing checks
/// that no event has an empty field.
class TfrmDrainage_Runoff : public QDialog
{
    Q_OBJECT

public:
    TfrmDrainage_Runoff(db::TdmKeldar &dm, Prompter &prompter, SprayDriftTools tools,
                        QWidget *parent = nullptr);
    ~TfrmDrainage_Runoff() override;

    db::DataSet &events() const { return m_events; }
    NavigatorBar &navigator() const { return *m_navigator; }

    /// The buttons' actions.
    void btnCopyClick();
    void btnFocusDriftCalcClick();
    void btnUlmoDriftCalcClick();
    /// Shows the date of the current event, or why it is not used.
    void dbeSerialNumberChange();
    /// The closing check: true when the window may close.
    bool FormCloseQuery();

    void done(int result) override;

private:
    void FormCreate();

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    SprayDriftTools m_tools;
    db::DataSet &m_events;
    DataSetTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    NavigatorBar *m_navigator = nullptr;
    QPushButton *m_copy = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_noDate = nullptr;
    QLabel *m_depositionLabel = nullptr;
    QLineEdit *m_deposition = nullptr;
    QPushButton *m_focus = nullptr;
    QPushButton *m_ulmo = nullptr;
};

/// What the current run (of qryRuns) says about its lateral entries: whether it is locked, its
/// lateral-entry file and model (of its simulation parameters, when open) and the type of its
/// location. All empty without a current run.
struct RunLateralEntry
{
    bool runLocked = false;
    QString latEntryFile;
    QString locationType;
    int opLatEntryModel = 0;
};
RunLateralEntry currentRunLateralEntry(db::TdmKeldar &dm);

/// The tools of the events window on the real program: the calculator started by `runner` from
/// the folder of `paths`, and the FOCUS drift window on the database `dm`.
SprayDriftTools sprayDriftTools(db::TdmKeldar &dm, Prompter &prompter,
                                shell::ProcessRunner &runner, const shell::Paths &paths);

} // namespace keldar::app
