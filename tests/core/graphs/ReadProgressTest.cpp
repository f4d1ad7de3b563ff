/*
 * Checks that table reads report progress through a ReadProgress object and stop when its callback
 * returns false, using a large synthetic water-concentration file. The fixture writes the file
 * before each test and keeps its size in bytes. Reports reach the callback only while a
 * ReadProgress object is alive; each report passes the path, the bytes done and the total. The
 * test expects that total to equal the file size.
 */
#include "core/graphs/OutputTables.h"
#include "core/graphs/ReadProgress.h"
#include "core/graphs/SyntheticOutput.h"

#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace keldar::graphs;

namespace {

class ReadProgressTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        file = path(QStringLiteral("run.cwa"));
        SyntheticOptions options;
        options.segments = 10;
        options.hours = 1000; // 10000 data lines
        // The returned byte count is what every progress report must give as its total.
        size = writeSyntheticOutput(OutputKind::WaterConcentration, file, options);
    }

    QString file;
    qint64 size = 0;
};

} // namespace

TEST_F(ReadProgressTest, readersReportHowFarTheyAreAndCanBeCancelled)
{
    std::vector<std::pair<qint64, qint64>> reports;
    {
        const ReadProgress progress([&](const QString &p, qint64 done, qint64 total) {
            EXPECT_EQ(p, file);
            reports.emplace_back(done, total);
            return true;
        });
        WaterConcentrationTable table;
        table.load(file, 1.0);
        EXPECT_EQ(table.count(), 10000u);
    }
    // One report per linesPerReport data lines, so there are 10000 / linesPerReport reports.
    // Within them the bytes done stay below the file size and grow from one report to the next.
    ASSERT_EQ(reports.size(), 10000u / ReadProgress::linesPerReport);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, size);
        EXPECT_LT(reports[i].first, size);
        EXPECT_TRUE(i == 0 || reports[i].first > reports[i - 1].first);
    }

    // Cancelled at the first report: the read ends with ReadCancelled.
    int calls = 0;
    {
        const ReadProgress progress([&](const QString &, qint64, qint64) {
            ++calls;
            return false;
        });
        WaterConcentrationTable table;
        // Returning false at the first report makes load throw ReadCancelled, so the callback runs
        // exactly once.
        EXPECT_THROW(table.load(file, 1.0), ReadCancelled);
    }
    EXPECT_EQ(calls, 1);

    // Without a scope nothing is reported and nothing cancels.
    WaterConcentrationTable table;
    // Both ReadProgress objects are out of scope by now, so this load reaches no callback and
    // calls stays at 1.
    table.load(file, 1.0);
    EXPECT_EQ(table.count(), 10000u);
    EXPECT_EQ(calls, 1);
}

TEST_F(ReadProgressTest, longWaterBodiesHaveNoNegativeConcentrations)
{
    SyntheticOptions options;
    options.segments = 100;
    options.hours = 3;
    const QString many = path(QStringLiteral("many.cwa"));
    writeSyntheticOutput(OutputKind::WaterConcentration, many, options);
    WaterConcentrationTable table;
    table.load(many, 1.0);
    ASSERT_EQ(table.count(), 300u);
    // With 100 segments, every total in the generated file must still be above zero.
    EXPECT_GT(*std::min_element(table.total.begin(), table.total.end()), 0.0);
}
