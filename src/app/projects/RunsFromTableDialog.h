#pragma once

#include "app/widgets/RunBrowserEnvironment.h"
#include "core/records/RunVariation.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace keldar::app {

/// "Runs from table": shows the rows of a CSV table of parameter values beside the RunIDs they
/// would make from the current run, checked before anything is made (a problem names its row
/// and column and marks the cell), and makes the runs on OK, through the same service as
/// `keldar vary`.
class RunsFromTableDialog : public QDialog
{
    Q_OBJECT

public:
    RunsFromTableDialog(const RunBrowserEnvironment &environment, QString projectName,
                        QString baseRunId, QWidget *parent = nullptr);

    /// Reads and checks the table; false (with the reason shown in the dialog) when it cannot
    /// be used.
    bool loadTable(const QString &fileName);
    /// The RunIDs made by OK.
    const QStringList &madeRunIds() const { return m_made; }

    void accept() override;

private:
    void browse();
    void showProblem(const records::VariationError &error);
    void showStatus(const QString &text, bool problem);

    RunBrowserEnvironment m_env;
    QString m_projectName, m_baseRunId;
    QLineEdit *m_file = nullptr;
    QTableWidget *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    std::optional<records::VariationTable> m_table;
    QStringList m_made;
};

/// Opens the dialog for the current run of the run browser; true when runs were made (qryRuns
/// then shows the project's runs and stands on the first one made).
bool showRunsFromTable(const RunBrowserEnvironment &environment, QWidget *parent);

} // namespace keldar::app
