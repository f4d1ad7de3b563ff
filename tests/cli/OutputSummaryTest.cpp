// The summary of a file taken piece by piece (ranges on the parsing threads, totals in file
// order) against one pass over all records.
#include "cli/OutputSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using keldar::cli::SummaryBuilder;
using keldar::graphs::ColumnView;

namespace {

// Quiet NaN used for the cases where NaN comes first and where it comes later.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Builds the columns Time, Value and Segment as spans over rows from..to of the caller's vectors.
// The views own nothing, so the vectors must outlive them. from equal to to gives empty columns,
// which the tests pass to SummaryBuilder's constructor to set the layout.
std::vector<ColumnView> viewRows(const std::vector<double> &reals,
                                 const std::vector<std::int32_t> &integers,
                                 const std::vector<keldar::graphs::ModelTime> &times,
                                 std::size_t from, std::size_t to)
{
    std::vector<ColumnView> columns(3);
    columns[0].name = "Time";
    columns[0].type = ColumnView::Type::Time;
    columns[0].times = std::span(times).subspan(from, to - from);
    columns[1].name = "Value";
    columns[1].reals = std::span(reals).subspan(from, to - from);
    columns[2].name = "Segment";
    columns[2].type = ColumnView::Type::Integer;
    columns[2].integers = std::span(integers).subspan(from, to - from);
    return columns;
}

// Min, max and total as one pass with std::min, std::max and += has them.
std::string onePass(const std::vector<double> &values)
{
    double lo = 0, hi = 0, sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        lo = i == 0 ? values[i] : std::min(lo, values[i]);
        hi = i == 0 ? values[i] : std::max(hi, values[i]);
        sum += values[i];
    }
    std::ostringstream text;
    // signbit is printed before each bound, so -0.0 against 0.0, and the sign of a NaN, count as
    // differences in the compared text.
    text << std::signbit(lo) << lo << ' ' << std::signbit(hi) << hi << ' ' << sum;
    return text.str();
}

} // namespace

TEST(OutputSummaryTest, piecesGiveWhatOnePassGives)
{
    const std::vector<std::vector<double>> cases = {
        {3, 1, 2, 5, 4},
        {0.0, -0.0, 1, -0.0, 0.0}, // the first of equal values stays
        {-0.0, 0.0, -1, 0.0},
        {notANumber, 1, 2, -3},           // a NaN first stays NaN
        {1, notANumber, -2, notANumber, 3},      // a later NaN is passed over
        {notANumber, notANumber, notANumber},
        {0.1, 0.2, 0.3, 1e16, -1e16, 0.7, 1e-3}, // totals depend on the order of additions
    };
    for (const std::vector<double> &values : cases) {
        std::vector<std::int32_t> segments;
        std::vector<keldar::graphs::ModelTime> times;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Segments cycle through -2, 0, 2, -1, 1 and times through 0, 180, 120, 60, so neither
            // range is given by the first or the last record.
            segments.push_back(std::int32_t((i * 7) % 5) - 2);
            times.push_back(keldar::graphs::ModelTime((i * 3) % 4) * 60);
        }
        std::ostringstream whole;
        // The constructor gets empty columns for the layout; this single add without parts is the
        // reference that every cut below must match.
        SummaryBuilder one(viewRows(values, segments, times, 0, 0));
        one.add(viewRows(values, segments, times, 0, values.size()));
        one.print(whole, values.size());
        // Every way of cutting the records into up to three pieces, empty pieces included.
        for (std::size_t a = 0; a <= values.size(); ++a) {
            // For 5 values this makes 21 cuts, from all records in the last piece (a = b = 0) to
            // all in the first (a = b = 5).
            for (std::size_t b = a; b <= values.size(); ++b) {
                SummaryBuilder pieces(viewRows(values, segments, times, 0, 0));
                for (const auto &[from, to] : {std::pair{std::size_t(0), a}, std::pair{a, b},
                                               std::pair{b, values.size()}}) {
                    const auto block = viewRows(values, segments, times, from, to);
                    // Each piece's part is computed from that block alone and passed in with it,
                    // while the pieces are added in file order.
                    pieces.add(block, SummaryBuilder::partOf(block));
                }
                std::ostringstream cut;
                pieces.print(cut, values.size());
                EXPECT_EQ(cut.str(), whole.str()) << "cut at " << a << ", " << b;
            }
        }
        // And the one-block summary is the plain pass (signs of zero and NaN included).
        SummaryBuilder check(viewRows(values, segments, times, 0, 0));
        const auto block = viewRows(values, segments, times, 0, values.size());
        const auto parts = SummaryBuilder::partOf(block);
        // parts[1] is the Value column; a part whose first value is NaN is read as NaN bounds,
        // just as onePass's std::min leaves them.
        double lo = parts[1].firstIsNaN ? notANumber : parts[1].lo;
        double hi = parts[1].firstIsNaN ? notANumber : parts[1].hi;
        // The sum is added here in file order, because this check is about the part's bounds.
        double sum = 0;
        for (const double v : values) {
            sum += v;
        }
        std::ostringstream mine;
        mine << std::signbit(lo) << lo << ' ' << std::signbit(hi) << hi << ' ' << sum;
        EXPECT_EQ(mine.str(), onePass(values));
    }
}

TEST(OutputSummaryTest, printsNullForNoRecordsAndNotFiniteValues)
{
    const std::vector<double> values = {notANumber, 2};
    const std::vector<std::int32_t> segments = {1, 2};
    const std::vector<keldar::graphs::ModelTime> times = {0, 60};
    SummaryBuilder empty(viewRows(values, segments, times, 0, 0));
    std::ostringstream none;
    // No add and zero records: bounds are null everywhere, numeric sums are 0 and the time sum is
    // null.
    empty.print(none, 0);
    EXPECT_EQ(none.str(), "{\"records\": 0, \"columns\": [{\"name\": \"Time\", \"min\": null, "
                          "\"max\": null, \"sum\": null}, {\"name\": \"Value\", \"min\": null, "
                          "\"max\": null, \"sum\": 0}, {\"name\": \"Segment\", \"min\": null, "
                          "\"max\": null, \"sum\": 0}]}\n");
    SummaryBuilder nanFirst(viewRows(values, segments, times, 0, 0));
    // The NaN comes first, so Value's bounds stay null and its sum, also NaN, prints null too;
    // Time still covers 0 to 60.
    nanFirst.add(viewRows(values, segments, times, 0, 2));
    std::ostringstream text;
    nanFirst.print(text, 2);
    EXPECT_NE(text.str().find("{\"name\": \"Value\", \"min\": null, \"max\": null, \"sum\": null}"),
              std::string::npos)
        << text.str();
    const std::string timeRange = "{\"name\": \"Time\", \"min\": \"" +
                                  keldar::graphs::formatIsoDateTime(0) + "\", \"max\": \"" +
                                  keldar::graphs::formatIsoDateTime(60) + "\", \"sum\": null}";
    EXPECT_NE(text.str().find(timeRange), std::string::npos) << text.str();
}
