#pragma once

#include "app/graphs/ChartBinder.h"
#include "core/graphs/ChartJson.h"
#include "core/graphs/GraphPages.h"
#include "core/shell/Prompter.h"

#include <QDateTime>
#include <QPainter>
#include <QRect>
#include <QString>
#include <array>

namespace keldar::app {

/// Draws `model` into `target` of `painter` (any device: screen image, SVG, printer).
void paintChart(QPainter &painter, const QRectF &target, const graphs::ChartModel &model,
                const ChartLook &look);

/// One chart of a printed page or picture.
struct SheetChart
{
    const graphs::ChartModel *model = nullptr;
    QString caption;            ///< printed above it
    bool blackAndWhite = false; ///< stacked areas hatched
};

/// What a page or picture holds: a heading and charts in a layout.
struct Sheet
{
    QString jobTitle; ///< the print job's title
    QString heading;
    graphs::PageLayoutKind layout = graphs::PageLayoutKind::OneChart;
    std::vector<SheetChart> charts;
    bool identification = true; ///< the run's identification block (not on comparisons)
};

/// The sheet of a graph window: its print heading and its charts with their print captions;
/// `blackAndWhite` hatches the charts that offer it.
Sheet sheetOf(const graphs::GraphPage &page, bool blackAndWhite);

/// Draws the charts of `sheet` into `area` as the window arranges them (one above the other; the
/// three sediment profiles of the distance window side by side under the water chart), each
/// titled with its caption.
void paintSheetCharts(QPainter &painter, const QRect &area, const Sheet &sheet);

/// Draws the identification block of `run` (project, RunID, substance; location, water body,
/// crop) in `font`: three rows with their tops at `rowTops`, the columns from `x0` as on the
/// printed page.
void paintIdentification(QPainter &painter, const QFont &font, int x0,
                         const std::array<int, 3> &rowTops, const graphs::RunIdentification &run);

/// Draws the printed page of `sheet` into `paper` (device units): the frame, the heading, the
/// footer with `printedAt` and the version texts, the identification block of `run` and the
/// charts in their areas.
void paintPrintPage(QPainter &painter, const QRect &paper, const Sheet &sheet,
                    const graphs::RunIdentification &run, const QDateTime &printedAt);

/// Writes the graph of `page` to `path` by its extension: ".png" (size pixels) and ".svg" hold
/// the charts as the window shows them, ".pdf" the printed page (A4 landscape). The file is
/// written under a temporary name and renamed, so a failure leaves no half file. False with
/// `error` set when the extension is unknown or the file cannot be written.
bool saveGraphPicture(const graphs::GraphPage &page, const graphs::RunIdentification &run,
                      const QString &path, QSize size, bool blackAndWhite, QString &error);

using graphs::saveGraphBytes;

/// The confirmation of a saved picture: Chart saved to " <file> ".
QString chartSavedMessage(const QString &file);

/// `path` with its extension replaced by `suffix` ("graph.wmf" and "bmp" give "graph.bmp").
QString withPictureSuffix(const QString &path, const QString &suffix);

/// Whether `file` may be written: true when it does not exist yet, when it is the name the
/// file dialog already asked about (`asked`), or when the user agrees to replace it.
bool mayReplacePicture(Prompter &prompter, const QString &file, const QString &asked);

/// Writes `sheet` as a picture by the extension of `path`: ".png", ".bmp" or ".svg" (the
/// charts, `size` pixels) or ".pdf" (the printed page). Same failure rules as above.
bool saveSheetPicture(const Sheet &sheet, const graphs::RunIdentification &run,
                      const QString &path, QSize size, QString &error);

} // namespace keldar::app
