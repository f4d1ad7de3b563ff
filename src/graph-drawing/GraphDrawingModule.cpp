// The drawing module of `keldar graph`: the windows' chart drawing behind the small interface of
// GraphDrawing, so that the command line links the widget and chart libraries only when a graph
// is drawn.
#include "app/graphs/GraphRender.h"
#include "cli/GraphDrawing.h"

#include <QApplication>

namespace {

using namespace keldar;

QCoreApplication *makeApplication(int &argc, char **argv)
{
    return new QApplication(argc, argv);
}

bool savePicture(const graphs::GraphPage &page, const graphs::RunIdentification &run,
                 const QString &path, QSize size, bool blackAndWhite, QString &error)
{
    try {
        return app::saveGraphPicture(page, run, path, size, blackAndWhite, error);
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
        return false;
    }
}

bool saveTwoCharts(const cli::TwoChartsPicture &picture, const QString &path, QSize size,
                   QString &error)
{
    try {
        app::Sheet sheet;
        sheet.jobTitle = picture.jobTitle;
        sheet.heading = picture.heading;
        sheet.layout = graphs::PageLayoutKind::TwoCharts;
        sheet.identification = false;
        sheet.charts = {{picture.first, picture.firstCaption, false},
                        {picture.second, picture.secondCaption, false}};
        return app::saveSheetPicture(sheet, {}, path, size, error);
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
        return false;
    }
}

const cli::GraphDrawing drawing{makeApplication, savePicture, saveTwoCharts};

} // namespace

extern "C" __attribute__((visibility("default"))) const keldar::cli::GraphDrawing *
keldarGraphDrawing(int version)
{
    return version == keldar::cli::graphDrawingVersion ? &drawing : nullptr;
}
