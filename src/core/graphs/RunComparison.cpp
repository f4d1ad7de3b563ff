/*
 * Builds what a comparison window shows and turns it into JSON. compareWithRun checks the other
 * page and passes its chart and selection to compareWithChart. compareWithChart maps the page kind
 * and chart index to a comparison kind with compareChartOf, copies both runs' chosen series into
 * empty copies of the main chart, and makes the other chart's axes follow the main one.
 * compareWithMeasured instead fills empty copies of the water and sediment charts with measured
 * series first and the model's active series after them, then aligns their axes. Both results are
 * written by comparisonJson as a caption and two named charts.
 */
#include "core/graphs/RunComparison.h"

#include "core/graphs/ChartJson.h"
#include "core/graphs/MeasuredGraphs.h"

#include <QJsonObject>

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace keldar::graphs {
namespace {

// Returns the text chosen in the first selector of `chart` whose current index lies within its
// items. It gives an empty string when no selector matches or nothing is chosen (current below 0).
QString selection(const GraphPage &page, std::size_t chart)
{
    for (const GraphSelector &s : page.selectors()) {
        if (s.chart == chart && s.current >= 0 && s.current < s.items.size()) {
            return s.items[s.current];
        }
    }
    return {};
}

// The chart with the look of `source` and none of its series.
ChartModel emptyCopy(const ChartModel &source)
{
    // Axes, title and the other settings are kept; only the series go, to be refilled by the
    // callers below.
    ChartModel copy = source;
    copy.series.clear();
    return copy;
}

// A comparison window as JSON: its caption and its two charts with their group captions.
QByteArray comparisonJson(const ComparisonCaptions &captions, bool depthMode,
                          const ChartModel &first, const ChartModel &second)
{
    // Chart1 carries the main group caption and Chart2 the comparison caption; for a measured
    // comparison these are the water and sediment charts.
    QJsonObject o;
    o[QStringLiteral("caption")] = captions.window;
    o[QStringLiteral("depthMode")] = depthMode;
    QJsonObject one = chartToJson(first);
    one[QStringLiteral("name")] = QStringLiteral("Chart1");
    one[QStringLiteral("groupCaption")] = captions.main;
    QJsonObject two = chartToJson(second);
    two[QStringLiteral("name")] = QStringLiteral("Chart2");
    two[QStringLiteral("groupCaption")] = captions.comparison;
    o[QStringLiteral("charts")] = QJsonArray{one, two};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// The other run's axis takes the main axis's mode, title, visibility and direction. Its range is
// copied only when the main axis is fixed, so an automatic axis scales to its own data.
void followAxis(Axis &target, const Axis &main)
{
    target.automatic = main.automatic;
    if (!main.automatic) {
        target.minimum = main.minimum;
        target.maximum = main.maximum;
    }
    target.title = main.title;
    target.visible = main.visible;
    target.inverted = main.inverted;
}

} // namespace

std::optional<CompareChart> compareChartOf(GraphKind kind, std::size_t chart)
{
    // The chart index is not range-checked here: for the two-chart kinds any index other than 0
    // maps to the second comparison, e.g. WaterFluxLevel chart 5 gives WaterDepth.
    // ConcentrationDistance chart 2 and every other page kind give nothing.
    switch (kind) {
    case GraphKind::WaterMassFlux:
        return chart == 0 ? CompareChart::WaterFlux : CompareChart::SubstanceFlux;
    case GraphKind::WaterFluxLevel:
        return chart == 0 ? CompareChart::Outflow : CompareChart::WaterDepth;
    case GraphKind::ConcentrationTime:
        return chart == 0 ? CompareChart::WaterConcentrationTime
                          : CompareChart::SedimentConcentrationTime;
    case GraphKind::ConcentrationDistance:
        if (chart == 0) {
            return CompareChart::WaterConcentrationDistance;
        }
        if (chart == 1) {
            return CompareChart::SedimentConcentrationDepth;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

RunComparison compareWithRun(const GraphPage &current, const QString &currentRunFile,
                             const GraphPage &other, const QString &otherRunFile,
                             std::size_t chart)
{
    // The other page must be of the same kind and have the chart; the current page is checked in
    // compareWithChart. The other page's own selector text becomes the other selection.
    if (other.kind() != current.kind() || chart >= other.charts().size()) {
        throw std::invalid_argument("this chart has no comparison");
    }
    return compareWithChart(current, currentRunFile, other.charts()[chart].model, otherRunFile,
                            chart, selection(other, chart));
}

ComparePick comparePickOf(CompareChart chart)
{
    // Time-series charts pick a distance, the distance chart picks a time, and the depth chart
    // picks a time and then a position; every other chart needs no pick.
    switch (chart) {
    case CompareChart::WaterConcentrationTime:
    case CompareChart::SedimentConcentrationTime:
        return ComparePick::Distance;
    case CompareChart::WaterConcentrationDistance:
        return ComparePick::Time;
    case CompareChart::SedimentConcentrationDepth:
        return ComparePick::TimeAndPosition;
    default:
        return ComparePick::None;
    }
}

RunComparison compareWithChart(const GraphPage &current, const QString &currentRunFile,
                               const ChartModel &theirs, const QString &otherRunFile,
                               std::size_t chart, const QString &otherSelection)
{
    const auto kind = compareChartOf(current.kind(), chart);
    // Both an unknown comparison kind and an index beyond the current page's charts are rejected
    // before any chart is read.
    if (!kind || chart >= current.charts().size()) {
        throw std::invalid_argument("this chart has no comparison");
    }
    const ChartModel &main = current.charts()[chart].model;
    RunComparison result;
    result.captions = runComparisonCaptions(*kind, currentRunFile, otherRunFile,
                                            selection(current, chart), otherSelection);
    // Only the sediment depth chart uses depth mode, where the values lie on the top axes.
    result.depthMode = *kind == CompareChart::SedimentConcentrationDepth;
    result.main = emptyCopy(main);
    result.comparison = emptyCopy(main);
    // Titles are dropped from both charts; the group captions label them in the window.
    result.main.title.clear();
    result.comparison.title.clear();
    // Inactive series of the current run are left out, and the active ones keep their order.
    for (std::size_t i = 0; i < main.series.size(); ++i) {
        if (main.series[i].active) {
            result.main.series.push_back(main.series[i]);
        }
    }
    // Which of the other run's series appear is decided per index by shouldCopyComparisonSeries
    // against the main chart.
    for (std::size_t i = 0; i < theirs.series.size(); ++i) {
        if (shouldCopyComparisonSeries(main, theirs, i)) {
            result.comparison.series.push_back(theirs.series[i]);
        }
    }
    // The left axis always follows the main chart; which horizontal axis follows depends on the
    // mode. In depth mode the top axes are aligned only after following, so the alignment starts
    // from the main chart's top-axis settings.
    followAxis(result.comparison.left, main.left);
    if (result.depthMode) {
        followAxis(result.comparison.top, main.top);
        AlignTopAxes(result.main, result.comparison);
    } else {
        followAxis(result.comparison.bottom, main.bottom);
    }
    return result;
}

bool measuredByDistance(CompareChart chart)
{
    return chart == CompareChart::WaterConcentrationTime ||
           chart == CompareChart::SedimentConcentrationTime;
}

// Measured standard-deviation series are recognised either by their error-bar kind or by look:
// hidden from the legend, drawn in measuredTeal and titled starting with "Measured ".
bool isStandardDeviation(const Series &series)
{
    return series.kind == SeriesKind::ErrorBars ||
           (!series.inLegend && series.colour == measuredTeal &&
            series.title.startsWith(QLatin1String("Measured ")));
}

void showStandardDeviation(ChartModel &chart, bool on)
{
    // Only the active flag of matching series changes; all other series and the order stay as they
    // are.
    for (Series &s : chart.series) {
        if (isStandardDeviation(s)) {
            s.active = on;
        }
    }
}

std::optional<MeasuredComparison>
compareWithMeasured(const GraphPage &current, const QString &currentRunFile, std::size_t chart,
                    const TGraphMeasuredConcentrations &measured, const MeasuredChoice &choice)
{
    const auto kind = compareChartOf(current.kind(), chart);
    // The water and sediment charts are read whatever `chart` is, so the page needs at least two
    // charts; `chart` only decides the comparison kind.
    if (!kind || !allowsMeasuredData(*kind) || current.charts().size() < 2) {
        throw std::invalid_argument("this chart has no comparison with measured data");
    }
    // An empty choice gives no comparison before anything is plotted.
    if (choice.water.isEmpty() || choice.sediment.isEmpty()) {
        return std::nullopt;
    }
    const bool byDistance = measuredByDistance(*kind);
    const ChartModel &modelWater = current.charts()[0].model;
    const ChartModel &modelSediment = current.charts()[1].model;
    MeasuredComparison result;
    result.depthMode = !byDistance;
    result.captions =
        measuredComparisonCaptions(*kind, currentRunFile, choice.water, choice.sediment);
    result.water = emptyCopy(modelWater);
    result.sediment = emptyCopy(modelSediment);
    bool drawn = false;
    // |= rather than || so the sediment call runs even when the water call already drew.
    if (byDistance) {
        drawn |= measured.PlotMeasuredWaterInTime(choice.water, result.water,
                                                  current.waterStartTime());
        drawn |= measured.PlotMeasuredSedimentInTime(choice.sediment, result.sediment,
                                                     current.sedimentStartTime());
    } else {
        drawn |= measured.PlotMeasuredWaterAlongDistance(choice.water, result.water);
        drawn |= measured.PlotMeasuredSedimentProfile(choice.sediment, result.sediment);
        // Every measured sediment series is set to the top axis, where depth mode puts the values.
        for (Series &s : result.sediment.series) {
            s.horizontalAxis = HorizontalAxis::Top; // the depth profile's values
        }
    }
    if (!drawn) {
        return std::nullopt;
    }
    // The measured series were drawn first; the model's active series are appended after them.
    const auto copyModel = [](const ChartModel &model, ChartModel &target) {
        for (const Series &s : model.series) {
            if (s.active) {
                target.series.push_back(s);
            }
        }
    };
    copyModel(modelWater, result.water);
    copyModel(modelSediment, result.sediment);
    // The model's axes follow the measured points where these reach further.
    ChartModel water = modelWater;
    AlignBottomAxes(result.water, water);
    ChartModel sediment = modelSediment;
    if (result.depthMode) {
        AlignTopAxes(result.sediment, sediment);
    } else {
        AlignBottomAxes(result.sediment, sediment);
    }
    // Only fixed left axes are rescaled to the data; automatic ones already follow it.
    for (ChartModel *c : {&result.water, &result.sediment}) {
        if (!c->left.automatic) {
            ScaleLeftAxisToData(*c);
        }
    }
    return result;
}

QByteArray measuredComparisonToJson(const MeasuredComparison &comparison)
{
    // The water chart becomes Chart1 and the sediment chart Chart2.
    return comparisonJson(comparison.captions, comparison.depthMode, comparison.water,
                          comparison.sediment);
}

QByteArray runComparisonToJson(const RunComparison &comparison)
{
    return comparisonJson(comparison.captions, comparison.depthMode, comparison.main,
                          comparison.comparison);
}

} // namespace keldar::graphs
