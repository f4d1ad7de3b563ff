/*
 * Turns the loaded measured tables into selection lists and chart series drawn beside the model's
 * curves. The Load methods fill the two tables through loadChecked and report problems to the
 * prompter. The list methods build the texts offered for selection. Each Plot method takes one
 * such text back, picks the matching records and appends series to the caller's chart. The free
 * functions at the end support comparing two runs' charts.
 */
#include "core/graphs/MeasuredGraphs.h"

#include "core/graphs/GraphLoaders.h"
#include "core/shell/Numbers.h"

#include <QFileInfo>
#include <algorithm>

namespace keldar::graphs {
namespace {

QString shortest(double value)
{
    return QString::fromStdString(shell::formatShortest(value));
}

// Keeps first occurrences only; the search is linear, so building a list is quadratic in the
// record count.
void appendDistinct(QStringList &list, const QString &text)
{
    if (!list.contains(text)) {
        list << text;
    }
}

// Drops only consecutive duplicates, which collapses the records of one sampling time: stamps A,
// A, B, A give A, B, A.
void appendUnlessRepeated(QStringList &list, const QString &text)
{
    if (list.isEmpty() || list.back() != text) {
        list << text;
    }
}

// The error bars and points of the selected records.
void addMeasuredPair(ChartModel &chart, const QString &title, const std::vector<double> &x,
                     const std::vector<double> &y, const std::vector<double> &error)
{
    // Both series share the title, but only the points appear in the legend. The bars reference is
    // not used after the second addSeries call.
    Series &bars = chart.addSeries(title, 1, SeriesKind::ErrorBars);
    bars.colour = measuredBlue;
    bars.inLegend = false;
    bars.errorBarEndWidth = 10;
    bars.x = x;
    bars.y = y;
    bars.error = error;
    Series &points = chart.addSeries(title, 1, SeriesKind::Points);
    points.colour = measuredBlue;
    points.markersVisible = true;
    points.x = x;
    points.y = y;
}

bool loadChecked(Prompter &prompter, const QString &path, auto &table)
{
    // Testing for the file first gives a missing path its own message. A FormatError from load is
    // not caught here and reaches the caller.
    if (!QFileInfo(path).isFile()) {
        prompter.tell(MessageKind::Error, missingFileMessage(path));
        return false;
    }
    if (!table.load(path)) {
        prompter.tell(MessageKind::Error, noDateTimeMessage());
        return false;
    }
    return true;
}

} // namespace

bool TGraphMeasuredConcentrations::LoadMeasuredWater(const QString &path)
{
    return loadChecked(m_prompter, path, m_water);
}

bool TGraphMeasuredConcentrations::LoadMeasuredSediment(const QString &path)
{
    return loadChecked(m_prompter, path, m_sediment);
}

QStringList TGraphMeasuredConcentrations::waterTimes() const
{
    QStringList list;
    for (const ModelTime t : m_water.time) {
        appendUnlessRepeated(list, FormatDateTimeText(t));
    }
    return list;
}

QStringList TGraphMeasuredConcentrations::sedimentTimes() const
{
    QStringList list;
    for (const ModelTime t : m_sediment.time) {
        appendUnlessRepeated(list, FormatDateTimeText(t));
    }
    return list;
}

QStringList TGraphMeasuredConcentrations::waterDistances() const
{
    QStringList list;
    for (const double d : m_water.distance) {
        appendDistinct(list, shortest(d));
    }
    return list;
}

QStringList TGraphMeasuredConcentrations::sedimentLayers() const
{
    QStringList list;
    for (std::size_t i = 0; i < m_sediment.count(); ++i) {
        appendDistinct(list, m_sediment.layerText(i));
    }
    return list;
}

bool TGraphMeasuredConcentrations::PlotMeasuredWaterInTime(const QString &distanceText,
                                                           ChartModel &chart,
                                                           std::optional<ModelTime> origin) const
{
    // The title is cleared even when nothing is drawn.
    chart.title.clear();
    const auto distance = shell::parseDouble(distanceText);
    if (!distance || !origin) {
        return false;
    }
    std::vector<double> x, y, e;
    for (std::size_t i = 0; i < m_water.count(); ++i) {
        // Matching is by exact equality of doubles; the texts from waterDistances are built from
        // these same stored values.
        if (m_water.distance[i] == *distance) {
            x.push_back(dayNumber(m_water.time[i], *origin));
            y.push_back(m_water.concentration[i] * 1000);
            e.push_back(m_water.stdDev[i] * 1000);
        }
    }
    // The pair is added even when no record matched, so the chart then holds two empty series and
    // the result is false.
    addMeasuredPair(chart, QLatin1String("Measured ") + distanceText + QLatin1String(" m"), x, y,
                    e);
    return !x.empty();
}

bool TGraphMeasuredConcentrations::PlotMeasuredSedimentInTime(const QString &layerText,
                                                              ChartModel &chart,
                                                              std::optional<ModelTime> origin) const
{
    chart.title.clear();
    if (!origin) {
        return false;
    }
    std::vector<double> x, y, e;
    for (std::size_t i = 0; i < m_sediment.count(); ++i) {
        // Layers are matched by their formatted text rather than by the two depths.
        if (m_sediment.layerText(i) == layerText) {
            x.push_back(dayNumber(m_sediment.time[i], *origin));
            y.push_back(m_sediment.concentration[i] * 1000);
            e.push_back(m_sediment.stdDev[i] * 1000);
        }
    }
    addMeasuredPair(chart, QLatin1String("Measured ") + layerText + QLatin1String(" m"), x, y, e);
    return !x.empty();
}

bool TGraphMeasuredConcentrations::PlotMeasuredWaterAlongDistance(const QString &timeText,
                                                                  ChartModel &chart) const
{
    chart.title.clear();
    const auto time = ParseDateTimeText(timeText);
    if (!time) {
        return false;
    }
    std::vector<double> x, y, e;
    for (std::size_t i = 0; i < m_water.count(); ++i) {
        // The text is parsed back to a ModelTime and compared exactly; waterTimes builds its texts
        // with FormatDateTimeText, which ParseDateTimeText reads back.
        if (m_water.time[i] == *time) {
            x.push_back(m_water.distance[i]);
            y.push_back(m_water.concentration[i] * 1000);
            e.push_back(m_water.stdDev[i] * 1000);
        }
    }
    addMeasuredPair(chart, QLatin1String("Measured ") + timeText, x, y, e);
    return !x.empty();
}

bool TGraphMeasuredConcentrations::PlotMeasuredSedimentProfile(const QString &timeText,
                                                               ChartModel &chart) const
{
    chart.title.clear();
    const auto time = ParseDateTimeText(timeText);
    if (!time) {
        return false;
    }
    const QString title = QLatin1String("Measured ") + timeText;
    // The profile plots concentration on X against depth on Y. It is reached by index instead of
    // through the returned reference. The bars are collected locally and appended after the loop,
    // so the profile precedes them in chart.series.
    Series &profile = chart.addSeries(title, 10);
    profile.colour = measuredBlack;
    const std::size_t profileIndex = chart.series.size() - 1;
    std::vector<Series> bars;
    std::optional<double> previousBottom;
    for (std::size_t i = 0; i < m_sediment.count(); ++i) {
        if (m_sediment.time[i] != *time) {
            continue;
        }
        // Layers are drawn in file order. For example, layers 0-0.01 at 2 and 0.02-0.05 at 4 give
        // (2,0), (2,0.01), (0,0.01), (0,0.02), (4,0.02), (4,0.05), and then (0,0.05) after the
        // loop.
        const double top = m_sediment.depthTop[i];
        const double bottom = m_sediment.depthBottom[i];
        const double c = m_sediment.concentration[i] * 1000;
        const double sd = m_sediment.stdDev[i] * 1000;
        Series &p = chart.series[profileIndex];
        // A gap between the layers of this sampling time drops back to zero.
        if (previousBottom && *previousBottom != top) {
            p.addPoint(0.0, *previousBottom);
            p.addPoint(0.0, top);
        }
        p.addPoint(c, top);
        p.addPoint(c, bottom);
        previousBottom = bottom;
        Series bar;
        bar.title = title;
        bar.style = 10;
        bar.colour = measuredTeal;
        bar.inLegend = false;
        bar.markersVisible = true;
        bar.markerWidth = 1;
        bar.markerHeight = 2;
        // Each bar is a horizontal segment from c - sd to c + sd at the layer's mid-depth.
        const double middle = (top + bottom) / 2;
        bar.addPoint(c + sd, middle);
        bar.addPoint(c - sd, middle);
        bars.push_back(std::move(bar));
    }
    // With no layer at this time the result is false, and the empty profile series already added
    // stays in the chart.
    if (!previousBottom) {
        return false;
    }
    chart.series[profileIndex].addPoint(0.0, *previousBottom);
    for (Series &bar : bars) {
        chart.series.push_back(std::move(bar));
    }
    return true;
}

bool shouldCopyComparisonSeries(const ChartModel &main, const ChartModel &other, std::size_t index)
{
    // Bounds are checked before each index, so an index past either chart's series gives false.
    return index < other.series.size() && other.series[index].active &&
           index < main.series.size() && main.series[index].active;
}

void padLegendTitles(ChartModel &a, ChartModel &b)
{
    const auto longest = [](const ChartModel &chart) {
        qsizetype length = 0;
        for (const Series &s : chart.series) {
            if (s.active) {
                length = std::max(length, s.title.size());
            }
        }
        return length;
    };
    const qsizetype la = longest(a);
    const qsizetype lb = longest(b);
    if (la == lb) {
        return;
    }
    // Example: longest active titles of 12 and 15 characters pad every active 12-character title
    // in the first chart to 15. Shorter titles and inactive series are left alone.
    ChartModel &shorter = la < lb ? a : b;
    const qsizetype from = std::min(la, lb);
    const qsizetype to = std::max(la, lb);
    for (Series &s : shorter.series) {
        if (s.active && s.title.size() == from) {
            s.title = s.title.leftJustified(to, QLatin1Char(' '));
        }
    }
}

} // namespace keldar::graphs
