#pragma once

#include "core/graphs/Comparison.h"
#include "core/graphs/GraphPages.h"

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

/// The comparison as JSON, like graphPageToJson: caption and the two charts with their group
/// captions.
QByteArray runComparisonToJson(const RunComparison &comparison);

} // namespace keldar::graphs
