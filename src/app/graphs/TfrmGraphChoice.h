#pragma once

#include "core/graphs/GraphRun.h"
#include "core/shell/Prompter.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// "KELDAR - Choice of Graph": the eight graphs of the current run; "&View" opens the chosen
/// one modally and the choice stays open for the next.
class TfrmGraphChoice : public QDialog
{
    Q_OBJECT

public:
    /// Messages go to `prompter`, which must outlive the window.
    TfrmGraphChoice(graphs::RunContext run, Prompter &prompter, QWidget *parent = nullptr);
    /// With the database, the graph windows offer comparisons with other runs (their "Compare"
    /// buttons); `dm` must outlive the window.
    TfrmGraphChoice(graphs::RunContext run, Prompter &prompter, db::TdmKeldar &dm,
                    QWidget *parent = nullptr);

    /// Opens the window of the selected graph (the View button).
    void bbtOKClick();

private:
    graphs::RunContext m_run;
    Prompter &m_prompter;
    QButtonGroup *m_types = nullptr;
    QCheckBox *m_blackAndWhite = nullptr;
    bool m_printBlackAndWhite = true;
    db::TdmKeldar *m_dm = nullptr;
};

/// Opens the graph choice for the current run of `dm` (its water body and sediment give the
/// factors); errors go to `prompter`.
void showGraphChoice(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent);

} // namespace keldar::app
