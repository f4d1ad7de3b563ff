#pragma once

#include "core/graphs/ModelTime.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace keldar::graphs {

/// How a series is drawn.
enum class SeriesKind {
    Line,        ///< a line through the points (markers optional)
    StackedArea, ///< a filled area stacked on the stacked areas before it
    Bar,         ///< one bar per point
    Points,      ///< markers only
    ErrorBars,   ///< a vertical bar of +- error[i] around each point, not in the legend
};

enum class MarkerShape { Circle, DownTriangle, Square, Triangle, DiagonalCross, Star };
enum class PenStyle { Solid, Dot, DashDot, Dash, DashDotDot };
enum class HorizontalAxis { Bottom, Top };

/// One entry of the common style table (entries 1 to 10). Colours are 0xRRGGBB.
struct SeriesStyle
{
    QString colourName;
    std::uint32_t rgb = 0;
    MarkerShape marker = MarkerShape::Circle;
    bool blackMarkerFill = false; ///< false: white marker fill
};

/// Style table entry 1..10 (other numbers wrap round).
const SeriesStyle &seriesStyle(int entry);
/// The outline of a bar series with style `entry`: solid, dot, dash-dot, dash, dash-dot-dot,
/// repeated from entry 6.
PenStyle barOutline(int entry);

/// A chart series without any toolkit: title, look, data and state. The points are kept in
/// full; drawing code thins them for the screen (see decimateMinMax).
struct Series
{
    QString title;
    SeriesKind kind = SeriesKind::Line;
    int style = 1;                       ///< entry of the style table
    std::optional<std::uint32_t> colour; ///< 0xRRGGBB replacing the style's colour
    HorizontalAxis horizontalAxis = HorizontalAxis::Bottom;
    bool active = true;
    bool inLegend = true;
    bool filled = false;         ///< areas: filled; false for the plain "Remaining" line
    bool markersVisible = false; ///< the windows' "Show markers" box
    bool lineVisible = true;     ///< false: markers only (the zoom window's marker copies)
    int markerSize = 0;          ///< pixels; 0: the size that suits the marker width and height
    int markerWidth = 2;
    int markerHeight = 2;
    int errorBarEndWidth = 0; ///< pixels of the bar ends of error bars
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> error;        ///< error bars: half-length per point
    std::optional<ModelTime> timeTag; ///< the output time a profile series shows

    std::uint32_t rgb() const { return colour.value_or(seriesStyle(style).rgb); }
    std::size_t size() const { return x.size(); }
    void clearPoints();
    void addPoint(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }

    /// Smallest and largest X and Y (error bars included); nothing for an empty series.
    struct Extent
    {
        double minX, maxX, minY, maxY;
    };
    std::optional<Extent> extent() const;
};

/// An axis of a chart.
struct Axis
{
    bool automatic = true;
    double minimum = 0.0;
    double maximum = 0.0;
    QString title;
    bool visible = true;
    bool inverted = false;
    bool roundFirstLabel = false;
    double increment = 0.0; ///< major tick step; 0: chosen to suit the range
    int minorTicks = 0;     ///< minor ticks between two major ones; 0: none shown
};

/// A chart without any toolkit: what the graph windows draw.
struct ChartModel
{
    QString title;
    Axis left;
    Axis bottom;
    Axis top;
    bool legendVisible = true;
    bool legendCheckBoxes = false;
    bool legendMonospace = false; ///< legend in a fixed-width font, so padded titles line up
    std::vector<Series> series;

    Series &addSeries(const QString &title, int style, SeriesKind kind = SeriesKind::Line);
};

/// Sets the left axis to 0 .. 1.1 x the larger of the largest Y of the active non-stacked
/// series and the sum of the largest Y of each active stacked area. When every value is at or
/// below 0 the range runs from 1.1 x the (summed) minimum to 0; all zero gives 0 .. 1.
void ScaleLeftAxisToData(ChartModel &chart);
/// Gives both bottom axes the common X range of the line and point series of both charts.
/// Charts without points keep their axes.
void AlignBottomAxes(ChartModel &a, ChartModel &b);
void AlignTopAxes(ChartModel &a, ChartModel &b);

/// Thins a series for drawing: the X range [xFrom, xTo] is cut into `columns` buckets and each
/// keeps its first, smallest, largest and last point in X order, so peaks stay visible. Points
/// outside the range are dropped except the nearest one on each side (lines stay connected).
/// Returns the indices of the points kept, ascending.
std::vector<std::size_t> decimateMinMax(const std::vector<double> &x, const std::vector<double> &y,
                                        double xFrom, double xTo, int columns);

} // namespace keldar::graphs
