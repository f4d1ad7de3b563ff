// Times redrawing a chart of one long series after a pan or zoom: thinning the full data to
// the pixel width (min/max per column), building the Qt chart and painting it.
// Usage: graph_redraw_bench [POINTS] [WIDTH]   (default 2000000 points, 1000 pixels)
#include "app/graphs/GraphRender.h"
#include "core/graphs/ChartModel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace keldar;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long points = argc > 1 ? std::atol(argv[1]) : 2000000;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1000;

    graphs::ChartModel model;
    model.left.title = QStringLiteral("Concentration (\u00B5g/L)");
    model.bottom.title = QStringLiteral("Day number since: 01-Jan-1980");
    graphs::Series &s = model.addSeries(QStringLiteral("Total"), 2);
    s.x.resize(static_cast<std::size_t>(points));
    s.y.resize(static_cast<std::size_t>(points));
    for (long i = 0; i < points; ++i) {
        const double day = static_cast<double>(i) / 24.0;
        s.x[static_cast<std::size_t>(i)] = day;
        s.y[static_cast<std::size_t>(i)] =
            std::exp(-std::fmod(day, 90.0) / 10.0) * (1.0 + 0.1 * std::sin(static_cast<double>(i)));
    }
    const double last = s.x.back();

    QImage image(width, 600, QImage::Format_ARGB32_Premultiplied);
    const int steps = 20;
    double worst = 0.0;
    double total = 0.0;
    for (int step = 0; step < steps; ++step) {
        // Alternate pans across the whole range and zooms into a tenth of it.
        const double span = step % 2 == 0 ? last : last / 10;
        const double from = (last - span) * step / steps;
        model.bottom.automatic = false;
        model.bottom.minimum = from;
        model.bottom.maximum = from + span;
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            app::paintChart(painter, QRectF(0, 0, width, 600), model, app::ChartLook{});
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (step == 0) {
            std::printf("first draw (fonts and caches warm up): %.1f ms\n", ms);
            continue;
        }
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("%ld points, %d px: redraw mean %.1f ms, worst %.1f ms over %d pans/zooms\n",
                points, width, total / (steps - 1), worst, steps - 1);
    return 0;
}
