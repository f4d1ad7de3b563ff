/*
 * Tests the zoom chart window that TGraphForm builds from a two-series chart. The first test
 * checks how the options dialog thins the marker series and sets the axis ends. The second checks
 * the exported picture, its identification block and the names of the saved files. The third sends
 * mouse events through the chart view to zoom in and then go back. Each test builds its own form
 * from lineChart() and the fixture's run identification, shows it, and reads the results back
 * through model() and the scripted prompter's texts().
 */
#include "DatabaseFixture.h"
#include "WidgetHelpers.h"
#include "app/graphs/GraphChartView.h"
#include "app/graphs/TFrmAxisOptions.h"
#include "app/graphs/TGraphForm.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QValueAxis>

using namespace keldar;
using keldar::test::child;

namespace {

// TempDirTest supplies path() for the files the picture test writes; run and prompter are rebuilt
// for every test.
class ZoomWindowTest : public test::TempDirTest
{
protected:
    // A line of 1000 points and a stacked area under it.
    static graphs::ChartModel lineChart()
    {
        graphs::ChartModel chart;
        // The left axis gets ends 0 and 2200, above the line's highest value of 2 × 999 = 1998.
        // The options dialog shows this 2200 in edtYEnd, and the right-click reset in the last
        // test brings it back.
        chart.left = {false, 0.0, 2200.0, QStringLiteral("Mass (mg)")};
        chart.bottom.title = QStringLiteral("Day number since: 05-Jan-1981");
        graphs::Series &area =
            chart.addSeries(QStringLiteral("Area"), 1, graphs::SeriesKind::StackedArea);
        graphs::Series &line = chart.addSeries(QStringLiteral("Line"), 2);
        for (int i = 0; i < 1000; ++i) {
            area.addPoint(i, 1.0);
            // The x values run from 0 to 999; the bounds in the mouse-zoom test rest on this
            // range.
            line.addPoint(i, 2.0 * i);
        }
        return chart;
    }

    graphs::RunIdentification run{QStringLiteral("Demo"), QStringLiteral("Loc"),
                                  QStringLiteral("R1"),   QStringLiteral("FOCUS_DITCH"),
                                  QStringLiteral("Sub"),  QStringLiteral("Crop")};
    test::ScriptedPrompter prompter;
};

} // namespace

TEST_F(ZoomWindowTest, optionsThinTheMarkersAndSetTheAxes)
{
    app::TGraphForm zoom(lineChart(), QStringLiteral(" Zoom "), run, false, true, prompter);
    zoom.show();
    EXPECT_TRUE(child<QCheckBox>(zoom, QStringLiteral("ChckBlackWhite"))->isHidden());
    // The form's model holds four series although lineChart() added two. Index 2 is the marker
    // series checked below, and index 1 keeps the line.
    ASSERT_EQ(zoom.model().series.size(), 4u);
    child<QCheckBox>(zoom, QStringLiteral("ChckMarkers"))->setChecked(true);
    EXPECT_EQ(zoom.model().series[2].size(), 1000u); // 100 %: a marker on every point

    bool shown = false;
    test::onNextModal<app::TFrmAxisOptions>([&](app::TFrmAxisOptions &options) {
        shown = true;
        EXPECT_EQ(options.windowTitle(), QStringLiteral("Chart options"));
        EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("edtYEnd"))->text(),
                  QStringLiteral("2200"));
        EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("edtXText"))->text(),
                  QStringLiteral("Day number since: 05-Jan-1981"));
        // At 10 % the 1000 points thin to 1000 × 10 / 100 = 100 markers.
        child<QSpinBox>(options, QStringLiteral("spnPercentage"))->setValue(10);
        child<QSpinBox>(options, QStringLiteral("spnMarkerSize"))->setValue(8);
        // The zoom window's X axis needs numbers: an empty end is refused and the dialog stays.
        child<QLineEdit>(options, QStringLiteral("edtXEnd"))->clear();
        child<QLineEdit>(options, QStringLiteral("edtYEnd"))->clear();
        options.okClick();
        EXPECT_TRUE(options.isVisible());
        EXPECT_EQ(prompter.texts().back(), QStringLiteral("Illegal value"));
        // After the refusal the cleared Y end holds 100, not the 2200 it started with. That 100 is
        // still there when OK succeeds, so it becomes the left maximum checked at the end.
        EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("edtYEnd"))->text(),
                  QStringLiteral("100"));
        child<QLineEdit>(options, QStringLiteral("edtXEnd"))->setText(QStringLiteral("500"));
        options.okClick();
        EXPECT_FALSE(options.isVisible());
    });
    // The handler is registered before the click because the dialog is modal: the click returns
    // only after the handler has closed it, and shown is set only if the dialog really opened.
    child<QPushButton>(zoom, QStringLiteral("btnOptions"))->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(zoom.percentage(), 10);
    EXPECT_EQ(zoom.markerSize(), 8);
    const graphs::Series &markers = zoom.model().series[2];
    ASSERT_EQ(markers.size(), 100u); // points 1, 11, 21, ...
    // The second marker sits on x = 10, so markers are taken every ten points starting from x = 0.
    EXPECT_EQ(markers.x[1], 10.0);
    EXPECT_EQ(markers.markerSize, 8);
    EXPECT_EQ(zoom.model().series[1].size(), 1000u); // the line keeps every point
    EXPECT_EQ(zoom.model().left.maximum, 100.0);
    EXPECT_EQ(zoom.model().bottom.maximum, 500.0);
}

TEST_F(ZoomWindowTest, picturesCarryTheIdentificationBlock)
{
    app::TGraphForm zoom(lineChart(), QStringLiteral(" Zoom "), run, true, true, prompter);
    zoom.show();
    const QImage image = zoom.picture();
    const QSize chart = child<app::GraphChartView>(zoom, QStringLiteral("ZoomGraph"))->size();
    // The picture should add four lines of 12-point Arial text to the chart's height.
    const int text = QFontMetrics(QFont(QStringLiteral("Arial"), 12)).height();
    // For example, a 600 × 400 chart with a text height of 18 gives a 600 × 472 image.
    EXPECT_EQ(image.size(), QSize(chart.width(), chart.height() + 4 * text));
    bool ink = false; // the block below the chart is drawn
    // Only the strip below the chart is scanned; the scan stops at the first pixel that is not
    // white.
    for (int x = 0; x < image.width() && !ink; ++x) {
        for (int y = chart.height(); y < image.height(); ++y) {
            ink = ink || image.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    EXPECT_TRUE(ink);

    // Bitmap writes graph.bmp although the name given ends in .wmf. The confirmation names the
    // file that was actually written.
    ASSERT_TRUE(
        zoom.savePicture(path(QStringLiteral("graph.wmf")), app::TGraphForm::PictureType::Bitmap));
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Chart saved to \" ") +
                                           path(QStringLiteral("graph.bmp")) +
                                           QStringLiteral(" \""));
    EXPECT_EQ(QImage(path(QStringLiteral("graph.bmp"))).size(), image.size());
    // A name without an extension gets .svg for Vector. The run block is part of the file, which
    // the FOCUS_DITCH text from run shows.
    ASSERT_TRUE(
        zoom.savePicture(path(QStringLiteral("graph")), app::TGraphForm::PictureType::Vector));
    const QByteArray svg = test::readAll(path(QStringLiteral("graph.svg")));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("FOCUS_DITCH"));
    // VectorChartOnly leaves the identification block out, so the run's text is absent.
    ASSERT_TRUE(zoom.savePicture(path(QStringLiteral("alone.svg")),
                                 app::TGraphForm::PictureType::VectorChartOnly));
    EXPECT_FALSE(test::readAll(path(QStringLiteral("alone.svg"))).contains("FOCUS_DITCH"));

    // A failed write is an error, without confirmation.
    const std::size_t before = prompter.texts().size();
    EXPECT_FALSE(zoom.savePicture(path(QStringLiteral("no/such/folder/g.svg")),
                                  app::TGraphForm::PictureType::Vector));
    // A failed write gives exactly one new message, the error, and no "Chart saved" line after it.
    ASSERT_EQ(prompter.texts().size(), before + 1);
    EXPECT_TRUE(prompter.texts().back().startsWith(QStringLiteral("Cannot write '")));
}

TEST_F(ZoomWindowTest, aMouseRectangleZoomsAndTheRightButtonGoesBack)
{
    app::TGraphForm zoom(lineChart(), QStringLiteral(" Zoom "), run, false, false, prompter);
    zoom.show();
    auto *view = child<app::GraphChartView>(zoom, QStringLiteral("ZoomGraph"));
    // plotArea() is in scene coordinates; it is mapped to viewport coordinates so the events land
    // inside the plot.
    const QRectF plot = view->chart()->plotArea();
    const QPoint from = view->mapFromScene(plot.topLeft() + QPointF(plot.width() * 0.25, 10));
    const QPoint to =
        view->mapFromScene(plot.topLeft() + QPointF(plot.width() * 0.5, plot.height() - 10));
    // Events go to the viewport, because that is where QGraphicsView gets mouse input. The global
    // position is derived from that same viewport.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    };
    // Pressing, moving and releasing the left button drags a rectangle from 25 % to 50 % of the
    // plot's width.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const graphs::Axis &bottom = zoom.model().bottom;
    ASSERT_FALSE(bottom.automatic);
    // With x from 0 to 999 the rectangle covers roughly 250 to 500; the bounds of 100 and 700 are
    // kept loose around that.
    EXPECT_GT(bottom.minimum, 100.0);
    EXPECT_LT(bottom.maximum, 700.0);
    // The view's first shown range starts where the model's new bottom minimum does.
    EXPECT_EQ(view->shownRanges()[0].first, bottom.minimum); // drawn for the new range

    // A right press and release undoes the zoom: the bottom axis is automatic again and the left
    // maximum is back to 2200 from lineChart().
    send(QEvent::MouseButtonPress, to, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(zoom.model().bottom.automatic);
    EXPECT_EQ(zoom.model().left.maximum, 2200.0);
}
