/*
 * Looks up style numbers in a fixed ten-entry table, measures series, and derives axis ranges and
 * drawing subsets from those measurements. Series::extent is the shared measure.
 * ScaleLeftAxisToData folds the Y extents of active series, except error bars, into the left axis.
 * The alignment helpers fold the X extents of the line and point series of two charts into one
 * fixed range set on both. decimateMinMax works on raw vectors, apart from the model types.
 */
#include "core/graphs/ChartModel.h"

#include <algorithm>
#include <array>
#include <limits>

namespace keldar::graphs {
namespace {

// Built once on first use and returned by reference, so seriesStyle's callers may keep the
// reference; index 0 holds style 1.
const std::array<SeriesStyle, 10> &styleTable()
{
    static const std::array<SeriesStyle, 10> table = {{
        {QStringLiteral("blue"), 0x0000FF, MarkerShape::Circle, false},
        {QStringLiteral("red"), 0xFF0000, MarkerShape::DownTriangle, false},
        {QStringLiteral("navy"), 0x000080, MarkerShape::Square, false},
        {QStringLiteral("green"), 0x008000, MarkerShape::Triangle, false},
        {QStringLiteral("maroon"), 0x800000, MarkerShape::DiagonalCross, true},
        {QStringLiteral("fuchsia"), 0xFF00FF, MarkerShape::Star, true},
        {QStringLiteral("aqua"), 0x00FFFF, MarkerShape::Circle, true},
        {QStringLiteral("purple"), 0x800080, MarkerShape::DownTriangle, true},
        {QStringLiteral("silver"), 0xC0C0C0, MarkerShape::Square, true},
        {QStringLiteral("black"), 0x000000, MarkerShape::Triangle, true},
    }};
    return table;
}

int wrapEntry(int entry)
{
    // Turns a 1-based style number into an index 0..9, adding 10 so a negative remainder cannot
    // stay below 0: 1 gives 0, 10 gives 9, 11 gives 0, 0 gives 9 and -3 gives 6.
    return ((entry - 1) % 10 + 10) % 10;
}

bool isLineOrPoints(const Series &s)
{
    return s.kind == SeriesKind::Line || s.kind == SeriesKind::Points;
}

// Only line and point series on the given side count; when neither chart has such a series with
// points, both axes stay as they were.
void alignAxes(ChartModel &a, ChartModel &b, HorizontalAxis side)
{
    bool any = false;
    double lo = std::numeric_limits<double>::max();
    double hi = 0.0; // the largest maximum starts from 0
    for (const ChartModel *chart : {&a, &b}) {
        for (const Series &s : chart->series) {
            if (!isLineOrPoints(s) || s.horizontalAxis != side) {
                continue;
            }
            if (const auto e = s.extent()) {
                any = true;
                lo = std::min(lo, e->minX);
                hi = std::max(hi, e->maxX);
            }
        }
    }
    if (!any) {
        return;
    }
    for (ChartModel *chart : {&a, &b}) {
        Axis &axis = side == HorizontalAxis::Bottom ? chart->bottom : chart->top;
        axis.automatic = false;
        axis.minimum = lo;
        axis.maximum = std::max(hi, lo);
    }
}

} // namespace

const SeriesStyle &seriesStyle(int entry)
{
    return styleTable()[static_cast<std::size_t>(wrapEntry(entry))];
}

PenStyle barOutline(int entry)
{
    static constexpr std::array<PenStyle, 5> outlines = {
        PenStyle::Solid, PenStyle::Dot, PenStyle::DashDot, PenStyle::Dash, PenStyle::DashDotDot};
    // Reuses the wrapped index, so styles 1 and 6 both give Solid, and 5 and 10 give DashDotDot.
    return outlines[static_cast<std::size_t>(wrapEntry(entry) % 5)];
}

void Series::clearPoints()
{
    x.clear();
    y.clear();
    error.clear();
}

std::optional<Series::Extent> Series::extent() const
{
    if (x.empty()) {
        return std::nullopt;
    }
    // Starts from the first point. Each error value widens Y below and above, and points beyond
    // the end of error count as error 0: y 3 with error 0.5 spans 2.5 .. 3.5.
    Extent e{x[0], x[0], y[0], y[0]};
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double err = i < error.size() ? error[i] : 0.0;
        e.minX = std::min(e.minX, x[i]);
        e.maxX = std::max(e.maxX, x[i]);
        e.minY = std::min(e.minY, y[i] - err);
        e.maxY = std::max(e.maxY, y[i] + err);
    }
    return e;
}

Series &ChartModel::addSeries(const QString &seriesTitle, int style, SeriesKind kind)
{
    Series s;
    s.title = seriesTitle;
    s.style = style;
    s.kind = kind;
    s.filled = kind == SeriesKind::StackedArea;
    series.push_back(std::move(s));
    return series.back();
}

void ScaleLeftAxisToData(ChartModel &chart)
{
    double lineMax = 0.0;
    double lineMin = 0.0;
    double stackMax = 0.0;
    double stackMin = 0.0;
    bool any = false;
    for (const Series &s : chart.series) {
        if (!s.active || s.kind == SeriesKind::ErrorBars) {
            continue;
        }
        const auto e = s.extent();
        if (!e) {
            continue;
        }
        // Stacked areas add up because they sit on each other: peaks of 3 and 4 reach 7. Other
        // kinds only give their single largest and smallest Y.
        if (s.kind == SeriesKind::StackedArea) {
            stackMax += e->maxY;
            stackMin += e->minY;
        } else {
            lineMax = any ? std::max(lineMax, e->maxY) : e->maxY;
            lineMin = any ? std::min(lineMin, e->minY) : e->minY;
            any = true;
        }
    }
    const double top = std::max(any ? lineMax : 0.0, stackMax);
    chart.left.automatic = false;
    if (top > 0.0) {
        chart.left.minimum = 0.0;
        chart.left.maximum = 1.1 * top;
        return;
    }
    const double bottom = std::min(any ? lineMin : 0.0, stackMin);
    // Only reached when nothing is above 0: a line down to -5 beside stacked minima -2 and -1 (sum
    // -3) gives -5.5 .. 0.
    if (bottom < 0.0) {
        chart.left.minimum = 1.1 * bottom;
        chart.left.maximum = 0.0;
    } else {
        chart.left.minimum = 0.0;
        chart.left.maximum = 1.0;
    }
}

void AlignBottomAxes(ChartModel &a, ChartModel &b)
{
    alignAxes(a, b, HorizontalAxis::Bottom);
}

void AlignTopAxes(ChartModel &a, ChartModel &b)
{
    alignAxes(a, b, HorizontalAxis::Top);
}

std::vector<std::size_t> decimateMinMax(const std::vector<double> &x, const std::vector<double> &y,
                                        double xFrom, double xTo, int columns)
{
    std::vector<std::size_t> kept;
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) {
        return kept;
    }
    // Thinning only pays above four points per column, since a bucket keeps up to four: 400 points
    // over 100 columns are all kept. No columns or an empty or reversed range also keeps every
    // index.
    if (columns < 1 || !(xTo > xFrom) || n <= static_cast<std::size_t>(columns) * 4) {
        kept.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            kept[i] = i;
        }
        return kept;
    }
    const double width = (xTo - xFrom) / columns;
    std::size_t i = 0;
    // Relies on x ascending; the last point left of the range is kept so the line enters the view
    // from outside.
    while (i < n && x[i] < xFrom) {
        ++i;
    }
    if (i > 0) {
        kept.push_back(i - 1);
    }
    while (i < n && x[i] <= xTo) {
        // Bucket by truncation: range 0 .. 10 over 5 columns gives width 2, so x 3.5 falls in
        // bucket 1.
        const auto bucket = static_cast<long long>((x[i] - xFrom) / width);
        const std::size_t first = i;
        std::size_t lo = i;
        std::size_t hi = i;
        while (i < n && x[i] <= xTo && static_cast<long long>((x[i] - xFrom) / width) == bucket) {
            if (y[i] < y[lo]) {
                lo = i;
            }
            if (y[i] > y[hi]) {
                hi = i;
            }
            ++i;
        }
        const std::size_t last = i - 1;
        std::array<std::size_t, 4> picks = {first, lo, hi, last};
        // Sorting keeps the output ascending, and comparing with the last kept index drops
        // repeats, so a one-point bucket adds a single index.
        std::sort(picks.begin(), picks.end());
        for (const std::size_t p : picks) {
            if (kept.empty() || kept.back() != p) {
                kept.push_back(p);
            }
        }
    }
    if (i < n) {
        kept.push_back(i);
    }
    return kept;
}

} // namespace keldar::graphs
