#pragma once

#include "app/graphs/ComparisonCycle.h"
#include "core/graphs/MeasuredGraphs.h"
#include "core/shell/Prompter.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// "Select run to compare with": a calculated run of any project (projects and their runs
/// browsed in the database's comparison data sets, opened while the dialog shows), or, where
/// the chart allows it, measured concentrations in water and sediment from data files.
class TfrmSelectCompareRun : public QDialog
{
    Q_OBJECT

public:
    /// `selection` gives the mode and the remembered files and is filled when the user
    /// confirms; it must outlive the dialog.
    TfrmSelectCompareRun(db::TdmKeldar &dm, Prompter &prompter, CompareSelection &selection,
                         QWidget *parent = nullptr);
    ~TfrmSelectCompareRun() override;

    /// "&View": takes over the chosen run or the measured files and closes as confirmed. A
    /// run that cannot be read is shown and the dialog stays.
    void bbtViewClick();
    /// Loads the file named in the water (or sediment) edit and prefills its fields.
    void prefill(bool water);

private:
    QWidget *makeRunsPage();
    QWidget *makeMeasuredPage();
    void openFile(bool water);
    void chooseFromList(bool water, bool time);

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    CompareSelection &m_selection;
    graphs::TGraphMeasuredConcentrations m_measured;
    QTabWidget *m_pages = nullptr;
    QWidget *m_measuredPage = nullptr;
    QTableView *m_runGrid = nullptr;
    QLineEdit *m_waterFile = nullptr;
    QLineEdit *m_sedimentFile = nullptr;
    QLineEdit *m_sampleTime = nullptr;
    QLineEdit *m_distance = nullptr;
    QLineEdit *m_sedimentTime = nullptr;
    QLineEdit *m_depthLayer = nullptr;
    QCheckBox *m_waterDeviation = nullptr;
    QCheckBox *m_sedimentDeviation = nullptr;
};

/// The comparison cycle's real dialogs and windows, over `parent`.
class WindowComparisonDialogs : public ComparisonDialogs
{
public:
    WindowComparisonDialogs(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
        : m_dm(dm), m_prompter(prompter), m_parent(parent)
    {
    }
    bool selectRun(CompareSelection &selection) override;
    std::optional<int> selectDistance(const QString &caption, const QStringList &items) override;
    std::optional<graphs::ModelTime>
    selectTime(const QString &caption, const std::vector<graphs::ModelTime> &times) override;
    void showRunComparison(const graphs::RunComparison &comparison) override;
    void showMeasuredComparison(const graphs::MeasuredComparison &comparison,
                                bool showWaterDeviation, bool showSedimentDeviation) override;

private:
    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    QWidget *m_parent;
};

} // namespace keldar::app
