/*
 * Turns a graphs::ChartModel into a Qt Charts QChart. Each active series becomes one or more Qt
 * series, and the finite values they contribute collect in left, bottom and top Range objects,
 * which then size the value axes built afterwards. Axes can be attached only once they and the
 * series are in the chart, so series are gathered in `added` with their horizontal side and
 * attached in a second pass. Stacked areas share a running base that each one raises, so their
 * order in model.series sets the stacking. The legend's visibility, side and font are set last
 * from look and model.
 */
#include "app/graphs/ChartBinder.h"

#include <QAreaSeries>
#include <QFont>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace keldar::app {
namespace {

using graphs::ChartModel;
using graphs::HorizontalAxis;
using graphs::Series;
using graphs::SeriesKind;

QColor colourOf(std::uint32_t rgb)
{
    // QColor::fromRgb(QRgb) ignores the alpha byte, so every series colour is opaque.
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

Qt::PenStyle penStyle(graphs::PenStyle style)
{
    // A value not handled by the switch falls through to a solid line.
    switch (style) {
    case graphs::PenStyle::Solid:
        return Qt::SolidLine;
    case graphs::PenStyle::Dot:
        return Qt::DotLine;
    case graphs::PenStyle::DashDot:
        return Qt::DashDotLine;
    case graphs::PenStyle::Dash:
        return Qt::DashLine;
    case graphs::PenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

// The marker picture of a style entry: its shape in the series colour, filled white or black.
QImage markerImage(const Series &s, int size)
{
    const graphs::SeriesStyle &style = graphs::seriesStyle(s.style);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent so only the drawn shape shows over the chart.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colourOf(s.rgb()), 1));
    p.setBrush(style.blackMarkerFill ? QBrush(Qt::black) : QBrush(Qt::white));
    // The half-pixel inset keeps a 1-pixel pen inside the image, e.g. size 8 gives a rectangle
    // from 0.5 to 7.5.
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    QPolygonF polygon;
    switch (style.marker) {
    case graphs::MarkerShape::Circle:
        p.drawEllipse(r);
        break;
    case graphs::MarkerShape::Square:
        p.drawRect(r);
        break;
    case graphs::MarkerShape::Triangle:
        polygon << QPointF(r.center().x(), r.top()) << r.bottomLeft() << r.bottomRight();
        p.drawPolygon(polygon);
        break;
    case graphs::MarkerShape::DownTriangle:
        polygon << r.topLeft() << r.topRight() << QPointF(r.center().x(), r.bottom());
        p.drawPolygon(polygon);
        break;
    case graphs::MarkerShape::DiagonalCross:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    case graphs::MarkerShape::Star:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    }
    return image;
}

// A fresh Range has lo above hi, so any() stays false until a finite value is added; NaN and
// infinities are skipped by add().
struct Range
{
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    bool any() const { return lo <= hi; }
    void add(double v)
    {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
};

// The X range a series is thinned for: the axis range when fixed, else all of its points.
std::pair<double, double> visibleX(const graphs::Axis &axis, const Series &s)
{
    // A fixed range counts only when maximum exceeds minimum; otherwise the series' own extent is
    // used, and a series without one gives (0, 0), which thinned() treats as "keep everything".
    if (!axis.automatic && axis.maximum > axis.minimum) {
        return {axis.minimum, axis.maximum};
    }
    const auto e = s.extent();
    return e ? std::make_pair(e->minX, e->maxX) : std::make_pair(0.0, 0.0);
}

std::vector<std::size_t> thinned(const std::vector<double> &x, const std::vector<double> &y,
                                 std::pair<double, double> range, int pixelWidth)
{
    // Series with at most two points per pixel are kept whole, e.g. 800 or fewer points at a width
    // of 400; an empty or reversed range also keeps every point.
    if (x.size() <= static_cast<std::size_t>(2 * pixelWidth) || range.second <= range.first) {
        std::vector<std::size_t> all(x.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = i;
        }
        return all;
    }
    // Larger series are reduced by decimateMinMax over the X range and pixel width.
    return graphs::decimateMinMax(x, y, range.first, range.second, pixelWidth);
}

QList<QPointF> pointsAt(const std::vector<double> &x, const std::vector<double> &y,
                        const std::vector<std::size_t> &indices)
{
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(indices.size()));
    for (const std::size_t i : indices) {
        points.append(QPointF(x[i], y[i]));
    }
    return points;
}

// Steps through ranges with about `ticks` ticks at 1, 2 or 5 times a power of ten.
double niceStep(double span, int ticks = 8)
{
    // The negated test also catches zero, negative and NaN spans.
    if (!(span > 0)) {
        return 1.0;
    }
    // Worked example: span 37 with 8 ticks gives raw 4.625 and magnitude 1; 1 and 2 are too small,
    // so the step is 5. A span of 0.9 gives raw 0.1125, magnitude 0.1 and step 0.2.
    const double raw = span / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0}) {
        if (raw <= f * magnitude) {
            return f * magnitude;
        }
    }
    // Reached when raw lies between 5 and 10 times the magnitude, e.g. raw 7 gives a step of 10.
    return 10 * magnitude;
}

QValueAxis *makeAxis(const graphs::Axis &model, const Range &data, const QFont &titleFont,
                     int ticks = 8)
{
    auto *axis = new QValueAxis;
    // A label is shown whole or the ticks are spaced for it; never cut to "0...".
    axis->setTruncateLabels(false);
    axis->setTitleText(model.title);
    axis->setTitleFont(titleFont);
    axis->setVisible(model.visible);
    axis->setReverse(model.inverted);
    axis->setLabelFormat(QStringLiteral("%.4g"));
    double lo = 0.0;
    double hi = 1.0;
    // A fixed range is taken as given even when it is empty; the fix-up below widens it.
    if (!model.automatic) {
        lo = model.minimum;
        hi = model.maximum;
    } else if (data.any()) {
        lo = data.lo;
        hi = data.hi;
    }
    // A zero-width range is widened by 10 % of its value or by 1 at zero, e.g. 50..50 becomes
    // 50..55, 0..0 becomes 0..1 and -20..-20 becomes -20..-18.
    if (!(hi > lo)) {
        hi = lo + (lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1);
    }
    axis->setRange(lo, hi);
    // Nice numbers only for automatic axes, so a fixed range keeps its exact ends.
    if (model.automatic) {
        axis->applyNiceNumbers();
    }
    // Ticks at round values from 0, whatever the range (a fixed range is often 1.1 x the data).
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    // The span is read back from the axis, after applyNiceNumbers may have widened it. A chosen
    // increment of 0.05 over a span of 100 would give 2000 ticks, so niceStep(100, 8) = 20 is used
    // instead.
    const double range = axis->max() - axis->min();
    // A chosen step is kept unless it would crowd the axis with ticks.
    axis->setTickInterval(model.increment > 0 && range / model.increment <= 1000.0
                              ? model.increment
                              : niceStep(range, ticks));
    // Minor grid lines appear only when minor ticks are asked for.
    axis->setMinorTickCount(model.minorTicks);
    axis->setMinorGridLineVisible(model.minorTicks > 0);
    return axis;
}

} // namespace

// `n` counts stacked areas from 1; the first six get the hatches in this order, and anything else,
// including 0 or a seventh area, is solid.
Qt::BrushStyle blackAndWhitePattern(int n)
{
    static constexpr Qt::BrushStyle patterns[] = {Qt::BDiagPattern, Qt::FDiagPattern,
                                                  Qt::CrossPattern, Qt::DiagCrossPattern,
                                                  Qt::VerPattern,   Qt::HorPattern};
    return n >= 1 && n <= 6 ? patterns[n - 1] : Qt::SolidPattern;
}

std::unique_ptr<QChart> buildChart(const ChartModel &model, const ChartLook &look)
{
    // Series and axes added to the chart become the chart's children, so the returned pointer owns
    // them all.
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont(QStringLiteral("Arial"), 10);
    titleFont.setBold(look.boldTitle);
    chart->setTitleFont(titleFont);
    // A non-empty title in `look` replaces the model's title.
    chart->setTitle(look.title.isEmpty() ? model.title : look.title);
    const QFont axisFont(QStringLiteral("Arial"), 9);

    // Clamping the width to at least 16 pixels keeps the thinning meaningful and the error-bar cap
    // below from dividing by zero or a negative width.
    const int width = std::max(look.pixelWidth, 16);
    Range left;
    Range bottom;
    Range top;
    bool anyTop = false;
    std::vector<std::pair<QAbstractSeries *, HorizontalAxis>> added;
    std::vector<double> stackBase; // running sum of the stacked areas below
    int stackedNumber = 0;

    for (const Series &s : model.series) {
        // Inactive series get no Qt series and add nothing to any axis range.
        if (!s.active) {
            continue;
        }
        const bool onTop = s.horizontalAxis == HorizontalAxis::Top;
        anyTop = anyTop || onTop;
        Range &xRange = onTop ? top : bottom;
        const graphs::Axis &xAxis = onTop ? model.top : model.bottom;
        const QColor colour = colourOf(s.rgb());
        QAbstractSeries *qs = nullptr;
        switch (s.kind) {
        case SeriesKind::Line:
        case SeriesKind::Points: {
            QXYSeries *xy = nullptr;
            // With both line and markers off the series is skipped completely: it is not in the
            // chart, not in the legend and not in any range.
            if (!s.lineVisible && !s.markersVisible) {
                continue; // markers only, and markers off: nothing to draw
            }
            if (s.kind == SeriesKind::Points) {
                auto *scatter = new QScatterSeries;
                scatter->setMarkerSize(s.markerSize > 0 ? s.markerSize : 8);
                scatter->setColor(colour);
                scatter->setBorderColor(colour);
                xy = scatter;
            } else {
                auto *line = new QLineSeries;
                line->setPen(s.lineVisible ? QPen(colour, 1.5) : QPen(Qt::NoPen));
                // Without an explicit size the marker is twice its larger dimension but at least
                // 4, e.g. width 3 and height 2 give 6, and 1 x 1 gives 4.
                const int size = s.markerSize > 0
                                     ? s.markerSize
                                     : std::max(4, 2 * std::max(s.markerWidth, s.markerHeight));
                line->setPointsVisible(s.markersVisible);
                line->setMarkerSize(size);
                if (s.markersVisible) { // a light marker is drawn whatever the points flag says
                    // The light marker image replaces Qt's default point marker with the style's
                    // shape and fill.
                    line->setLightMarker(markerImage(s, size));
                }
                xy = line;
            }
            const auto indices = thinned(s.x, s.y, visibleX(xAxis, s), width);
            xy->replace(pointsAt(s.x, s.y, indices));
            // The axis ranges come from the thinned points actually plotted, not from all the
            // data.
            for (const QPointF &p : xy->points()) {
                xRange.add(p.x());
                left.add(p.y());
            }
            qs = xy;
            break;
        }
        case SeriesKind::StackedArea: {
            ++stackedNumber;
            // The base is reset when the length differs, so a stacked series of another length
            // starts from zero rather than from the previous area.
            if (stackBase.size() != s.size()) {
                stackBase.assign(s.size(), 0.0);
            }
            std::vector<double> upper(s.size());
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Example: base [1, 2] and y [3, 1] give upper [4, 3], which becomes the base of
                // the next stacked area.
                upper[i] = stackBase[i] + s.y[i];
            }
            const auto indices = thinned(s.x, upper, visibleX(xAxis, s), width);
            auto *up = new QLineSeries;
            auto *down = new QLineSeries;
            up->replace(pointsAt(s.x, upper, indices));
            // The same indices thin both edges, so the upper and lower lines pair point for point.
            down->replace(pointsAt(s.x, stackBase, indices));
            auto *area = new QAreaSeries(up, down);
            if (look.blackAndWhite) {
                // In black and white the hatch depends on the area's order among the stacked
                // series.
                area->setBrush(QBrush(Qt::black, blackAndWhitePattern(stackedNumber)));
                area->setPen(QPen(Qt::black, 1));
            } else {
                area->setBrush(colour);
                area->setPen(QPen(colour, 1));
            }
            for (const std::size_t i : indices) {
                xRange.add(s.x[i]);
                left.add(upper[i]);
                left.add(stackBase[i]);
            }
            stackBase = std::move(upper);
            qs = area;
            break;
        }
        case SeriesKind::Bar: {
            double spacing = 30.0;
            // The bar spacing is the smallest gap between neighbouring x values, capped at 30; a
            // single point or a zero gap falls back to 30. For x = 0, 10, 20 the half width is
            // 3.5, giving 7-wide bars with 3 between them.
            for (std::size_t i = 1; i < s.size(); ++i) {
                spacing = std::min(spacing, std::fabs(s.x[i] - s.x[i - 1]));
            }
            const double half = 0.35 * (spacing > 0 ? spacing : 30.0);
            QList<QPointF> outline;
            for (std::size_t i = 0; i < s.size(); ++i) {
                // The outline drops to y = 0 on both sides of each bar, so one polyline traces
                // every bar as a rectangle.
                outline << QPointF(s.x[i] - half, 0) << QPointF(s.x[i] - half, s.y[i])
                        << QPointF(s.x[i] + half, s.y[i]) << QPointF(s.x[i] + half, 0);
                xRange.add(s.x[i] - half);
                xRange.add(s.x[i] + half);
                // Adding 0 makes the left axis always include the baseline of the bars.
                left.add(0.0);
                left.add(s.y[i]);
            }
            auto *up = new QLineSeries;
            up->replace(outline);
            auto *area = new QAreaSeries(up);
            area->setBrush(QBrush(colour, Qt::DiagCrossPattern));
            area->setPen(QPen(colour, 1, penStyle(graphs::barOutline(s.style))));
            qs = area;
            break;
        }
        case SeriesKind::ErrorBars: {
            // One little series per bar: the bar and its two ends.
            const auto e = s.extent();
            const double span = e ? e->maxX - e->minX : 0.0;
            // The cap is half the end width in pixels turned into X units, e.g. span 100,
            // errorBarEndWidth 6 and width 400 give 0.75 on each side of x.
            const double cap = span > 0 ? span * s.errorBarEndWidth / 2.0 / width : 0.0;
            for (std::size_t i = 0; i < s.size(); ++i) {
                // A point without an error value gets 0, so its bar collapses onto the point.
                const double err = i < s.error.size() ? s.error[i] : 0.0;
                auto *bar = new QLineSeries;
                bar->setPen(QPen(colour, 1));
                // The path draws the lower cap, returns to the centre, rises to the upper end,
                // then draws the upper cap.
                bar->append({QPointF(s.x[i] - cap, s.y[i] - err), QPointF(s.x[i] + cap, s.y[i] - err),
                             QPointF(s.x[i], s.y[i] - err), QPointF(s.x[i], s.y[i] + err),
                             QPointF(s.x[i] - cap, s.y[i] + err), QPointF(s.x[i] + cap, s.y[i] + err)});
                bar->setName(s.title);
                xRange.add(s.x[i]);
                left.add(s.y[i] - err);
                left.add(s.y[i] + err);
                chart->addSeries(bar);
                added.emplace_back(bar, s.horizontalAxis);
                // The legend markers of every error bar are hidden, whatever inLegend says.
                for (QLegendMarker *m : chart->legend()->markers(bar)) {
                    m->setVisible(false);
                }
            }
            // Each bar is already in the chart and in `added`, so the shared tail that names and
            // adds one series is skipped.
            continue;
        }
        }
        qs->setName(s.title);
        chart->addSeries(qs);
        added.emplace_back(qs, s.horizontalAxis);
        if (!s.inLegend) {
            for (QLegendMarker *m : chart->legend()->markers(qs)) {
                m->setVisible(false);
            }
        }
    }

    // The axes are built after the loop so their ranges cover every added series.
    QValueAxis *leftAxis = makeAxis(model.left, left, axisFont);
    QValueAxis *bottomAxis = makeAxis(model.bottom, bottom, axisFont);
    chart->addAxis(leftAxis, Qt::AlignLeft);
    chart->addAxis(bottomAxis, Qt::AlignBottom);
    QValueAxis *topAxis = nullptr;
    // A top axis is made only when some series uses it or it has a title; otherwise series meant
    // for the top are attached to the bottom axis below.
    if (anyTop || !model.top.title.isEmpty()) {
        // The depth profiles are narrow: fewer, wider steps leave room for whole labels.
        topAxis = makeAxis(model.top, top, axisFont, 4);
        chart->addAxis(topAxis, Qt::AlignTop);
    }
    for (const auto &[series, side] : added) {
        series->attachAxis(leftAxis);
        series->attachAxis(side == HorizontalAxis::Top && topAxis ? topAxis : bottomAxis);
    }

    QLegend *legend = chart->legend();
    // The legend shows only when both the look and the model allow it.
    legend->setVisible(look.showLegend && model.legendVisible);
    legend->setAlignment(look.legendBottom ? Qt::AlignBottom : Qt::AlignRight);
    QFont legendFont = model.legendMonospace ? QFont(QStringLiteral("Courier New"), 9)
                                             : QFont(QStringLiteral("Arial"), 9);
    if (model.legendMonospace) {
        // The Monospace hint keeps a fallback font fixed-width if Courier New is not installed.
        legendFont.setStyleHint(QFont::Monospace);
    }
    legend->setFont(legendFont);
    return chart;
}

} // namespace keldar::app
