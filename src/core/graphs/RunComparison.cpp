#include "core/graphs/RunComparison.h"

#include "core/graphs/ChartJson.h"
#include "core/graphs/MeasuredGraphs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace keldar::graphs {
namespace {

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
    ChartModel copy = source;
    copy.series.clear();
    return copy;
}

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
    const auto kind = compareChartOf(current.kind(), chart);
    if (!kind || other.kind() != current.kind() || chart >= current.charts().size()) {
        throw std::invalid_argument("this chart has no comparison");
    }
    const ChartModel &main = current.charts()[chart].model;
    const ChartModel &theirs = other.charts()[chart].model;
    RunComparison result;
    result.captions = runComparisonCaptions(*kind, currentRunFile, otherRunFile,
                                            selection(current, chart), selection(other, chart));
    result.depthMode = *kind == CompareChart::SedimentConcentrationDepth;
    result.main = emptyCopy(main);
    result.comparison = emptyCopy(main);
    result.main.title.clear();
    result.comparison.title.clear();
    for (std::size_t i = 0; i < main.series.size(); ++i) {
        if (main.series[i].active) {
            result.main.series.push_back(main.series[i]);
        }
    }
    for (std::size_t i = 0; i < theirs.series.size(); ++i) {
        if (shouldCopyComparisonSeries(main, theirs, i)) {
            result.comparison.series.push_back(theirs.series[i]);
        }
    }
    followAxis(result.comparison.left, main.left);
    if (result.depthMode) {
        followAxis(result.comparison.top, main.top);
        AlignTopAxes(result.main, result.comparison);
    } else {
        followAxis(result.comparison.bottom, main.bottom);
    }
    return result;
}

QByteArray runComparisonToJson(const RunComparison &comparison)
{
    QJsonObject o;
    o[QStringLiteral("caption")] = comparison.captions.window;
    o[QStringLiteral("depthMode")] = comparison.depthMode;
    QJsonObject main = chartToJson(comparison.main);
    main[QStringLiteral("name")] = QStringLiteral("Chart1");
    main[QStringLiteral("groupCaption")] = comparison.captions.main;
    QJsonObject other = chartToJson(comparison.comparison);
    other[QStringLiteral("name")] = QStringLiteral("Chart2");
    other[QStringLiteral("groupCaption")] = comparison.captions.comparison;
    o[QStringLiteral("charts")] = QJsonArray{main, other};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace keldar::graphs
