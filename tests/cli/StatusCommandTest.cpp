/*
 * Tests the command line's "status" command against a temporary project tree and a SQLite
 * database. SetUp copies fixture result files for two runs of the Alpha project into its run-files
 * folder, then builds the database from the schema and a rules script whose @ROOT@ placeholder is
 * replaced by the temporary root. Each test calls run(), which resets both captured streams and
 * passes the database path before the command's own arguments. execute() edits rows directly to
 * set up odd cases. The tests then check printed and stored statuses, refused command lines, a run
 * whose identifier cannot name a file, a missing project folder and a named pipe.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sstream>

using namespace keldar::cli;

namespace {

class StatusCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Project folders in the fixture database resolve under this root, because SetUp
        // substitutes it for @ROOT@ in the rules script.
        root = path(QStringLiteral("root"));
        const QString runFolder = root + QStringLiteral("/Alpha/keldar/");
        QDir().mkpath(runFolder);
        // Only runs 10 and 11 get result files, so the third run, 000000012, is expected to come
        // out as "Not available".
        for (const char *name :
             {"000000010.sum", "000000010.err", "000000011.sum", "000000011.err"}) {
            const QString file = QString::fromLatin1(name);
            keldar::test::writeAll(runFolder + file, keldar::test::readAll(keldar::test::fixture(
                                                         QStringLiteral("rules/status/") + file)));
        }
        database = path(QStringLiteral("db.sqlite"));
        // The script text is read as UTF-8 and the placeholder is replaced before any SQL runs, so
        // stored paths point into the temporary folder.
        const QString script =
            QString::fromUtf8(
                keldar::test::readAll(keldar::test::fixture(QStringLiteral("rules/rules.sql"))))
                .replace(QStringLiteral("@ROOT@"), root);
        // The callback gets the new connection: the schema is created first, and the fixture
        // script then runs on the same connection.
        keldar::db::createDatabaseFile(database, [&script](QSqlDatabase &db) {
            keldar::db::createSchema(db);
            keldar::db::executeScript(db, script, QStringLiteral("rules fixture"));
        });
    }

    int run(const QStringList &args)
    {
        // Both streams are cleared so that each call's output is checked on its own and not mixed
        // with earlier calls.
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    /// Runs a statement on the test database through a connection of its own.
    void execute(const QString &statement)
    {
        // A named connection of its own keeps it apart from the default one. The inner block
        // destroys the QSqlDatabase handle before removeDatabase, which Qt expects when a
        // connection is removed.
        const QString name = QStringLiteral("status-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            keldar::db::sql::run(db, statement);
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString root, database;
    std::ostringstream out, err;
};

} // namespace

TEST_F(StatusCommandTest, updatesAndListsTheStatusOfEveryRunOfAProject)
{
    // The project is given in lower case and still found, so the name lookup here does not depend
    // on case.
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("alpha")}), ExitOk) << err.str();
    // One line per run, in run order, with the identifier and status separated by a tab.
    EXPECT_EQ(out.str(), "000000010\tAvailable\n"
                         "000000011\tError\n"
                         "000000012\tNot available\n");
    EXPECT_EQ(err.str(), "");

    // The statuses are stored: the project list of runs shows them.
    ASSERT_EQ(run({QStringLiteral("runs"), QStringLiteral("Alpha"), QStringLiteral("--json")}),
              ExitOk);
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 3);
    // The third stored run is 000000012, which has no files, so "runs" shows the status that
    // "status" just wrote.
    EXPECT_EQ(runs[2].toObject()[QStringLiteral("RunResults")].toString(),
              QStringLiteral("Not available"));

    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("Alpha"), QStringLiteral("--json")}),
              ExitOk);
    const QJsonArray listed = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(listed.size(), 3);
    // Each JSON entry holds exactly the two keys RunID and RunResults.
    EXPECT_EQ(listed[1].toObject(),
              (QJsonObject{{QStringLiteral("RunID"), QStringLiteral("000000011")},
                           {QStringLiteral("RunResults"), QStringLiteral("Error")}}));
}

TEST_F(StatusCommandTest, unknownProjectsAndBadCommandLinesAreRefused)
{
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("Nothing")}), ExitError);
    EXPECT_NE(err.str().find("there is no project named 'Nothing'"), std::string::npos);
    EXPECT_EQ(out.str(), "");
    // A missing project name and an unknown option both give the usage exit code, not the error
    // code.
    EXPECT_EQ(run({QStringLiteral("status")}), ExitUsage);
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("Alpha"), QStringLiteral("--all")}),
              ExitUsage);
}

TEST_F(StatusCommandTest, aRunThatCannotNameAFileKeepsItsStatusAndTheOthersGoOn)
{
    // Run 10's stored status is made wrong on purpose, so the output can show it being recomputed
    // from its files to "Available".
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Error' WHERE RunID = '000000010'"));
    // Run 12 is renamed to an identifier with a quote. It cannot become a file name, so its stored
    // "Available" has to survive unchanged.
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available', RunID = 'x\"y' "
                           "WHERE RunID = '000000012'"));
    // The bad run makes the exit code an error, but the other runs are still listed and updated.
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("Alpha")}), ExitError);
    EXPECT_NE(err.str().find("The run identifier 'x\"y' cannot be used as a file name"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "000000010\tAvailable\n"
                         "000000011\tError\n"
                         "x\"y\tAvailable\n");
}

TEST_F(StatusCommandTest, aMissingProjectFolderIsAnErrorThatChangesNoStatus)
{
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("Alpha")}), ExitOk) << err.str();
    // The project folder is renamed away and then back, to show that the failed call left the
    // stored status of the first run as it was.
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/Alpha"), root + QStringLiteral("/Gone")));
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("Alpha")}), ExitError);
    EXPECT_NE(err.str().find("Unable to find the project directory"), std::string::npos)
        << err.str();
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/Gone"), root + QStringLiteral("/Alpha")));
    ASSERT_EQ(run({QStringLiteral("runs"), QStringLiteral("Alpha"), QStringLiteral("--json")}),
              ExitOk);
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].toObject()[QStringLiteral("RunResults")].toString(),
              QStringLiteral("Available"));
}

TEST_F(StatusCommandTest, aPipeInPlaceOfAnOutputFileIsRefusedInsteadOfWaitedFor)
{
    // A FIFO sits where run 12's error file would be. Opening it for reading would block until a
    // writer appears, so the command has to check the file type first.
    const QString pipe = root + QStringLiteral("/Alpha/keldar/000000012.err");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("Alpha")}), ExitError);
    EXPECT_NE(err.str().find("is not a regular file"), std::string::npos) << err.str();
}
