#pragma once

#include "core/graphs/ChartModel.h"
#include "core/graphs/GraphPages.h"
#include "core/graphs/GraphRun.h"

#include <QSize>
#include <QString>

class QCoreApplication;

namespace keldar::cli {

/// A comparison window's two charts as a picture: no identification block.
struct TwoChartsPicture
{
    QString jobTitle;
    QString heading;
    const graphs::ChartModel *first = nullptr;
    QString firstCaption;
    const graphs::ChartModel *second = nullptr;
    QString secondCaption;
};

/// What `keldar graph` needs of the windows' drawing code. That code, with the widget and chart
/// libraries it brings, lives in a module that only the graph command loads: every other command
/// starts without them.
struct GraphDrawing
{
    /// The application object that drawing needs (fonts, images), made from the command line.
    QCoreApplication *(*makeApplication)(int &argc, char **argv);
    /// Writes the charts of `page` by the extension of `path` as the windows do (.png, .bmp,
    /// .svg, .pdf); false with `error` set, the old file kept.
    bool (*savePicture)(const graphs::GraphPage &page, const graphs::RunIdentification &run,
                        const QString &path, QSize size, bool blackAndWhite, QString &error);
    /// The same for the two charts of a comparison window.
    bool (*saveTwoCharts)(const TwoChartsPicture &picture, const QString &path, QSize size,
                          QString &error);
};

/// The name of the module's entry point: `const GraphDrawing *keldarGraphDrawing(int version)`,
/// which answers nothing for a version it was not built for.
inline constexpr const char *graphDrawingEntry = "keldarGraphDrawing";
inline constexpr int graphDrawingVersion = 1;

/// The drawing module installed with this program, loaded on the first call; nothing, with
/// `error` saying why, when it is missing or does not fit.
const GraphDrawing *graphDrawing(QString &error);

} // namespace keldar::cli
