/*
 * Checks the whole-file readers of model output tables and of measured-data files against shared
 * fixture files and small files written per test. Each test fills a table object with load, then
 * reads its parallel column vectors by record index, so count() bounds every index used. The tests
 * fix how columns are scaled and where a table stops: a blank line, a cut last line, or a line the
 * reader refuses. They also fix the FormatError text, which names the file and line of a bad
 * value. The helpers build expected time stamps and file paths.
 */
#include "core/graphs/OutputTables.h"

#include "core/graphs/MeasuredData.h"
#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace keldar::graphs;
using keldar::test::fixture;
using keldar::test::TempDirTest;
using keldar::test::writeAll;

namespace {

// Unwraps the result of makeModelTime with value(), so every date given here must be one
// makeModelTime accepts.
ModelTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return makeModelTime(y, m, d, h, min).value();
}

// Shared fixture files sit under graphs/ in the test fixture tree; fixture() turns that relative
// name into a full path.
QString data(const char *name)
{
    return fixture(QLatin1String("graphs/") + QLatin1String(name));
}

// Tolerance for values the reader derives by scaling, such as dividing by 24 or multiplying by
// 1000, where rounding can spoil exact equality; values read unscaled are compared with EXPECT_EQ.
constexpr double eps = 1e-12;

class OutputTablesTest : public TempDirTest
{
protected:
    // Writes the bytes to a file of that name in the test's temporary directory and returns its
    // path, so a test controls line ends and truncation exactly.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString p = path(QLatin1String(name));
        writeAll(p, bytes);
        return p;
    }
};

} // namespace

// The same .hyb file loaded with false and with true gives different flux and outflow values, so
// the second argument chooses which file columns feed those fields.
TEST(OutputTables, hydrologyColumnsFollowTheWaterBody)
{
    HydrologyTable ditch;
    ditch.load(data("run1.hyb"), false);
    ASSERT_EQ(ditch.count(), 3u);
    EXPECT_EQ(ditch.time[0], at(1981, 1, 5, 13));
    EXPECT_EQ(ditch.time[2], at(1981, 1, 5, 15));
    EXPECT_NEAR(ditch.flux[0], 2.0, eps);    // 0.048 x 1000 / 24 from column 10
    EXPECT_NEAR(ditch.flux[1], 1.0, eps);    // 2.4E-02
    EXPECT_NEAR(ditch.outflow[0], 1.0, eps); // 24 / 24 from column 6
    EXPECT_NEAR(ditch.residenceTime[1], 9.5, eps);
    EXPECT_NEAR(ditch.depth[1], 0.6, eps);
    EXPECT_TRUE(ditch.warnings.isEmpty());

    HydrologyTable pond;
    pond.load(data("run1.hyb"), true);
    ASSERT_EQ(pond.count(), 3u);
    EXPECT_NEAR(pond.flux[0], 1.0, eps);    // 0.024 x 1000 / 24 from column 8
    EXPECT_NEAR(pond.outflow[0], 2.0, eps); // 48 / 24 from column 5
    EXPECT_NEAR(pond.residenceTime[0], 7.0, eps);
    EXPECT_NEAR(pond.depth[0], 0.5, eps);
}

TEST(OutputTables, fluxAndMonthlyFiles)
{
    MassFluxTable flux;
    flux.load(data("run1.mfl"));
    ASSERT_EQ(flux.count(), 2u);
    EXPECT_EQ(flux.flux[0], 0.125);
    EXPECT_EQ(flux.flux[1], 0.5);

    MonthlyResidenceTable monthly;
    // load returns false even though records were read: the two records before the line it refuses
    // are kept, so false does not mean an empty table.
    EXPECT_FALSE(monthly.load(data("run1.mob"))); // stops at the 8-token line
    ASSERT_EQ(monthly.count(), 2u);
    EXPECT_EQ(monthly.time[0], at(1981, 1, 15));
    EXPECT_EQ(monthly.time[1], at(1981, 2, 15)); // "feb": month without case
    EXPECT_EQ(monthly.residenceTime[1], 13.5);
}

TEST(OutputTables, massBalancesAreScaledAndStopAtTheBlankLine)
{
    WaterMassBalanceTable water;
    water.load(data("run1.mwa"));
    ASSERT_EQ(water.count(), 2u);
    // Pointers to the ten fields in column order; the test expects c + 1 in field c of the first
    // record and twice that in the second. Example: c = 3 is fromSediment, expected 4 and then 8.
    const std::vector<const std::vector<double> *> columns = {
        &water.initial,     &water.loadings,   &water.upstream,   &water.fromSediment,
        &water.toSediment,  &water.flowedOutA, &water.flowedOutB, &water.transformed,
        &water.volatilized, &water.remaining};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_NEAR((*columns[c])[0], static_cast<double>(c + 1), eps) << c;
        EXPECT_NEAR((*columns[c])[1], 2.0 * static_cast<double>(c + 1), eps) << c;
    }

    SedimentMassBalanceTable sediment;
    sediment.load(data("run1.msa"));
    // One record only: the sediment table also ends at its blank line.
    ASSERT_EQ(sediment.count(), 1u);
    const std::vector<const std::vector<double> *> sedColumns = {
        &sediment.initial,       &sediment.eroded,       &sediment.fromWaterLayer,
        &sediment.upwardSeepage, &sediment.toWaterLayer, &sediment.downwardSeepage,
        &sediment.transformed,   &sediment.remaining};
    for (std::size_t c = 0; c < sedColumns.size(); ++c) {
        EXPECT_NEAR((*sedColumns[c])[0], static_cast<double>(c + 1), eps) << c;
    }
}

TEST(OutputTables, distributionFilesSkipTheirHeaderBlocks)
{
    DistributionTable whole;
    whole.load(data("run1.dba"), false);
    // With false the whole-system file gives no position; a segment file loaded with true sets
    // hasPosition and segmentPosition from the file.
    ASSERT_EQ(whole.count(), 2u); // the summary after the blank line is not read
    EXPECT_NEAR(whole.dissolved[0], 4, eps);
    EXPECT_NEAR(whole.suspendedSolids[0], 5, eps);
    EXPECT_NEAR(whole.macrophytes[0], 6, eps);
    EXPECT_NEAR(whole.dissolvedSediment[0], 8, eps);
    EXPECT_NEAR(whole.sorbedSediment[1], 19, eps);
    EXPECT_FALSE(whole.hasPosition);

    DistributionTable segment;
    segment.load(data("run1.db5"), true); // three lines after the header ignored
    ASSERT_EQ(segment.count(), 1u);
    EXPECT_TRUE(segment.hasPosition);
    EXPECT_EQ(segment.segmentPosition, 45.0);
    EXPECT_NEAR(segment.dissolved[0], 5, eps);
}

TEST(OutputTables, waterConcentrationsCountTimesAndSegments)
{
    WaterConcentrationTable cwa;
    // The second argument scales only the sorbed-suspended column: 15.0 * 1000 turns the 1.0e-4 of
    // record 4 into 1.5, while total, dissolved and macrophytes are compared unscaled.
    cwa.load(data("run1.cwa"), 15.0 * 1000);
    // Twelve records are four time steps of three segments each, ordered by time. Record 4 is
    // therefore the second segment of the second time step, so its segment is 2.
    ASSERT_EQ(cwa.count(), 12u);
    EXPECT_EQ(cwa.timeCount, 4);
    EXPECT_EQ(cwa.maxSegment, 3);
    EXPECT_EQ(cwa.segment[4], 2);
    EXPECT_EQ(cwa.distance[4], 15.0);
    EXPECT_EQ(cwa.total[4], 4.0e-3);
    EXPECT_EQ(cwa.dissolved[4], 3.6e-3);
    EXPECT_NEAR(cwa.sorbedSuspended[4], 1.0e-4 * 15000, eps);
    EXPECT_EQ(cwa.sorbedMacrophytes[4], 6.0e-4);
    EXPECT_EQ(cwa.time[11], at(1981, 1, 5, 16));
}

TEST(OutputTables, sedimentConcentrationsInBothModesFromOneRead)
{
    SedimentConcentrationFile cs;
    // One read fills both the surface and the layers tables; the checks below show dissolved
    // values multiplied by 0.6 and sorbed values by 800 and then by 1000.
    cs.load(data("run1.cs1"), 0.6, 800.0);
    EXPECT_TRUE(cs.hasPosition);
    EXPECT_EQ(cs.segmentPosition, 95.0);
    // Surface rows carry layer 0 and depth 0. The six layer rows are two per time step over three
    // steps, with maxLayer 2.
    ASSERT_EQ(cs.surface.count(), 3u);
    EXPECT_EQ(cs.surface.timeCount, 3);
    EXPECT_EQ(cs.surface.maxLayer, 0);
    EXPECT_EQ(cs.surface.layer[1], 0);
    EXPECT_EQ(cs.surface.depth[1], 0.0);
    EXPECT_EQ(cs.surface.total[1], 4.0e-3);
    EXPECT_NEAR(cs.surface.dissolved[1], 2.0e-3 * 0.6, eps);
    EXPECT_NEAR(cs.surface.sorbed[1], 2.0e-4 * 800 * 1000, eps);
    ASSERT_EQ(cs.layers.count(), 6u);
    EXPECT_EQ(cs.layers.timeCount, 3);
    EXPECT_EQ(cs.layers.maxLayer, 2);
    EXPECT_EQ(cs.layers.layer[3], 2);
    EXPECT_EQ(cs.layers.depth[3], 0.002);
}

TEST_F(OutputTablesTest, missingHeaderOrPositionLinesGiveNoRecords)
{
    // Both readers locate their table by its header line; without one, nothing is read and no
    // error is raised.
    const QString noHeader =
        file("a.cwa", "* no table here\r\n05-Jan-1981-13h00 1 1 1 1 1 1 1\r\n");
    WaterConcentrationTable cwa;
    cwa.load(noHeader, 1);
    EXPECT_EQ(cwa.count(), 0u);

    // The position line must come before the header.
    const QString late = file("a.cs1", "* Dat-Hr\r\n*\r\n* (middle of segment at distance 5 m)\r\n"
                                       "05-Jan-1981-13h00 0.5 top 0 1 1 1\r\n");
    SedimentConcentrationFile cs;
    cs.load(late, 1, 1);
    EXPECT_EQ(cs.surface.count() + cs.layers.count(), 0u);
    EXPECT_TRUE(cs.hasPosition); // found, but no header line follows it
}

TEST_F(OutputTablesTest, aBadNumberNamesTheFileAndLine)
{
    // The three header lines come first, so the '1,5' record is the sixth line of the file. The
    // message and line() both report it counting from one.
    const QString bad = file("bad.mfl", "* Dat-Hr\r\n*\r\n*\r\n"
                                        "05-Jan-1981-13h00 0.5 1.0\r\n"
                                        "05-Jan-1981-14h00 0.5 2.0\r\n"
                                        "05-Jan-1981-15h00 0.5 1,5\r\n"
                                        "05-Jan-1981-16h00 0.5 4.0\r\n");
    MassFluxTable flux;
    try {
        flux.load(bad);
        FAIL() << "no error";
    } catch (const keldar::FormatError &e) {
        EXPECT_EQ(e.message(), QLatin1String("File '") + bad +
                                   QLatin1String("', line 6: '1,5' is not a valid floating point "
                                                 "value"));
        EXPECT_EQ(e.line(), 6);
        EXPECT_EQ(e.path(), bad);
    }
    EXPECT_EQ(flux.count(), 2u); // the records before stay

    // A first token that is not a time stamp ('Total') throws FormatError instead of ending the
    // table.
    const QString badStamp = file("bad.cwa", "* Dat-Hr\r\n*\r\n*\r\nTotal 0.5 1 2 3 4 5 6\r\n");
    WaterConcentrationTable cwa;
    EXPECT_THROW(cwa.load(badStamp, 1), keldar::FormatError);

    const QString missingColumn =
        file("short.dba", "* Dat-Hr\r\n*\r\n*\r\n05-Jan-1981-13h00 1 2 3 4\r\n");
    DistributionTable dba;
    try {
        dba.load(missingColumn, false);
        FAIL() << "no error";
    } catch (const keldar::FormatError &e) {
        EXPECT_TRUE(
            e.message().endsWith(QLatin1String("line 4: '' is not a valid floating point value")))
            << e.message().toStdString();
    }
}

TEST_F(OutputTablesTest, aTrailingBlankLineEndsEveryTable)
{
    // Hydrology and flux files have no trailer of their own; a blank line and text after the
    // table must not lose the records.
    const QString hyb = file("t.hyb", "* Dat-Hr\r\n*\r\n*\r\n"
                                      "05-Jan-1981-13h00 0 1 0 0 24 0 0 2 0.024\r\n\r\n"
                                      "* written by another tool\r\n");
    HydrologyTable table;
    table.load(hyb, false);
    ASSERT_EQ(table.count(), 1u);
    EXPECT_NEAR(table.flux[0], 1.0, eps);
}

TEST_F(OutputTablesTest, aLastLineCutShortIsLeftOutWithAWarning)
{
    // The second record stops inside '2E' with no line end. The first record is kept, and the
    // fifth line and the path are reported as a single warning instead of an exception.
    const QString cut = file("cut.cwa", "* Dat-Hr\r\n*\r\n*\r\n"
                                        "05-Jan-1981-13h00 0.5 1 5.0 1E-3 1E-3 1E-3 1E-3\r\n"
                                        "05-Jan-1981-13h00 0.5 2 15.0 2E-3 2E-3 2E");
    WaterConcentrationTable cwa;
    cwa.load(cut, 1);
    EXPECT_EQ(cwa.count(), 1u);
    ASSERT_EQ(cwa.warnings.size(), 1);
    EXPECT_TRUE(cwa.warnings[0].contains(QLatin1String("line 5")));
    EXPECT_TRUE(cwa.warnings[0].contains(cut));

    // A complete number cut short would read as a wrong value: such a line is left out too.
    const QString cutNumber = file("cut.mfl", "* Dat-Hr\r\n*\r\n*\r\n"
                                              "05-Jan-1981-13h00 0.5 1.0\r\n"
                                              "05-Jan-1981-14h00 0.5 2.2");
    MassFluxTable flux;
    // The last line '2.2' would parse, yet it is still dropped with a warning, so a last line
    // without a line end is left out even when its text is a number.
    flux.load(cutNumber);
    EXPECT_EQ(flux.count(), 1u);
    EXPECT_EQ(flux.warnings.size(), 1);
}

TEST(MeasuredData, readsFromTheFirstTimeStampAndSkipsBlankLines)
{
    WaterMeasureTable water;
    ASSERT_TRUE(water.load(data("water.dat")));
    ASSERT_EQ(water.count(), 4u);
    EXPECT_EQ(water.time[0], at(1981, 1, 5, 13));
    EXPECT_EQ(water.distance[1], 100.0);
    EXPECT_EQ(water.concentration[2], 0.004);
    EXPECT_EQ(water.stdDev[3], 0.0004);

    SedimentMeasureTable sediment;
    ASSERT_TRUE(sediment.load(data("sediment.dat")));
    ASSERT_EQ(sediment.count(), 4u);
    // layerText joins the layer's two bounds with ' - '.
    EXPECT_EQ(sediment.layerText(1), QStringLiteral("0.01 - 0.03"));
    EXPECT_EQ(sediment.concentration[1], 0.002);
    EXPECT_EQ(sediment.stdDev[1], 0.0005);
    // The two measured formats are told apart from the file content: true for the sediment file,
    // false for the water one.
    EXPECT_TRUE(looksLikeSedimentMeasures(data("sediment.dat")));
    EXPECT_FALSE(looksLikeSedimentMeasures(data("water.dat")));
}

TEST_F(OutputTablesTest, measuredFilesWithoutDataOrWithTextInTheData)
{
    WaterMeasureTable water;
    // No line begins with a time stamp, so '1 2 3 4' is not taken as data and load returns false.
    EXPECT_FALSE(water.load(file("none.dat", "just a comment\r\n\r\n1 2 3 4\r\n")));
    EXPECT_EQ(water.count(), 0u);

    // Once data has started, a text line is an error at its own line; it is not skipped as a blank
    // line is.
    const QString text = file("text.dat", "05-Jan-1981-13h00 0 1 1\r\nsampling stopped\r\n");
    try {
        water.load(text);
        FAIL() << "no error";
    } catch (const keldar::FormatError &e) {
        EXPECT_EQ(e.line(), 2);
    }
    // A record with too few columns also throws FormatError.
    EXPECT_THROW(water.load(file("short.dat", "05-Jan-1981-13h00 0 1\r\n")), keldar::FormatError);
}
