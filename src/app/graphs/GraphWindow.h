#pragma once

#include "app/graphs/ComparisonCycle.h"
#include "core/graphs/GraphPages.h"
#include "core/graphs/GraphRun.h"
#include "core/shell/Prompter.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace keldar::app {

class GraphChartView;

/// The control name of the window of `kind` ("TfrmGraphDistribution").
QString graphWindowName(graphs::GraphKind kind);

/// A graph window: the charts of one graph page with their selectors, legends with check
/// boxes, a zoom button per chart, "Show markers", printing and closing. The page reads the
/// run's files when the window is made; selectors and legend clicks only replot.
class GraphWindow : public QDialog
{
    Q_OBJECT

public:
    /// `blackAndWhite` is the graph choice's print setting, read when printing. Messages go to
    /// `prompter`; both must outlive the window. Conversion errors of the files throw; reading
    /// large files shows a progress dialog whose Cancel throws graphs::ReadCancelled.
    GraphWindow(graphs::GraphKind kind, const graphs::RunContext &run, Prompter &prompter,
                const bool &blackAndWhite, QWidget *parent = nullptr);
    ~GraphWindow() override;

    graphs::GraphPage &page() { return *m_page; }

    /// The dialogs of the comparison cycle; the "Compare" buttons show only once they are set.
    void setComparisonDialogs(std::shared_ptr<ComparisonDialogs> dialogs);
    /// Runs the comparison cycle of chart `chart` (its "Compare" button).
    void compare(std::size_t chart);
    /// The measured files and choices remembered by this window.
    const MeasuredMemory &measuredMemory() const { return m_measured; }

private:
    QWidget *makePanel(std::size_t chart);
    void refreshLegend(std::size_t chart);
    void rebindAll();
    void legendItemChanged(std::size_t chart, int row, bool checked);
    void legendMenu(std::size_t chart, const QPoint &at);
    void showMarkers(bool on);
    void zoom(std::size_t chart);
    void print();

    graphs::RunContext m_run;
    Prompter &m_prompter;
    const bool &m_blackAndWhite;
    std::unique_ptr<graphs::GraphPage> m_page;
    std::vector<GraphChartView *> m_views;
    std::vector<QListWidget *> m_legends; ///< nullptr for charts without check boxes
    std::vector<QComboBox *> m_selectors;
    QCheckBox *m_showMarkers = nullptr;
    std::vector<QPushButton *> m_compareButtons;
    std::shared_ptr<ComparisonDialogs> m_dialogs;
    MeasuredMemory m_measured;
    bool m_filling = false;
};

} // namespace keldar::app
