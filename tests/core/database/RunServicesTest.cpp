/*
 * Runs the run services of the database layer against a SQLite file that is rebuilt for each test
 * from a rules script, with the temporary root written into it. The fixture creates the schema,
 * runs the script, opens the file through a TdmKeldar and installs the edit rules with a recording
 * recycler and a fixed clock. Most tests select a map with openProject and a run with goToRun,
 * then call one service. They check its return value, the rows read back by SQL, the files in the
 * run folder, and what the prompter and recycler recorded. Some cases write through a second
 * connection, or reopen the file, to check what other readers of the database see.
 */
#include "core/database/RunServices.h"
#include "core/database/NewRunSettings.h"

#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/EditRules.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace keldar::db;
using keldar::Button;
using keldar::test::ScriptedPrompter;

namespace {

// Recycler that records the bare file name of each path it is given and then deletes the file;
// with failing set it throws an IoError instead, so a test can see how a service copes when the
// trash refuses a file.
class ListRecycler : public keldar::runs::Recycler
{
public:
    void recycle(const QString &path) override
    {
        // The throw comes before the remove, so the file is still there afterwards: any deletion a
        // test then observes was done by the service itself.
        if (failing) {
            throw keldar::IoError(QStringLiteral("no trash here"), path);
        }
        // Only the file name is kept, so expected lists do not depend on the temporary root.
        recycled << QFileInfo(path).fileName();
        QFile::remove(path);
    }
    QStringList recycled;
    bool failing = false;
};

class RunServicesTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The run folder of the projects used below is Alpha/keldar under this root; tests that
        // need it missing remove or rename it themselves.
        root = path(QStringLiteral("root"));
        QDir().mkpath(root + QStringLiteral("/Alpha/keldar"));
        const QString database = path(QStringLiteral("db.sqlite"));
        // The script's @ROOT@ placeholders become the temporary root, so project paths stored in
        // the database point inside this test's own directory.
        const QString script =
            QString::fromUtf8(
                keldar::test::readAll(keldar::test::fixture(QStringLiteral("rules/rules.sql"))))
                .replace(QStringLiteral("@ROOT@"), root);
        // The schema is created before the script runs, because the script fills tables that
        // createSchema makes.
        createDatabaseFile(database, [&script](QSqlDatabase &db) {
            createSchema(db);
            executeScript(db, script, QStringLiteral("rules fixture"));
        });
        dm = std::make_unique<TdmKeldar>(prompter, DatabaseOptions{{}, database});
        // New projects are placed under this folder: the created project's Path is expected to be
        // root/projects/ followed by the map's name.
        dm->state().defaultProjectFolder = root + QStringLiteral("/projects");
        // The rules are installed into the module before any test runs, so edits made through data
        // sets pass through them (see the refused RunID at the end).
        rules = install(*dm, recycler, clock);
    }

    DataSet &ds(const char *name) { return dm->dataSet(QString::fromLatin1(name)); }
    DataSet &open(const char *name)
    {
        DataSet &d = ds(name);
        dm->OpenUnfiltered(d);
        return d;
    }
    // Returns the first column of the first row, or a null QVariant when the query yields no row;
    // count then gives 0 for that case.
    QVariant scalar(const QString &statement)
    {
        QSqlQuery q = sql::run(dm->database(), statement);
        return q.next() ? q.value(0) : QVariant();
    }
    qint64 count(const QString &statement) { return scalar(statement).toLongLong(); }
    // The ASSERT inside a void helper ends only the helper, not the calling test, so a failed
    // locate is reported and the test carries on.
    void openProject(qint64 mapId)
    {
        ASSERT_TRUE(open("tblKeldarMap").locate(QStringLiteral("MapID"), mapId));
        // Filters qryRuns to the runs of the map row that was just located; the current map row
        // must be set first.
        FilterRunsOfCurrentMap(*dm);
    }
    void goToRun(const char *runId)
    {
        ASSERT_TRUE(ds("qryRuns").locate(QStringLiteral("RunID"), QString::fromLatin1(runId)));
    }
    // Trailing slash included so file names can be appended directly.
    QString runFolder() const { return root + QStringLiteral("/Alpha/keldar/"); }

    QString root;
    ScriptedPrompter prompter;
    ListRecycler recycler;
    FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)};
    std::unique_ptr<EditRules> rules;
    std::unique_ptr<TdmKeldar> dm;
};

} // namespace

// NextId returns the highest value of the column plus one, but only for table and column pairs it
// accepts.
TEST_F(RunServicesTest, nextIdIsOneAboveTheHighestOfAWhitelistedColumn)
{
    EXPECT_EQ(NextId(*dm, QStringLiteral("Projects"), QStringLiteral("ProjectID")), 31);
    // Lower-case names are accepted, so the whitelist lookup ignores case.
    EXPECT_EQ(NextId(*dm, QStringLiteral("keldarmap"), QStringLiteral("mapid")), 4);
    // With the table emptied there is no highest value and the result is 1.
    sql::run(dm->database(), QStringLiteral("DELETE FROM ApplicationSchemes"));
    EXPECT_EQ(
        NextId(*dm, QStringLiteral("ApplicationSchemes"), QStringLiteral("ApplicationSchemeID")),
        1);
    // RunID is not an accepted column, so NextId throws rather than running the query.
    EXPECT_THROW(NextId(*dm, QStringLiteral("Runs"), QStringLiteral("RunID")), keldar::Error);
    // A table name with extra SQL is refused before any statement is built from it.
    EXPECT_THROW(
        NextId(*dm, QStringLiteral("Projects; DROP TABLE Runs"), QStringLiteral("ProjectID")),
        keldar::Error);
}

TEST_F(RunServicesTest, copyCodesAreFreeInTheWholeTable)
{
    DataSet &waterBodies = open("tblWaterBodies");
    ASSERT_TRUE(waterBodies.locate(QStringLiteral("WaterBodyCode"), QStringLiteral("FREE")));
    // FREE is made current first so the last check can confirm that the searches leave the cursor
    // where it was.
    EXPECT_EQ(
        UniqueCopyCode(waterBodies, QStringLiteral("WaterBodyCode"), QStringLiteral("FOCUS_POND")),
        QStringLiteral("c_1_FOCUS_POND"));
    // The column holds 14 characters: a candidate is checked as it will be stored.
    sql::run(dm->database(),
             QStringLiteral("INSERT INTO WaterBodies (WaterBodyCode) VALUES ('c_1_FOCUS_DITC')"));
    // Worked case: "c_1_" plus "FOCUS_DITCH" is 15 characters, cut to 14 gives c_1_FOCUS_DITC,
    // which now exists, so the counter moves on to c_2_FOCUS_DITC.
    EXPECT_EQ(
        UniqueCopyCode(waterBodies, QStringLiteral("WaterBodyCode"), QStringLiteral("FOCUS_DITCH")),
        QStringLiteral("c_2_FOCUS_DITC"));
    // A copy of a copy is numbered after the original.
    EXPECT_EQ(UniqueCopyCode(waterBodies, QStringLiteral("WaterBodyCode"),
                             QStringLiteral("c_1_FOCUS_DITC")),
              QStringLiteral("c_2_FOCUS_DITC"));
    // The numbered variant puts the counter straight in front of the code, with no separator: D1
    // becomes 1D1.
    EXPECT_EQ(UniqueNumberedCode(open("tblLocations"), QStringLiteral("LocationCode"),
                                 QStringLiteral("D1")),
              QStringLiteral("1D1"));
    // The inserted 100000010 takes the first candidate for 000000010, so the expected result is
    // 200000010; the lookup searches the Runs table, not only the rows of the data set.
    sql::run(dm->database(), QStringLiteral("INSERT INTO Runs (RunID) VALUES ('100000010')"));
    EXPECT_EQ(
        UniqueRunId(open("tblInsertRuns"), QStringLiteral("RunID"), QStringLiteral("000000010")),
        QStringLiteral("200000010"));
    // The searches above leave the current water body unchanged.
    EXPECT_EQ(waterBodies.text(QStringLiteral("WaterBodyCode")), QStringLiteral("FREE"));
}

// CreateProjectWithRun works from the current map (map 1) and the current location (D1).
TEST_F(RunServicesTest, aNewRunComesWithItsSubProjectAndDefaults)
{
    openProject(1);
    ASSERT_TRUE(open("tblLocations").locate(QStringLiteral("LocationCode"), QStringLiteral("D1")));
    ASSERT_TRUE(CreateProjectWithRun(*dm, clock));
    // No message was shown on the successful path.
    EXPECT_TRUE(prompter.shown.empty());

    QSqlQuery project = sql::run(
        dm->database(),
        QStringLiteral("SELECT Name, Description, Path, SubstanceCode, "
                       "CreationDate, ModificationDate FROM Projects WHERE ProjectID = 31"));
    ASSERT_TRUE(project.next());
    EXPECT_EQ(project.value(0).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(project.value(1).toString(), QStringLiteral("Made by Keldar"));
    // Path is the default project folder joined with the map's name.
    EXPECT_EQ(project.value(2).toString(), root + QStringLiteral("/projects/Alpha"));
    EXPECT_EQ(project.value(3).toString(), QStringLiteral("1_sw"));
    // CreationDate keeps only the clock's day at midnight, while ModificationDate keeps the full
    // time of day.
    EXPECT_EQ(project.value(4).toString(), QStringLiteral("2026-03-04 00:00:00"));
    EXPECT_EQ(project.value(5).toString(), QStringLiteral("2026-03-04 05:06:07"));
    // The project's keldar sub-folder is created on disk as well as the row.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/projects/Alpha/keldar")).isDir());
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM MapxProject WHERE MapID = 1 AND ProjectID = 31")),
              1);

    // The RunID is the new ProjectID 31 padded with zeros to nine characters, and the name is
    // "Run" followed by the ProjectID.
    QSqlQuery run = sql::run(
        dm->database(),
        QStringLiteral("SELECT Name, ProjectID, LocationCode, WaterbodyCode, Selected, "
                       "FirstDayYrApp, LastDayYrApp, CropNr FROM Runs WHERE RunID = '000000031'"));
    ASSERT_TRUE(run.next());
    EXPECT_EQ(run.value(0).toString(), QStringLiteral("Run31"));
    EXPECT_EQ(run.value(1).toInt(), 31);
    EXPECT_EQ(run.value(2).toString(), QStringLiteral("D1"));
    EXPECT_EQ(run.value(3).toString(), QStringLiteral("FOCUS_DITCH")); // the location's first link
    EXPECT_EQ(run.value(4).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(run.value(5).toInt(), 1);
    EXPECT_EQ(run.value(6).toInt(), 366);
    EXPECT_EQ(run.value(7).toString(), QStringLiteral("1st"));
    QSqlQuery parameters = sql::run(
        dm->database(),
        QStringLiteral(
            "SELECT opLatEntryModel, NrOfHydrologyCurves, "
            "ThicknessSedimentOutput FROM SimulationParameters WHERE RunID = '000000031'"));
    ASSERT_TRUE(parameters.next());
    EXPECT_EQ(parameters.value(0).toInt(), 2);
    EXPECT_EQ(parameters.value(1).toInt(), 1);
    EXPECT_EQ(parameters.value(2).toDouble(), 0.05);
    // What it needs to be calculated at once: a period (the location has no meteo data: the
    // usual 1992 season), the time steps and a scheme.
    QSqlQuery settings = sql::run(
        dm->database(),
        QStringLiteral("SELECT StartDate, EndDate, TimestepSediment, TimestepOutput, "
                       "TimestepHydrology, NrOfSegmentsOutput, opSimHydrology, "
                       "(SELECT ApplicationSchemeID FROM Runs WHERE RunID = '000000031') "
                       "FROM SimulationParameters WHERE RunID = '000000031'"));
    ASSERT_TRUE(settings.next());
    EXPECT_EQ(settings.value(0).toString(), QStringLiteral("1992-01-01 00:00:00"));
    EXPECT_EQ(settings.value(1).toString(), QStringLiteral("1993-04-30 00:00:00"));
    EXPECT_EQ(settings.value(2).toInt(), 600);
    EXPECT_EQ(settings.value(3).toInt(), 1);
    EXPECT_EQ(settings.value(4).toInt(), 600);
    EXPECT_EQ(settings.value(5).toInt(), 1);
    EXPECT_EQ(settings.value(6).toInt(), 1);
    EXPECT_EQ(settings.value(7).toInt(), 1);

    // qryRuns is left on the new run; map 1 had three runs (000000010, 011 and 012), so it now
    // counts four.
    DataSet &runs = ds("qryRuns");
    EXPECT_EQ(runs.text(QStringLiteral("RunID")), QStringLiteral("000000031"));
    EXPECT_EQ(runs.recordCount(), 4);
    // After the operation the guards are active again and no run insert is left pending.
    EXPECT_TRUE(dm->state().guardsActive());
    EXPECT_FALSE(dm->state().runInsertPending);
}

// The period of a new run comes from the meteo years of the location's station.
TEST_F(RunServicesTest, newRunSettingsFollowTheMeteoYearsAndKeepWhatARunHas)
{
    sql::run(dm->database(), QStringLiteral("UPDATE Locations SET MeteoStationCode = 'M9' WHERE "
                                            "LocationCode = 'D1'"));
    for (int year : {2005, 2006, 2007}) {
        sql::run(dm->database(),
                 QStringLiteral("INSERT INTO MeteoData (MeteoStationCode, Year, Month, "
                                "Temperature) VALUES ('M9', ?, 1, 3.0)"),
                 {year});
    }
    const NewRunSettings settings = newRunSettings(*dm, QStringLiteral("D1"));
    // Meteo years 2005 to 2007: the period starts on the first of January of the first year and
    // ends on the thirtieth of April of the next year.
    EXPECT_EQ(settings.startDate, QDate(2005, 1, 1));
    EXPECT_EQ(settings.endDate, QDate(2006, 4, 30));
    // One year of data: the period ends with it.
    sql::run(dm->database(), QStringLiteral("DELETE FROM MeteoData WHERE Year > 2005"));
    EXPECT_EQ(newRunSettings(*dm, QStringLiteral("D1")).endDate, QDate(2005, 12, 31));

    // A run with settings of its own (a copy) keeps them; only the empty ones are filled.
    sql::run(dm->database(),
             QStringLiteral("UPDATE SimulationParameters SET StartDate = '1990-03-01 00:00:00', "
                            "TimestepOutput = 24 WHERE RunID = '000000030'"));
    // Only the null columns of the existing row are filled; StartDate and TimestepOutput, set
    // above, stay as they are.
    completeNewRunSettings(*dm, QStringLiteral("000000030"));
    QSqlQuery row = sql::run(dm->database(),
                             QStringLiteral("SELECT StartDate, EndDate, TimestepOutput, "
                                            "TimestepSediment FROM SimulationParameters WHERE "
                                            "RunID = '000000030'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("1990-03-01 00:00:00"));
    // EndDate was empty and takes the same end date that newRunSettings now gives for D1, whose
    // station has one year of data left.
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("2005-12-31 00:00:00"));
    EXPECT_EQ(row.value(2).toInt(), 24);
    EXPECT_EQ(row.value(3).toInt(), 600);
    // The row is not duplicated; run 000000030 still has exactly one parameter row.
    EXPECT_FALSE(row.next());
}

TEST_F(RunServicesTest, aNewRunThatFailsHalfWayLeavesNothing)
{
    // Each refused creation must leave no project, link or run row under the next ID 31, and must
    // restore the module state.
    const auto nothingWritten = [&] {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID = 31")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MapxProject WHERE ProjectID = 31")),
                  0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunID = '000000031'")), 0);
        EXPECT_TRUE(dm->state().guardsActive());
        EXPECT_FALSE(dm->state().runInsertPending);
    };
    // A left-over parameter row under the new RunID makes the last insert fail.
    sql::run(dm->database(),
             QStringLiteral("INSERT INTO SimulationParameters (RunID) VALUES ('000000031')"));
    openProject(1);
    EXPECT_THROW(CreateProjectWithRun(*dm, clock), keldar::DbError);
    nothingWritten();
    // The projects data set also shows its former four rows, not the project that was undone.
    EXPECT_EQ(ds("tblProjects").recordCount(), 4);

    // A Focus project takes no new runs.
    sql::run(dm->database(),
             QStringLiteral("DELETE FROM SimulationParameters WHERE RunID = '000000031'"));
    openProject(2);
    // Map 2's project is a Focus project: creation ends with SilentAbort after the single locked
    // message.
    EXPECT_THROW(CreateProjectWithRun(*dm, clock), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
    nothingWritten();

    // A project name that is not a folder name is refused before anything is written.
    sql::run(dm->database(), QStringLiteral("UPDATE KeldarMap SET Name = '../x' WHERE MapID = 3"));
    // The data set is refreshed so the located row carries the new name.
    ds("tblKeldarMap").refresh();
    openProject(3);
    // The name '../x' would leave the project folder, so it is refused with an Error and nothing
    // is written.
    EXPECT_THROW(CreateProjectWithRun(*dm, clock), keldar::Error);
    nothingWritten();
}

TEST_F(RunServicesTest, theRunsOfAProjectAreThoseOfItsSubProjects)
{
    // Map 1 holds projects 10 and 11; an unknown map gives an empty list, not an error.
    EXPECT_EQ(BuildProjectFilter(*dm, 1), (std::vector<qint64>{10, 11}));
    EXPECT_TRUE(BuildProjectFilter(*dm, 99).empty());
    openProject(1);
    DataSet &runs = ds("qryRuns");
    QStringList ids;
    // qryRuns, filtered to map 1, lists the runs of both projects in RunID order.
    for (runs.first(); !runs.eof(); runs.next()) {
        ids << runs.text(QStringLiteral("RunID"));
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("000000010"), QStringLiteral("000000011"),
                                QStringLiteral("000000012")}));

    // A project is complete when each of its runs has a parameter row; project 99 has no runs, so
    // the check holds.
    EXPECT_TRUE(ProjectRunsComplete(*dm, 11));
    EXPECT_TRUE(ProjectRunsComplete(*dm, 99)); // no runs
    sql::run(dm->database(),
             QStringLiteral("DELETE FROM SimulationParameters WHERE RunID = '000000012'"));
    // Run 000000012 belongs to project 11, and losing its parameter row makes the project
    // incomplete.
    EXPECT_FALSE(ProjectRunsComplete(*dm, 11));
}

TEST_F(RunServicesTest, fileNamesOfTheCurrentRun)
{
    openProject(1);
    ASSERT_TRUE(open("tblLocations").locate(QStringLiteral("LocationCode"), QStringLiteral("D1")));
    goToRun("000000010");
    EXPECT_EQ(InputFileName(*dm), runFolder() + QStringLiteral("000000010.txw"));
    EXPECT_EQ(ErrorFileName(*dm), runFolder() + QStringLiteral("000000010.err"));
    EXPECT_EQ(EchoFileName(*dm), runFolder() + QStringLiteral("000000010.ech"));
    EXPECT_EQ(SummaryFileName(*dm), runFolder() + QStringLiteral("000000010.sum"));
    // The meteo file is named after the station of the current location, not after the run.
    EXPECT_EQ(MeteoFileName(*dm), runFolder() + QStringLiteral("Station1.met"));
    goToRun("000000011"); // its sub-project's path is stored with '\'
    EXPECT_EQ(InputFileName(*dm), runFolder() + QStringLiteral("000000011.txw"));
    EXPECT_TRUE(prompter.shown.empty());

    // No project folder: no file names, rather than names at the root.
    sql::run(dm->database(), QStringLiteral("UPDATE Projects SET Path = '' WHERE ProjectID = 10"));
    goToRun("000000010");
    EXPECT_EQ(InputFileName(*dm), QString());
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Unable to find the project directory : ")});

    // A RunID that would leave the folder is refused.
    sql::run(dm->database(),
             QStringLiteral("UPDATE Runs SET RunID = '../000000012' WHERE RunID = '000000012'"));
    // The runs are filtered again so qryRuns reads the changed RunID back from the database.
    FilterRunsOfCurrentMap(*dm);
    goToRun("../000000012");
    // A RunID containing "../" would place files outside the run folder, so the name is refused
    // with an Error.
    EXPECT_THROW(InputFileName(*dm), keldar::Error);
}

TEST_F(RunServicesTest, recyclingOldOutputsChecksTheFolderAndKeepsMeteoAndScript)
{
    openProject(1);
    goToRun("000000010");
    // Four run outputs plus a meteo file and a script, all in the run folder.
    for (const char *name : {"000000010.txw", "000000010.sum", "000000010.err", "000000010.cs3",
                             "Station1.met", "keldar.sh"}) {
        keldar::test::writeAll(runFolder() + QString::fromLatin1(name), "x");
    }
    ASSERT_TRUE(RecycleRunOutputs(*dm, recycler));
    // The recycled order differs from the order of writing, so the service chooses the order, not
    // the folder listing.
    EXPECT_EQ(recycler.recycled,
              (QStringList{QStringLiteral("000000010.txw"), QStringLiteral("000000010.err"),
                           QStringLiteral("000000010.sum"), QStringLiteral("000000010.cs3")}));
    EXPECT_TRUE(QFileInfo::exists(runFolder() + QStringLiteral("Station1.met")));
    EXPECT_TRUE(QFileInfo::exists(runFolder() + QStringLiteral("keldar.sh")));

    // What the trash refuses is deleted, so an old summary never passes for a new one.
    recycler.failing = true;
    keldar::test::writeAll(runFolder() + QStringLiteral("000000010.sum"), "old");
    ASSERT_TRUE(RecycleRunOutputs(*dm, recycler));
    EXPECT_FALSE(QFileInfo::exists(runFolder() + QStringLiteral("000000010.sum")));

    // A missing run-files folder is reported before anything is touched.
    recycler.failing = false;
    recycler.recycled.clear();
    // With the whole project folder gone, the call returns false, recycles nothing and shows
    // exactly one message.
    QDir(root + QStringLiteral("/Alpha")).removeRecursively();
    EXPECT_FALSE(RecycleRunOutputs(*dm, recycler));
    EXPECT_TRUE(recycler.recycled.isEmpty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    // The message is compared as stored, with its line breaks exactly as they are.
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Unable to find the project directory : \r\n") + root +
                  QStringLiteral("/Alpha/keldar\r\n\r\nIf the project was made by MIRLE: \n\r - "
                                 "export the project first "
                                 "before continueing."));
}

TEST_F(RunServicesTest, theSubstanceOfARun)
{
    DataSet &substances = open("tblSubstances");
    // Moves to the run, then asks LocateRunSubstance to make the substance of that run current;
    // "(none)" stands for a failed lookup.
    const auto substanceOf = [&](const char *runId) {
        goToRun(runId);
        return LocateRunSubstance(*dm) ? substances.text(QStringLiteral("SubstanceCode"))
                                       : QStringLiteral("(none)");
    };
    openProject(2); // a Focus project
    // In this Focus project the substance of a metabolite run depends on which related runs exist,
    // as the two lookups of 00002d_m1 show.
    EXPECT_EQ(substanceOf("00002d_m1"),
              QStringLiteral("MET2")); // 00001d_m1 exists on that water body
    EXPECT_EQ(substanceOf("00001d_m1"), QStringLiteral("MET1"));
    EXPECT_EQ(substanceOf("00003s_m2"), QStringLiteral("MET2")); // runoff location: the digit
    // The _pa suffix gives the parent substance.
    EXPECT_EQ(substanceOf("00004d_pa"), QStringLiteral("SUB1"));
    sql::run(dm->database(), QStringLiteral("DELETE FROM Runs WHERE RunID = '00001d_m1'"));
    EXPECT_EQ(substanceOf("00002d_m1"), QStringLiteral("MET1"));

    openProject(1);
    EXPECT_EQ(substanceOf("000000010"), QStringLiteral("SUB1"));
    openProject(3); // its sub-project names a substance that is not there
    // MET1 is made current first so the failed lookup can be shown to leave the cursor on it.
    ASSERT_TRUE(substances.locate(QStringLiteral("SubstanceCode"), QStringLiteral("MET1")));
    EXPECT_EQ(substanceOf("000000030"), QStringLiteral("(none)"));
    EXPECT_EQ(substances.text(QStringLiteral("SubstanceCode")), QStringLiteral("MET1"));

    ASSERT_TRUE(open("tblProjects").locate(QStringLiteral("ProjectID"), 20));
    // RunSubstanceCode works from a RunID string and the current project row (20), not from
    // qryRuns; the suffix is read without regard to case (M2).
    EXPECT_EQ(RunSubstanceCode(*dm, QStringLiteral("00001d_m1")), QStringLiteral("MET1"));
    EXPECT_EQ(RunSubstanceCode(*dm, QStringLiteral("00001d_M2")), QStringLiteral("MET2"));
    EXPECT_EQ(RunSubstanceCode(*dm, QStringLiteral("00001d_pa")), QStringLiteral("SUB1"));
    EXPECT_EQ(RunSubstanceCode(*dm, QStringLiteral("000000012")), QStringLiteral("SUB1"));
}

TEST_F(RunServicesTest, thePondOptionFollowsTheWaterBody)
{
    openProject(1);
    // Reads the stored pond option of run 000000010 straight from the table.
    const auto option = [&] {
        return scalar(QStringLiteral(
                          "SELECT opPondWC FROM SimulationParameters WHERE RunID = '000000010'"))
            .toInt();
    };
    goToRun("000000010");
    EXPECT_TRUE(SetPondOption(*dm));
    // The run's water body is not the pond, so the option is set to 1.
    EXPECT_EQ(option(), 1);
    sql::run(
        dm->database(),
        QStringLiteral("UPDATE Runs SET WaterbodyCode = 'focus_pond' WHERE RunID = '000000010'"));
    // The data set is refreshed so the service sees the changed water body.
    ds("qryRuns").refresh();
    EXPECT_TRUE(SetPondOption(*dm));
    // "focus_pond" in lower case still counts as the pond: the comparison ignores case.
    EXPECT_EQ(option(), 0);
    sql::run(dm->database(),
             QStringLiteral("DELETE FROM SimulationParameters WHERE RunID = '000000010'"));
    // Without a parameter row there is nothing to set, and the call returns false.
    EXPECT_FALSE(SetPondOption(*dm));
}

TEST_F(RunServicesTest, theMeteoFileIsWrittenForTheStationOfALocation)
{
    openProject(1);
    goToRun("000000010");
    DataSet &locations = open("tblLocations");
    ASSERT_TRUE(locations.locate(QStringLiteral("LocationCode"), QStringLiteral("D3")));
    QStringList written;
    bool succeed = true;
    // Stands in for the real writer: records the file it is asked to write and returns the chosen
    // outcome.
    const MeteoFileWriter writer = [&](TdmKeldar &, const QString &file) {
        written << file;
        return succeed;
    };
    // An unknown location returns false before the writer is called.
    EXPECT_FALSE(WriteMeteoFile(*dm, QStringLiteral("NOPE"), writer));
    EXPECT_TRUE(written.isEmpty());
    // The location code is matched without regard to case, and the file goes into the run folder
    // under the station's name.
    EXPECT_TRUE(WriteMeteoFile(*dm, QStringLiteral("d1"), writer));
    EXPECT_EQ(written, QStringList{runFolder() + QStringLiteral("Station1.met")});
    succeed = false;
    // A writer that fails makes the whole call return false.
    EXPECT_FALSE(WriteMeteoFile(*dm, QStringLiteral("D1"), writer));
    // The current location is restored to D3 after each call.
    EXPECT_EQ(locations.text(QStringLiteral("LocationCode")), QStringLiteral("D3"));
}

TEST_F(RunServicesTest, theResultStatusComesFromTheSummaryAndErrorFiles)
{
    struct Case
    {
        bool summary;
        const char *errorFile; // nullptr: none
        const char *status;
    };
    // Outcomes: an error file without the exact "End of simulation" text followed by a space or
    // line end gives Error, even without a summary; otherwise a summary gives Available, and
    // without one the run is Not available.
    const Case cases[] = {
        {false, nullptr, "Not available"},
        {true, nullptr, "Available"},
        {true, "Model start\r\n  End of simulation at 12:00\r\n", "Available"},
        {true, "Model start\nEnd of simulation\n", "Available"},
        {true, "Model start\r\nend of simulation\r\n", "Error"},
        {true, "End of simulation.\r\n", "Error"},
        {true, "End\tof simulation\r\n", "Error"},
        {false, "Fatal error\r\n", "Error"},
        {false, "End of simulation\r\n", "Not available"},
    };
    openProject(1);
    goToRun("000000010");
    // Both files are removed at the start of each case, so no case sees files left by the previous
    // one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status + std::string(" ") + (c.errorFile ? c.errorFile : "-"));
        QFile::remove(runFolder() + QStringLiteral("000000010.sum"));
        QFile::remove(runFolder() + QStringLiteral("000000010.err"));
        if (c.summary) {
            keldar::test::writeAll(runFolder() + QStringLiteral("000000010.sum"), "summary");
        }
        if (c.errorFile) {
            keldar::test::writeAll(runFolder() + QStringLiteral("000000010.err"), c.errorFile);
        }
        // The return value is true only when the status becomes Available.
        EXPECT_EQ(UpdateRunResult(*dm), QLatin1String(c.status) == QLatin1String("Available"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = '000000010'"))
                      .toString(),
                  QString::fromLatin1(c.status));
    }
    EXPECT_TRUE(prompter.shown.empty());
    // With qryRuns closed there is no current run, and the call returns false.
    ds("qryRuns").close();
    EXPECT_FALSE(UpdateRunResult(*dm));
}

TEST_F(RunServicesTest, theStatusWalkComparesWithTheDatabaseNotWithRowsReadBefore)
{
    openProject(1);
    keldar::test::writeAll(runFolder() + QStringLiteral("000000010.sum"), "summary\r\n");
    // The first walk stores Available, since the summary exists.
    UpdateAllRunResults(*dm);
    ASSERT_EQ(ds("qryRuns").recordCount() > 0, true);
    // Another program (a calculation) marks the run while this one still holds its old rows;
    // by the time of the walk the model has written the summary again.
    {
        // A second connection changes the stored status behind the module, whose data set still
        // holds Available.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                       QStringLiteral("other-program"));
        other.setDatabaseName(path(QStringLiteral("db.sqlite")));
        ASSERT_TRUE(other.open());
        sql::run(other,
                 QStringLiteral("UPDATE Runs SET RunResults = 'Not available' WHERE RunID = ?"),
                 {QStringLiteral("000000010")});
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    // Had the walk compared the file state with the rows read before, it would see no change and
    // skip the write; the expected Available shows it compared with the stored value.
    UpdateAllRunResults(*dm);
    EXPECT_EQ(scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = '000000010'"))
                  .toString(),
              QStringLiteral("Available"));
    goToRun("000000010");
    // The data set shows the rewritten status too.
    EXPECT_EQ(ds("qryRuns").text(QStringLiteral("RunResults")), QStringLiteral("Available"));
}

TEST_F(RunServicesTest, aFolderThatCannotBeReadIsAnErrorThatChangesNoStatus)
{
    openProject(1);
    keldar::test::writeAll(runFolder() + QStringLiteral("000000010.sum"), "summary\r\n");
    UpdateAllRunResults(*dm);
    // Concatenates each RunID with its status, so one string shows whether any status changed.
    const QString before = QStringLiteral("SELECT group_concat(RunID || RunResults) FROM Runs");
    const QString statuses = scalar(before).toString();
    ASSERT_TRUE(statuses.contains(QStringLiteral("000000010Available")));

    // The project folder moved away or unmounted.
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/Alpha"), root + QStringLiteral("/Moved")));
    // The walk must throw an IoError naming the expected folder; a normal return fails the test.
    try {
        UpdateAllRunResults(*dm);
        ADD_FAILURE() << "the status walk reported success without the folder";
    } catch (const keldar::IoError &error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Unable to find the project directory : \r\n") + root +
            QStringLiteral("/Alpha/keldar")))
            << error.what();
    }
    // The failed walk leaves every stored status as it was.
    EXPECT_EQ(scalar(before).toString(), statuses);

    // A project whose folder cannot be found in the database (a damaged table) likewise.
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/Moved"), root + QStringLiteral("/Alpha")));
    // With every project path NULL the folder cannot be found, which is also an IoError with no
    // status changed.
    sql::run(dm->database(), QStringLiteral("UPDATE Projects SET Path = NULL"));
    EXPECT_THROW(UpdateAllRunResults(*dm), keldar::IoError);
    EXPECT_EQ(scalar(before).toString(), statuses);
}

TEST_F(RunServicesTest, aMultiRowServiceIsKeptWhenTheDatabaseIsOpenedAgain)
{
    // Read back through a new connection: a transaction left open would lose it on closing.
    const auto rowsOf = [](TdmKeldar &module, const QString &table) {
        // Counts the rows of one table for run 000000010; -1 means the query returned no row.
        QSqlQuery q = sql::run(module.database(),
                               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RunID = ?").arg(table),
                               {QStringLiteral("000000010")});
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    ASSERT_GT(rowsOf(*dm, QStringLiteral("Runs")), 0);
    DeleteRunCascade(*dm, QStringLiteral("000000010"));
    // Both the rules and the module are dropped before a new module opens the same file, so the
    // counts come from a fresh connection.
    rules.reset();
    dm.reset();
    // A new module on the same file; only committed changes can be seen here.
    TdmKeldar again(prompter, DatabaseOptions{{}, path(QStringLiteral("db.sqlite"))});
    EXPECT_EQ(rowsOf(again, QStringLiteral("Runs")), 0);
    EXPECT_EQ(rowsOf(again, QStringLiteral("SimulationParameters")), 0);
    EXPECT_EQ(rowsOf(again, QStringLiteral("HydrologyOutput")), 0);
}

TEST_F(RunServicesTest, theStatusIsNotAvailableBeforeTheOldOutputsAreMoved)
{
    openProject(1);
    goToRun("000000010");
    // The stored status starts as Available, with an old summary on disk.
    sql::run(dm->database(),
             QStringLiteral("UPDATE Runs SET RunResults = 'Available' WHERE RunID = '000000010'"));
    ds("qryRuns").refresh();
    goToRun("000000010");
    keldar::test::writeAll(runFolder() + QStringLiteral("000000010.sum"), "old");
    // What another program reading the database sees while the first old file goes.
    QString seen;
    // Recycler that runs a callback once, on the first file, and then deletes each file.
    class Spy : public keldar::runs::Recycler
    {
    public:
        explicit Spy(std::function<void()> onFirst) : m_onFirst(std::move(onFirst)) {}
        void recycle(const QString &path) override
        {
            if (m_onFirst) {
                // std::exchange empties the member before the call, so the callback runs on the
                // first file only.
                std::exchange(m_onFirst, {})();
            }
            QFile::remove(path);
        }

    private:
        std::function<void()> m_onFirst;
    } spy([&] {
        // Reads the stored status at the moment the first old file is handed over.
        seen = scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = '000000010'"))
                   .toString();
    });
    ASSERT_TRUE(RecycleRunOutputs(*dm, spy));
    // The status was already Not available before any old output was moved, so the old summary
    // never stood beside an Available status.
    EXPECT_EQ(seen, QStringLiteral("Not available"));
}

TEST_F(RunServicesTest, twoRunsNeverShareTheirFileNames)
{
    openProject(1);
    // "10" pads to the name of run 000000010.
    EXPECT_EQ(RunWithSameFiles(*dm, QStringLiteral("10")), QStringLiteral("000000010"));
    EXPECT_EQ(RunWithSameFiles(*dm, QStringLiteral("0010")), QStringLiteral("000000010"));
    // The same RunID names no other run, and 000000100 does not exist, so both give an empty
    // result.
    EXPECT_TRUE(RunWithSameFiles(*dm, QStringLiteral("000000010")).isEmpty());
    EXPECT_TRUE(RunWithSameFiles(*dm, QStringLiteral("100")).isEmpty());
    // The second argument is the run being renamed; a clash with that run itself does not count.
    EXPECT_TRUE(RunWithSameFiles(*dm, QStringLiteral("10"), QStringLiteral("000000010")).isEmpty())
        << "a run renamed to the short form of its own RunID";

    // The run editor refuses the second RunID with the message, and keeps the first.
    DataSet &runs = ds("qryRuns");
    goToRun("000000010");
    runs.edit();
    // The rules refuse the new value with SilentAbort after showing the message.
    EXPECT_THROW(runs.setValue(QStringLiteral("RunID"), QStringLiteral("11")), SilentAbort)
        << "run 000000011 exists in the fixture";
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.shown.back().text.startsWith(
        QStringLiteral("The run '11' would use the files of the run '000000011'")))
        << prompter.shown.back().text.toStdString();
    // The field keeps its old RunID, and cancel then ends the edit.
    EXPECT_EQ(runs.text(QStringLiteral("RunID")), QStringLiteral("000000010"));
    runs.cancel();

    // A copy never takes a RunID whose files exist under another RunID.
    // (The copy of run "12" would be "22", whose files are those of run 000000022.)
    sql::run(dm->database(), QStringLiteral("INSERT INTO Runs (RunID) VALUES ('000000022')"));
    // The copy of "12" would first be 22, which pads to the existing 000000022, so the next
    // candidate 32 is taken.
    EXPECT_EQ(UniqueRunId(open("tblInsertRuns"), QStringLiteral("RunID"), QStringLiteral("12")),
              QStringLiteral("32"));
}
