/*
 * Checks the report command on a database built from the schema, the reference data and a runs
 * fixture whose @PROJECTS@ marker is replaced by the temporary projects folder. Run 12 has its
 * summary file copied into projects/Alpha/keldar; RunIDs 13, 14 and 99 are the failing cases.
 * storedTexts reads the KeldarSummaryFile table on a separate connection to check what the command
 * stored and that failures leave it as it was.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "core/shell/TextFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;
using keldar::test::fixture;

namespace {

class ReportCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        projects = path(QStringLiteral("projects"));
        database = path(QStringLiteral("db.sqlite"));
        // The projects path goes into the fixture with backslashes, so a path such as
        // /tmp/x/projects is inserted as \tmp\x\projects.
        const QString runs =
            QString::fromUtf8(
                keldar::test::readAll(fixture(QStringLiteral("wiring/report-runs.sql"))))
                .replace(QStringLiteral("@PROJECTS@"),
                         QString(projects).replace(QLatin1Char('/'), QLatin1Char('\\')));
        keldar::db::createDatabaseFile(database, [&runs](QSqlDatabase &db) {
            keldar::db::createSchema(db);
            keldar::db::loadReferenceData(db);
            keldar::db::executeScript(db, runs, QStringLiteral("report runs"));
        });
        const QString folder = projects + QStringLiteral("/Alpha/keldar");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Only run 12 gets a .sum file; run 13 is expected to fail for want of one.
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("report/drainage/000000012.sum")),
                                folder + QStringLiteral("/000000012.sum")));
    }

    int run(const QStringList &args)
    {
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    /// The texts of the report store, read on a connection of the test's own.
    QStringList storedTexts()
    {
        QStringList texts;
        {
            // The connection lives only inside this block so that removeDatabase afterwards finds
            // it no longer in use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reportCheck"));
            db.setDatabaseName(database);
            EXPECT_TRUE(db.open());
            QSqlQuery query(QStringLiteral("SELECT SummaryText FROM KeldarSummaryFile ORDER BY ID"),
                            db);
            while (query.next()) {
                texts << query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reportCheck"));
        return texts;
    }

    QString projects, database;
    std::ostringstream out, err;
};

} // namespace

TEST_F(ReportCommandTest, printsTheReportAsUtf8WithLineFeedsAndStoresIt)
{
    ASSERT_EQ(run({QStringLiteral("report"), QStringLiteral("12")}), ExitOk) << err.str();
    EXPECT_EQ(err.str(), "");
    // The expected report is read as Windows-1252, and the path written into the fixture is
    // replaced by the temporary projects folder.
    QStringList expected =
        keldar::shell::readTextLines(fixture(QStringLiteral("report/drainage/expected-report.txt")),
                                     keldar::shell::TextEncoding::Windows1252);
    expected.replaceInStrings(QStringLiteral("/home/user/MirleProjects/Alpha"),
                              projects + QStringLiteral("/Alpha"));
    // Standard output is the expected lines joined with line feeds plus one final line feed, with
    // no carriage return anywhere.
    EXPECT_EQ(out.str(), (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
    // The micro sign as UTF-8.
    EXPECT_NE(out.str().find("* Actual concentrations in water layer in \xC2\xB5g.L-1\n"),
              std::string::npos);
    // The store keeps one text per report, with CR LF line ends and no final line end, unlike the
    // printed output.
    EXPECT_EQ(storedTexts(), QStringList{expected.join(QStringLiteral("\r\n"))});
}

TEST_F(ReportCommandTest, failuresGoToStandardErrorAndKeepTheStore)
{
    const QStringList before = storedTexts();
    // The fixture already holds two stored texts, which must be unchanged after the failures
    // below.
    ASSERT_EQ(before.size(), 2);

    // Each failure prints one prefixed message on standard error and nothing on standard output.
    // Run 13 has no .sum file, 99 is no run, and 14 has an empty project directory.
    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("13")}), ExitError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "keldar report: Internal error: run is not a Keldar run\n"
                         "or cannot find 13.sum file\n");

    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("99")}), ExitError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "keldar report: There is no run with RunID '99'.\n");

    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("14")}), ExitError);
    EXPECT_EQ(err.str(), "keldar report: Unable to find the project directory : \n");

    EXPECT_EQ(storedTexts(), before);

    // A missing RunID, two RunIDs and an unknown option are all usage errors and print nothing to
    // standard output.
    EXPECT_EQ(run({QStringLiteral("report")}), ExitUsage);
    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("12"), QStringLiteral("13")}),
              ExitUsage);
    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("--bogus"), QStringLiteral("12")}),
              ExitUsage);
    EXPECT_EQ(out.str(), "");
}
