/*
 * Builds a SQLite database from the watercourse fixture script and loads run 12 from it. It loads
 * both by keys and from the database module's current run, and each time checks that the .txw and
 * .met files match the same golden copies that the in-memory fixtures produce. It also checks that
 * rows missing for a run leave their fields empty, while a run id with no row at all throws.
 */
#include "core/txw/RunInputLoader.h"

#include "core/database/DatabaseSetup.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/txw/GoldenFile.h"
#include "core/txw/MeteoFileWriter.h"
#include "core/txw/TKeldarExportFiles.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QSqlDatabase>
#include <gtest/gtest.h>

using namespace keldar;
using namespace keldar::txw;
using keldar::test::ScriptedPrompter;

namespace {

/// A database file holding the watercourse run's rows, with its sub-project in a temporary
/// folder that has its run-files folder.
class LoaderTest : public keldar::test::TempDirTest
{
protected:
    // The QSqlDatabase handle lives in an inner scope and is closed before removeDatabase, so no
    // handle uses the connection when it is removed. The tests then reopen the file through
    // TdmKeldar.
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(runFilesFolder()));
        const QString connection = QStringLiteral("txw-loader-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(databaseFile());
            ASSERT_TRUE(db.open());
            db::createSchema(db);
            QString script = QString::fromUtf8(keldar::test::readAll(
                keldar::test::fixture(QStringLiteral("txw/watercourse/fixture.sql"))));
            // The script's <PROJECT> placeholder becomes a path inside the temporary folder, which
            // puts the run-files folder at project/keldar, as expectWatercourseFiles checks.
            script.replace(QStringLiteral("<PROJECT>"), path(QStringLiteral("project")));
            db::executeScript(db, script, QStringLiteral("fixture"));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    QString databaseFile() const { return path(QStringLiteral("db.sqlite")); }
    QString runFilesFolder() const { return path(QStringLiteral("project/keldar")); }

    // A fixed clock and fixed month names keep the headers of the written files equal to the
    // golden copies.
    static ExportEnvironment fixedEnvironment()
    {
        ExportEnvironment env;
        env.now = QDateTime(QDate(2004, 1, 5), QTime(13, 7));
        env.monthName = [](int) { return QStringLiteral("Jan"); };
        return env;
    }

    void expectWatercourseFiles(const RunInput &input)
    {
        EXPECT_EQ(input.runFilesFolder, runFilesFolder());
        ScriptedPrompter prompter;
        TKeldarExportFiles writer(prompter, fixedEnvironment());
        ASSERT_TRUE(writer.WriteInputFile(input));
        EXPECT_TRUE(prompter.shown.empty());
        // The comparison replaces the run-files folder with <DIR>, so the temporary path written
        // into the file does not matter.
        keldar::txw::test::expectGolden(
            keldar::test::readAll(runFilesFolder() + QStringLiteral("/000000012.txw")),
            runFilesFolder(), QStringLiteral("txw/watercourse/000000012.txw"));
        ASSERT_TRUE(WriteMeteoDataFile(input, QDate(2004, 1, 5)));
        keldar::txw::test::expectGolden(
            keldar::test::readAll(runFilesFolder() + QStringLiteral("/D1_Lanna.met")),
            runFilesFolder(), QStringLiteral("txw/meteo/D1_Lanna.met"));
    }
};

TEST_F(LoaderTest, rowsOfTheDatabaseGiveTheGoldenFiles)
{
    ScriptedPrompter prompter;
    db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, databaseFile()});
    expectWatercourseFiles(LoadRunInput(
        dm.database(), RunInputKeys{QStringLiteral("12"), QStringLiteral("Demo"), {}}));
}

TEST_F(LoaderTest, currentRunOfTheDatabaseModule)
{
    ScriptedPrompter prompter;
    db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, databaseFile()});
    dm.OpenUnfiltered(dm.dataSet(QStringLiteral("tblKeldarMap")));
    // After the map table is opened unfiltered and the runs of project 1 are opened, the current
    // run is run 12 of project Demo, as checked below.
    dm.openRunsOfProject(dm.dataSet(QStringLiteral("qryRuns")), 1);
    const RunInput input = LoadCurrentRunInput(dm);
    EXPECT_EQ(input.run.RunID, QStringLiteral("12"));
    EXPECT_EQ(input.projectName, QStringLiteral("Demo"));
    expectWatercourseFiles(input);
}

TEST_F(LoaderTest, missingRecordsStayEmpty)
{
    ScriptedPrompter prompter;
    db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, databaseFile()});
    // Run 13 has a row, but several rows it refers to do not. Those optional fields come back
    // empty instead of failing the load, while the high-Koc sediment with its single 27-segment
    // layer still loads.
    const RunInput decoy = LoadRunInput(dm.database(), RunInputKeys{QStringLiteral("13"), {}, {}});
    EXPECT_TRUE(decoy.run.Locked);
    EXPECT_FALSE(decoy.waterBody.has_value()); // FOCUS_POND is not in this database
    EXPECT_FALSE(decoy.hydrologyPond.has_value());
    EXPECT_FALSE(decoy.scheme.has_value());
    EXPECT_FALSE(decoy.substance.has_value());
    EXPECT_TRUE(decoy.runFilesFolder.isEmpty());
    EXPECT_EQ(decoy.initialConcSediment.size(), 1u);
    ASSERT_TRUE(decoy.highKocSediment.has_value());
    EXPECT_EQ(decoy.highKocSediment->layers.size(), 1u);
    EXPECT_EQ(decoy.highKocSediment->layers[0].NumberOfSegments, 27);
    // Only a run id that has no row at all makes the loader throw Error.
    EXPECT_THROW(LoadRunInput(dm.database(), RunInputKeys{QStringLiteral("99"), {}, {}}), Error);
}

} // namespace
