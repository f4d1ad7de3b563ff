/*
 * Tests the run browser services on the demo project. Covered are toggling and bulk-setting the
 * Selected flag, copying the current run, filling and applying the output segment lists, and
 * keeping the hydrology curve count in step with its rows. SetUp builds the database, installs the
 * editing rules with a deleting recycler and a fixed clock, opens the table data sets unfiltered
 * and then filters qryRuns to the current map. Because the services act on the current run, tests
 * place the qryRuns cursor with goToRun first and read results back by SQL through scalar, count
 * and segmentsOf. SegmentLayout checks the segment arithmetic and labels without a database.
 */
#include "core/database/RunBrowserServices.h"

#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace keldar::db;
using keldar::test::ScriptedPrompter;

namespace {

// Recycler that deletes the given file at once with QFile::remove.
class NoRecycler : public keldar::runs::Recycler
{
public:
    void recycle(const QString &path) override { QFile::remove(path); }
};

/// The demo project (three runs of the location DEMO_LOC: a ditch and a stream of ten segments,
/// a pond of one) with the editing rules installed and qryRuns open on it.
class RunBrowserServicesTest : public keldar::test::TempDirTest
{
protected:
    // The Demo/keldar folder is created under the projects folder before the database is
    // initialised with that same folder.
    void SetUp() override
    {
        TempDirTest::SetUp();
        const QString projects = path(QStringLiteral("projects"));
        QDir().mkpath(projects + QStringLiteral("/Demo/keldar"));
        const QString database = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        initDatabaseFile(database, true, projects);
        dm = std::make_unique<TdmKeldar>(prompter, DatabaseOptions{{}, database});
        dm->state().defaultProjectFolder = projects + QLatin1Char('/');
        // rules is declared after prompter, recycler, clock and dm, so it is destroyed before any
        // of the objects it was installed with.
        rules = install(*dm, recycler, clock);
        // The seven tables are opened unfiltered before FilterRunsOfCurrentMap restricts qryRuns
        // to the current map.
        for (const char *name :
             {"tblKeldarMap", "tblProjects", "tblMapxProject", "tblSimulationParameters",
              "tblSegmentOutput", "tblInitialConcWL", "tblHydrologyOutput"}) {
            dm->OpenUnfiltered(ds(name));
        }
        FilterRunsOfCurrentMap(*dm);
    }

    DataSet &ds(const char *name) { return dm->dataSet(QString::fromLatin1(name)); }
    DataSet &runs() { return ds("qryRuns"); }
    // Gives a null QVariant when the statement returns no row, which count turns into 0.
    QVariant scalar(const QString &statement, const std::vector<QVariant> &binds = {})
    {
        QSqlQuery q = sql::run(dm->database(), statement, binds);
        return q.next() ? q.value(0) : QVariant();
    }
    qint64 count(const QString &statement, const std::vector<QVariant> &binds = {})
    {
        return scalar(statement, binds).toLongLong();
    }
    // ASSERT_TRUE inside a void helper ends only the helper, not the calling test, but a failed
    // locate is still recorded as a failure.
    void goToRun(const char *runId)
    {
        ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), QString::fromLatin1(runId)));
    }
    // Segment numbers of a run in rowid order, so a test sees the order in which the code wrote
    // them.
    std::vector<int> segmentsOf(const char *runId)
    {
        std::vector<int> numbers;
        QSqlQuery q = sql::run(
            dm->database(),
            QStringLiteral("SELECT SegmentNr FROM SegmentOutput WHERE RunID = ? ORDER BY rowid"),
            {QString::fromLatin1(runId)});
        while (q.next()) {
            numbers.push_back(q.value(0).toInt());
        }
        return numbers;
    }

    ScriptedPrompter prompter;
    NoRecycler recycler;
    // A fixed UTC time keeps any time stamps written by the editing rules predictable.
    FixedClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<TdmKeldar> dm;
    std::unique_ptr<EditRules> rules;
};

// segmentCount rounds total over length with ties to even (25/10 = 2.5 gives 2), uses one segment
// when that rounds to 0 (0.4/10), and returns 0 for a zero or negative length without dividing.
TEST(SegmentLayout, countsAndLabelsSegments)
{
    EXPECT_EQ(segmentCount(100, 10), 10);
    EXPECT_EQ(segmentCount(1, 0.3), 3);
    EXPECT_EQ(segmentCount(0.4, 10), 1); // the total rounds to 0: one segment
    EXPECT_EQ(segmentCount(25, 10), 2);  // 2.5 rounds to the even neighbour
    EXPECT_EQ(segmentCount(100, 0), 0);  // no segment length: no segments, no division
    EXPECT_EQ(segmentCount(100, -1), 0);

    // A label is the two-digit number, spaces, then a range; with length 10, segment n covers
    // (n-1)*10 to n*10.
    const auto ten = segmentItems(10, 10);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[0].text, QStringLiteral("01                 0 - 10"));
    EXPECT_EQ(ten[9].text, QStringLiteral("10                 90 - 100"));
    EXPECT_EQ(ten[9].number, 10);

    // The thirds show each range's start written as a whole number (0, 0, 1 for 0, 0.3, 0.6) while
    // its end keeps the decimals.
    const auto thirds = segmentItems(0.3, 3);
    ASSERT_EQ(thirds.size(), 3u);
    EXPECT_EQ(thirds[0].text, QStringLiteral("01                 0 - 0.3"));
    EXPECT_EQ(thirds[1].text, QStringLiteral("02                 0 - 0.6"));
    EXPECT_EQ(thirds[2].text, QStringLiteral("03                 1 - 0.9"));

    // segmentNumberOf reads back a three-digit number from the label of segment 120 and gives 0
    // for text without a leading number.
    EXPECT_EQ(segmentNumberOf(segmentItems(1, 120)[119].text), 120);
    EXPECT_EQ(segmentNumberOf(QStringLiteral("x")), 0);
}

// Only exactly "Yes" becomes "No"; every other spelling, including "yes", "YES", "No" and empty,
// becomes "Yes", and nothing is prompted.
TEST_F(RunBrowserServicesTest, doubleClickTogglesSelection)
{
    const std::pair<const char *, const char *> cases[] = {
        {"yes", "Yes"}, {"Yes", "No"}, {"YES", "Yes"}, {"No", "Yes"}, {"", "Yes"}};
    for (const auto &[before, after] : cases) {
        sql::run(dm->database(),
                 QStringLiteral("UPDATE Runs SET Selected = ? WHERE RunID = '000000002'"),
                 {QString::fromLatin1(before)});
        // The row is changed by SQL behind qryRuns, so the data set is refiltered to reload it
        // before the cursor is placed.
        FilterRunsOfCurrentMap(*dm);
        goToRun("000000002");
        ToggleRunSelected(*dm);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Selected FROM Runs WHERE RunID = '000000002'"))
                      .toString(),
                  QString::fromLatin1(after))
            << before;
    }
    EXPECT_TRUE(prompter.shown.empty());
}

// Differently spelt values are set first to show the bulk setters write every run whatever its
// current spelling, and that the cursor stays on run 000000002.
TEST_F(RunBrowserServicesTest, selectAllAndNoneTreatEveryCaseAlike)
{
    sql::run(dm->database(), QStringLiteral("UPDATE Runs SET Selected = 'YES' WHERE RunID = "
                                            "'000000001'"));
    sql::run(dm->database(), QStringLiteral("UPDATE Runs SET Selected = 'no' WHERE RunID = "
                                            "'000000003'"));
    FilterRunsOfCurrentMap(*dm);
    goToRun("000000002");

    SetAllRunsSelected(*dm, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE Selected = 'No'")), 3);
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000002"));

    SetAllRunsSelected(*dm, true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE Selected = 'Yes'")), 3);
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000002"));
}

// An unlocked run is copied into a new project 4 linked to map 1 and sharing the source project's
// path. The copy becomes current with the "copy of" name, unlocked, with its parameters, single
// output segment and two hydrology rows duplicated.
TEST_F(RunBrowserServicesTest, copiesAnUnlockedRunIntoANewSubProject)
{
    goToRun("000000001");
    const QString copy = CopyCurrentRun(*dm);

    EXPECT_EQ(copy, QStringLiteral("100000001"));
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), copy);
    EXPECT_EQ(runs().recordCount(), 4);
    EXPECT_EQ(runs().text(QStringLiteral("Name")), QStringLiteral("copy of Demo ditch"));
    EXPECT_FALSE(runs().boolean(QStringLiteral("Locked")));
    EXPECT_EQ(runs().integer(QStringLiteral("ProjectID")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MapxProject WHERE MapID = 1 AND "
                                   "ProjectID = 4")),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Path FROM Projects WHERE ProjectID = 4")),
              scalar(QStringLiteral("SELECT Path FROM Projects WHERE ProjectID = 1")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TimestepSediment FROM SimulationParameters "
                                    "WHERE RunID = '100000001'"))
                  .toDouble(),
              600.0);
    EXPECT_EQ(segmentsOf("100000001"), std::vector<int>{10});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = "
                                   "'100000001'")),
              2);
    // The source run is untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = "
                                   "'000000001'")),
              2);
}

// A locked run's copy goes into the source run's project 2, so no project row is added, and the
// copy itself is not locked.
TEST_F(RunBrowserServicesTest, copyOfALockedRunStaysInItsSubProject)
{
    sql::run(dm->database(),
             QStringLiteral("UPDATE Runs SET Locked = 1 WHERE RunID = '000000002'"));
    FilterRunsOfCurrentMap(*dm);
    goToRun("000000002");
    const qint64 projectsBefore = count(QStringLiteral("SELECT COUNT(*) FROM Projects"));

    const QString copy = CopyCurrentRun(*dm);

    EXPECT_EQ(copy, QStringLiteral("100000002"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ProjectID FROM Runs WHERE RunID = '100000002'")).toLongLong(),
        2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Locked FROM Runs WHERE RunID = '100000002'")).toInt(),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects")), projectsBefore);
}

// On the ten-segment ditch, filling selects segment 10 by default, leaves the other nine available
// and writes ten InitialConcWL rows of concentration 0.
TEST_F(RunBrowserServicesTest, segmentListsGetDefaultsWhenTheCountChanges)
{
    goToRun("000000001");
    SegmentLists lists = FillSegmentLists(*dm);
    ASSERT_EQ(lists.selected.size(), 1u);
    EXPECT_EQ(lists.selected[0].text, QStringLiteral("10                 90 - 100"));
    EXPECT_EQ(lists.available.size(), 9u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM InitialConcWL WHERE RunID = "
                                   "'000000001' AND Concentration = 0")),
              10);

    // The same count keeps the stored rows.
    SaveOutputSegments(*dm, {2, 5});
    sql::run(dm->database(), QStringLiteral("UPDATE InitialConcWL SET Concentration = 3 WHERE "
                                            "RunID = '000000001' AND WaterSegmentNr = 4"));
    lists = FillSegmentLists(*dm);
    ASSERT_EQ(lists.selected.size(), 2u);
    EXPECT_EQ(lists.selected[1].number, 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Concentration FROM InitialConcWL WHERE RunID = "
                                    "'000000001' AND WaterSegmentNr = 4"))
                  .toDouble(),
              3.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfSegmentsOutput FROM SimulationParameters "
                                    "WHERE RunID = '000000001'"))
                  .toInt(),
              2);

    // Another water body with another count replaces both by the defaults.
    sql::run(dm->database(), QStringLiteral("UPDATE Runs SET WaterbodyCode = 'FOCUS_POND' "
                                            "WHERE RunID = '000000001'"));
    FilterRunsOfCurrentMap(*dm);
    goToRun("000000001");
    lists = FillSegmentLists(*dm);
    EXPECT_TRUE(lists.available.empty());
    ASSERT_EQ(lists.selected.size(), 1u);
    EXPECT_EQ(lists.selected[0].text, QStringLiteral("01                 0 - 30"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM InitialConcWL WHERE RunID = "
                                   "'000000001'")),
              1);
    EXPECT_EQ(segmentsOf("000000001"), std::vector<int>{1});
}

// With the maximum of NrOfSegmentsOutput set to 3, four segments are refused with one prompt and
// the stored segment 10 stays, while three are written. With a maximum of 0, five are accepted.
TEST_F(RunBrowserServicesTest, tooManyOutputSegmentsAreRefused)
{
    goToRun("000000001");
    FillSegmentLists(*dm);
    dm->setRange(QStringLiteral("SimulationParameters"), QStringLiteral("NrOfSegmentsOutput"), 0,
                 3);
    EXPECT_FALSE(ApplySegmentSelection(*dm, prompter, {1, 2, 3, 4}));
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "Not more then 3 items in selected output segments allowed")});
    EXPECT_EQ(segmentsOf("000000001"), std::vector<int>{10});

    EXPECT_TRUE(ApplySegmentSelection(*dm, prompter, {1, 2, 3}));
    EXPECT_EQ(segmentsOf("000000001"), (std::vector<int>{1, 2, 3}));

    dm->setRange(QStringLiteral("SimulationParameters"), QStringLiteral("NrOfSegmentsOutput"), 0,
                 0);
    EXPECT_TRUE(ApplySegmentSelection(*dm, prompter, {1, 2, 3, 4, 5}));
    EXPECT_EQ(segmentsOf("000000001").size(), 5u);
}

// For the ditch, SyncHydrologyCurves returns true and sets the curve number to its two
// HydrologyOutput rows. Once ClearHydrologyCurves has deleted those rows, the number is 1 and Sync
// returns false, as it does for run 000000002.
TEST_F(RunBrowserServicesTest, hydrologyCurvesSetTheirNumber)
{
    goToRun("000000001");
    EXPECT_TRUE(SyncHydrologyCurves(*dm));
    EXPECT_EQ(ds("tblSimulationParameters").integer(QStringLiteral("NrOfHydrologyCurves")), 2);

    ClearHydrologyCurves(*dm);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = "
                                   "'000000001'")),
              0);
    EXPECT_EQ(ds("tblSimulationParameters").integer(QStringLiteral("NrOfHydrologyCurves")), 1);
    EXPECT_FALSE(SyncHydrologyCurves(*dm));

    goToRun("000000002");
    EXPECT_FALSE(SyncHydrologyCurves(*dm));
    EXPECT_EQ(ds("tblSimulationParameters").integer(QStringLiteral("NrOfHydrologyCurves")), 1);
}

} // namespace
