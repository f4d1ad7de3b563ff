/*
 * Runs ReportService against a real database file built for each test from the schema, the
 * reference data and a fixture SQL script of runs. The script's @PROJECTS@ marker becomes the
 * temporary projects folder, so run records point into the temporary directory. The tests read a
 * run's source facts and build the report from a summary file placed in the project. Through
 * storedRecords they check that the check.KeldarSummaryFile table holds exactly one record after a
 * success and is left unchanged after any failure.
 */
#include "core/report/ReportService.h"

#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/shell/TextFiles.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <memory>

using namespace keldar::report;
using keldar::test::fixture;

namespace {

class ReportServiceTest : public keldar::test::TempDirTest
{
protected:
    // The base SetUp runs first because path() depends on the temporary directory it creates. The
    // database file is fully written before TdmKeldar opens it. The service is built last from
    // *dm, and since it is declared after dm it is destroyed before dm.
    void SetUp() override
    {
        TempDirTest::SetUp();
        projects = path(QStringLiteral("projects"));
        const QString file = path(QStringLiteral("MIRLE_db.sqlite"));
        // The folder goes into the script with backslashes, yet the tests expect readSource to
        // return projectFolder with forward slashes (projects + "/Alpha").
        const QString runs =
            QString::fromUtf8(
                keldar::test::readAll(fixture(QStringLiteral("wiring/report-runs.sql"))))
                .replace(QStringLiteral("@PROJECTS@"),
                         QString(projects).replace(QLatin1Char('/'), QLatin1Char('\\')));
        keldar::db::createDatabaseFile(file, [&runs](QSqlDatabase &db) {
            keldar::db::createSchema(db);
            keldar::db::loadReferenceData(db);
            keldar::db::executeScript(db, runs, QStringLiteral("report runs"));
        });
        dm = std::make_unique<keldar::db::TdmKeldar>(prompter,
                                                     keldar::db::DatabaseOptions{{}, file});
        service = std::make_unique<ReportService>(*dm);
    }

    /// Puts the model's summary file of the ditch run where the run's project keeps it.
    void placeSummaryFile()
    {
        // 000000012 is run 12 padded to nine digits, the name that readSource puts into
        // summaryFilePath.
        const QString folder = projects + QStringLiteral("/Alpha/keldar");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("report/drainage/000000012.sum")),
                                folder + QStringLiteral("/000000012.sum")));
    }

    /// Every record of the store as (ID, text).
    std::vector<std::pair<qint64, QString>> storedRecords()
    {
        // Opens the table anew on each call, so it sees records the service wrote since the last
        // call.
        auto store = keldar::db::DataSet::forTable(dm->database(), QStringLiteral("check"),
                                                   QStringLiteral("KeldarSummaryFile"));
        store->open();
        std::vector<std::pair<qint64, QString>> records;
        for (store->first(); !store->eof(); store->next()) {
            records.emplace_back(store->integer(QStringLiteral("ID")),
                                 store->text(QStringLiteral("SummaryText")));
        }
        return records;
    }

    // The store's content before any report is built; every failed build must leave exactly these
    // two records.
    const std::vector<std::pair<qint64, QString>> fixtureRecords = {
        {1, QStringLiteral("previous report")}, {2, QStringLiteral("a second, stray record")}};

    QString projects;
    keldar::test::ScriptedPrompter prompter;
    std::unique_ptr<keldar::db::TdmKeldar> dm;
    std::unique_ptr<ReportService> service;
};

} // namespace

TEST_F(ReportServiceTest, readsWhatTheReportNeedsFromTheRunsOwnRecords)
{
    // Run 12 is locked and has a project folder, so every field is filled, and summaryFilePath is
    // set even though no summary file has been placed here.
    const ReportSource ditch = service->readSource(QStringLiteral("12"));
    EXPECT_EQ(ditch.run.runId, QStringLiteral("12"));
    EXPECT_TRUE(ditch.run.locked);
    EXPECT_EQ(ditch.run.comment, QStringLiteral("ignored for a FOCUS run"));
    EXPECT_EQ(ditch.run.cropCode, QStringLiteral("CEREALS_WINTER"));
    EXPECT_EQ(ditch.run.waterbodyCode, QStringLiteral("FOCUS_DITCH"));
    EXPECT_EQ(ditch.run.locationTypeCode, QStringLiteral("Drainage"));
    EXPECT_EQ(ditch.run.latEntryFile, QStringLiteral("d3_cereals_winter.m2t"));
    EXPECT_EQ(ditch.run.cropDirName, QStringLiteral("cereals_winter"));
    EXPECT_EQ(ditch.run.projectFolder, projects + QStringLiteral("/Alpha"));
    EXPECT_EQ(ditch.summaryFilePath, projects + QStringLiteral("/Alpha/keldar/000000012.sum"));

    // A RunID stored padded is found from its short form too; a run without simulation
    // parameters or project folder still reads.
    const ReportSource noFolder = service->readSource(QStringLiteral("14"));
    EXPECT_EQ(noFolder.run.runId, QStringLiteral("000000014"));
    EXPECT_FALSE(noFolder.run.locked);
    EXPECT_EQ(noFolder.run.comment, QStringLiteral("own words"));
    EXPECT_TRUE(noFolder.run.latEntryFile.isEmpty());
    EXPECT_EQ(noFolder.run.cropDirName, QStringLiteral("maize"));
    EXPECT_TRUE(noFolder.run.projectFolder.isEmpty());
    // Without a project folder there is no summary path at all; the value tests false rather than
    // holding an empty string.
    EXPECT_FALSE(noFolder.summaryFilePath);
}

// The stored golden report names a fixed project path, which is swapped for the temporary folder.
// After a success the store holds a single record with ID 1 whose text equals report.text(): the
// lines joined by CR LF, with no trailing break.
TEST_F(ReportServiceTest, buildsTheReportAndKeepsItAsTheOneStoredRecord)
{
    placeSummaryFile();
    const SummaryReport report = service->BuildSummaryReport(QStringLiteral("12"));
    ASSERT_TRUE(report.ok) << report.errorMessage.toStdString();

    // The same report as the builder makes from the same facts, with the lateral-entry file
    // in this project's MACRO folder.
    QStringList expected =
        keldar::shell::readTextLines(fixture(QStringLiteral("report/drainage/expected-report.txt")),
                                     keldar::shell::TextEncoding::Windows1252);
    expected.replaceInStrings(QStringLiteral("/home/user/MirleProjects/Alpha"),
                              projects + QStringLiteral("/Alpha"));
    EXPECT_EQ(report.lines, expected);
    EXPECT_TRUE(report.lines.contains(QStringLiteral("* ") + projects +
                                      QStringLiteral("/Alpha/MACRO/cereals_winter/"
                                                     "d3_cereals_winter.m2t")));

    const auto records = storedRecords();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].first, 1);
    EXPECT_EQ(records[0].second, report.text());
    EXPECT_TRUE(records[0].second.contains(QStringLiteral("\r\n* End of KELDAR report")));
    EXPECT_FALSE(records[0].second.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(service->StoredSummaryText(), report.text());

    // A second report replaces the first.
    ASSERT_TRUE(service->BuildSummaryReport(QStringLiteral("12")).ok);
    // A second build replaces the record instead of adding one, so the count stays 1.
    EXPECT_EQ(storedRecords().size(), 1U);
}

TEST_F(ReportServiceTest, runsWithoutSummaryFileOrFolderStoreNothing)
{
    // Run 13 has a project folder but no summary file. The message names the short id, "13.sum",
    // and keeps its "\n\r" pair as written.
    const SummaryReport missing = service->BuildSummaryReport(QStringLiteral("13"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(
        missing.errorMessage,
        QStringLiteral("Internal error: run is not a Keldar run\n\ror cannot find 13.sum file"));
    EXPECT_TRUE(missing.lines.isEmpty());
    EXPECT_EQ(storedRecords(), fixtureRecords);

    // A file of that name that the model did not write is no summary file either.
    keldar::test::writeAll(projects + QStringLiteral("/Alpha/keldar/000000013.sum"),
                           QByteArray("Project : not a model file\r\n"));
    EXPECT_EQ(service->BuildSummaryReport(QStringLiteral("13")).errorMessage, missing.errorMessage);
    EXPECT_EQ(storedRecords(), fixtureRecords);

    // The padded id of run 14, which has no project folder, gives the directory error with nothing
    // after the colon.
    const SummaryReport noFolder = service->BuildSummaryReport(QStringLiteral("000000014"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.errorMessage, QStringLiteral("Unable to find the project directory : "));
    EXPECT_EQ(storedRecords(), fixtureRecords);
}

TEST_F(ReportServiceTest, unknownRunIsAnError)
{
    // An unknown id, an empty id and a path-like id each throw instead of returning a failed
    // report, and the message quotes the id exactly as given.
    for (const QString &runId : {QStringLiteral("99"), QString(), QStringLiteral("../12")}) {
        try {
            service->BuildSummaryReport(runId);
            ADD_FAILURE() << "no error for '" << runId.toStdString() << "'";
        } catch (const keldar::Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("There is no run with RunID '%1'.").arg(runId));
        }
    }
    EXPECT_EQ(storedRecords(), fixtureRecords);
}
