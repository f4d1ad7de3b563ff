/*
 * Tests the chart options helpers. axisFields turns an axis and its shown range into the dialog's
 * text fields. applyAxisOptions validates the edited fields, writes them into the chart's X axis
 * and then its Y axis, and returns the messages. The zoom helpers copy series into a zoom chart
 * and thin the markers of line copies. OptionsCase builds a chart with fixed axes of 0 to 10 and 0
 * to 2 and fields matching them, so each test edits only the fields it is about.
 */
#include "core/graphs/ChartOptions.h"

#include <gtest/gtest.h>

using namespace keldar::graphs;

namespace {

// A chart whose X axis runs 0..10 and Y axis 0..2 (both fixed), with the fields as shown.
struct OptionsCase
{
    ChartModel chart;
    AxisFields x;
    AxisFields y;

    OptionsCase()
    {
        chart.bottom = {false, 0.0, 10.0, QStringLiteral("Date")};
        chart.left = {false, 0.0, 2.0, QStringLiteral("Mass (mg)")};
        // The last two arguments are the shown range that fills the start and end fields.
        x = axisFields(chart.bottom, 0, 10);
        y = axisFields(chart.left, 0, 2);
    }
};

// Keeps only the message texts so whole lists compare in order.
std::vector<QString> texts(const std::vector<OptionsMessage> &messages)
{
    std::vector<QString> result;
    for (const OptionsMessage &m : messages) {
        result.push_back(m.text);
    }
    return result;
}

} // namespace

TEST(ChartOptions, fieldsShowTheAxisAndHiddenMinorTicksAsZero)
{
    OptionsCase c;
    EXPECT_EQ(c.x.start, QStringLiteral("0"));
    EXPECT_EQ(c.x.end, QStringLiteral("10"));
    EXPECT_EQ(c.x.text, QStringLiteral("Date"));
    // A fixed axis without an increment shows step 0, and hidden minor ticks show as 0.
    EXPECT_EQ(c.x.step, QStringLiteral("0"));
    EXPECT_EQ(c.x.minor, QStringLiteral("0"));
    Axis automatic;
    automatic.increment = 2.5;
    automatic.minorTicks = 4;
    // The start and end fields come from the range passed in, -1.5 to 7. The step and minor count
    // come from the axis.
    const AxisFields f = axisFields(automatic, -1.5, 7);
    EXPECT_EQ(f.start, QStringLiteral("-1.5"));
    EXPECT_EQ(f.end, QStringLiteral("7"));
    EXPECT_EQ(f.step, QStringLiteral("2.5"));
    EXPECT_EQ(f.minor, QStringLiteral("4"));

    // X is the top axis when the bottom one is hidden (depth profiles).
    ChartModel profile;
    profile.bottom.visible = false;
    // Comparing addresses shows the helpers return references into the chart, not copies.
    EXPECT_EQ(&optionsXAxis(profile), &profile.top);
    EXPECT_EQ(&optionsYAxis(profile), &profile.left);
}

TEST(ChartOptions, validFieldsAreApplied)
{
    OptionsCase c;
    // The last two values are the same shown range 0 to 10 that axisFields was given.
    c.x = {QStringLiteral("2"),
           QString(),
           QStringLiteral("Days"),
           QStringLiteral("0.5"),
           QString(),
           0,
           10};
    c.y.step = QString();
    c.y.minor = QStringLiteral("0");
    // The final false marks the main chart rather than the zoom window; no messages means every
    // field was accepted.
    EXPECT_TRUE(applyAxisOptions(c.chart, c.x, c.y, false).empty());
    EXPECT_FALSE(c.chart.bottom.automatic);
    EXPECT_EQ(c.chart.bottom.minimum, 2.0);
    EXPECT_EQ(c.chart.bottom.maximum, 100.0);  // an empty end is 100 ...
    EXPECT_EQ(c.x.end, QStringLiteral("100")); // ... written into the field
    EXPECT_EQ(c.chart.bottom.title, QStringLiteral("Days"));
    EXPECT_EQ(c.chart.bottom.increment, 0.5);
    EXPECT_EQ(c.chart.bottom.minorTicks, 3); // empty: 3
    EXPECT_EQ(c.chart.left.increment, 5.0);  // empty: 5
    EXPECT_EQ(c.chart.left.minorTicks, 0);   // hidden
}

TEST(ChartOptions, messagesInOrderAndWhereProcessingStops)
{
    struct Case
    {
        const char *name;
        void (*edit)(OptionsCase &);
        std::vector<QString> messages;
        bool yTouched;
    };
    // A bad start or a non-integer minor count is reported, but processing goes on to the Y axis,
    // which then takes its end of 4. A negative step or minor count stops before the Y axis,
    // leaving its maximum at 2. A step of 0.001 over a range of 10 would give 10000 ticks and is
    // refused. 500 minor ticks is refused as well, and both messages appear in field order.
    const std::vector<Case> cases = {
        {"a start that is no number; later fields still applied",
         [](OptionsCase &c) {
             c.x.start = QStringLiteral("abc");
             c.x.text = QStringLiteral("New");
             c.y.end = QStringLiteral("4");
         },
         {QStringLiteral("Illegal value")},
         true},
        {"a negative step stops before the Y axis",
         [](OptionsCase &c) {
             c.x.step = QStringLiteral("-1");
             c.y.end = QStringLiteral("4");
         },
         {QStringLiteral("Major ticks step must be >= 0.")},
         false},
        {"a negative minor count stops",
         [](OptionsCase &c) {
             c.x.minor = QStringLiteral("-1");
             c.y.end = QStringLiteral("4");
         },
         {QStringLiteral("Number of minor ticks must be >= 0.")},
         false},
        {"a minor count that is no integer",
         [](OptionsCase &c) {
             c.x.minor = QStringLiteral("2.5");
             c.y.end = QStringLiteral("4");
         },
         {QStringLiteral("Illegal integer value")},
         true},
        {"a start above the end keeps the range",
         [](OptionsCase &c) {
             c.x.start = QStringLiteral("20");
             c.y.end = QStringLiteral("4");
         },
         {QStringLiteral("Illegal value")},
         true},
        {"a step giving thousands of ticks and too many minor ticks",
         [](OptionsCase &c) {
             c.x.step = QStringLiteral("0.001");
             c.x.minor = QStringLiteral("500");
             c.y.end = QStringLiteral("4");
         },
         {QStringLiteral("Illegal value"), QStringLiteral("Illegal integer value")},
         true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OptionsCase c;
        k.edit(c);
        const auto messages = applyAxisOptions(c.chart, c.x, c.y, false);
        EXPECT_EQ(texts(messages), k.messages);
        EXPECT_EQ(c.chart.left.maximum, k.yTouched ? 4.0 : 2.0);
        // Whatever is refused, the X range and increment stay as they were; a half-applied range
        // never happens.
        EXPECT_EQ(c.chart.bottom.minimum, 0.0); // never a broken range
        EXPECT_EQ(c.chart.bottom.maximum, 10.0);
        EXPECT_EQ(c.chart.bottom.increment, 0.0);
    }

    // The zoom window's X axis takes no default range.
    OptionsCase zoom;
    zoom.x.end.clear();
    // In zoom mode an empty end is not filled with 100. A message is returned for the X axis end
    // field, the field stays empty and the maximum keeps 10.
    const auto messages = applyAxisOptions(zoom.chart, zoom.x, zoom.y, true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].field, OptionsField::End);
    EXPECT_FALSE(messages[0].yAxis);
    EXPECT_TRUE(zoom.x.end.isEmpty());
    EXPECT_EQ(zoom.chart.bottom.maximum, 10.0);
}

TEST(ZoomCopies, markersOnEveryKthPoint)
{
    // Takes at most the first four indices to compare.
    const auto first = [](std::size_t count, int percentage) {
        const auto indices = markerIndices(count, percentage);
        return std::vector<std::size_t>(
            indices.begin(), indices.begin() + long(std::min<std::size_t>(4, indices.size())));
    };
    // The step k comes from the point count and the percentage. 1000 points at 10 % give every
    // 10th index, 100 markers ending at 990, and 100 % marks every point.
    EXPECT_EQ(first(1000, 10), (std::vector<std::size_t>{0, 10, 20, 30}));
    EXPECT_EQ(markerIndices(1000, 10).size(), 100u);
    EXPECT_EQ(markerIndices(1000, 10).back(), 990u);
    EXPECT_EQ(markerIndices(1000, 100).size(), 1000u);
    EXPECT_TRUE(markerIndices(0, 50).empty());
    // With one point, index 0 is still marked, and no points give no markers.
    EXPECT_EQ(markerIndices(1, 1), (std::vector<std::size_t>{0}));
    EXPECT_EQ(markerIndices(7, 50), (std::vector<std::size_t>{0, 2, 4, 6})); // d = 3, k = 2
    // 5 points at 40 % want 2 markers; 5 / 2 = 2.5 is rounded down to k = 2, marking 0, 2 and 4.
    EXPECT_EQ(markerIndices(5, 40), (std::vector<std::size_t>{0, 2, 4}));    // k = 2.5 -> 2
}

TEST(ZoomCopies, linesAreCopiedThreeTimesOtherSeriesOnce)
{
    ChartModel source;
    // The stacked area has one point and is copied once; the inactive series is not copied at all.
    Series &area = source.addSeries(QStringLiteral("Area"), 1, SeriesKind::StackedArea);
    area.addPoint(0, 1);
    Series &off = source.addSeries(QStringLiteral("Off"), 2);
    off.active = false;
    Series &line = source.addSeries(QStringLiteral("Line"), 3);
    for (int i = 0; i < 1000; ++i) {
        line.addPoint(i, i * 2.0);
    }
    ChartModel zoom;
    std::vector<LineCopies> copies;
    appendZoomCopies(source, zoom, copies);
    // Four zoom series: the area plus three copies of the line, and a LineCopies record only for
    // the line.
    ASSERT_EQ(zoom.series.size(), 4u);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(zoom.series[0].title, QStringLiteral("Area"));
    // The three copies split the roles. One draws the line without a legend entry, one draws only
    // markers without a legend entry, and an empty one supplies the legend entry.
    const Series &a = zoom.series[copies[0].line];
    const Series &b = zoom.series[copies[0].markers];
    const Series &c = zoom.series[copies[0].legend];
    EXPECT_FALSE(a.inLegend);
    EXPECT_FALSE(a.markersVisible);
    EXPECT_FALSE(b.inLegend);
    EXPECT_FALSE(b.lineVisible);
    EXPECT_TRUE(c.inLegend);
    EXPECT_EQ(c.size(), 0u);

    // Turning markers on at 10 % fills the marker copy with every 10th point. Point 1 is (10, 20)
    // because the line has y = 2x. The legend copy shows a marker too.
    showCopyMarkers(zoom, copies, true, 10, 6);
    EXPECT_EQ(zoom.series[copies[0].line].size(), 1000u); // the line keeps all points
    const Series &markers = zoom.series[copies[0].markers];
    ASSERT_EQ(markers.size(), 100u);
    EXPECT_EQ(markers.x[1], 10.0);
    EXPECT_EQ(markers.y[1], 20.0);
    EXPECT_TRUE(markers.markersVisible);
    EXPECT_EQ(markers.markerSize, 6);
    EXPECT_TRUE(zoom.series[copies[0].legend].markersVisible);
    // Turning markers off hides them on the marker copy again.
    showCopyMarkers(zoom, copies, false, 10, 6);
    EXPECT_FALSE(zoom.series[copies[0].markers].markersVisible);
}
