/*
 * Runs the projects and runs commands against a new SQLite file in a temporary folder, built from
 * the schema and the small.sql fixture. The tests check the plain-text table, the JSON form, the
 * exit codes and the error text. Each command goes through run, which clears both captured streams
 * and puts the --database option first. As a result, out and err hold only the output of the last
 * command.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;

namespace {

// Each test gets its own database file in the temporary folder, filled before the test body
// starts.
class ProjectsCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        database = path(QStringLiteral("db.sqlite"));
        // The callback fills the new file in order: schema first, then the fixture script, whose
        // inserts need the tables to exist.
        keldar::db::createDatabaseFile(database, [](QSqlDatabase &db) {
            keldar::db::createSchema(db);
            keldar::db::executeScript(db,
                                      QString::fromUtf8(keldar::test::readAll(keldar::test::fixture(
                                          QStringLiteral("database/small.sql")))),
                                      QStringLiteral("test fixture"));
        });
    }

    int run(const QStringList &args)
    {
        // Clearing both streams stops an assertion from matching text left by an earlier command
        // of the same test.
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    QString database;
    std::ostringstream out, err;
};

} // namespace

TEST_F(ProjectsCommandTest, listsProjects)
{
    // Streaming err into the assertion shows the command's message when the exit code is wrong.
    ASSERT_EQ(run({QStringLiteral("projects")}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "MapID  Name   Description       ModificationDate  Focus\n"
                         "3      Alpha  Two sub-projects                    No\n"
                         "4      Empty  No links                            Yes\n");
    // The JSON array keeps the order of the table, so index 1 is Empty. Its MapID comes out as the
    // number 4 and its Focus as a boolean, not as the Yes printed in the table.
    ASSERT_EQ(run({QStringLiteral("projects"), QStringLiteral("--json")}), ExitOk);
    const QJsonArray projects =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[1].toObject()[QStringLiteral("Name")].toString(), QStringLiteral("Empty"));
    EXPECT_TRUE(projects[1].toObject()[QStringLiteral("Focus")].toBool());
    EXPECT_EQ(projects[1].toObject()[QStringLiteral("MapID")], QJsonValue(4));
}

TEST_F(ProjectsCommandTest, listsTheRunsOfTheLinkedSubProjectsOnly)
{
    // The project is named alpha here and Alpha below, and both succeed, so the lookup ignores
    // letter case. Only the runs of the sub-projects linked to it are listed.
    ASSERT_EQ(run({QStringLiteral("runs"), QStringLiteral("alpha")}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "RunID      Name  LocationCode  WaterbodyCode  Selected  RunResults\n"
                         "000000005  Run5  D1            FOCUS_POND     No        Not available\n"
                         "000000007  Run7  D1            FOCUS_DITCH    Yes       Available\n");
    ASSERT_EQ(run({QStringLiteral("runs"), QStringLiteral("Alpha"), QStringLiteral("--json")}),
              ExitOk);
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].toObject()[QStringLiteral("RunID")].toString(), QStringLiteral("000000005"));

    // A project without linked runs still prints the header, and the column gaps shrink to fit the
    // header words alone.
    ASSERT_EQ(run({QStringLiteral("runs"), QStringLiteral("Empty")}), ExitOk);
    EXPECT_EQ(out.str(), "RunID  Name  LocationCode  WaterbodyCode  Selected  RunResults\n");
    // An unknown project name is an error of the command, while a missing name is a usage error.
    EXPECT_EQ(run({QStringLiteral("runs"), QStringLiteral("Nothing")}), ExitError);
    EXPECT_NE(err.str().find("there is no project named 'Nothing'"), std::string::npos);
    EXPECT_EQ(run({QStringLiteral("runs")}), ExitUsage);
}

TEST_F(ProjectsCommandTest, missingDatabaseIsReportedAndNotCreated)
{
    // The folder in this path does not exist. The test checks that the command writes two prefixed
    // lines to standard error, nothing to standard output, and does not make the file.
    database = path(QStringLiteral("none/MIRLE_db.sqlite"));
    EXPECT_EQ(run({QStringLiteral("projects")}), ExitError);
    EXPECT_EQ(err.str(), "keldar projects: Database file '" + database.toStdString() +
                             "' does not exist\n"
                             "keldar projects: You are not connected to a database, exiting Keldar !\n");
    EXPECT_TRUE(out.str().empty());
    EXPECT_FALSE(QFileInfo::exists(database));
}
