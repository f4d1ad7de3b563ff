/*
 * Exercises TdmKeldar against a database file built in a temporary folder from the schema and a
 * small SQL fixture. TdmKeldarTest builds that file in SetUp and opens a TdmKeldar on it with a
 * ScriptedPrompter that records every message shown, so tests can check both the data and the
 * messages the user sees. DatabaseSearchTest lays out its own folders to check how the constructor
 * finds the database from the program folder, what it reports when it cannot, and how it rejects
 * unusable files. The remaining tests cover named data sets, master-detail runs, catalogue widths
 * and ranges, record copying, ad-hoc queries, lookups and file locking.
 */
#include "core/database/TdmKeldar.h"

#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace keldar::db;
using keldar::MessageKind;
using keldar::test::ScriptedPrompter;

namespace {

/// Makes a database file with the schema and the small fixture.
void makeDatabase(const QString &path)
{
    // The callback fills the new file: the schema first, then the fixture statements, which need
    // the tables to exist.
    createDatabaseFile(path, [](QSqlDatabase &db) {
        createSchema(db);
        executeScript(db,
                      QString::fromUtf8(keldar::test::readAll(
                          keldar::test::fixture(QStringLiteral("database/small.sql")))),
                      QStringLiteral("test fixture"));
    });
}

class TdmKeldarTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because path() resolves names inside the temporary folder
        // it provides. The options name no program folder but give an explicit database path, so
        // the constructor opens that file without searching.
        TempDirTest::SetUp();
        makeDatabase(path(QStringLiteral("db.sqlite")));
        dm = std::make_unique<TdmKeldar>(prompter,
                                         DatabaseOptions{{}, path(QStringLiteral("db.sqlite"))});
    }

    qint64 count(const QString &statement)
    {
        // Counts through the module's own connection and returns the first column of the first
        // row, or -1 when there is no row, so a check sees what the data sets have posted.
        QSqlQuery q = sql::run(dm->database(), statement);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // prompter is declared before dm, so it is destroyed after the TdmKeldar that was built with
    // it; members are destroyed in reverse order.
    ScriptedPrompter prompter;
    std::unique_ptr<TdmKeldar> dm;
};

// Has no shared database: each test lays out its own folders and files.
class DatabaseSearchTest : public keldar::test::TempDirTest
{
};

} // namespace

TEST_F(DatabaseSearchTest, findsTheDatabaseBesideOrInsideTheProgramFolder)
{
    // Program in <root>/MIRLE/KELDAR, database in <root>/MIRLE/Data: no message.
    makeDatabase(path(QStringLiteral("MIRLE/Data/MIRLE_db.sqlite")));
    QDir().mkpath(path(QStringLiteral("MIRLE/KELDAR")));
    {
        ScriptedPrompter prompter;
        // The trailing slash on the program folder does not change where the search looks; its
        // parent is still the outer folder.
        TdmKeldar dm(prompter, {path(QStringLiteral("MIRLE/KELDAR/")), {}});
        EXPECT_TRUE(prompter.shown.empty());
        EXPECT_EQ(dm.databasePath(),
                  QFileInfo(path(QStringLiteral("MIRLE/Data/MIRLE_db.sqlite"))).absoluteFilePath());
    }
    // Program alone in <root>/KELDAR with its own Data folder: the stand-alone message first.
    makeDatabase(path(QStringLiteral("KELDAR/Data/MIRLE_db.sqlite")));
    {
        ScriptedPrompter prompter;
        // This time no Data folder exists beside the program folder. After one plain message, the
        // search falls back to the Data folder inside the program folder.
        TdmKeldar dm(prompter, {path(QStringLiteral("KELDAR")), {}});
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, MessageKind::Plain);
        EXPECT_EQ(prompter.shown[0].text,
                  QStringLiteral("MIRLE database not found. Running KELDAR stand-alone."));
        EXPECT_EQ(
            dm.databasePath(),
            QFileInfo(path(QStringLiteral("KELDAR/Data/MIRLE_db.sqlite"))).absoluteFilePath());
    }
    // parentFolder ignores a trailing separator, so '/opt/mirle/keldar/' gives '/opt/mirle'.
    EXPECT_EQ(TdmKeldar::parentFolder(QStringLiteral("/opt/mirle/keldar/")),
              QStringLiteral("/opt/mirle"));
}

TEST_F(DatabaseSearchTest, missingDatabaseShowsBothErrorsAndCreatesNoFile)
{
    QDir().mkpath(path(QStringLiteral("MIRLE/KELDAR")));
    const QString expected = path(QStringLiteral("MIRLE/KELDAR/Data/MIRLE_db.sqlite"));
    {
        ScriptedPrompter prompter;
        // When neither location holds the file, the constructor throws DatabaseNotFound after
        // three messages: the plain notice, an error naming the inner Data path it expected, and
        // the exit error.
        EXPECT_THROW(TdmKeldar(prompter, {path(QStringLiteral("MIRLE/KELDAR")), {}}),
                     DatabaseNotFound);
        ASSERT_EQ(prompter.shown.size(), 3u);
        EXPECT_EQ(prompter.shown[0].text,
                  QStringLiteral("MIRLE database not found. Running KELDAR stand-alone."));
        EXPECT_EQ(prompter.shown[1].kind, MessageKind::Error);
        EXPECT_EQ(prompter.shown[1].text, QStringLiteral("Database file '") + expected +
                                              QStringLiteral("' does not exist"));
        EXPECT_EQ(prompter.shown[2].kind, MessageKind::Error);
        EXPECT_EQ(prompter.shown[2].text,
                  QStringLiteral("You are not connected to a database, exiting Keldar !"));
    }
    {
        // A path given explicitly skips the search.
        ScriptedPrompter prompter;
        const QString named = path(QStringLiteral("elsewhere/my.sqlite"));
        // With an explicit path there is no search and no plain notice, only the two errors.
        EXPECT_THROW(TdmKeldar(prompter, {{}, named}), DatabaseNotFound);
        EXPECT_EQ(
            prompter.texts(),
            (std::vector<QString>{
                QStringLiteral("Database file '") + named + QStringLiteral("' does not exist"),
                QStringLiteral("You are not connected to a database, exiting Keldar !")}));
        EXPECT_FALSE(QFileInfo::exists(named));
    }
    // Looking for the database must not create the expected file or either Data folder.
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("MIRLE/Data"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("MIRLE/KELDAR/Data"))));
}

TEST_F(TdmKeldarTest, everyDataSetOpensOnTheSchema)
{
    const QStringList names = dm->dataSetNames();
    // These names are spot checks that dataSetNames includes tables, queries and copies. The loop
    // after them opens every listed data set on the freshly built schema.
    for (const char *name :
         {"tblProjects", "qryRuns", "tblSimulationParameters", "tblApplications",
          "qryWaterBodyLocationCombination", "qryInsertRuns", "tblApplicationsCopy"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }
    for (const QString &name : names) {
        DataSet &ds = dm->dataSet(name);
        EXPECT_NO_THROW(ds.open()) << name.toStdString();
        EXPECT_TRUE(ds.isOpen()) << name.toStdString();
    }
    // qryInsertRuns is closed, given qId = 7 and reopened. Its 23 columns match the
    // Runs-plus-LatEntryFile join that the schema test pins.
    dm->dataSet(QStringLiteral("qryInsertRuns")).close();
    dm->dataSet(QStringLiteral("qryInsertRuns")).setParam(QStringLiteral("qId"), 7);
    dm->dataSet(QStringLiteral("qryInsertRuns")).open();
    EXPECT_EQ(dm->dataSet(QStringLiteral("qryInsertRuns")).columnCount(), 23);
    EXPECT_EQ(dm->dataSet(QStringLiteral("qryInsertRuns")).columns().back().name,
              QStringLiteral("LatEntryFile"));
    // An unknown name throws instead of creating a new data set.
    EXPECT_THROW(dm->dataSet(QStringLiteral("tblNoSuchThing")), keldar::Error);
    // With every data set open, a range on a column that a query over the table leaves out
    // still reaches the data sets that show it.
    EXPECT_NO_THROW(dm->setRange(QStringLiteral("WaterBodies"), QStringLiteral("ConstWaterHeight"), 0, 10));
    DataSet &waterBodies = dm->dataSet(QStringLiteral("tblWaterBodies"));
    ASSERT_FALSE(waterBodies.isEmpty());
    waterBodies.edit();
    // 11 is outside the 0 to 10 range just set, so the edit is refused with FieldValueError and
    // then cancelled.
    EXPECT_THROW(waterBodies.setValue(QStringLiteral("ConstWaterHeight"), 11.0), FieldValueError);
    waterBodies.cancel();
}

TEST_F(TdmKeldarTest, runsOfAProjectAreThoseOfItsSubProjectsWithTheirDetails)
{
    DataSet &runs = dm->dataSet(QStringLiteral("qryRuns"));
    DataSet &params = dm->dataSet(QStringLiteral("tblSimulationParameters"));
    // Project 3's runs come from its sub-projects. params is a detail of runs and follows the
    // current run: moving to the second run narrows it to that run's single row, with thickness
    // 0.07.
    dm->openRunsOfProject(runs, 3);
    params.open();
    ASSERT_EQ(runs.recordCount(), 2);
    EXPECT_EQ(runs.text(QStringLiteral("RunID")), QStringLiteral("000000005"));
    EXPECT_DOUBLE_EQ(params.number(QStringLiteral("ThicknessSedimentOutput")), 0.05);
    runs.next();
    EXPECT_EQ(runs.text(QStringLiteral("RunID")), QStringLiteral("000000007"));
    EXPECT_EQ(params.recordCount(), 1);
    EXPECT_DOUBLE_EQ(params.number(QStringLiteral("ThicknessSedimentOutput")), 0.07);

    // A run edited through the query is written to Runs.
    runs.edit();
    runs.setValue(QStringLiteral("Selected"), QStringLiteral("No"));
    runs.post();
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Runs WHERE RunID = '000000007' AND Selected = 'No'")),
              1);

    // A detail insert takes the master's RunID.
    DataSet &segments = dm->dataSet(QStringLiteral("tblSegmentOutput"));
    // segments also follows the current run, so the inserted row gets RunID 000000007 without the
    // test setting it.
    segments.open();
    segments.insert();
    segments.setValue(QStringLiteral("SegmentNr"), 3);
    segments.post();
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM SegmentOutput WHERE RunID = '000000007' AND SegmentNr = 3")),
        1);

    // Project 4 has no runs, and the detail set empties along with its master.
    dm->openRunsOfProject(runs, 4);
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(params.isEmpty());
}

TEST_F(TdmKeldarTest, fieldsTakeWidthsAndRangesFromTheCatalogue)
{
    DataSet &locations = dm->dataSet(QStringLiteral("tblLocations"));
    locations.open();
    locations.edit();
    try {
        // Latitude 90.5 exceeds the catalogue's maximum of 90. It is rejected with the range in
        // the message, and the stored 52.5 stays.
        locations.setValue(QStringLiteral("Latitude"), 90.5);
        ADD_FAILURE() << "90.5 accepted";
    } catch (const FieldValueError &e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral(
                "90.5 is not a valid value for field 'Latitude'. The allowed range is -90 to 90"));
    }
    EXPECT_DOUBLE_EQ(locations.number(QStringLiteral("Latitude")), 52.5);
    // Altitude's bounds are inclusive: -400 and 8884 are both accepted, and 9000 is not.
    locations.setValue(QStringLiteral("Altitude"), -400);
    locations.setValue(QStringLiteral("Altitude"), 8884);
    EXPECT_THROW(locations.setValue(QStringLiteral("Altitude"), 9000), FieldValueError);
    // Ranges set at run time reach every data set over the table.
    dm->setRange(QStringLiteral("Locations"), QStringLiteral("Seepage"), 0, 10);
    EXPECT_THROW(locations.setValue(QStringLiteral("Seepage"), 10.5), FieldValueError);
    locations.cancel();
    DataSet &loop = dm->dataSet(QStringLiteral("tblLocationsLoop"));
    // tblLocationsLoop is opened only after the range was set, yet -1 is still refused because it
    // falls below 0.
    loop.open();
    loop.edit();
    EXPECT_THROW(loop.setValue(QStringLiteral("Seepage"), -1), FieldValueError);
    loop.cancel();

    DataSet &maps = dm->dataSet(QStringLiteral("tblKeldarMap"));
    maps.open();
    maps.edit();
    // Name takes 20 characters. A 21-character value is cut to its first 20 rather than raising an
    // error.
    maps.setValue(QStringLiteral("Name"), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(maps.text(QStringLiteral("Name")), QStringLiteral("12345678901234567890"));
    maps.setValue(QStringLiteral("Name"), QStringLiteral("12345678901234567890X"));
    EXPECT_EQ(maps.text(QStringLiteral("Name")), QStringLiteral("12345678901234567890"));
    maps.post();
    // Focus was never set and reads false after post.
    EXPECT_FALSE(maps.boolean(QStringLiteral("Focus")));
}

TEST_F(TdmKeldarTest, copyRecordFieldsClearsProtectionAndRoundsSmallFloats)
{
    DataSet &locations = dm->dataSet(QStringLiteral("tblLocations"));
    locations.open();
    // CloneTable gives a separate data set holding a copy of the single locked record in
    // locations.
    auto source = dm->CloneTable(locations);
    ASSERT_EQ(source->recordCount(), 1);
    EXPECT_TRUE(source->boolean(QStringLiteral("Locked")));
    locations.insert();
    ASSERT_TRUE(dm->CopyRecordFields(*source, locations));
    // The copied row gets its own LocationCode before post.
    locations.setValue(QStringLiteral("LocationCode"), QStringLiteral("c_1_D1"));
    locations.post();
    // The copy clears the protection flag Locked but takes the other values from the source.
    EXPECT_FALSE(locations.boolean(QStringLiteral("Locked")));
    EXPECT_EQ(locations.text(QStringLiteral("Name")), QStringLiteral("Ditch one"));
    EXPECT_DOUBLE_EQ(locations.number(QStringLiteral("Latitude")), 52.5); // above -90: as is
    EXPECT_DOUBLE_EQ(locations.number(QStringLiteral("Seepage")),
                     -3.1234567889); // not above 0: rounded
    // The database row confirms that Locked = 0 was stored, not only shown; a successful copy
    // shows no message.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Locations WHERE LocationCode = 'c_1_D1' AND Locked = 0")),
              1);
    EXPECT_TRUE(prompter.shown.empty());

    // A target with fewer columns: one error message and false.
    DataSet &sediments = dm->dataSet(QStringLiteral("tblSediment"));
    sediments.open();
    sediments.insert();
    // tblSediment has fewer columns than the source, so the copy is refused with one error message
    // and returns false. The insert is then cancelled so no half-filled row is posted.
    EXPECT_FALSE(dm->CopyRecordFields(*source, sediments));
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    sediments.cancel();
}

TEST_F(TdmKeldarTest, runQueryReportsAFailingStatement)
{
    DataSet &query = dm->dataSet(QStringLiteral("qryRunsCheck"));
    // RunQuery joins the given lines into one statement and binds named parameters from the map,
    // here p = 9. On success it leaves the data set open on the result.
    EXPECT_TRUE(dm->RunQuery(
        query, {QStringLiteral("SELECT * FROM Runs"), QStringLiteral("WHERE ProjectID = :p")},
        {{QStringLiteral("p"), 9}}));
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_TRUE(prompter.shown.empty());
    // A failing statement leaves the data set closed and shows 'Error in Query' and then the
    // statement, its lines joined by newlines.
    EXPECT_FALSE(dm->RunQuery(query, {QStringLiteral("SELECT * FROM"), QStringLiteral("Nowhere")}));
    EXPECT_FALSE(query.isOpen());
    EXPECT_EQ(prompter.texts(), (std::vector<QString>{QStringLiteral("Error in Query"),
                                                      QStringLiteral("SELECT * FROM\nNowhere")}));
}

TEST_F(TdmKeldarTest, runProjectPathIsEmptyForAnOrphanRunAndMovesNothing)
{
    DataSet &projects = dm->dataSet(QStringLiteral("tblProjects"));
    projects.open();
    projects.last();
    DataSet &runs = dm->dataSet(QStringLiteral("qryRuns"));
    // GetRunProjectPath reads the project of the current run, so with runs not yet opened it is
    // empty. With the first run current it gives that project's path.
    EXPECT_EQ(dm->GetRunProjectPath(), QString());
    EXPECT_TRUE(dm->RunQuery(runs, {QStringLiteral("SELECT * FROM Runs ORDER BY RunID")}));
    EXPECT_EQ(dm->GetRunProjectPath(), QStringLiteral("C:/MirleProjects/Alpha"));
    ASSERT_TRUE(runs.locate(QStringLiteral("RunID"), QStringLiteral("000000011")));
    // Run 000000011 has no matching project, so the path is empty, and the projects data set stays
    // on its last record, index 2.
    EXPECT_EQ(dm->GetRunProjectPath(), QString());
    EXPECT_EQ(projects.currentIndex(), 2);
    // GetProjectPath looks a project up by id and gives empty text for an unknown id. None of
    // these lookups shows a message.
    EXPECT_EQ(dm->GetProjectPath(7), QStringLiteral("/home/u/MirleProjects/Alpha"));
    EXPECT_EQ(dm->GetProjectPath(42), QString());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(TdmKeldarTest, driftLookupsAndTheirEdgeCases)
{
    // Codes come back in the table's stored order.
    EXPECT_EQ(dm->WaterBodyCodes(),
              (QStringList{QStringLiteral("FOCUS_STREAM"), QStringLiteral("FOCUS_DITCH"),
                           QStringLiteral("FOCUS_POND")}));
    // The code is found regardless of case, and the result carries the stored spelling. An unknown
    // code gives an empty optional, and qryWaterBodyType is left closed afterwards.
    const auto ditch = dm->WaterBodyInfo(QStringLiteral("focus_ditch"));
    ASSERT_TRUE(ditch.has_value());
    EXPECT_EQ(ditch->WaterBodyCode, QStringLiteral("FOCUS_DITCH"));
    EXPECT_EQ(ditch->TotalLength, 100);
    EXPECT_DOUBLE_EQ(ditch->DistanceBankWater, 0.5);
    EXPECT_EQ(dm->WaterBodyInfo(QStringLiteral("FOCUS_POND"))->SegmentLength, 30);
    EXPECT_FALSE(dm->WaterBodyInfo(QStringLiteral("NOWHERE")).has_value());
    EXPECT_FALSE(dm->dataSet(QStringLiteral("qryWaterBodyType")).isOpen());

    const RegressionCoefficients seven = dm->RegressionParameters(7, 3);
    EXPECT_DOUBLE_EQ(seven.A, 1.1);
    EXPECT_DOUBLE_EQ(seven.E, 15);
    EXPECT_DOUBLE_EQ(dm->RegressionParameters(1, 3).D, 2.4);
    // An unmatched pair of arguments, 1 and 4 here, gives all coefficients as zero, so their sum
    // is 0.
    const RegressionCoefficients none = dm->RegressionParameters(1, 4);
    EXPECT_EQ(none.A + none.B + none.C + none.D + none.E, 0.0);

    // CropList(false) gives two crops, and CropList(true) gives all three, with the extra one
    // last.
    const auto some = dm->CropList(false);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].CropCode, QStringLiteral("Cereals"));
    EXPECT_EQ(some[1].CropCode, QStringLiteral("Maize"));
    EXPECT_EQ(dm->CropList(true).size(), 3u);
    EXPECT_EQ(dm->CropList(true)[2].CropCode, QStringLiteral("Vines"));

    EXPECT_EQ(dm->MitigationList(),
              (QStringList{QStringLiteral("No mitigation"), QStringLiteral("5 m buffer")}));
    // DriftPercentage gives 90 for 1 and 0 for 8.
    EXPECT_EQ(dm->DriftPercentage(1), 90);
    EXPECT_EQ(dm->DriftPercentage(8), 0);
}

TEST_F(TdmKeldarTest, servicesOpenCloseAndPost)
{
    DataSet &maps = dm->dataSet(QStringLiteral("tblCompareProjects"));
    // A filter on Focus = 1 keeps one of the two rows. OpenUnfiltered drops the filter and shows
    // both.
    maps.setFilter({{QStringLiteral("Focus"), 1}});
    maps.setFiltered(true);
    maps.open();
    EXPECT_EQ(maps.recordCount(), 1);
    dm->OpenUnfiltered(maps);
    EXPECT_FALSE(maps.isFiltered());
    EXPECT_EQ(maps.recordCount(), 2);
    // SetFloatField returns false instead of throwing, both on a data set that is not open and,
    // below, for Latitude 91, which is outside its range.
    EXPECT_TRUE(dm->SetFloatField(dm->dataSet(QStringLiteral("tblLocations")),
                                  QStringLiteral("Seepage"), 1.0) == false);
    DataSet &locations = dm->dataSet(QStringLiteral("tblLocations"));
    locations.open();
    EXPECT_TRUE(dm->SetFloatField(locations, QStringLiteral("Seepage"), 1.25));
    EXPECT_FALSE(dm->SetFloatField(locations, QStringLiteral("Latitude"), 91));
    // PostIfEditing writes the accepted 1.25, which the count then finds in the file.
    dm->PostIfEditing(locations);
    EXPECT_FALSE(locations.isEditing());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Locations WHERE Seepage = 1.25")), 1);
    // CloseIfOpen can be called twice; the second call finds the set closed and does nothing.
    dm->CloseIfOpen(locations);
    dm->CloseIfOpen(locations);
    EXPECT_FALSE(locations.isOpen());
    {
        // GuardSuspension turns guards off for its scope and turns them back on when destroyed.
        GuardSuspension off(dm->state());
        EXPECT_FALSE(dm->state().guardsActive());
    }
    EXPECT_TRUE(dm->state().guardsActive());
}

TEST_F(TdmKeldarTest, openDataSetsHoldNoLockOnTheFile)
{
    // The Mirle shell writes to the file while the program keeps its data sets.
    dm->dataSet(QStringLiteral("tblProjects")).open();
    dm->openRunsOfProject(dm->dataSet(QStringLiteral("qryRuns")), 3);
    dm->WaterBodyInfo(QStringLiteral("FOCUS_DITCH"));
    {
        // A second connection updates Projects while data sets, a run query and a lookup are open
        // on the module's connection. The update must succeed, so none of them holds a lock that
        // blocks a writer.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-writer"));
        other.setDatabaseName(dm->databasePath());
        ASSERT_TRUE(other.open());
        EXPECT_NO_THROW(sql::run(
            other, QStringLiteral("UPDATE Projects SET Name = 'Shell' WHERE ProjectID = 9")));
        other.close();
    }
    // The handle went out of scope before removeDatabase, so the connection is no longer in use
    // when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE Name = 'Shell'")), 1);
}

TEST_F(DatabaseSearchTest, namedDatabaseMayHoldBlanksAndUriCharacters)
{
    // The folder and file names contain spaces, '#', '?' and '%20'. These characters mean
    // something in a URI, so the file must be opened under exactly this name.
    const QString named = path(QStringLiteral("my data #1?/MIRLE db%20.sqlite"));
    makeDatabase(named);
    ScriptedPrompter prompter;
    TdmKeldar dm(prompter, {{}, named});
    EXPECT_TRUE(prompter.shown.empty());
    DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    maps.open();
    EXPECT_EQ(maps.recordCount(), 2);
    // No folder named after the part before '#' may appear, which would show the name was cut
    // there.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("my data "))));
}

TEST_F(DatabaseSearchTest, aDatabaseThatCannotBeUsedSaysWhatIsWrong)
{
    const QString good = path(QStringLiteral("good.sqlite"));
    makeDatabase(good);
    const QByteArray bytes = keldar::test::readAll(good);
    // The file must be longer than 8192 bytes, so the truncated and corrupt cases keep the first
    // 4096 bytes and still have more after them to change.
    ASSERT_GT(bytes.size(), 8192);
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *message;
    };
    QByteArray scrambled = bytes;
    // From offset 4096 on, every seventh byte is overwritten with one fixed value, and the start
    // of the file is left as it was.
    for (qsizetype i = 4096; i < scrambled.size(); i += 7) {
        scrambled[i] = char(0xA5);
    }
    const Case cases[] = {
        {"empty", QByteArray(), "is empty: it holds no tables"},
        {"text", QByteArray("Project;Run\r\nAlpha;1\r\n").repeated(40), "is not a database"},
        {"random", QByteArray(5000, '\x93'), "is not a database"},
        {"truncated", bytes.left(4096 + 100), "is damaged"},
        {"corrupt", scrambled, "is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file, and the checks require a DbError whose message names that
        // file and says what is wrong, not a missing table.
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        keldar::test::writeAll(file, c.content);
        ScriptedPrompter prompter;
        try {
            TdmKeldar dm(prompter, {{}, file});
            ADD_FAILURE() << "the database opened";
        } catch (const keldar::DbError &error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message))) << error.what();
            EXPECT_TRUE(error.message().contains(file)) << error.what();
            EXPECT_FALSE(error.message().contains(QStringLiteral("does not exist in the database")))
                << error.what();
        }
    }

    // Another program holds the whole file.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                       QStringLiteral("locking-program"));
        other.setDatabaseName(good);
        ASSERT_TRUE(other.open());
        // EXCLUSIVE locking mode keeps locks once taken, and BEGIN EXCLUSIVE takes the lock at
        // once, so the constructor cannot even read the file.
        sql::run(other, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        sql::run(other, QStringLiteral("BEGIN EXCLUSIVE"));
        ScriptedPrompter prompter;
        try {
            TdmKeldar dm(prompter, {{}, good});
            ADD_FAILURE() << "the locked database opened";
        } catch (const keldar::DbError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("is locked by another program")))
                << error.what();
        }
        // The rollback and close release the lock before the connection is removed.
        sql::run(other, QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locking-program"));
}
