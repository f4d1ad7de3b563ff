#pragma once

#include "app/graphs/ChartBinder.h"
#include "core/graphs/GraphPages.h"

#include <QDateTime>
#include <QPainter>
#include <QRect>
#include <QString>

namespace keldar::app {

/// Draws `model` into `target` of `painter` (any device: screen image, SVG, printer).
void paintChart(QPainter &painter, const QRectF &target, const graphs::ChartModel &model,
                const ChartLook &look);

/// Draws the charts of `page` into `area` as the window arranges them (one above the other; the
/// three sediment profiles of the distance window side by side under the water chart), each
/// titled with its print caption. `blackAndWhite` hatches the stacked areas.
void paintGraphCharts(QPainter &painter, const QRect &area, const graphs::GraphPage &page,
                      bool blackAndWhite);

/// Draws the printed page of `page` into `paper` (device units): the frame, the heading, the
/// footer with `printedAt` and the version texts, the identification block of `run` and the
/// charts in their areas.
void paintPrintPage(QPainter &painter, const QRect &paper, const graphs::GraphPage &page,
                    const graphs::RunIdentification &run, const QDateTime &printedAt,
                    bool blackAndWhite);

/// Writes the graph of `page` to `path` by its extension: ".png" (size pixels) and ".svg" hold
/// the charts as the window shows them, ".pdf" the printed page (A4 landscape). The file is
/// written under a temporary name and renamed, so a failure leaves no half file. False with
/// `error` set when the extension is unknown or the file cannot be written.
bool saveGraphPicture(const graphs::GraphPage &page, const graphs::RunIdentification &run,
                      const QString &path, QSize size, bool blackAndWhite, QString &error);

} // namespace keldar::app
