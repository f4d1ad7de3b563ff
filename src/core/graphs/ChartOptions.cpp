/*
 * Moves chart axes to and from the text fields of an options dialog, and builds the zoom window's
 * copies of series. axisFields fills the texts from an axis. applyAxisOptions parses them back
 * through applyAxis, X before Y, collecting messages; it stops before Y when X has a negative step
 * or minor count. appendZoomCopies records where the three copies of each line series land, and
 * showCopyMarkers later uses those positions to refill the marker copies.
 */
#include "core/graphs/ChartOptions.h"

#include "core/graphs/GraphLoaders.h"
#include "core/shell/Numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace keldar::graphs {
namespace {

const QString illegalValue = QStringLiteral("Illegal value");
const QString illegalInteger = QStringLiteral("Illegal integer value");
constexpr double maxTicks = 1000.0;
constexpr int maxMinorTicks = 100;

std::optional<int> parseInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Applies one axis; false when the processing must stop.
bool applyAxis(Axis &axis, AxisFields &f, bool yAxis, bool needNumbers,
               std::vector<OptionsMessage> &messages)
{
    const auto fail = [&](OptionsField field, const QString &text) {
        messages.push_back({yAxis, field, text});
    };
    // Gives the parsed bound or nothing. An empty field becomes the fallback, also written into
    // its text, when numbers are optional. A text that does not parse, or parses to infinity or
    // NaN, is reported.
    const auto bound = [&](QString &field, double fallback, OptionsField which) {
        std::optional<double> value;
        if (field.trimmed().isEmpty()) {
            if (needNumbers) {
                fail(which, illegalValue);
            } else {
                value = fallback;
                field = numberText(fallback);
            }
        } else {
            value = shell::parseDouble(field.trimmed());
            if (!value || !std::isfinite(*value)) {
                value.reset();
                fail(which, illegalValue);
            }
        }
        return value;
    };
    const auto start = bound(f.start, 0.0, OptionsField::Start);
    const auto end = bound(f.end, 100.0, OptionsField::End);
    // For an automatic axis the current range is the one on screen, so a single good bound pairs
    // with it.
    double low = axis.automatic ? f.shownMinimum : axis.minimum;
    double high = axis.automatic ? f.shownMaximum : axis.maximum;
    if (start || end) {
        // A bound that failed keeps the current value: start "abc" with end "40" over a shown 0 ..
        // 50 gives 0 .. 40. A range that does not increase changes nothing and is reported on End
        // when end parsed, else on Start.
        const double newLow = start.value_or(low);
        const double newHigh = end.value_or(high);
        if (newLow < newHigh) {
            axis.automatic = false;
            axis.minimum = low = newLow;
            axis.maximum = high = newHigh;
        } else {
            fail(end ? OptionsField::End : OptionsField::Start, illegalValue);
        }
    }

    double step = 5.0;
    bool stepOk = true;
    if (!f.step.trimmed().isEmpty()) {
        const auto parsed = shell::parseDouble(f.step.trimmed());
        if (!parsed || !std::isfinite(*parsed)) {
            fail(OptionsField::Step, illegalValue);
            stepOk = false;
        } else {
            step = *parsed;
        }
    }
    if (stepOk) {
        if (step < 0) {
            fail(OptionsField::Step, QStringLiteral("Major ticks step must be >= 0."));
            return false;
        }
        // Counts ticks over the range just set: 0 .. 100 with step 0.05 gives 2000 ticks and is
        // refused, keeping the old increment; step 0 passes.
        if (step > 0 && (high - low) / step > maxTicks) {
            fail(OptionsField::Step, illegalValue);
        } else {
            axis.increment = step;
        }
    }

    int minor = 3;
    bool minorOk = true;
    if (!f.minor.trimmed().isEmpty()) {
        const auto parsed = parseInteger(f.minor);
        if (!parsed) {
            fail(OptionsField::Minor, illegalInteger);
            minorOk = false;
        } else {
            minor = *parsed;
        }
    }
    if (minorOk) {
        if (minor < 0) {
            fail(OptionsField::Minor, QStringLiteral("Number of minor ticks must be >= 0."));
            // Returning false here also skips the title below and, in applyAxisOptions, the whole
            // Y axis.
            return false;
        }
        if (minor > maxMinorTicks) {
            fail(OptionsField::Minor, illegalInteger);
        } else {
            axis.minorTicks = minor;
        }
    }
    // The title is taken even when a number field was refused.
    axis.title = f.text;
    return true;
}

} // namespace

Axis &optionsXAxis(ChartModel &chart)
{
    return chart.bottom.visible ? chart.bottom : chart.top;
}

Axis &optionsYAxis(ChartModel &chart)
{
    return chart.left;
}

AxisFields axisFields(const Axis &axis, double shownMin, double shownMax)
{
    AxisFields f;
    f.shownMinimum = axis.automatic ? shownMin : axis.minimum;
    f.shownMaximum = axis.automatic ? shownMax : axis.maximum;
    f.start = numberText(f.shownMinimum);
    f.end = numberText(f.shownMaximum);
    f.text = axis.title;
    f.step = numberText(axis.increment);
    f.minor = QString::number(axis.minorTicks);
    return f;
}

std::vector<OptionsMessage> applyAxisOptions(ChartModel &chart, AxisFields &x, AxisFields &y,
                                             bool xNeedsNumbers)
{
    std::vector<OptionsMessage> messages;
    if (applyAxis(optionsXAxis(chart), x, false, xNeedsNumbers, messages)) {
        applyAxis(optionsYAxis(chart), y, true, false, messages);
    }
    return messages;
}

std::vector<std::size_t> markerIndices(std::size_t count, int percentage)
{
    std::vector<std::size_t> indices;
    if (count == 0) {
        return indices;
    }
    // d is the number of markers wanted, at least 1, and k the stride between them. 250 points at
    // 10 % give d 25 and k 10, so indices 0, 10 … 240. 50 points at 1 % give d 1 and k 50, so
    // index 0 only.
    const auto d = std::max<std::size_t>(
        1, count * static_cast<std::size_t>(std::clamp(percentage, 1, 100)) / 100);
    const auto k =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::nearbyint(
                                     static_cast<double>(count) / static_cast<double>(d))));
    for (std::size_t i = 0; i < count; i += k) {
        indices.push_back(i);
    }
    return indices;
}

void appendZoomCopies(const ChartModel &source, ChartModel &target, std::vector<LineCopies> &copies)
{
    for (const Series &s : source.series) {
        if (!s.active) {
            continue;
        }
        // Bars, areas, points, error bars and marker-only lines are copied unchanged.
        if (s.kind != SeriesKind::Line || !s.lineVisible) {
            target.series.push_back(s);
            continue;
        }
        LineCopies c{};
        Series line = s;
        line.inLegend = false;
        line.markersVisible = false;
        // Each index is taken before its push, so it is the copy's position in target; it stays
        // right only while target's series are not reordered or removed.
        c.line = target.series.size();
        target.series.push_back(line);
        Series markers = s;
        markers.inLegend = false;
        markers.lineVisible = false;
        c.markers = target.series.size();
        target.series.push_back(markers);
        Series legend = s;
        // The legend copy keeps the look but no points, so the two other copies draw the data.
        legend.clearPoints();
        legend.inLegend = s.inLegend;
        c.legend = target.series.size();
        target.series.push_back(legend);
        copies.push_back(c);
    }
}

void showCopyMarkers(ChartModel &chart, const std::vector<LineCopies> &copies, bool show,
                     int percentage, int size)
{
    for (const LineCopies &c : copies) {
        const Series &line = chart.series[c.line];
        Series &markers = chart.series[c.markers];
        markers.clearPoints();
        // The line copy holds every point, so a lower percentage rebuilds the markers from it
        // instead of thinning the earlier set.
        for (const std::size_t i : markerIndices(line.size(), percentage)) {
            markers.addPoint(line.x[i], line.y[i]);
        }
        for (Series *s : {&markers, &chart.series[c.legend]}) {
            s->markersVisible = show;
            s->markerSize = size;
        }
    }
}

} // namespace keldar::graphs
