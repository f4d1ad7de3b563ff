/*
 * Tests the loaders that read a run's output files into chart models, and the helpers they share.
 * Each loader is built on a scripted prompter and reads files named after the run file with
 * another extension, found whatever the case of the name. It fills a ChartModel with titled,
 * styled series and fixed or automatic axes. Some loaders first load a table and then plot a
 * chosen segment, output time or set of five times from it. A missing file raises one error
 * message and draws nothing. Standalone tests cover regrouping records by segment and time, left
 * and bottom axis scaling, min–max decimation and the style table.
 */
#include "core/graphs/GraphLoaders.h"

#include "GraphFixture.h"

#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace keldar::graphs;
using keldar::test::fixture;
using keldar::test::fixtureRun;
using keldar::test::titles;
using keldar::test::ScriptedPrompter;

namespace {

// Style numbers of the chart's series in order, the counterpart of the titles helper from the
// fixture header.
std::vector<int> styles(const ChartModel &chart)
{
    std::vector<int> result;
    for (const Series &s : chart.series) {
        result.push_back(s.style);
    }
    return result;
}

// Bottom axis title every time chart read from run1 is expected to carry.
const QString firstDay = QStringLiteral("Day number since: 05-Jan-1981");

// TempDirTest supplies path(), a location in a temporary directory where tests write their own
// output files.
class GraphLoadersTest : public keldar::test::TempDirTest
{
protected:
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(GraphLoadersTest, singleSeriesGraphs)
{
    // One row per loader call: the expected title with its trailing padding, the run's pond flag,
    // and the expected second y value.
    struct Case
    {
        const char *title;
        bool pond;
        double secondValue;
        std::function<bool(const RunOutput &, ChartModel &)> load;
    };
    TGraphWaterMassFlux flux(prompter);
    TGraphWaterFluxLevelWaterBody level(prompter);
    // Qdr and Quot each appear with pond false and true, and their second values differ (1 against
    // 2, 4 against 3), so the flag changes what these loaders draw.
    const std::vector<Case> cases = {
        {"Qdr (mm/h) ", false, 1.0,
         [&](auto &r, auto &c) { return flux.LoadWaterFluxGraph(r, c); }},
        {"Qdr (mm/h) ", true, 2.0, [&](auto &r, auto &c) { return flux.LoadWaterFluxGraph(r, c); }},
        {"Fldr (mg/h)", false, 0.5, [&](auto &r, auto &c) { return flux.LoadMassFluxGraph(r, c); }},
        {"Quot (m3/h)", false, 4.0, [&](auto &r, auto &c) { return level.LoadOutflowGraph(r, c); }},
        {"Quot (m3/h)", true, 3.0, [&](auto &r, auto &c) { return level.LoadOutflowGraph(r, c); }},
        {"hrc (m)    ", false, 0.6,
         [&](auto &r, auto &c) { return level.LoadWaterLevelGraph(r, c); }},
    };
    for (const Case &c : cases) {
        // A fresh run per row, so one row's pond flag never carries into the next.
        RunOutput run = fixtureRun();
        run.pond = c.pond;
        ChartModel chart;
        ASSERT_TRUE(c.load(run, chart)) << c.title;
        ASSERT_EQ(chart.series.size(), 1u);
        const Series &s = chart.series[0];
        EXPECT_EQ(s.title, QLatin1String(c.title));
        EXPECT_EQ(s.style, 1);
        EXPECT_FALSE(s.inLegend);
        EXPECT_EQ(s.x[0], 0.0);
        // The second record is one hour after the first, which is 1/24 of a day on the day-number
        // axis.
        EXPECT_DOUBLE_EQ(s.x[1], 1.0 / 24);
        EXPECT_NEAR(s.y[1], c.secondValue, 1e-12) << c.title;
        EXPECT_EQ(chart.bottom.title, firstDay);
        EXPECT_FALSE(chart.bottom.automatic);
        EXPECT_TRUE(chart.bottom.roundFirstLabel);
        EXPECT_FALSE(chart.left.automatic);
    }
    // None of the six loads raised a message.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(GraphLoadersTest, missingFilesShowTheMessageAndDrawNothing)
{
    RunOutput run;
    run.runFile = path(QStringLiteral("absent.dum"));
    TGraphWaterMassFlux flux(prompter);
    ChartModel chart;
    // The flux loader looks for the .hyb file beside the run file and reports its full path in the
    // error text.
    EXPECT_FALSE(flux.LoadWaterFluxGraph(run, chart));
    EXPECT_TRUE(chart.series.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, keldar::MessageKind::Error);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Data for making graph not available.\n\rSelect output of additional "
                             "files via - Output Control- and - Output files -\n\r\n\rUnable to "
                             "find the file : ") +
                  path(QStringLiteral("absent.hyb")));

    TGraphConcentrationTime time(prompter);
    // Loaders that read a family of files end the message with a pattern instead of one path.
    EXPECT_FALSE(time.LoadSedimentConcentrations(run));
    EXPECT_TRUE(
        prompter.shown.back().text.endsWith(QLatin1String("Unable to find the file : .cs#")));
    TGraphDistribution distribution(prompter);
    EXPECT_FALSE(distribution.LoadSedimentDistributions(run));
    EXPECT_TRUE(prompter.shown.back().text.endsWith(QLatin1String(": .db#")));
}

TEST_F(GraphLoadersTest, filesAreFoundWhateverTheCaseOfTheirName)
{
    QFile::copy(fixture(QStringLiteral("graphs/run1.mfl")), path(QStringLiteral("RUN2.MFL")));
    RunOutput run;
    run.runFile = path(QStringLiteral("RUN2.dum"));
    // The lookup matches RUN2.MFL for the lower-case extension mfl.
    EXPECT_EQ(outputFilePath(run.runFile, QStringLiteral("mfl")), path(QStringLiteral("RUN2.MFL")));
    QFile::copy(fixture(QStringLiteral("graphs/run1.mfl")), path(QStringLiteral("000000042.mfl")));
    // A numeric run name resolves to the zero-padded file present, 42 becoming 000000042; a name
    // like RUN2 is kept as given.
    EXPECT_EQ(runFileFor(path(), QStringLiteral("42")), path(QStringLiteral("000000042.dum")));
    EXPECT_EQ(runFileFor(path(), QStringLiteral("RUN2")), path(QStringLiteral("RUN2.dum")));
}

TEST_F(GraphLoadersTest, distributionSeriesAndSegments)
{
    TGraphDistribution loader(prompter);
    ChartModel chart;
    ASSERT_TRUE(loader.LoadWaterDistributionGraph(fixtureRun(), chart));
    EXPECT_EQ(titles(chart),
              (std::vector<QString>{QStringLiteral("Sorbed sed."), QStringLiteral("Dissolved sed."),
                                    QStringLiteral("Macrophytes"), QStringLiteral("Susp. solids"),
                                    QStringLiteral("Dissolved")}));
    EXPECT_EQ(styles(chart), (std::vector<int>{5, 9, 4, 3, 1}));
    EXPECT_EQ(chart.series[0].kind, SeriesKind::StackedArea);
    EXPECT_NEAR(chart.series[0].y[1], 19, 1e-12);
    EXPECT_EQ(chart.title, fixture(QStringLiteral("graphs/run1.dba")));
    // Stacked areas are scaled to their summed height: 19+18+16+15+14 = 82, times 1.1 gives 90.2.
    EXPECT_NEAR(chart.left.maximum, 1.1 * (19 + 18 + 16 + 15 + 14), 1e-9);

    ASSERT_TRUE(loader.LoadSedimentDistributions(fixtureRun())); // only .db2 and .db5 exist
    // Only the sediment files present become segments, so two entries are listed.
    EXPECT_EQ(loader.ListSedimentSegments(),
              (QStringList{QStringLiteral("15"), QStringLiteral("45")}));
    ChartModel segment;
    segment.title = QStringLiteral("old");
    // Segment numbers start at 1: 2 is the last of the two listed and 3 is out of range. Plotting
    // replaces the chart's old title with an empty one.
    ASSERT_TRUE(loader.PlotSedimentDistribution(2, segment));
    EXPECT_TRUE(segment.title.isEmpty());
    EXPECT_NEAR(segment.series[4].y[0], 5, 1e-12);
    EXPECT_FALSE(loader.PlotSedimentDistribution(3, segment));
}

TEST_F(GraphLoadersTest, massBalanceGainsAndLosses)
{
    TGraphMassBalanceWL water(prompter);
    ChartModel gains;
    ChartModel losses;
    ASSERT_TRUE(water.LoadPositiveTermsGraph(fixtureRun(), gains));
    ASSERT_TRUE(water.LoadNegativeTermsGraph(fixtureRun(), losses));
    EXPECT_EQ(titles(gains), (std::vector<QString>{
                                 QStringLiteral("From Sediment"), QStringLiteral("Initial      "),
                                 QStringLiteral("Upstream     "), QStringLiteral("Loadings     "),
                                 QStringLiteral("Remaining    ")}));
    EXPECT_EQ(styles(gains), (std::vector<int>{9, 3, 1, 7, 10}));
    // Remaining is the one unfilled line drawn over the filled areas of the gains.
    EXPECT_EQ(gains.series[4].kind, SeriesKind::Line);
    EXPECT_FALSE(gains.series[4].filled);
    EXPECT_TRUE(gains.series[0].filled);
    EXPECT_TRUE(gains.legendCheckBoxes);
    EXPECT_TRUE(gains.left.automatic);
    EXPECT_EQ(
        titles(losses),
        (std::vector<QString>{QStringLiteral("To Sediment  "), QStringLiteral("Flowed out   "),
                              QStringLiteral("Transformed  "), QStringLiteral("Volatilized  ")}));
    EXPECT_EQ(styles(losses), (std::vector<int>{9, 1, 8, 6}));
    // Losses are drawn below zero; flowed out at the first record is the sum of two values, 6 and
    // 7, giving -13.
    EXPECT_NEAR(losses.series[1].y[0], -(6.0 + 7.0), 1e-12);
    EXPECT_NEAR(losses.series[3].y[1], -18.0, 1e-12);

    TGraphMassBalanceSed sediment(prompter);
    ChartModel sedGains;
    ChartModel sedLosses;
    ASSERT_TRUE(sediment.LoadPositiveTermsGraph(fixtureRun(), sedGains));
    ASSERT_TRUE(sediment.LoadNegativeTermsGraph(fixtureRun(), sedLosses));
    EXPECT_EQ(titles(sedGains),
              (std::vector<QString>{QStringLiteral("Upward seepage  "), QStringLiteral("Initial  "),
                                    QStringLiteral("Eroded  "), QStringLiteral("From water layer"),
                                    QStringLiteral("Remaining    ")}));
    EXPECT_EQ(styles(sedGains), (std::vector<int>{3, 5, 9, 1, 10}));
    EXPECT_EQ(titles(sedLosses), (std::vector<QString>{QStringLiteral("Downw. seepage "),
                                                       QStringLiteral("Transformed    "),
                                                       QStringLiteral("To water layer ")}));
    EXPECT_NEAR(sedLosses.series[0].y[0], -6.0, 1e-12);
}

TEST_F(GraphLoadersTest, concentrationAgainstTime)
{
    TGraphConcentrationTime loader(prompter);
    ASSERT_TRUE(loader.LoadWaterConcentrations(fixtureRun()));
    EXPECT_EQ(loader.ListWaterSegments(),
              (QStringList{QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("25")}));
    ChartModel chart;
    // The start time is empty until a segment has been plotted.
    EXPECT_FALSE(loader.WaterStartTime().has_value());
    // Segment numbers start at 1, so 2 is the middle segment, distance 15.
    ASSERT_TRUE(loader.PlotWaterConcentrationTime(2, chart));
    EXPECT_EQ(
        titles(chart),
        (std::vector<QString>{QStringLiteral("Dissolved"), QStringLiteral("Ads. to susp. solids"),
                              QStringLiteral("Ads. to macroph."), QStringLiteral("Total")}));
    EXPECT_EQ(styles(chart), (std::vector<int>{1, 3, 4, 2}));
    ASSERT_EQ(chart.series[3].size(), 4u);
    // Concentrations are multiplied by 1000, so the total of 4E-3 becomes 4.
    EXPECT_NEAR(chart.series[3].y[1], 4.0, 1e-12);                // 4E-3 x 1000
    // The adsorbed amount is also scaled by the run's suspended solids of 15, giving 1.5.
    EXPECT_NEAR(chart.series[1].y[0], 1.0e-4 * 15 * 1000, 1e-12); // no further factor
    EXPECT_DOUBLE_EQ(chart.series[0].x[3], 3.0 / 24);
    EXPECT_EQ(loader.WaterStartTime(), makeModelTime(1981, 1, 5, 13, 0));
    // Three segments are listed, so 4 is past the end and the plot fails.
    EXPECT_FALSE(loader.PlotWaterConcentrationTime(4, chart));

    ASSERT_TRUE(loader.LoadSedimentConcentrations(fixtureRun()));
    EXPECT_EQ(loader.ListSedimentSegments(), QStringList{QStringLiteral("95")});
    ChartModel sediment;
    ASSERT_TRUE(loader.PlotSedimentConcentrationTime(1, sediment));
    EXPECT_EQ(titles(sediment), (std::vector<QString>{QStringLiteral("Dissolved           "),
                                                      QStringLiteral("Ads. to sediment    "),
                                                      QStringLiteral("Total               ")}));
    // Sorbed sediment values are scaled by the run's bulk density of 800 and twice by 1000.
    EXPECT_NEAR(sediment.series[1].y[2], 3.0e-4 * 800 * 1000 * 1000, 1e-6);
}

TEST(Regrouping, groupsBySegmentsPresentAndCutsBlocksAtTimeChanges)
{
    WaterConcentrationTable t;
    // Segment 9 has no record at the last time, so its group holds two records and the last time
    // block is only two long.
    const std::int32_t segments[] = {2, 5, 9, 2, 5, 9, 2, 5};
    const double numbers[] = {1, 1, 1, 2, 2, 2, 3, 3};
    for (int i = 0; i < 8; ++i) {
        t.time.push_back(i);
        t.segment.push_back(segments[i]);
        t.timeNumber.push_back(numbers[i]);
    }
    // Groups follow the order segments first appear: 2, 5, 9, holding record indexes, not times.
    const auto groups = groupBySegment(t);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (std::vector<std::size_t>{0, 3, 6}));
    EXPECT_EQ(groups[2], (std::vector<std::size_t>{2, 5}));
    // Blocks are half-open index ranges cut wherever the time number changes: {0,3}, {3,6} and
    // {6,8}.
    const auto blocks = timeBlocks(t.timeNumber);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2], (std::pair<std::size_t, std::size_t>{6, 8}));
    EXPECT_TRUE(timeBlocks({}).empty());

    // Five 1-based indexes spread over n output times; in each case shown the first and last are
    // included, and with fewer than five times some repeat.
    EXPECT_EQ(fiveTimeIndexes(0), std::vector<int>{});
    EXPECT_EQ(fiveTimeIndexes(1), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(fiveTimeIndexes(2), (std::vector<int>{1, 1, 1, 1, 2}));
    EXPECT_EQ(fiveTimeIndexes(3), (std::vector<int>{1, 1, 2, 2, 3}));
    EXPECT_EQ(fiveTimeIndexes(4), (std::vector<int>{1, 1, 2, 3, 4}));
    EXPECT_EQ(fiveTimeIndexes(10), (std::vector<int>{1, 3, 5, 7, 10}));
}

TEST_F(GraphLoadersTest, distanceAndDepthProfiles)
{
    TGraphConcentrationDistance loader(prompter);
    ASSERT_TRUE(loader.LoadWaterProfiles(fixtureRun()));
    ASSERT_TRUE(loader.LoadSedimentProfiles(fixtureRun()));
    EXPECT_EQ(loader.ListOutputTimes().front(), QStringLiteral("05-01-1981 13:00:00"));
    ChartModel water;
    // With four output times fiveTimeIndexes(4) gives 1,1,2,3,4, so the first two profiles share
    // 13:00, the third is 14:00 and the fifth 16:00 (day fraction 3/24 = 0.125).
    ASSERT_TRUE(loader.PlotFiveTimes(water));
    ASSERT_EQ(water.series.size(), 5u);
    EXPECT_EQ(water.series[0].title, QStringLiteral("05-Jan-1981 13:00:00 (0)"));
    EXPECT_EQ(water.series[2].title, QStringLiteral("05-Jan-1981 14:00:00 (0.0416666666666667)"));
    EXPECT_EQ(water.series[4].title, QStringLiteral("05-Jan-1981 16:00:00 (0.125)"));
    EXPECT_EQ(styles(water), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(water.series[4].x, (std::vector<double>{5, 15, 25}));
    EXPECT_NEAR(water.series[4].y[2], 12.0, 1e-12);

    // A time that is no output time leaves the series as it was.
    const auto before = water.series[1].title;
    EXPECT_FALSE(loader.PlotWaterProfile(1, water, *makeModelTime(1990, 1, 1, 0, 0)));
    EXPECT_EQ(water.series[1].title, before);

    // Switching a water profile off must carry over to the sediment profile built from it.
    water.series[3].active = false;
    ChartModel sediment;
    // The sediment chart follows the water chart: one profile per water series with the same title
    // and active flag, for sediment segment 95.
    ASSERT_TRUE(loader.PlotSedimentProfiles(water, sediment, 95.0));
    ASSERT_EQ(sediment.series.size(), 5u);
    const Series &last = sediment.series[4]; // 16h00 has no sediment block: emptied
    EXPECT_EQ(last.size(), 0u);
    const Series &first = sediment.series[0];
    EXPECT_EQ(first.horizontalAxis, HorizontalAxis::Top);
    EXPECT_EQ(first.y, (std::vector<double>{0.002, 0.001})); // descending depth
    EXPECT_NEAR(first.x[1], 1.0, 1e-12);
    EXPECT_EQ(first.title, water.series[0].title);
    EXPECT_FALSE(sediment.series[3].active);
    EXPECT_TRUE(sediment.series[2].active);
    // 42 is not the listed sediment segment, so the call fails and, as the next check shows, the
    // profiles are cleared.
    EXPECT_FALSE(loader.PlotSedimentProfiles(water, sediment, 42.0));
    EXPECT_EQ(sediment.series[0].size(), 0u);
}

TEST_F(GraphLoadersTest, aSingleSegmentIsDrawnAsAFlatLine)
{
    const QString run = path(QStringLiteral("pond.dum"));
    keldar::test::writeAll(path(QStringLiteral("pond.cwa")),
                           "* Dat-Hr\r\n*\r\n*\r\n"
                           "05-Jan-1981-13h00 0.5 1 15.0 2E-3 1E-3 1E-3 1E-3\r\n"
                           "05-Jan-1981-14h00 0.6 1 15.0 3E-3 1E-3 1E-3 1E-3\r\n"
                           "05-Jan-1981-15h00 0.7 1 15.0 4E-3 1E-3 1E-3 1E-3\r\n");
    TGraphConcentrationDistance loader(prompter);
    RunOutput output;
    output.runFile = run;
    ASSERT_TRUE(loader.LoadWaterProfiles(output));
    ChartModel chart;
    ASSERT_TRUE(loader.PlotFiveTimes(chart));
    // A single segment at 15 is drawn from 0 through 15 to 30, twice its distance, with the same
    // value at each point; 3E-3 × 1000 gives 3.
    EXPECT_EQ(chart.series[2].x, (std::vector<double>{0, 15, 30}));
    EXPECT_EQ(chart.series[2].y, (std::vector<double>{3, 3, 3}));
    // Three output times give indexes 1,1,2,2,3, so the third profile is the second time, 14:00.
    EXPECT_EQ(chart.series[2].timeTag, makeModelTime(1981, 1, 5, 14, 0));

    // An empty table draws nothing and does not fail.
    keldar::test::writeAll(path(QStringLiteral("pond.cwa")), "* no table\r\n");
    // A file without a table still loads; only the plot reports that there is nothing to draw.
    ASSERT_TRUE(loader.LoadWaterProfiles(output));
    ChartModel empty;
    EXPECT_FALSE(loader.PlotFiveTimes(empty));
    EXPECT_TRUE(empty.series.empty());
}

TEST_F(GraphLoadersTest, aMissingSegmentLineDoesNotMixOutputTimes)
{
    // Segment 2 is missing at 14h00: that profile has two points and the next one starts at
    // its own time (fixed blocks of three records would straddle two times).
    keldar::test::writeAll(path(QStringLiteral("gap.cwa")),
                           "* Dat-Hr\r\n*\r\n*\r\n"
                           "05-Jan-1981-13h00 0.5 1 5.0 1E-3 0 0 0\r\n"
                           "05-Jan-1981-13h00 0.5 2 15.0 2E-3 0 0 0\r\n"
                           "05-Jan-1981-13h00 0.5 3 25.0 3E-3 0 0 0\r\n"
                           "05-Jan-1981-14h00 0.6 1 5.0 4E-3 0 0 0\r\n"
                           "05-Jan-1981-14h00 0.6 3 25.0 6E-3 0 0 0\r\n"
                           "05-Jan-1981-15h00 0.7 1 5.0 7E-3 0 0 0\r\n"
                           "05-Jan-1981-15h00 0.7 2 15.0 8E-3 0 0 0\r\n"
                           "05-Jan-1981-15h00 0.7 3 25.0 9E-3 0 0 0\r\n");
    RunOutput run;
    run.runFile = path(QStringLiteral("gap.dum"));
    TGraphConcentrationDistance profiles(prompter);
    ASSERT_TRUE(profiles.LoadWaterProfiles(run));
    // Three times from eight records: blocks follow changes of time, not a fixed count per time.
    EXPECT_EQ(profiles.ListOutputTimes().size(), 3);
    ChartModel chart;
    ASSERT_TRUE(profiles.PlotWaterProfile(0, chart, *makeModelTime(1981, 1, 5, 14, 0)));
    EXPECT_EQ(chart.series[0].x, (std::vector<double>{5, 25}));
    ASSERT_TRUE(profiles.PlotWaterProfile(1, chart, *makeModelTime(1981, 1, 5, 15, 0)));
    EXPECT_EQ(chart.series[1].x, (std::vector<double>{5, 15, 25}));
    // The 15:00 profile is complete, and its first value 7E-3 × 1000 gives 7.
    EXPECT_NEAR(chart.series[1].y[0], 7.0, 1e-12);

    TGraphConcentrationTime series(prompter);
    ASSERT_TRUE(series.LoadWaterConcentrations(run));
    EXPECT_EQ(series.ListWaterSegments(),
              (QStringList{QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("25")}));
    ChartModel middle;
    ASSERT_TRUE(series.PlotWaterConcentrationTime(2, middle));
    // Segment 15 has no 14h00 record, so its series goes from 13h00 straight to 15h00: x 0 then
    // 2/24.
    EXPECT_EQ(middle.series[3].x, (std::vector<double>{0, 2.0 / 24}));
}

TEST_F(GraphLoadersTest, residenceTimeBarsStandMidMonth)
{
    ResidenceTimeGraph loader(prompter);
    ChartModel chart;
    ASSERT_TRUE(loader.LoadResidenceTimeGraph(fixtureRun(), chart));
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].title, QStringLiteral("Monthly (d)"));
    EXPECT_EQ(chart.series[0].kind, SeriesKind::Bar);
    // Bars stand on the 15th of each month: day 15, then 31 + 15 = 46.
    EXPECT_EQ(chart.series[0].x, (std::vector<double>{15, 46}));
    EXPECT_EQ(chart.series[1].title, QStringLiteral("Momentary (d)"));
    EXPECT_EQ(chart.series[1].y[1], 9.5);
    EXPECT_EQ(chart.bottom.title, firstDay);
}

TEST(ChartAxes, scaleLeftAxisToActiveData)
{
    ChartModel chart;
    chart.addSeries(QStringLiteral("line"), 1).addPoint(0, 7);
    chart.addSeries(QStringLiteral("a"), 2, SeriesKind::StackedArea).addPoint(0, 3);
    chart.addSeries(QStringLiteral("b"), 3, SeriesKind::StackedArea).addPoint(0, 5);
    // The height is the larger of the line's 7 and the stacked 3 + 5 = 8, times 1.1: 8.8; with b
    // off the line wins, 7 × 1.1 = 7.7.
    ScaleLeftAxisToData(chart);
    EXPECT_FALSE(chart.left.automatic);
    EXPECT_EQ(chart.left.minimum, 0.0);
    EXPECT_NEAR(chart.left.maximum, 8.8, 1e-12);
    chart.series[2].active = false;
    ScaleLeftAxisToData(chart);
    EXPECT_NEAR(chart.left.maximum, 7.7, 1e-12);

    ChartModel losses;
    losses.addSeries(QStringLiteral("a"), 1, SeriesKind::StackedArea).addPoint(0, -2);
    losses.addSeries(QStringLiteral("b"), 1, SeriesKind::StackedArea).addPoint(0, -3);
    ScaleLeftAxisToData(losses);
    // Stacked losses scale downward: -2 + -3 = -5, times 1.1 gives -5.5, with the maximum held at
    // 0.
    EXPECT_NEAR(losses.left.minimum, -5.5, 1e-12);
    EXPECT_EQ(losses.left.maximum, 0.0);
    ChartModel zero;
    zero.addSeries(QStringLiteral("z"), 1).addPoint(0, 0);
    ScaleLeftAxisToData(zero);
    // All-zero data gets a maximum of 1 rather than a zero-height axis.
    EXPECT_EQ(zero.left.maximum, 1.0);
}

TEST(ChartAxes, alignBottomAxesOverBothCharts)
{
    ChartModel a;
    ChartModel b;
    a.bottom.minimum = -1;
    a.bottom.maximum = 99;
    // Two charts with no points leave both axes as they were, still automatic.
    AlignBottomAxes(a, b); // no points anywhere: axes stay
    EXPECT_TRUE(a.bottom.automatic);
    EXPECT_EQ(a.bottom.maximum, 99);
    a.addSeries(QStringLiteral("a"), 1).addPoint(2, 1);
    a.series[0].addPoint(5, 1);
    // Both charts take the union of all points' x range, so b is fixed at 2 to 5 though it has no
    // points yet; the later -3 in b widens both to -3 to 5.
    AlignBottomAxes(a, b);
    EXPECT_FALSE(b.bottom.automatic);
    EXPECT_EQ(b.bottom.minimum, 2);
    EXPECT_EQ(b.bottom.maximum, 5);
    b.addSeries(QStringLiteral("b"), 1).addPoint(-3, 1);
    AlignBottomAxes(a, b);
    EXPECT_EQ(a.bottom.minimum, -3);
    EXPECT_EQ(a.bottom.maximum, 5);
}

TEST(ChartAxes, decimationKeepsPeaks)
{
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 100000; ++i) {
        x.push_back(i);
        y.push_back(i == 31337 ? 1000.0 : (i == 70001 ? -50.0 : 1.0));
    }
    // Reducing 100000 points to 500 buckets keeps at most 2000 indexes, yet the single high and
    // low outliers survive along with both ends.
    const auto kept = decimateMinMax(x, y, 0, 99999, 500);
    EXPECT_LE(kept.size(), 2000u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), 31337u), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), 70001u), kept.end());
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), 99999u);
    // A last index past the data is held to the two points there are.
    EXPECT_EQ(decimateMinMax({1, 2}, {1, 2}, 0, 3, 500).size(), 2u);
}

TEST(StyleTable, entriesAndBarOutlines)
{
    // Style numbers used by the loaders above give colour, marker and marker fill; barOutline
    // gives the pen drawn around bars.
    EXPECT_EQ(seriesStyle(1).colourName, QStringLiteral("blue"));
    EXPECT_EQ(seriesStyle(2).marker, MarkerShape::DownTriangle);
    EXPECT_FALSE(seriesStyle(4).blackMarkerFill);
    EXPECT_TRUE(seriesStyle(5).blackMarkerFill);
    EXPECT_EQ(seriesStyle(6).marker, MarkerShape::Star);
    EXPECT_EQ(seriesStyle(10).rgb, 0x000000u);
    EXPECT_EQ(seriesStyle(9).rgb, 0xC0C0C0u);
    EXPECT_EQ(barOutline(2), PenStyle::Dot);
    EXPECT_EQ(barOutline(7), PenStyle::Dot);
    EXPECT_EQ(barOutline(10), PenStyle::DashDotDot);
}
