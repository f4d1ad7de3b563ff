#pragma once

#include "core/graphs/ChartModel.h"

#include <QChart>
#include <QString>
#include <memory>

namespace keldar::app {

/// How a chart model is turned into a Qt chart.
struct ChartLook
{
    int pixelWidth = 800;        ///< plot width in pixels: long series are thinned to it
    bool blackAndWhite = false;  ///< stacked areas hatched in black instead of coloured
    bool showLegend = true;      ///< false: the window shows its own legend with check boxes
    QString title;               ///< shown above the chart (printing, export); empty: the model's
    bool boldTitle = false;
    bool legendBottom = false;   ///< the legend below the plot (zoom window) instead of beside it
};

/// Builds a Qt chart that draws `model`: lines, stacked areas (drawn between the running sums),
/// bars (hatched rectangles on the numeric axis), points and error bars, with the style table's
/// colours and markers and the model's axes. Inactive series are not drawn; series outside the
/// legend have no legend entry. Lines longer than twice the pixel width are thinned to the
/// smallest and largest point per pixel column, so peaks stay visible.
std::unique_ptr<QChart> buildChart(const graphs::ChartModel &model, const ChartLook &look);

/// The hatch pattern of stacked area number `n` (from 1) in black-and-white prints: backward
/// diagonal, forward diagonal, cross, diagonal cross, vertical, horizontal, then solid.
Qt::BrushStyle blackAndWhitePattern(int n);

} // namespace keldar::app
