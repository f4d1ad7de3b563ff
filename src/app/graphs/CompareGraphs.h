#pragma once

#include "app/graphs/GraphRender.h"
#include "core/graphs/ChartOptions.h"
#include "core/graphs/RunComparison.h"
#include "core/shell/Prompter.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;

namespace keldar::app {

class GraphChartView;

/// What both comparison windows share: two charts one above the other in group boxes, "Show
/// markers" per chart, saving as a picture, the clipboard, printing and closing.
class CompareWindow : public QDialog
{
    Q_OBJECT

public:
    graphs::ChartModel &chart(std::size_t n) { return m_charts[n]; }
    const graphs::ChartModel &chart(std::size_t n) const { return m_charts[n]; }

    /// Saves both charts by the extension of `path` (the file dialog's choice): ".svg" or
    /// ".bmp"/".png"; with `separately` each chart goes to its own file, "1" and "2" before the
    /// name. Each saved file is confirmed; false after a failure (shown).
    bool saveCharts(const QString &path, bool separately);
    void copyToClipboard();
    void print();
    /// "&Options..." of chart `n`: the chart options dialog.
    void options(std::size_t n);
    /// "Show markers" of chart `n`.
    void showMarkers(std::size_t n, bool on);

protected:
    CompareWindow(const graphs::ComparisonCaptions &captions, const graphs::ChartModel &first,
                  const graphs::ChartModel &second, bool depthMode, Prompter &prompter,
                  QWidget *parent);
    /// Lays out the windows' rows: the chart boxes with a row of per-chart controls each, and
    /// the buttons below. `extra` holds window-specific boxes before the buttons.
    void finishLayout(const QString &saveFilter, QHBoxLayout *extra);
    QHBoxLayout *chartRow(std::size_t n) { return m_chartRows[n]; }
    void rebind(std::size_t n);
    void rebindAll();

    Prompter &m_prompter;
    graphs::ComparisonCaptions m_captions;
    std::array<graphs::ChartModel, 2> m_charts;
    std::array<GraphChartView *, 2> m_views{};
    std::array<QGroupBox *, 2> m_boxes{};
    std::array<QHBoxLayout *, 2> m_chartRows{};
    std::array<QCheckBox *, 2> m_markers{};
    std::array<std::vector<graphs::LineCopies>, 2> m_copies;
    int m_percentage = 100;
    int m_markerSize = 4;

private:
    void saveAs();
    Sheet sheet(bool titled) const;
    QImage picture() const;
    QString m_saveFilter;
};

/// "Compare with another run": the current run's chart above the other run's, with "Scale
/// Axis" lining up the two legends.
class TCompareGraph : public CompareWindow
{
    Q_OBJECT

public:
    TCompareGraph(const graphs::RunComparison &comparison, Prompter &prompter,
                  QWidget *parent = nullptr);

    /// "Scale Axis": legends in a fixed-width font with the shorter titles padded.
    void scaleAxis(bool on);
};

/// The model's concentrations in water and sediment with the measured ones, and a "Show
/// standard deviation" box per chart.
class TCompareMeasurementsGraph : public CompareWindow
{
    Q_OBJECT

public:
    TCompareMeasurementsGraph(const graphs::MeasuredComparison &comparison, bool showWaterDeviation,
                              bool showSedimentDeviation, Prompter &prompter,
                              QWidget *parent = nullptr);

    void showDeviation(std::size_t n, bool on);
};

} // namespace keldar::app
