/*
 * Tests ProjectManagerWindow and the project checks it calls, on the rules database fixture, whose
 * single project is Demo with MapID 1. Outside programs go through RecordingRunner, which starts
 * nothing. The folder chooser and the run browser are lambdas in ProjectManagerHooks that a test
 * sets before makeWindow(). The tests press buttons, use the navigator bar and answer modal
 * dialogs, then read the data set, the database and the prompter's messages.
 */
#include "app/projects/ProjectManagerWindow.h"

#include "DatabaseFixture.h"
#include "WidgetHelpers.h"
#include "app/projects/NameDescriptionDialog.h"
#include "app/projects/ProjectChecks.h"
#include "manual/HelpWindow.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace keldar::app;
using keldar::Button;
using keldar::MessageKind;
using keldar::db::DataSet;
using keldar::test::child;

namespace {

/// Starts nothing; records what would have been started and what the world looked like then.
class RecordingRunner : public keldar::shell::ProcessRunner
{
public:
    // Records the program, then calls duringRun and onSlice so a test can look at the window and
    // files while the program counts as running. It reports started as canStart says and leaves
    // the other result fields at their defaults.
    keldar::shell::ProcessResult runProgramAndWait(const keldar::shell::ProcessRequest &request,
                                                   const SliceCallback &onSlice) override
    {
        programs.append(request.program);
        if (duringRun) {
            duringRun();
        }
        if (onSlice) {
            onSlice();
        }
        keldar::shell::ProcessResult result;
        // With canStart false the window treats the shell as not found, as the MIRLE test expects.
        result.started = canStart;
        return result;
    }
    QStringList programs;
    bool canStart = true;
    std::function<void()> duringRun;
};

class ProjectManager : public keldar::test::RulesDatabaseTest
{
protected:
    void SetUp() override
    {
        RulesDatabaseTest::SetUp();
        // The program folder is mirle/keldar_gui. The tests below expect the MIRLE shell and the
        // lock files in its parent folder, mirle.
        QDir().mkpath(path(QStringLiteral("mirle/keldar_gui")));
        hooks.programFolder = path(QStringLiteral("mirle/keldar_gui"));
        hooks.runner = &runner;
        // The chooser records where it was asked to start. When chosenFolder is empty, the choice
        // counts as cancelled and the project stays closed.
        hooks.chooseFolder = [this](const QString &start) {
            chooserStart = start;
            return chosenFolder;
        };
    }

    std::unique_ptr<ProjectManagerWindow> makeWindow()
    {
        auto window = std::make_unique<ProjectManagerWindow>(*dm, prompter, hooks);
        window->show();
        return window;
    }

    DataSet &maps() { return dm->dataSet(QStringLiteral("tblKeldarMap")); }

    RecordingRunner runner;
    ProjectManagerHooks hooks;
    QString chosenFolder;
    QString chooserStart;
};

} // namespace

TEST_F(ProjectManager, showsTheProjectsWithTheirControls)
{
    auto window = makeWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmProjects"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KELDAR - Projects"));
    EXPECT_EQ(window->size(), QSize(600, 517));
    EXPECT_EQ(child<QGroupBox>(*window, QStringLiteral("GroupBox1"))->title(),
              QStringLiteral(" Select KELDAR project "));
    auto *grid = child<QTableView>(*window, QStringLiteral("dbgKeldarProjects"));
    // The fixture holds one project, so the grid has one row and the edits show Demo.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(), QStringLiteral("Demo"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Last modified"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("MIRLE project?"));
    EXPECT_EQ(child<QLineEdit>(*window, QStringLiteral("edtProjectName"))->text(),
              QStringLiteral("Demo"));
    EXPECT_FALSE(child<QLineEdit>(*window, QStringLiteral("edtProjectName"))->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*window, QStringLiteral("edtDescription"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*window, QStringLiteral("sbtTarve"))->isEnabled());

    // Without the run browser a project cannot be opened yet, and the button says so.
    auto *open = child<QPushButton>(*window, QStringLiteral("sbtKeldar"));
    EXPECT_EQ(open->text(), QStringLiteral("OK"));
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(open->toolTip(), QStringLiteral("This window is not available yet."));
    keldar::test::saveScreenshot(*window, QStringLiteral("projects"));
}

TEST_F(ProjectManager, aMirleProjectCanOnlyBeLookedAt)
{
    // Focus = 1 is what makes this row a MIRLE project in this test.
    exec(QStringLiteral(
             "INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES (?, ?, ?, 1)"),
         {7, QStringLiteral("FOCUS_D1"), QStringLiteral("From the shell")});
    auto window = makeWindow();
    auto *navigator = child<NavigatorBar>(*window, QStringLiteral("navKeldarProjects"));
    // Locating a record makes it the current one, and the controls follow it. Record 7 is
    // read-only with a reduced navigator; record 1 is editable again.
    ASSERT_TRUE(maps().locate(QStringLiteral("MapID"), 7));
    EXPECT_FALSE(child<QLineEdit>(*window, QStringLiteral("edtDescription"))->isEnabled());
    EXPECT_TRUE(navigator->isButtonVisible(NavButton::Insert));
    EXPECT_FALSE(navigator->isButtonVisible(NavButton::Delete));
    EXPECT_FALSE(navigator->isButtonVisible(NavButton::Post));
    EXPECT_FALSE(
        child<QPushButton>(*window, QStringLiteral("sbtUlmoDriftCalculator"))->isEnabled());

    ASSERT_TRUE(maps().locate(QStringLiteral("MapID"), 1));
    EXPECT_TRUE(child<QLineEdit>(*window, QStringLiteral("edtDescription"))->isEnabled());
    EXPECT_TRUE(navigator->isButtonVisible(NavButton::Delete));
    EXPECT_TRUE(navigator->isButtonVisible(NavButton::Cancel));
    EXPECT_TRUE(child<QPushButton>(*window, QStringLiteral("sbtUlmoDriftCalculator"))->isEnabled());
}

TEST(ProjectNames, blanksAndNamesThatCannotBeFoldersAreRefused)
{
    EXPECT_EQ(projectNameProblem(QStringLiteral("my project")),
              QStringLiteral("No space allowed in the Name"));
    EXPECT_TRUE(projectNameProblem(QStringLiteral("Alpha")).isEmpty());
    // Path separators, "." and "..", and a trailing dot are all refused.
    for (const char *bad : {"..", "a/b", "a\\b", ".", "name."}) {
        EXPECT_FALSE(projectNameProblem(QLatin1String(bad)).isEmpty()) << bad;
    }
}

TEST_F(ProjectManager, aMissingProjectFolderCanBeChosenAgain)
{
    auto window = makeWindow();
    // The demo's folder was never made.
    chosenFolder = path(QStringLiteral("elsewhere/Demo"));
    QDir().mkpath(chosenFolder);
    // The chooser starts at the stored path projects/Demo. The chosen folder gets a keldar
    // subfolder, and an error is followed by a confirmation. The default project folder becomes
    // the parent of the chosen folder, with a trailing slash.
    ASSERT_TRUE(CheckProjectFolder(*dm, prompter, hooks.chooseFolder));
    EXPECT_EQ(chooserStart, path(QStringLiteral("projects/Demo")));
    EXPECT_TRUE(QFileInfo(chosenFolder + QStringLiteral("/keldar")).isDir());
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(
        QStringLiteral("Unable to find the project directory : \r\n") +
        path(QStringLiteral("projects/Demo"))));
    EXPECT_EQ(prompter.shown[1].text,
              QStringLiteral("Project path is set to: \r\n") + chosenFolder);
    EXPECT_EQ(dm->state().defaultProjectFolder,
              path(QStringLiteral("elsewhere")) + QLatin1Char('/'));
    QSqlQuery query(dm->database());
    // DISTINCT giving one row shows that every Projects row now holds the chosen path.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT DISTINCT Path FROM Projects")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), chosenFolder);
    EXPECT_FALSE(query.next());

    // Now the folder is there: no question.
    prompter.shown.clear();
    // Once the folder exists, the check passes with no message and no chooser.
    EXPECT_TRUE(CheckProjectFolder(*dm, prompter, hooks.chooseFolder));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ProjectManager, helpOpensTheManualOnItsPage)
{
    auto window = makeWindow();
    child<QPushButton>(*window, QStringLiteral("bbtHelp"))->click();
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_NE(manual::HelpWindow::instance(), nullptr);
    EXPECT_EQ(manual::HelpWindow::instance()->currentPage(), QStringLiteral("project-manager.md"));
    // The help window is hidden afterwards so it is not left showing.
    manual::HelpWindow::instance()->hide();
}

TEST_F(ProjectManager, theMirleShellRunsWithOurLockFileAndTheTablesClosed)
{
    auto window = makeWindow();
    auto *mirle = child<QPushButton>(*window, QStringLiteral("sbtMIRLE"));
    ASSERT_TRUE(mirle->isEnabled());
    bool lockDuringRun = false;
    bool tablesClosedDuringRun = false;
    // duringRun is called from inside runProgramAndWait, so it sees the state while the shell
    // would be running: the lock file is there and the maps are closed.
    runner.duringRun = [&] {
        lockDuringRun = QFileInfo::exists(path(QStringLiteral("mirle/Keldar.lck")));
        tablesClosedDuringRun = !maps().isOpen();
    };
    mirle->click();
    ASSERT_EQ(runner.programs, QStringList{path(QStringLiteral("mirle/MIRLE"))});
    EXPECT_TRUE(lockDuringRun);
    EXPECT_TRUE(tablesClosedDuringRun);
    // After the run the lock file is gone, the tables are open again and the window is enabled.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mirle/Keldar.lck"))));
    EXPECT_TRUE(maps().isOpen());
    EXPECT_TRUE(window->isEnabled());

    // A shell that cannot be started gives exactly one message and nothing else.
    runner.canStart = false;
    mirle->click();
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("MIRLE shell not found: ") +
                                                     path(QStringLiteral("mirle/MIRLE"))});
}

TEST_F(ProjectManager, theMirleButtonIsOffWhenTheShellStartedUs)
{
    // An empty mirle.lck in the shell folder is enough to turn the MIRLE button off.
    keldar::test::writeAll(path(QStringLiteral("mirle/mirle.lck")), {});
    auto window = makeWindow();
    EXPECT_FALSE(child<QPushButton>(*window, QStringLiteral("sbtMIRLE"))->isEnabled());
}

TEST_F(ProjectManager, theDriftCalculatorMustBeThereAndIsAnnouncedWithAWarning)
{
    auto window = makeWindow();
    auto *drift = child<QPushButton>(*window, QStringLiteral("sbtUlmoDriftCalculator"));
    drift->click();
    // While QVR is missing, nothing is started and only the not-found message appears.
    EXPECT_TRUE(runner.programs.isEmpty());
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Unable to find the file : \r\n") +
                                   path(QStringLiteral("mirle/keldar_gui/QVR"))});

    prompter.shown.clear();
    keldar::test::writeAll(path(QStringLiteral("mirle/keldar_gui/QVR")), "#!/bin/sh\n");
    drift->click();
    // Once the file exists it is started, and one warning is shown.
    EXPECT_EQ(runner.programs, QStringList{path(QStringLiteral("mirle/keldar_gui/QVR"))});
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(prompter.shown[0].text, driftCalculatorWarning());
}

TEST_F(ProjectManager, closingPostsAPendingEdit)
{
    auto window = makeWindow();
    maps().edit();
    maps().setValue(QStringLiteral("Description"), QStringLiteral("Changed before closing"));
    // Closing succeeds and posts the open edit: the data set is back in Browse and the table holds
    // the new description.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(maps().state(), keldar::db::DataSetState::Browse);
    QSqlQuery query(dm->database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT Description FROM KeldarMap WHERE MapID = 1")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Changed before closing"));
}

TEST_F(ProjectManager, aNewProjectGetsTheNameAndDescriptionTyped)
{
    auto window = makeWindow();
    auto *navigator = child<NavigatorBar>(*window, QStringLiteral("navKeldarProjects"));
    QString firstMessage;
    keldar::test::onNextModal<NameDescriptionDialog>([](NameDescriptionDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change name and description"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("Alpha"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtDescription"))
            ->setText(QStringLiteral("First try"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // Insert opens the dialog. OK posts the new record, which becomes current, so both the data
    // set and the name edit show Alpha.
    ASSERT_TRUE(navigator->press(NavButton::Insert));
    EXPECT_EQ(maps().state(), keldar::db::DataSetState::Browse);
    EXPECT_EQ(maps().recordCount(), 2);
    EXPECT_EQ(maps().text(QStringLiteral("Name")), QStringLiteral("Alpha"));
    EXPECT_EQ(maps().text(QStringLiteral("Description")), QStringLiteral("First try"));
    EXPECT_EQ(child<QLineEdit>(*window, QStringLiteral("edtProjectName"))->text(),
              QStringLiteral("Alpha"));
}

TEST_F(ProjectManager, aNameWithABlankKeepsTheDialogOpenAndCancelDropsTheNewProject)
{
    auto window = makeWindow();
    auto *navigator = child<NavigatorBar>(*window, QStringLiteral("navKeldarProjects"));
    bool stayedOpen = false;
    keldar::test::onNextModal<NameDescriptionDialog>([&stayedOpen](NameDescriptionDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))
            ->setText(QStringLiteral("my project"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        // stayedOpen is read right after OK, which shows the refused name keeps the dialog open.
        // Cancel then drops the pending insert.
        stayedOpen = dialog.isVisible();
        dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    navigator->press(NavButton::Insert);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("No space allowed in the Name")});
    EXPECT_EQ(maps().recordCount(), 1);
    EXPECT_EQ(maps().state(), keldar::db::DataSetState::Browse);
}

TEST_F(ProjectManager, deletingAProjectAsksAndRemovesIt)
{
    auto window = makeWindow();
    auto *navigator = child<NavigatorBar>(*window, QStringLiteral("navKeldarProjects"));
    prompter.script({Button::No});
    // Answering No makes press() return false and keeps the record. Answering Yes removes it, and
    // the grid is disabled once no records remain. Both presses asked the same question.
    EXPECT_FALSE(navigator->press(NavButton::Delete));
    EXPECT_EQ(maps().recordCount(), 1);
    prompter.script({Button::Yes});
    EXPECT_TRUE(navigator->press(NavButton::Delete));
    EXPECT_EQ(maps().recordCount(), 0);
    EXPECT_FALSE(child<QTableView>(*window, QStringLiteral("dbgKeldarProjects"))->isEnabled());
    EXPECT_EQ(prompter.texts(), (std::vector<QString>{QStringLiteral("Delete record ?"),
                                                      QStringLiteral("Delete record ?")}));
}

TEST_F(ProjectManager, aProjectWithARunWithoutParametersDoesNotOpen)
{
    // Removing the parameters of run 000000001 makes the project check fail before the run browser
    // is called.
    exec(QStringLiteral("DELETE FROM SimulationParameters WHERE RunID = ?"),
         {QStringLiteral("000000001")});
    bool opened = false;
    hooks.openRunBrowser = [&opened](QWidget *) {
        opened = true;
        return false;
    };
    auto window = makeWindow();
    window->sbtKeldarStartClick();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "Project is not correct \n\rit will not open in Keldar.")});

    // The UPDATE bypasses the data set, so refresh() is needed for it to see Focus = 1. The check
    // then reports the MIRLE-specific message.
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1 WHERE MapID = 1"));
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    EXPECT_FALSE(CheckProjectRuns(*dm, prompter));
    EXPECT_EQ(prompter.texts().back(),
              QStringLiteral(
                  "Project is not exported correctly from MIRLE, \n\rit will not open in Keldar."));
}

TEST_F(ProjectManager, cancellingTheFolderChoiceKeepsTheProjectClosed)
{
    bool opened = false;
    hooks.openRunBrowser = [&opened](QWidget *) {
        opened = true;
        return false;
    };
    auto window = makeWindow();
    // projects/Demo was never made and the chooser returns nothing, so there is one message and no
    // run browser.
    chosenFolder.clear();
    window->sbtKeldarStartClick();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST_F(ProjectManager, openingAProjectHidesTheWindowUntilTheRunBrowserCloses)
{
    // The project's keldar folder is made so the folder check passes without any message.
    QDir().mkpath(path(QStringLiteral("projects/Demo/keldar")));
    bool hiddenMeanwhile = false;
    ProjectManagerWindow *seen = nullptr;
    bool closeProgram = false;
    hooks.openRunBrowser = [&](QWidget *owner) {
        seen = static_cast<ProjectManagerWindow *>(owner);
        hiddenMeanwhile = !owner->isVisible();
        // The hook's return value decides the outcome: false shows the window again, and true
        // leaves it hidden.
        return closeProgram;
    };
    auto window = makeWindow();
    EXPECT_TRUE(child<QPushButton>(*window, QStringLiteral("sbtKeldar"))->isEnabled());
    child<QPushButton>(*window, QStringLiteral("sbtKeldar"))->click();
    EXPECT_EQ(seen, window.get());
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.shown.empty());

    closeProgram = true;
    window->sbtKeldarStartClick();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ProjectManager, copyMakesANewProjectWithTheRunsUnderTheNameTyped)
{
    auto window = makeWindow();
    QString proposedName;
    QString proposedDescription;
    keldar::test::onNextModal<NameDescriptionDialog>([&](NameDescriptionDialog &dialog) {
        // The dialog opens with c_Demo and a description starting with copy_; the typed name
        // replaces the proposal.
        proposedName = dialog.name();
        proposedDescription = dialog.description();
        dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("Copied"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    child<QPushButton>(*window, QStringLiteral("sbtCopy"))->click();
    EXPECT_EQ(proposedName, QStringLiteral("c_Demo"));
    EXPECT_TRUE(proposedDescription.startsWith(QStringLiteral("copy_")));
    EXPECT_TRUE(prompter.texts().empty());
    EXPECT_EQ(maps().recordCount(), 2);
    EXPECT_EQ(maps().text(QStringLiteral("Name")), QStringLiteral("Copied"));
    QSqlQuery query(dm->database());
    // Counts the runs of the project named Copied whose names begin with "copy of "; Demo's three
    // runs were copied.
    ASSERT_TRUE(query.exec(QStringLiteral(
        "SELECT COUNT(*) FROM Runs r JOIN MapxProject m ON m.ProjectID = r.ProjectID "
        "JOIN KeldarMap k ON k.MapID = m.MapID WHERE k.Name = 'Copied' AND r.Name LIKE 'copy of %'")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 3);
}

TEST_F(ProjectManager, theKeyboardOpensAProjectAndShowsWhereTheFocusIs)
{
    QDir().mkpath(path(QStringLiteral("projects/Demo/keldar")));
    int opened = 0;
    hooks.openRunBrowser = [&opened](QWidget *) {
        ++opened;
        return false;
    };
    auto window = makeWindow();
    auto *grid = child<QTableView>(*window, QStringLiteral("dbgKeldarProjects"));
    grid->setFocus();
    // Return and Enter each open the project, so opened reaches 2.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(grid, key);
    }
    EXPECT_EQ(opened, 2);

    // A flat button raises while it has the focus.
    auto *open = child<QPushButton>(*window, QStringLiteral("sbtKeldar"));
    EXPECT_TRUE(open->isFlat());
    // Focus changes reach the button only in an active window and after events are processed,
    // which is why setActiveWindow and processEvents are called.
    QApplication::setActiveWindow(window.get());
    open->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(open->isFlat());
    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(open->isFlat());

    // Tab leaves the grid.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
}
