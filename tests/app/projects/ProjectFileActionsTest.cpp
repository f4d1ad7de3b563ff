/*
 * Tests the project export and import buttons of ProjectFileActions against the rules database
 * fixture. The file choosers and the summary dialog are replaced by lambdas that return the
 * fixture's exportTo and importFrom paths and record what would have been shown. One test writes
 * the demo project out and reads it back in, checking the proposed name, the plan question and the
 * renamed copy. The other feeds in a plain text file and expects a report and no change to the
 * maps.
 */
#include "app/projects/ProjectFileActions.h"

#include "DatabaseFixture.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace keldar::app;
using keldar::Button;

namespace {

class ProjectFileWindow : public keldar::test::RulesDatabaseTest
{
protected:
    void SetUp() override
    {
        RulesDatabaseTest::SetUp();
        dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblKeldarMap")));
        // The lambdas read exportTo and importFrom when a button is clicked, so each test sets
        // them before clicking.
        dialogs.chooseExportFile = [this](QWidget *, const QString &proposal) {
            proposed = proposal;
            return exportTo;
        };
        dialogs.chooseImportFile = [this](QWidget *) { return importFrom; };
        dialogs.showSummary = [this](QWidget *, const QString &text, const QString &details) {
            summary = text;
            summaryDetails = details;
        };
        // The callback gets the MapID of an imported map; importedMap stays 0 when nothing is
        // imported.
        actions = std::make_unique<ProjectFileActions>(
            *dm, prompter, &window, [this](qint64 mapId) { importedMap = mapId; }, dialogs);
    }

    void TearDown() override
    {
        // The actions object is released before the base TearDown because it was built on *dm.
        actions.reset();
        RulesDatabaseTest::TearDown();
    }

    QWidget window;
    ProjectFileDialogs dialogs;
    std::unique_ptr<ProjectFileActions> actions;
    QString proposed, exportTo, importFrom, summary, summaryDetails;
    qint64 importedMap = 0;
};

TEST_F(ProjectFileWindow, exportThenImportAddsACopyAndSaysWhatWasReusedAndRenamed)
{
    EXPECT_EQ(actions->exportButton()->text(), QStringLiteral("Export project..."));
    EXPECT_EQ(actions->importButton()->text(), QStringLiteral("Import project..."));
    exportTo = path(QStringLiteral("out/demo.keldar"));
    // The first click is answered Cancel and writes nothing. The second click has no scripted
    // answer left, goes through and writes the file.
    prompter.script({Button::Cancel}); // to "Store the runs' input and output files ...?"
    actions->exportButton()->click();
    EXPECT_FALSE(QFileInfo::exists(exportTo));
    actions->exportButton()->click();
    // The proposed file name comes from the project name Demo.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Demo.keldar"))) << proposed.toStdString();
    ASSERT_TRUE(QFileInfo::exists(exportTo)) << prompter.texts().back().toStdString();
    EXPECT_TRUE(prompter.texts().back().contains(QStringLiteral("was written to")));

    // The plan is shown first; answering No imports nothing.
    importFrom = exportTo;
    prompter.script({Button::No});
    actions->importButton()->click();
    // Demo already exists, so the plan names the copy Demo_2. Answering No leaves a single map.
    EXPECT_TRUE(prompter.texts().back().contains(QStringLiteral("as 'Demo_2'")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KeldarMap")).toInt(), 1);

    prompter.script({Button::Yes});
    actions->importButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM KeldarMap WHERE MapID = ?"), {importedMap})
                  .toString(),
              QStringLiteral("Demo_2"));
    EXPECT_TRUE(summary.contains(QStringLiteral("Runs with new RunIDs: 3"))) << summary.toStdString();
    // The details list each run's old RunID and its new one.
    EXPECT_TRUE(summaryDetails.contains(QStringLiteral("000000001 -> 100000001")));
}

TEST_F(ProjectFileWindow, aFileThatIsNoProjectFileIsReportedAndNothingChanges)
{
    importFrom = path(QStringLiteral("notes.keldar"));
    keldar::test::writeAll(importFrom, "just some notes\r\n");
    actions->importButton()->click();
    ASSERT_FALSE(prompter.texts().empty());
    EXPECT_TRUE(prompter.texts().back().contains(QStringLiteral("is not a Keldar project file")));
    EXPECT_EQ(importedMap, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KeldarMap")).toInt(), 1);
}

} // namespace
