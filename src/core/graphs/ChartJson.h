#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace keldar::graphs {

struct ChartModel;
class GraphPage;

/// A chart as JSON: title, legend, the axes (title, automatic, range, visible, inverted) and the
/// series in order (title, kind, style, colour "#rrggbb", marker, axis, active, inLegend,
/// filled, markersVisible, points [[x, y], ...] and, for error bars, errors).
QJsonObject chartToJson(const ChartModel &chart);

/// A graph window as JSON: kind, caption, print title, the selectors (items and current index)
/// and the charts with their group captions. What `keldar graph --out FILE.json` writes.
QByteArray graphPageToJson(const GraphPage &page);

/// Puts `bytes` (a chart's JSON or picture) in place of the file at `path` through the checked
/// write path: a failed write keeps the old file. False with `error` set.
bool saveGraphBytes(const QString &path, const QByteArray &bytes, QString &error);

} // namespace keldar::graphs
