/*
 * Turns graph models into JSON and writes graph files. `chartToJson` builds a chart's legend, its
 * three axes and its series. `graphPageToJson` adds the page's selectors and, for each chart, its
 * name, group caption and zoom caption, then serialises the whole as indented text.
 * `saveGraphBytes` writes through `shell::commitFile` and turns a thrown `Error` into a false
 * return with a message. The helpers map the enums to fixed names and map non-finite numbers to
 * null.
 */
#include "core/graphs/ChartJson.h"

#include "core/graphs/GraphPages.h"
#include "core/shell/Errors.h"
#include "core/shell/TextFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace keldar::graphs {
namespace {

QString kindName(SeriesKind kind)
{
    switch (kind) {
    case SeriesKind::Line:
        return QStringLiteral("line");
    case SeriesKind::StackedArea:
        return QStringLiteral("stackedArea");
    case SeriesKind::Bar:
        return QStringLiteral("bar");
    case SeriesKind::Points:
        return QStringLiteral("points");
    case SeriesKind::ErrorBars:
        return QStringLiteral("errorBars");
    }
    // A value outside the enum gives an empty string rather than failing; `markerName` does the
    // same.
    return {};
}

QString markerName(MarkerShape shape)
{
    switch (shape) {
    case MarkerShape::Circle:
        return QStringLiteral("circle");
    case MarkerShape::DownTriangle:
        return QStringLiteral("downTriangle");
    case MarkerShape::Square:
        return QStringLiteral("square");
    case MarkerShape::Triangle:
        return QStringLiteral("triangle");
    case MarkerShape::DiagonalCross:
        return QStringLiteral("diagonalCross");
    case MarkerShape::Star:
        return QStringLiteral("star");
    }
    return {};
}

// Numbers that JSON cannot hold (never produced by the loaders) become null.
QJsonValue number(double value)
{
    // NaN and the infinities have no JSON form, so they are written as null and the key still
    // appears.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

QJsonObject axisToJson(const Axis &axis)
{
    QJsonObject o;
    o[QStringLiteral("title")] = axis.title;
    o[QStringLiteral("automatic")] = axis.automatic;
    o[QStringLiteral("minimum")] = number(axis.minimum);
    o[QStringLiteral("maximum")] = number(axis.maximum);
    o[QStringLiteral("visible")] = axis.visible;
    o[QStringLiteral("inverted")] = axis.inverted;
    o[QStringLiteral("roundFirstLabel")] = axis.roundFirstLabel;
    return o;
}

QJsonObject seriesToJson(const Series &s)
{
    QJsonObject o;
    o[QStringLiteral("title")] = s.title;
    o[QStringLiteral("kind")] = kindName(s.kind);
    o[QStringLiteral("style")] = s.style;
    o[QStringLiteral("colour")] =
        QStringLiteral("#%1").arg(s.rgb(), 6, 16, QLatin1Char('0')).toLower();
    // The marker comes from the style table looked up by `s.style`, not from a field of the
    // series.
    o[QStringLiteral("marker")] = markerName(seriesStyle(s.style).marker);
    o[QStringLiteral("axis")] =
        s.horizontalAxis == HorizontalAxis::Top ? QStringLiteral("top") : QStringLiteral("bottom");
    o[QStringLiteral("active")] = s.active;
    o[QStringLiteral("inLegend")] = s.inLegend;
    o[QStringLiteral("filled")] = s.filled;
    o[QStringLiteral("markersVisible")] = s.markersVisible;
    QJsonArray points;
    // x and y are read pairwise by index up to `s.size()`, and each point becomes a two-element
    // array [x, y].
    for (std::size_t i = 0; i < s.size(); ++i) {
        points.append(QJsonArray{number(s.x[i]), number(s.y[i])});
    }
    o[QStringLiteral("points")] = points;
    // Only error-bar series carry an "errors" array; other kinds leave the key out entirely.
    if (s.kind == SeriesKind::ErrorBars) {
        QJsonArray errors;
        for (const double e : s.error) {
            errors.append(number(e));
        }
        o[QStringLiteral("errors")] = errors;
    }
    // "time" is present only when the series has a time tag, formatted as date-time text.
    if (s.timeTag) {
        o[QStringLiteral("time")] = FormatDateTimeText(*s.timeTag);
    }
    return o;
}

} // namespace

QJsonObject chartToJson(const ChartModel &chart)
{
    QJsonObject o;
    o[QStringLiteral("title")] = chart.title;
    QJsonObject legend;
    legend[QStringLiteral("visible")] = chart.legendVisible;
    legend[QStringLiteral("checkBoxes")] = chart.legendCheckBoxes;
    o[QStringLiteral("legend")] = legend;
    QJsonObject axes;
    axes[QStringLiteral("left")] = axisToJson(chart.left);
    axes[QStringLiteral("bottom")] = axisToJson(chart.bottom);
    // All three axes are always written, even when no series uses the top axis.
    axes[QStringLiteral("top")] = axisToJson(chart.top);
    o[QStringLiteral("axes")] = axes;
    QJsonArray series;
    for (const Series &s : chart.series) {
        series.append(seriesToJson(s));
    }
    o[QStringLiteral("series")] = series;
    return o;
}

QByteArray graphPageToJson(const GraphPage &page)
{
    QJsonObject o;
    o[QStringLiteral("kind")] = graphKindName(page.kind());
    o[QStringLiteral("caption")] = page.caption();
    o[QStringLiteral("printTitle")] = page.printTitle();
    QJsonArray selectors;
    for (const GraphSelector &s : page.selectors()) {
        QJsonObject so;
        so[QStringLiteral("name")] = s.name;
        so[QStringLiteral("label")] = s.label;
        so[QStringLiteral("option")] = s.option;
        so[QStringLiteral("items")] = QJsonArray::fromStringList(s.items);
        so[QStringLiteral("current")] = s.current;
        selectors.append(so);
    }
    o[QStringLiteral("selectors")] = selectors;
    QJsonArray charts;
    // An index loop is needed because `zoomCaption` takes the chart's position on the page.
    for (std::size_t i = 0; i < page.charts().size(); ++i) {
        const GraphChart &c = page.charts()[i];
        QJsonObject co = chartToJson(c.model);
        co[QStringLiteral("name")] = c.name;
        co[QStringLiteral("groupCaption")] = c.groupCaption;
        // The zoom caption comes from the page rather than the chart, so it is added after
        // `chartToJson` builds the chart's own fields.
        co[QStringLiteral("zoomCaption")] = page.zoomCaption(i);
        charts.append(co);
    }
    o[QStringLiteral("charts")] = charts;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool saveGraphBytes(const QString &path, const QByteArray &bytes, QString &error)
{
    try {
        // commitFile either puts the bytes in place or throws; on success `error` is left
        // untouched.
        shell::commitFile(path, bytes);
        return true;
    } catch (const Error &e) {
        error = QStringLiteral("Cannot write '") + path + QStringLiteral("': ") + e.message();
        return false;
    }
}

} // namespace keldar::graphs
