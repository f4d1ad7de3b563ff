/*
 * Tests how a run's concentration charts are compared with another run's charts or with measured
 * data. The fixture opens graph pages on the shared fixture run. One page stands for the current
 * run and another for the other run. The other run's comparisonChart builds a chart for a chosen
 * segment index or output time, apart from the page's own charts. compareWithChart and
 * compareWithMeasured then combine pages, charts and measured data into captions and chart models.
 * The tests check which series are copied, how axes are aligned, when depth mode is set and what
 * the JSON export holds; measured files are loaded before compareWithMeasured is called.
 */
#include "GraphFixture.h"
#include "core/graphs/GraphPages.h"
#include "core/graphs/MeasuredGraphs.h"
#include "core/graphs/RunComparison.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace keldar::graphs;
using keldar::test::fixture;
using keldar::test::ScriptedPrompter;
using keldar::test::titles;

namespace {

// Holds one scripted prompter, shared by the pages it opens and by the measured-data holder, plus
// two run paths in different directories so each run's caption can be told apart.
class CompareChartsTest : public ::testing::Test
{
protected:
    // Builds a page of the given kind through GraphPage::create and opens it on the fixture run
    // with a total length of 100; two calls give two independent pages over the same output.
    std::unique_ptr<GraphPage> opened(GraphKind kind)
    {
        RunContext run;
        run.output = keldar::test::fixtureRun();
        run.totalLength = 100.0;
        auto page = GraphPage::create(kind, prompter);
        page->open(run);
        return page;
    }

    // ASSERT_TRUE in a void helper only leaves this helper on failure, so a test calling it keeps
    // running; both files must load for the measured comparisons to have data.
    void loadMeasured()
    {
        ASSERT_TRUE(measured.LoadMeasuredWater(fixture(QStringLiteral("graphs/water.dat"))));
        ASSERT_TRUE(measured.LoadMeasuredSediment(fixture(QStringLiteral("graphs/sediment.dat"))));
    }

    ScriptedPrompter prompter;
    TGraphMeasuredConcentrations measured{prompter};
    // The captions below show these paths with the .dum extension replaced by .cwa or .cw*, so
    // only their directory and stem reach the expected text.
    const QString mine = QStringLiteral("/p/keldar/R1.dum");
    const QString theirs = QStringLiteral("/q/keldar/R2.dum");
};

} // namespace

// Each compare chart maps to what the user is asked about the other run; measuredByDistance must
// be true for exactly the charts whose pick is Distance, which the second check asserts row by
// row.
TEST(ComparePicks, whatTheUserChoosesOfTheOtherRun)
{
    const std::vector<std::pair<CompareChart, ComparePick>> cases = {
        {CompareChart::WaterFlux, ComparePick::None},
        {CompareChart::SubstanceFlux, ComparePick::None},
        {CompareChart::Outflow, ComparePick::None},
        {CompareChart::WaterDepth, ComparePick::None},
        {CompareChart::WaterConcentrationTime, ComparePick::Distance},
        {CompareChart::SedimentConcentrationTime, ComparePick::Distance},
        {CompareChart::WaterConcentrationDistance, ComparePick::Time},
        {CompareChart::SedimentConcentrationDepth, ComparePick::TimeAndPosition},
    };
    for (const auto &[chart, pick] : cases) {
        // Streaming int(chart) names the failing row, since the enum has no printer.
        EXPECT_EQ(comparePickOf(chart), pick) << int(chart);
        EXPECT_EQ(measuredByDistance(chart), pick == ComparePick::Distance) << int(chart);
    }
}

TEST_F(CompareChartsTest, otherRunsConcentrationInTimeAtTheChosenDistance)
{
    const auto current = opened(GraphKind::ConcentrationTime);
    const auto other = opened(GraphKind::ConcentrationTime);
    // Selector 0, item 0 and no time: the other run's concentration in time at its first segment,
    // built without moving the page's own selector.
    const auto chart = other->comparisonChart(0, 0, std::nullopt);
    ASSERT_TRUE(chart);
    // Drawn aside: the other page's own chart still shows its last segment.
    EXPECT_EQ(other->selectors()[0].current, 2);
    // Selecting the same item on the page itself gives the reference the separate chart must
    // equal, series by series and in its left axis maximum.
    other->select(0, 0);
    ASSERT_EQ(chart->series.size(), other->charts()[0].model.series.size());
    for (std::size_t i = 0; i < chart->series.size(); ++i) {
        EXPECT_EQ(chart->series[i].y, other->charts()[0].model.series[i].y);
    }
    EXPECT_EQ(chart->left.maximum, other->charts()[0].model.left.maximum);
    // Item 7 is past the selector's items and -1 names no item, so both requests give an empty
    // result.
    EXPECT_FALSE(other->comparisonChart(0, 7, std::nullopt));
    EXPECT_FALSE(other->comparisonChart(0, -1, std::nullopt));

    // The selector's item text, here the first segment's distance 5, is what the comparison
    // caption shows after "at distance:".
    const RunComparison c =
        compareWithChart(*current, mine, *chart, theirs, 0, other->selectors()[0].items[0]);
    EXPECT_EQ(c.captions.comparison, QStringLiteral("Run : /q/keldar/R2.cwa,  at distance: 5 "));
    EXPECT_EQ(titles(c.comparison), titles(c.main));
}

TEST_F(CompareChartsTest, otherRunsProfilesAtTheChosenTimeAndPosition)
{
    const auto current = opened(GraphKind::ConcentrationDistance);
    const auto other = opened(GraphKind::ConcentrationDistance);
    const std::vector<ModelTime> times = other->outputTimes();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_FALSE(other->comparisonChart(0, -1, std::nullopt));
    // Item -1 needs a time, and 1990 is not one of the four output times, so neither call yields a
    // chart.
    EXPECT_FALSE(other->comparisonChart(0, -1, *makeModelTime(1990, 1, 1, 0, 0)));

    // Chart 0, item -1, second output time: a water profile at 14:00, whose day fraction
    // 0.0416666666666667 is one hour after the 13:00 start, 1/24.
    const auto water = other->comparisonChart(0, -1, times[1]);
    ASSERT_TRUE(water);
    ASSERT_EQ(water->series.size(), 1u); // the holder's profile 0 only
    EXPECT_EQ(water->series[0].title, QStringLiteral("05-Jan-1981 14:00:00 (0.0416666666666667)"));
    EXPECT_EQ(water->series[0].x, (std::vector<double>{5, 15, 25}));
    EXPECT_FALSE(water->bottom.automatic);
    // The bottom axis is fixed rather than automatic, and its maximum equals the total length of
    // 100 given to the run in opened.
    EXPECT_EQ(water->bottom.maximum, 100.0);

    RunComparison c = compareWithChart(*current, mine, *water, theirs, 0);
    EXPECT_EQ(c.captions.window, QStringLiteral(" Concentration in water layer, f(x) "));
    EXPECT_EQ(c.main.series.size(), 5u);
    ASSERT_EQ(c.comparison.series.size(), 1u);
    EXPECT_FALSE(c.depthMode);
    // Profile 1 switched off in the main chart: the other run's profile is not copied.
    current->setSeriesActive(0, 0, false);
    c = compareWithChart(*current, mine, *water, theirs, 0);
    EXPECT_TRUE(c.comparison.series.empty());
    EXPECT_EQ(c.main.series.size(), 4u);
    current->setSeriesActive(0, 0, true);

    // Chart 1 with item 0 and the same time gives a sediment depth profile, drawn against the top
    // axis; item 9 has no profile to draw.
    const auto sediment = other->comparisonChart(1, 0, times[1]);
    ASSERT_TRUE(sediment);
    ASSERT_EQ(sediment->series.size(), 1u);
    EXPECT_EQ(sediment->series[0].horizontalAxis, HorizontalAxis::Top);
    EXPECT_FALSE(sediment->series[0].x.empty());
    EXPECT_FALSE(other->comparisonChart(1, 9, times[1]));
    // A sediment comparison sets depth mode, uses the .cw* pattern in both captions and gives the
    // comparison's top axis the main chart's range so both share one scale.
    c = compareWithChart(*current, mine, *sediment, theirs, 1);
    EXPECT_TRUE(c.depthMode);
    EXPECT_EQ(c.captions.main, QStringLiteral("Run : /p/keldar/R1.cw*"));
    EXPECT_EQ(c.captions.comparison, QStringLiteral("Run : /q/keldar/R2.cw*"));
    EXPECT_EQ(c.comparison.top.minimum, c.main.top.minimum);
    EXPECT_EQ(c.comparison.top.maximum, c.main.top.maximum);
}

TEST_F(CompareChartsTest, measuredDataInTimeBeforeTheModelSeries)
{
    loadMeasured();
    const auto page = opened(GraphKind::ConcentrationTime);
    // Switching model series 1 off is why the water comparison below holds three model series, not
    // four.
    page->setSeriesActive(0, 1, false);
    // A first pick that is an empty string gives no comparison at all.
    EXPECT_FALSE(compareWithMeasured(*page, mine, 0, measured, {QString(), QStringLiteral("x")}));
    const auto c = compareWithMeasured(*page, mine, 1, measured,
                                       {QStringLiteral("100"), QStringLiteral("0.01 - 0.03")});
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->depthMode);
    EXPECT_EQ(c->captions.window, QStringLiteral(" Concentration of pesticide in water, f(t) "));
    EXPECT_EQ(c->captions.main, QStringLiteral("Run : /p/keldar/R1.cwa,  at distance: 100 "));
    EXPECT_EQ(c->captions.comparison,
              QStringLiteral("Run : /p/keldar/R1.cw*,  at distance: 0.01 - 0.03 "));
    const std::vector<QString> water = titles(c->water);
    // Two measured series, error bars first and then points, followed by the three model series
    // still active.
    ASSERT_EQ(water.size(), 2u + 3u); // error bars, points, the three active model series
    EXPECT_EQ(water[0], QStringLiteral("Measured 100 m"));
    EXPECT_EQ(c->water.series[0].kind, SeriesKind::ErrorBars);
    EXPECT_EQ(water[2], page->charts()[0].model.series[0].title);
    // The water chart starts at 05-Jan-1981 13:00; the samples are a day apart.
    EXPECT_EQ(c->water.series[1].x, (std::vector<double>{0.0, 1.0}));
    EXPECT_FALSE(c->water.bottom.automatic);
    EXPECT_LE(c->water.bottom.minimum, 0.0);
    EXPECT_GE(c->water.bottom.maximum, 1.0);
    // 3 × 1.1 = 3.3 is the measured peak with the same 1.1 margin ScaleLeftAxisToData applies,
    // less a small tolerance for rounding.
    EXPECT_GE(c->water.left.maximum, 3.0 * 1.1 - 1e-9); // the measured 3 µg/L is in view
    EXPECT_EQ(titles(c->sediment)[1], QStringLiteral("Measured 0.01 - 0.03 m"));

    // The window's own charts are not touched.
    EXPECT_EQ(page->charts()[0].model.series.size(), 4u);

    // Toggling works on a copy so c stays as built; showStandardDeviation changes only the error
    // bar series and leaves the points active.
    MeasuredComparison shown = *c;
    showStandardDeviation(shown.water, false);
    EXPECT_FALSE(shown.water.series[0].active);
    EXPECT_TRUE(shown.water.series[1].active);
    showStandardDeviation(shown.water, true);
    EXPECT_TRUE(shown.water.series[0].active);

    const auto flux = opened(GraphKind::WaterMassFlux);
    // A water mass flux page has no measured counterpart, so the call throws instead of returning
    // empty.
    EXPECT_THROW(compareWithMeasured(*flux, mine, 0, measured, {}), std::invalid_argument);
}

TEST_F(CompareChartsTest, measuredProfilesAlongDistanceAndDepth)
{
    loadMeasured();
    const auto page = opened(GraphKind::ConcentrationDistance);
    const QString time = QStringLiteral("05-01-1981 13:00:00");
    // A time with no matching output gives no profile comparison.
    EXPECT_FALSE(compareWithMeasured(
        *page, mine, 0, measured,
        {QStringLiteral("01-01-2000 00:00:00"), QStringLiteral("01-01-2000 00:00:00")}));
    const auto c = compareWithMeasured(*page, mine, 0, measured, {time, time});
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->depthMode);
    EXPECT_EQ(c->captions.window,
              QStringLiteral(" Concentration of pesticide in water [f(x)] and sediment [f(z)] "));
    // The measured water value at the chosen time spans the bottom axis from 0 to 100.
    EXPECT_EQ(c->water.series[1].x, (std::vector<double>{0.0, 100.0}));
    const Series &profile = c->sediment.series[0];
    EXPECT_EQ(profile.title, QStringLiteral("Measured ") + time);
    EXPECT_EQ(profile.horizontalAxis, HorizontalAxis::Top);
    // The measured sediment profile is drawn as steps: each depth boundary appears twice so a
    // layer's value holds over its whole range, and the last point returns to x 0.
    EXPECT_EQ(profile.y, (std::vector<double>{0.0, 0.01, 0.01, 0.03, 0.03}));
    ASSERT_EQ(profile.x.size(), 5u);
    EXPECT_NEAR(profile.x[2], 2.0, 1e-12);
    EXPECT_EQ(profile.x[4], 0.0);
    // Two teal bars, then the model's profiles of SedimentGraph1.
    EXPECT_TRUE(isStandardDeviation(c->sediment.series[1]));
    EXPECT_TRUE(isStandardDeviation(c->sediment.series[2]));
    EXPECT_FALSE(isStandardDeviation(c->sediment.series[3]));
    // Three measured series (the profile and two bars) come before every profile of the page's
    // sediment chart, whose left axis is inverted so depth grows downward.
    EXPECT_EQ(c->sediment.series.size(), 3u + page->charts()[1].model.series.size());
    EXPECT_TRUE(c->sediment.left.inverted);

    // The JSON export carries the window caption, the depth mode flag and both charts.
    const QJsonObject json = QJsonDocument::fromJson(measuredComparisonToJson(*c)).object();
    EXPECT_EQ(json[QStringLiteral("caption")].toString(), c->captions.window);
    EXPECT_TRUE(json[QStringLiteral("depthMode")].toBool());
    EXPECT_EQ(json[QStringLiteral("charts")].toArray().size(), 2);
}
