#pragma once

#include "core/graphs/Comparison.h"
#include "core/graphs/GraphPages.h"
#include "core/graphs/MeasuredGraphs.h"

#include <QByteArray>
#include <optional>

namespace keldar::graphs {

/// A comparison of one chart of the current run with the same chart of another run: what the
/// comparison window shows.
struct RunComparison
{
    ComparisonCaptions captions;
    ChartModel main;       ///< the current run's active series
    ChartModel comparison; ///< the other run's series that are active in both charts
    bool depthMode = false; ///< sediment depth profiles: the top axes carry the values
};

/// The comparison kind of chart `chart` of a window of `kind`; nothing for charts without a
/// Compare button.
std::optional<CompareChart> compareChartOf(GraphKind kind, std::size_t chart);

/// Compares chart `chart` of `current` (opened on run file `currentRunFile`) with the same chart
/// of `other` (the same kind of page, opened on the other run). Both left axes follow the main
/// chart (automatic, or its range); so do the bottom axes, or in depth mode the top axes, which
/// then get their common range. Throws std::invalid_argument for a chart without comparison.
RunComparison compareWithRun(const GraphPage &current, const QString &currentRunFile,
                             const GraphPage &other, const QString &otherRunFile,
                             std::size_t chart);

/// What the user picks of the other run before its chart is drawn: nothing (flux, flow and
/// depth charts), one of its distances or positions ("Select distances"), one of its output
/// times (the time-step dialog), or an output time and then a sediment position.
enum class ComparePick { None, Distance, Time, TimeAndPosition };
ComparePick comparePickOf(CompareChart chart);

/// The comparison of chart `chart` of `current` with `other`, a chart of another run drawn by
/// GraphPage::comparisonChart; `otherSelection` is the distance or position chosen for it.
RunComparison compareWithChart(const GraphPage &current, const QString &currentRunFile,
                               const ChartModel &other, const QString &otherRunFile,
                               std::size_t chart, const QString &otherSelection = QString());

/// A comparison of a concentration window with measured data: the measured series with the
/// model's active series after them, water above and sediment below.
struct MeasuredComparison
{
    ComparisonCaptions captions;
    ChartModel water;
    ChartModel sediment;
    bool depthMode = false; ///< f(x) window: the sediment chart shows depth profiles
};

/// The texts chosen on the measured page: by distance the water distance and the sediment
/// depth layer ("0.01 - 0.03"), by time the water sample time and the sediment time
/// ("dd-mm-yyyy hh:mm:ss").
struct MeasuredChoice
{
    QString water;
    QString sediment;
};

/// Whether the measured page selects by distance and depth layer (f(t) window) or by time.
bool measuredByDistance(CompareChart chart);

/// Compares the water chart (0) and sediment chart (1) of `current`, a concentration window,
/// with the measured data: f(t) by distance with the window's start times as origins, f(x) by
/// time. The model charts are copied, not changed; each measured chart takes the common X range
/// with its model chart. Nothing when a choice is empty or neither chart gets a measured point.
/// Throws std::invalid_argument for a chart that allows no measured data.
std::optional<MeasuredComparison>
compareWithMeasured(const GraphPage &current, const QString &currentRunFile, std::size_t chart,
                    const TGraphMeasuredConcentrations &measured, const MeasuredChoice &choice);

/// Makes the standard-deviation series of `chart` (error bars) active or inactive.
void showStandardDeviation(ChartModel &chart, bool on);
/// True for the measured standard-deviation series (error bars and the horizontal bars of a
/// sediment profile).
bool isStandardDeviation(const Series &series);

/// The measured comparison as JSON, like runComparisonToJson.
QByteArray measuredComparisonToJson(const MeasuredComparison &comparison);

/// The comparison as JSON, like graphPageToJson: caption and the two charts with their group
/// captions.
QByteArray runComparisonToJson(const RunComparison &comparison);

} // namespace keldar::graphs
