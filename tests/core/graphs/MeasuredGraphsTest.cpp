/*
 * Checks how TGraphMeasuredConcentrations loads measured concentrations from fixture water and
 * sediment files and turns them into chart series. Also checks the helpers used when a chart is
 * compared with another run or with measurements. The fixture loads both files in SetUp, so each
 * test starts from the same selection lists. The plot methods then append error-bar series and
 * point or profile series to a ChartModel. Load failures are reported through the prompter, which
 * the tests read back, and positions on the time axis are day numbers counted from the origin
 * member.
 */
#include "core/graphs/MeasuredGraphs.h"

#include "core/graphs/Comparison.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace keldar::graphs;
using keldar::test::fixture;
using keldar::test::ScriptedPrompter;

namespace {

class MeasuredGraphsTest : public keldar::test::TempDirTest
{
protected:
    // Both files must load before any test runs; a failed ASSERT here stops the test.
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(measured.LoadMeasuredWater(fixture(QStringLiteral("graphs/water.dat"))));
        ASSERT_TRUE(measured.LoadMeasuredSediment(fixture(QStringLiteral("graphs/sediment.dat"))));
    }

    ScriptedPrompter prompter;
    // Declared after the prompter, which it receives in its initializer, so member order
    // guarantees the prompter is constructed first.
    TGraphMeasuredConcentrations measured{prompter};
    // One day before the first measured time, so samples taken at 13:00 on 5 and 6 January land at
    // x = 1 and 2.
    const ModelTime origin = *makeModelTime(1981, 1, 4, 13, 0);
};

} // namespace

TEST_F(MeasuredGraphsTest, selectionListsInFileOrder)
{
    EXPECT_EQ(measured.waterDistances(), (QStringList{QStringLiteral("0"), QStringLiteral("100")}));
    EXPECT_EQ(measured.waterTimes(), (QStringList{QStringLiteral("05-01-1981 13:00:00"),
                                                  QStringLiteral("06-01-1981 13:00:00")}));
    // Layers keep file order and their text as written, even where the third layer overlaps the
    // second.
    EXPECT_EQ(measured.sedimentLayers(),
              (QStringList{QStringLiteral("0 - 0.01"), QStringLiteral("0.01 - 0.03"),
                           QStringLiteral("0.02 - 0.05")}));
    EXPECT_EQ(measured.sedimentTimes().size(), 2);
}

TEST_F(MeasuredGraphsTest, waterAgainstTimeAndDistance)
{
    ChartModel chart;
    chart.title = QStringLiteral("model");
    // Plotting clears the chart's title and appends two series: error bars first, kept out of the
    // legend, then the points; both carry a title built from the distance.
    ASSERT_TRUE(measured.PlotMeasuredWaterInTime(QStringLiteral("100"), chart, origin));
    EXPECT_TRUE(chart.title.isEmpty());
    ASSERT_EQ(chart.series.size(), 2u);
    const Series &bars = chart.series[0];
    const Series &points = chart.series[1];
    EXPECT_EQ(bars.kind, SeriesKind::ErrorBars);
    EXPECT_FALSE(bars.inLegend);
    EXPECT_EQ(bars.errorBarEndWidth, 10);
    EXPECT_EQ(bars.rgb(), measuredBlue);
    EXPECT_EQ(points.kind, SeriesKind::Points);
    EXPECT_EQ(points.title, QStringLiteral("Measured 100 m"));
    EXPECT_EQ(bars.title, QStringLiteral("Measured 100 m"));
    EXPECT_EQ(points.x, (std::vector<double>{1.0, 2.0}));
    EXPECT_NEAR(points.y[0], 1.0, 1e-12);
    EXPECT_NEAR(bars.error[1], 0.4, 1e-12);

    ChartModel none;
    // Without an origin nothing can be placed on the day axis, so the call fails and adds no
    // series.
    EXPECT_FALSE(measured.PlotMeasuredWaterInTime(QStringLiteral("100"), none, std::nullopt));
    EXPECT_TRUE(none.series.empty());

    // Along distance, x is the distance itself, here 0 and 100 m, for the chosen sampling time.
    ChartModel along;
    ASSERT_TRUE(
        measured.PlotMeasuredWaterAlongDistance(QStringLiteral("06-01-1981 13:00:00"), along));
    EXPECT_EQ(along.series[1].title, QStringLiteral("Measured 06-01-1981 13:00:00"));
    EXPECT_EQ(along.series[1].x, (std::vector<double>{0, 100}));
    EXPECT_NEAR(along.series[1].y[0], 4.0, 1e-12);
    EXPECT_NEAR(along.series[0].error[0], 1.0, 1e-12);

    ChartModel layer;
    // This layer was measured only once, which gives a single point at day 1.
    ASSERT_TRUE(measured.PlotMeasuredSedimentInTime(QStringLiteral("0.01 - 0.03"), layer, origin));
    EXPECT_EQ(layer.series[1].title, QStringLiteral("Measured 0.01 - 0.03 m"));
    EXPECT_EQ(layer.series[1].x, (std::vector<double>{1.0}));
    EXPECT_NEAR(layer.series[1].y[0], 2.0, 1e-12);
}

TEST_F(MeasuredGraphsTest, sedimentStepProfileWithErrorBars)
{
    ChartModel first;
    ASSERT_TRUE(measured.PlotMeasuredSedimentProfile(QStringLiteral("05-01-1981 13:00:00"), first));
    ASSERT_EQ(first.series.size(), 3u); // profile and one error bar per layer
    const Series &profile = first.series[0];
    EXPECT_EQ(profile.style, 10);
    EXPECT_EQ(profile.rgb(), measuredBlack);
    EXPECT_EQ(profile.title, QStringLiteral("Measured 05-01-1981 13:00:00"));
    // Pair up the profile's coordinates: x holds concentration and y holds depth.
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        points.emplace_back(profile.x[i], profile.y[i]);
    }
    // Each layer gives a vertical step at its concentration from its top depth to its bottom
    // depth: 4 over 0–0.01, 2 over 0.01–0.03, then back to 0 at the last depth.
    const std::vector<std::pair<double, double>> expected = {
        {4, 0.0}, {4, 0.01}, {2, 0.01}, {2, 0.03}, {0, 0.03}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(points[i].first, expected[i].first, 1e-12) << i;
        EXPECT_EQ(points[i].second, expected[i].second) << i;
    }
    // The bar for the second layer sits at its mid depth 0.02 and spans concentrations 2.5 to 1.5
    // around 2.
    const Series &bar = first.series[2];
    EXPECT_EQ(bar.rgb(), measuredTeal);
    EXPECT_FALSE(bar.inLegend);
    EXPECT_TRUE(bar.markersVisible);
    EXPECT_NEAR(bar.x[0], 2.5, 1e-12);
    EXPECT_NEAR(bar.x[1], 1.5, 1e-12);
    EXPECT_NEAR(bar.y[0], 0.02, 1e-12);

    // The second sampling time has a gap from 0.01 to 0.02 that drops back to zero; the first
    // layer does not join the layers of the time before.
    ChartModel second;
    ASSERT_TRUE(
        measured.PlotMeasuredSedimentProfile(QStringLiteral("06-01-1981 13:00:00"), second));
    const Series &gap = second.series[0];
    // Seven points: 3 over 0–0.01, zero through the gap from 0.01 to 0.02, then the 0.02–0.05
    // layer ending in a final zero.
    EXPECT_EQ(gap.y, (std::vector<double>{0.0, 0.01, 0.01, 0.02, 0.02, 0.05, 0.05}));
    EXPECT_NEAR(gap.x[0], 3, 1e-12);
    EXPECT_EQ(gap.x[2], 0.0);
    EXPECT_EQ(gap.x[3], 0.0);
    EXPECT_EQ(gap.x[6], 0.0);
}

TEST_F(MeasuredGraphsTest, missingFilesAndFilesWithoutData)
{
    TGraphMeasuredConcentrations other(prompter);
    // The missing file gives one message that ends with its path.
    EXPECT_FALSE(other.LoadMeasuredWater(path(QStringLiteral("none.dat"))));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.endsWith(path(QStringLiteral("none.dat"))));
    keldar::test::writeAll(path(QStringLiteral("empty.dat")), "no data here\r\n");
    // A file without a date-time fails with its own message.
    EXPECT_FALSE(other.LoadMeasuredSediment(path(QStringLiteral("empty.dat"))));
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("Unable to find a date-time in the file"));
}

TEST(Comparison, copiesOnlySeriesActiveInBothCharts)
{
    ChartModel main;
    ChartModel other;
    for (int i = 0; i < 3; ++i) {
        main.addSeries(QStringLiteral("m"), 1);
        other.addSeries(QStringLiteral("o"), 1);
    }
    // other gets a fourth series that main lacks.
    other.addSeries(QStringLiteral("extra"), 1);
    main.series[1].active = false;
    other.series[2].active = false;
    // Only index 0 is active in both: 1 is off in main, 2 is off in other and 3 has no main
    // series.
    EXPECT_TRUE(shouldCopyComparisonSeries(main, other, 0));
    EXPECT_FALSE(shouldCopyComparisonSeries(main, other, 1));
    EXPECT_FALSE(shouldCopyComparisonSeries(main, other, 2));
    EXPECT_FALSE(shouldCopyComparisonSeries(main, other, 3)); // no main series
}

TEST(Comparison, scaleAxisPadsTheShorterLegend)
{
    ChartModel a;
    ChartModel b;
    a.addSeries(QStringLiteral("123456789"), 1);
    a.addSeries(QStringLiteral("12345"), 1);
    b.addSeries(QStringLiteral("12345678901234567890"), 1);
    b.addSeries(QStringLiteral("x"), 1);
    // Only the first title of a is padded with spaces to 20 characters, the length of b's first
    // title; the second titles stay as they were.
    padLegendTitles(a, b);
    EXPECT_EQ(a.series[0].title, QStringLiteral("123456789           "));
    EXPECT_EQ(a.series[1].title, QStringLiteral("12345"));
    EXPECT_EQ(b.series[1].title, QStringLiteral("x"));
}

TEST(Comparison, captionsNameBothRunsFiles)
{
    const QString current = QStringLiteral("/p/keldar/R1.dum");
    const QString other = otherRunFile(QStringLiteral("/q"), QStringLiteral("R2"));
    // otherRunFile joins the folder, a keldar subfolder and the run id with .dum.
    EXPECT_EQ(other, QStringLiteral("/q/keldar/R2.dum"));
    // Captions swap the .dum extension for the file the chart reads: .hyb for water flux, .cwa for
    // concentration in time and cw* for sediment depth; distance arguments are appended.
    const auto flux = runComparisonCaptions(CompareChart::WaterFlux, current, other);
    EXPECT_EQ(flux.window, QStringLiteral(" Water drained or runoff riperian land of "));
    EXPECT_EQ(flux.main, QStringLiteral("Run : /p/keldar/R1.hyb"));
    EXPECT_EQ(flux.comparison, QStringLiteral("Run : /q/keldar/R2.hyb"));
    const auto time = runComparisonCaptions(CompareChart::WaterConcentrationTime, current, other,
                                            QStringLiteral("5"), QStringLiteral("15"));
    EXPECT_EQ(time.main, QStringLiteral("Run : /p/keldar/R1.cwa,  at distance: 5 "));
    EXPECT_EQ(time.comparison, QStringLiteral("Run : /q/keldar/R2.cwa,  at distance: 15 "));
    const auto depth =
        runComparisonCaptions(CompareChart::SedimentConcentrationDepth, current, other);
    EXPECT_EQ(depth.main, QStringLiteral("Run : /p/keldar/R1.cw*"));
    // Outflow cannot be compared with measured data; sediment depth can.
    EXPECT_FALSE(allowsMeasuredData(CompareChart::Outflow));
    EXPECT_TRUE(allowsMeasuredData(CompareChart::SedimentConcentrationDepth));
    const auto measured =
        measuredComparisonCaptions(CompareChart::WaterConcentrationDistance, current);
    EXPECT_EQ(measured.window,
              QStringLiteral(" Concentration of pesticide in water [f(x)] and sediment [f(z)] "));
    EXPECT_EQ(measured.comparison, QStringLiteral("Run : /p/keldar/R1.cw*"));
    const auto measuredTime =
        measuredComparisonCaptions(CompareChart::WaterConcentrationTime, current,
                                   QStringLiteral("100"), QStringLiteral("0.01 - 0.03"));
    EXPECT_EQ(measuredTime.comparison,
              QStringLiteral("Run : /p/keldar/R1.cw*,  at distance: 0.01 - 0.03 "));
}
