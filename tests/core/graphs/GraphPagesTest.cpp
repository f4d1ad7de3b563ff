/*
 * Exercises graph pages built by GraphPage::create from a fixture run. Each test opens a page with
 * a RunContext, then inspects its charts, axes and selectors, and the messages that the
 * ScriptedPrompter collected. After open, select, setSeriesActive and chooseTime replot and
 * rescale the ChartModel objects in place, so tests keep references into charts() across those
 * calls. Missing output files are produced by pointing run.output.runFile into the temp directory.
 * Free functions for page layout, time-step rows, kind names, JSON export, run comparison and run
 * identification are checked with fixed inputs and hand-worked numbers.
 */
#include "core/graphs/ChartJson.h"
#include "core/graphs/Comparison.h"
#include "core/graphs/GraphPages.h"
#include "core/graphs/PageGeometry.h"
#include "core/graphs/GraphRun.h"
#include "core/graphs/RunComparison.h"
#include "core/txw/RunInput.h"

#include "GraphFixture.h"

#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace keldar::graphs;
using keldar::test::fixture;
using keldar::test::ScriptedPrompter;
using keldar::test::titles;

namespace {

// Builds the run that every page test opens: the fixture output plus a total length of 100.7,
// which the distance chart's axis is later checked against.
RunContext fixtureContext()
{
    RunContext run;
    run.output = keldar::test::fixtureRun();
    run.totalLength = 100.7;
    return run;
}

// Copies the fixture files with the given extensions into `folder` as run1.<ext>.
void copyFixtures(const QString &folder, const QStringList &extensions)
{
    for (const QString &ext : extensions) {
        // An ASSERT here returns only from this helper; the failure is still recorded on the
        // calling test.
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("graphs/run1.") + ext),
                                QDir(folder).filePath(QStringLiteral("run1.") + ext)));
    }
}

// Each test gets its own temp directory through path() and a prompter that records every message a
// page shows instead of displaying it.
class GraphPagesTest : public keldar::test::TempDirTest
{
protected:
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(GraphPagesTest, everyKindOpensWithItsChartsAndSeries)
{
    struct Case
    {
        GraphKind kind;
        QString caption;
        std::vector<QString> charts;
        std::vector<std::vector<QString>> series; // titles per chart
    };
    // Titles are compared exactly, so the trailing spaces that some series carry are part of each
    // expectation.
    const std::vector<Case> cases = {
        {GraphKind::WaterMassFlux,
         QStringLiteral("Incoming flow and mass flux for pesticide"),
         {QStringLiteral("WaterFluxGraph"), QStringLiteral("MassFluxGraph")},
         {{QStringLiteral("Qdr (mm/h) ")}, {QStringLiteral("Fldr (mg/h)")}}},
        {GraphKind::WaterFluxLevel,
         QStringLiteral("Water flow and water level"),
         {QStringLiteral("WaterFluxWBGraph"), QStringLiteral("WaterLevelGraph")},
         {{QStringLiteral("Quot (m3/h)")}, {QStringLiteral("hrc (m)    ")}}},
        {GraphKind::ResidenceTime,
         QStringLiteral("Residence time of water in water body"),
         {QStringLiteral("ResidenceTimeGraph")},
         {{QStringLiteral("Monthly (d)"), QStringLiteral("Momentary (d)")}}},
        {GraphKind::ConcentrationTime,
         QStringLiteral("Concentration of pesticide in water and sediment, f(t)"),
         {QStringLiteral("WaterLayerGraph"), QStringLiteral("SedimentGraph")},
         {{QStringLiteral("Dissolved"), QStringLiteral("Ads. to susp. solids"),
           QStringLiteral("Ads. to macroph."), QStringLiteral("Total")},
          {QStringLiteral("Dissolved           "), QStringLiteral("Ads. to sediment    "),
           QStringLiteral("Total               ")}}},
        {GraphKind::Distribution,
         QStringLiteral("Distribution of pesticide in water and sediment"),
         {QStringLiteral("WaterGraph"), QStringLiteral("SedimentGraph")},
         {{QStringLiteral("Sorbed sed."), QStringLiteral("Dissolved sed."),
           QStringLiteral("Macrophytes"), QStringLiteral("Susp. solids"),
           QStringLiteral("Dissolved")},
          {QStringLiteral("Sorbed sed."), QStringLiteral("Dissolved sed."),
           QStringLiteral("Macrophytes"), QStringLiteral("Susp. solids"),
           QStringLiteral("Dissolved")}}},
        {GraphKind::MassBalanceWater,
         QStringLiteral("Mass balance of pesticide in water layer"),
         {QStringLiteral("PositiveGraph"), QStringLiteral("NegativeGraph")},
         {{QStringLiteral("From Sediment"), QStringLiteral("Initial      "),
           QStringLiteral("Upstream     "), QStringLiteral("Loadings     "),
           QStringLiteral("Remaining    ")},
          {QStringLiteral("To Sediment  "), QStringLiteral("Flowed out   "),
           QStringLiteral("Transformed  "), QStringLiteral("Volatilized  ")}}},
        {GraphKind::MassBalanceSediment,
         QStringLiteral("Mass balance of pesticide in sediment"),
         {QStringLiteral("PositiveGraph"), QStringLiteral("NegativeGraph")},
         {{QStringLiteral("Upward seepage  "), QStringLiteral("Initial  "),
           QStringLiteral("Eroded  "), QStringLiteral("From water layer"),
           QStringLiteral("Remaining    ")},
          {QStringLiteral("Downw. seepage "), QStringLiteral("Transformed    "),
           QStringLiteral("To water layer ")}}},
    };
    // A fresh page per kind, but all share the class prompter, so the final check covers every
    // kind at once.
    for (const Case &c : cases) {
        SCOPED_TRACE(graphKindName(c.kind).toStdString());
        const auto page = GraphPage::create(c.kind, prompter);
        page->open(fixtureContext());
        EXPECT_EQ(page->caption(), c.caption);
        ASSERT_EQ(page->charts().size(), c.charts.size());
        for (std::size_t i = 0; i < c.charts.size(); ++i) {
            EXPECT_EQ(page->charts()[i].name, c.charts[i]);
            EXPECT_EQ(titles(page->charts()[i].model), c.series[i]);
            for (const Series &s : page->charts()[i].model.series) {
                EXPECT_GT(s.size(), 0U) << s.title.toStdString();
            }
        }
    }
    // The fixture holds every file these kinds read, so no message is expected.
    EXPECT_TRUE(prompter.texts().empty());
}

TEST_F(GraphPagesTest, fluxChartsShareTheirTimeRange)
{
    const auto page = GraphPage::create(GraphKind::WaterMassFlux, prompter);
    page->open(fixtureContext());
    const ChartModel &water = page->charts()[0].model;
    const ChartModel &mass = page->charts()[1].model;
    // Both flux charts get a fixed bottom axis with identical bounds, so time lines up between
    // them; the left axis is fixed with zero as its floor.
    EXPECT_FALSE(water.bottom.automatic);
    EXPECT_EQ(water.bottom.minimum, mass.bottom.minimum);
    EXPECT_EQ(water.bottom.maximum, mass.bottom.maximum);
    EXPECT_EQ(water.bottom.title, QStringLiteral("Day number since: 05-Jan-1981"));
    EXPECT_FALSE(water.left.automatic);
    EXPECT_EQ(water.left.minimum, 0.0);
}

TEST_F(GraphPagesTest, residenceTimeNeedsBothFilesAndScalesOverBarsAndLine)
{
    {
        const auto page = GraphPage::create(GraphKind::ResidenceTime, prompter);
        page->open(fixtureContext());
        const ChartModel &chart = page->charts()[0].model;
        // Collect the highest value over the bars and the line; the left axis must be fixed 10%
        // above it, so a peak of 30 gives 33.
        double top = 0.0;
        for (const Series &s : chart.series) {
            top = std::max(top, s.extent()->maxY);
        }
        EXPECT_FALSE(chart.left.automatic);
        EXPECT_DOUBLE_EQ(chart.left.maximum, 1.1 * top);
    }
    // Only the .hyb file is put next to run1.dum, so the .mob file is missing: the chart is left
    // without series and exactly one message ends with that file's path.
    copyFixtures(path(), {QStringLiteral("hyb")});
    RunContext run = fixtureContext();
    run.output.runFile = path(QStringLiteral("run1.dum"));
    const auto page = GraphPage::create(GraphKind::ResidenceTime, prompter);
    page->open(run);
    EXPECT_TRUE(page->charts()[0].model.series.empty());
    ASSERT_EQ(prompter.texts().size(), 1U);
    EXPECT_TRUE(prompter.texts()[0].endsWith(path(QStringLiteral("run1.mob"))));
}

TEST_F(GraphPagesTest, missingFilesAreReportedOnceAndTheWindowStillOpens)
{
    const struct
    {
        GraphKind kind;
        // How many messages the kind shows when none of its files exist.
        int messages;
    } cases[] = {
        {GraphKind::WaterMassFlux, 2},      {GraphKind::WaterFluxLevel, 1},
        {GraphKind::ConcentrationTime, 2},  {GraphKind::ConcentrationDistance, 2},
        {GraphKind::Distribution, 2},       {GraphKind::MassBalanceWater, 1},
        {GraphKind::MassBalanceSediment, 1},
    };
    RunContext run = fixtureContext();
    // none.dum points into the empty temp directory, so every file derived from it is missing.
    run.output.runFile = path(QStringLiteral("none.dum"));
    for (const auto &c : cases) {
        SCOPED_TRACE(graphKindName(c.kind).toStdString());
        // A fresh prompter per case keeps the message counts from adding up across kinds.
        ScriptedPrompter messages;
        const auto page = GraphPage::create(c.kind, messages);
        page->open(run);
        EXPECT_EQ(messages.texts().size(), static_cast<std::size_t>(c.messages));
        // The page still builds its charts, but every series in them stays empty.
        for (const GraphChart &chart : page->charts()) {
            for (const Series &s : chart.model.series) {
                EXPECT_EQ(s.size(), 0U);
            }
        }
    }
}

TEST_F(GraphPagesTest, selectorsStartAtTheLastItemAndReplot)
{
    const auto page = GraphPage::create(GraphKind::Distribution, prompter);
    page->open(fixtureContext());
    // Distribution has one selector of two items and starts on the last one, index 1.
    ASSERT_EQ(page->selectors().size(), 1U);
    const GraphSelector &selector = page->selectors()[0];
    EXPECT_EQ(selector.items.size(), 2);
    EXPECT_EQ(selector.current, 1);
    // Read before select, because select replots these same series.
    const double lastFirst = page->charts()[1].model.series[4].y.front(); // .db5 dissolved
    page->select(0, 0);
    EXPECT_EQ(page->selectors()[0].current, 0);
    ASSERT_EQ(page->charts()[1].model.series.size(), 5U);
    EXPECT_DOUBLE_EQ(lastFirst, 5.0);
    // After choosing item 0 the sediment chart keeps its five series but reads the other file,
    // whose first dissolved value is 2.0 instead of 5.0.
    EXPECT_DOUBLE_EQ(page->charts()[1].model.series[4].y.front(), 2.0); // .db2, in mg/m'
    // The zoom caption ends with the item now selected.
    EXPECT_EQ(page->zoomCaption(1),
              QStringLiteral(" Distribution of pesticide in water body, at selected distance (m) : ") +
                  selector.items[0]);

    // Switching a stacked area off scales the axis to the remaining areas.
    ChartModel &water = page->charts()[0].model;
    // Sum the peaks of every area except series 0, the one about to be switched off; for stacked
    // areas the axis maximum becomes 1.1 times that sum.
    double sum = 0.0;
    for (std::size_t i = 1; i < water.series.size(); ++i) {
        sum += water.series[i].extent()->maxY;
    }
    page->setSeriesActive(0, 0, false);
    EXPECT_DOUBLE_EQ(water.left.maximum, 1.1 * sum);
}

TEST_F(GraphPagesTest, distanceWindowFollowsTheWaterLegendAndTheTotalLength)
{
    const auto page = GraphPage::create(GraphKind::ConcentrationDistance, prompter);
    page->open(fixtureContext());
    ChartModel &water = page->charts()[0].model;
    // The water chart has five series and a bottom axis fixed at 100.0, while the run's total
    // length is 100.7.
    ASSERT_EQ(water.series.size(), 5U);
    EXPECT_FALSE(water.bottom.automatic);
    EXPECT_EQ(water.bottom.maximum, 100.0);
    // Three selectors; the first offers only the distance 95.
    ASSERT_EQ(page->selectors().size(), 3U);
    EXPECT_EQ(page->selectors()[0].items, QStringList{QStringLiteral("95")});
    const ChartModel &sediment = page->charts()[1].model;
    ASSERT_EQ(sediment.series.size(), 5U);
    EXPECT_GT(sediment.series[0].size(), 0U);
    // Sediment profiles are drawn against the top axis.
    EXPECT_EQ(sediment.series[0].horizontalAxis, HorizontalAxis::Top);

    // Switching series 2 off in the water legend also switches it off in all three sediment
    // charts, leaves series 1 on and leaves the distance window unchanged.
    page->setSeriesActive(0, 2, false);
    for (std::size_t c = 1; c <= 3; ++c) {
        EXPECT_FALSE(page->charts()[c].model.series[2].active);
        EXPECT_TRUE(page->charts()[c].model.series[1].active);
    }
    EXPECT_EQ(water.bottom.maximum, 100.0);

    // chooseTime re-enables the series it fills and tags it with the chosen time, here the fourth
    // of four output times; the sediment series with the same index is enabled as well.
    const std::vector<ModelTime> times = page->outputTimes();
    ASSERT_EQ(times.size(), 4U);
    ASSERT_TRUE(page->chooseTime(2, times[3]));
    EXPECT_TRUE(water.series[2].active);
    EXPECT_EQ(water.series[2].timeTag, times[3]);
    EXPECT_TRUE(page->charts()[1].model.series[2].active);
    // The print caption for chart 1 names the distance held by the first selector.
    EXPECT_EQ(page->printCaption(1),
              QStringLiteral(" Conc. in sediment f(z) , at distance (m) : 95"));
}

TEST(GraphChoices, sedimentSelectorsAndTimeSteps)
{
    // Three starting sediment choices: the first index, (n-1)/2 and the last, so 5 layers give 0,
    // 2, 4 and 2 layers give 0, 0, 1; no layers give no choices.
    EXPECT_EQ(initialSedimentChoices(5), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(initialSedimentChoices(2), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(initialSedimentChoices(1), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(initialSedimentChoices(0).empty());

    const ModelTime t0 = *makeModelTime(1981, 1, 5, 13, 0);
    // Adding to a ModelTime counts minutes: 60 is one hour, shown as 1/24 day, and 1440 is one
    // day, shown as 1 together with the date in day-month-year form.
    const std::vector<ModelTime> times = {t0, t0 + 60, t0 + 1440};
    const auto rows = timeStepRows(times);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].first, QStringLiteral("0"));
    EXPECT_EQ(rows[1].first, QStringLiteral("0.0416666666666667"));
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("1"), QStringLiteral("06-01-1981 13:00:00")));
    // timeStepChoice picks by row index and gives nothing past the end or when only one output
    // time exists.
    EXPECT_EQ(timeStepChoice(times, 2), t0 + 1440);
    EXPECT_FALSE(timeStepChoice(times, 3));
    EXPECT_FALSE(timeStepChoice({t0}, 0)); // a single output time gives nothing
}

TEST(GraphKinds, namesRoundTripInChoiceOrder)
{
    EXPECT_EQ(graphChoiceText(GraphKind::WaterMassFlux),
              QStringLiteral("Water flux and mass flux from drainage or runoff"));
    EXPECT_EQ(graphChoiceText(GraphKind::MassBalanceSediment),
              QStringLiteral("Mass balance of pesticide in sediment"));
    // Every kind, taken by its integer value below graphKindCount, must survive a round trip
    // through its name; an unknown name gives an empty result.
    for (int k = 0; k < graphKindCount; ++k) {
        const auto kind = static_cast<GraphKind>(k);
        EXPECT_EQ(graphKindFromName(graphKindName(kind)), kind);
    }
    EXPECT_FALSE(graphKindFromName(QStringLiteral("pie")));
}

TEST_F(GraphPagesTest, jsonHoldsWhatTheWindowShows)
{
    const auto page = GraphPage::create(GraphKind::ConcentrationTime, prompter);
    page->open(fixtureContext());
    // The page is exported, parsed back and checked against what the page holds.
    const QJsonObject doc = QJsonDocument::fromJson(graphPageToJson(*page)).object();
    EXPECT_EQ(doc[QStringLiteral("kind")].toString(), QStringLiteral("concentration-time"));
    const QJsonArray selectors = doc[QStringLiteral("selectors")].toArray();
    ASSERT_EQ(selectors.size(), 2);
    EXPECT_EQ(selectors[0].toObject()[QStringLiteral("items")].toArray().size(), 3);
    // The first selector offers three items and starts on the last, index 2.
    EXPECT_EQ(selectors[0].toObject()[QStringLiteral("current")].toInt(), 2);
    const QJsonObject chart = doc[QStringLiteral("charts")].toArray()[0].toObject();
    EXPECT_EQ(chart[QStringLiteral("name")].toString(), QStringLiteral("WaterLayerGraph"));
    EXPECT_EQ(chart[QStringLiteral("zoomCaption")].toString(),
              QStringLiteral(" Concentration of pesticide in water [f(t)], at distance (m) : 25"));
    const QJsonObject left = chart[QStringLiteral("axes")].toObject()[QStringLiteral("left")].toObject();
    // The left axis title keeps its micro sign through the JSON round trip.
    EXPECT_EQ(left[QStringLiteral("title")].toString(), QStringLiteral("Concentration (\u00B5g/L)"));
    EXPECT_FALSE(left[QStringLiteral("automatic")].toBool());
    const QJsonObject total = chart[QStringLiteral("series")].toArray()[3].toObject();
    EXPECT_EQ(total[QStringLiteral("title")].toString(), QStringLiteral("Total"));
    // Series 3 is Total, drawn in style 2, red, with down-triangle markers.
    EXPECT_EQ(total[QStringLiteral("style")].toInt(), 2);
    EXPECT_EQ(total[QStringLiteral("colour")].toString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(total[QStringLiteral("marker")].toString(), QStringLiteral("downTriangle"));
    const QJsonArray points = total[QStringLiteral("points")].toArray();
    ASSERT_EQ(points.size(), 4);
    // Segment 3 at 25 m: 3e-3 g/m3 then 6e-3, drawn x 1000, one hour apart.
    EXPECT_DOUBLE_EQ(points[0].toArray()[1].toDouble(), 3.0);
    // x is in days since the start of the run, so one hour is 1/24.
    EXPECT_DOUBLE_EQ(points[1].toArray()[0].toDouble(), 1.0 / 24);
    EXPECT_DOUBLE_EQ(points[1].toArray()[1].toDouble(), 6.0);
}

TEST(PageGeometry, framesHeadingAndChartAreas)
{
    // On an 11000 by 8000 page with a heading 100 high, u is 571, the frame top is 2u, the heading
    // line is 3u and the footer line is 8000 minus 2u; the margins are 550 and 10450.
    const PageGeometry g = pageGeometry(11000, 8000, 100, PageLayoutKind::TwoCharts);
    EXPECT_EQ(g.u, 571);
    EXPECT_EQ(g.frame.top, 1142);
    EXPECT_EQ(g.frame.bottom, 7428);
    EXPECT_EQ(g.headingLine, 1713);
    EXPECT_EQ(g.left, 550);
    EXPECT_EQ(g.right, 10450);
    EXPECT_EQ(g.chartBottom, 8000 - 1142);
    EXPECT_EQ(g.footerLine, 8000 - 571 - 571);
    // The gaps between charts are a fortieth of the right edge and of the chart bottom: 261 and
    // 171.
    const int dx = 10450 / 40;
    const int dy = 6858 / 40;
    // m = 1713 + 5145/2 = 4285, halfway between the heading line and the chart bottom; the upper
    // chart stops 171 above it, the lower one starts 171 below it and is indented by dx.
    const int m = 1713 + (6858 - 1713) / 2;
    ASSERT_EQ(g.charts.size(), 2U);
    EXPECT_EQ(g.charts[0].bottom, m - dy);
    EXPECT_EQ(g.charts[1].top, m + dy);
    EXPECT_EQ(g.charts[1].left, 550 + dx);

    // A heading taller than the unit widens the rows that follow.
    const PageGeometry tall = pageGeometry(11000, 8000, 700, PageLayoutKind::OneChart);
    // u follows the 700 heading, so the heading line moves to 3 × 700 = 2100 while the frame
    // bottom stays at 7428.
    EXPECT_EQ(tall.u, 700);
    EXPECT_EQ(tall.headingLine, 2100);
    EXPECT_EQ(tall.frame.bottom, 7428);
    ASSERT_EQ(tall.charts.size(), 1U);

    EXPECT_EQ(pageGeometry(11000, 8000, 0, PageLayoutKind::UpperHalf).charts.size(), 1U);
    // The four-chart layout splits the width of 9900 into thirds of 3300 for the sediment charts,
    // each inset by dx on the side that faces its neighbour.
    const PageGeometry fx = pageGeometry(11000, 8000, 0, PageLayoutKind::WaterAndThreeSediment);
    ASSERT_EQ(fx.charts.size(), 4U);
    const int third = (10450 - 550) / 3;
    EXPECT_EQ(fx.charts[1].right, 550 + third - dx);
    EXPECT_EQ(fx.charts[2].left, 550 + third + dx);
    EXPECT_EQ(fx.charts[3].left, 10450 - third + dx);

    const IdBlockColumns c = idBlockColumns(550, 100, 300, 120);
    EXPECT_EQ(c.leftLabel, 566);
    EXPECT_EQ(c.leftValue, 682);
    EXPECT_EQ(c.rightLabel, 1014);
    EXPECT_EQ(c.rightValue, 1166);
    // footerRowY(8000, 50, 3) lies u, plus the 50, plus 16 above the page bottom.
    EXPECT_EQ(footerRowY(8000, 50, 3), 8000 - 571 - 50 - 16);
}

TEST_F(GraphPagesTest, otherRunFileFallsBackToThePaddedRunId)
{
    // A .cwa file named by the run id padded to nine digits makes otherRunFile use that padded
    // name with .dum; for id 43 no such file exists and the id is used as given.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("keldar"))));
    keldar::test::writeAll(path(QStringLiteral("keldar/000000042.cwa")), "x");
    EXPECT_EQ(otherRunFile(path(), QStringLiteral("42")),
              path(QStringLiteral("keldar/000000042.dum")));
    EXPECT_EQ(otherRunFile(path(), QStringLiteral("43")), path(QStringLiteral("keldar/43.dum")));
}

TEST_F(GraphPagesTest, comparisonCopiesWhatIsActiveInBothChartsAndFollowsTheMainAxes)
{
    const auto current = GraphPage::create(GraphKind::ConcentrationTime, prompter);
    current->open(fixtureContext());
    const auto other = GraphPage::create(GraphKind::ConcentrationTime, prompter);
    other->open(fixtureContext());
    // The other page switches its first selector to item 0, distance 5, so the two captions
    // differ.
    other->select(0, 0);
    // Switching off series 1 in the current page drops it from both copied charts, since only
    // series active in both are copied.
    current->setSeriesActive(0, 1, false);
    const RunComparison c = compareWithRun(*current, QStringLiteral("/p/keldar/R1.dum"), *other,
                                           QStringLiteral("/q/keldar/R2.dum"), 0);
    EXPECT_EQ(c.captions.window, QStringLiteral(" Concentration of pesticide in water, f(t) "));
    EXPECT_EQ(c.captions.main, QStringLiteral("Run : /p/keldar/R1.cwa,  at distance: 25 "));
    EXPECT_EQ(c.captions.comparison, QStringLiteral("Run : /q/keldar/R2.cwa,  at distance: 5 "));
    EXPECT_EQ(titles(c.main), (std::vector<QString>{QStringLiteral("Dissolved"),
                                                    QStringLiteral("Ads. to macroph."),
                                                    QStringLiteral("Total")}));
    EXPECT_EQ(titles(c.comparison), titles(c.main));
    const ChartModel &main = current->charts()[0].model;
    // The comparison chart takes the main chart's fixed left maximum and its bottom axis mode, so
    // both are drawn on the same scale.
    EXPECT_FALSE(c.comparison.left.automatic);
    EXPECT_EQ(c.comparison.left.maximum, main.left.maximum);
    EXPECT_EQ(c.comparison.bottom.automatic, main.bottom.automatic);
    EXPECT_FALSE(c.depthMode);

    // Distribution chart 0 and concentration-distance chart 2 have no comparison chart.
    EXPECT_FALSE(compareChartOf(GraphKind::Distribution, 0));
    EXPECT_FALSE(compareChartOf(GraphKind::ConcentrationDistance, 2));
    EXPECT_EQ(compareChartOf(GraphKind::ConcentrationDistance, 1),
              CompareChart::SedimentConcentrationDepth);
    // A chart index that the kind lacks throws std::invalid_argument.
    EXPECT_THROW(compareWithRun(*current, QString(), *other, QString(), 5), std::invalid_argument);
}

TEST(RunIdentification, namesTheWaterBodyLikeTheOtherRows)
{
    keldar::txw::RunInput input;
    input.projectName = QStringLiteral("Demo");
    input.run.RunID = QStringLiteral("000000001");
    input.run.WaterbodyCode = QStringLiteral("FOCUS_DITCH");
    // Without the water body's row the code is all there is to show.
    EXPECT_EQ(keldar::graphs::runContextOf(input).identification.waterBody,
              QStringLiteral("FOCUS_DITCH"));
    // Once the matching water body row is set, its full name replaces the code.
    keldar::txw::WaterBody ditch;
    ditch.WaterBodyCode = QStringLiteral("FOCUS_DITCH");
    ditch.Waterbody = QStringLiteral("FOCUS ditch");
    input.waterBody = ditch;
    const keldar::graphs::RunIdentification id = keldar::graphs::runContextOf(input).identification;
    EXPECT_EQ(id.waterBody, QStringLiteral("FOCUS ditch"));
    EXPECT_EQ(id.runId, QStringLiteral("000000001"));
}
