/*
 * Checks the run browser window part by part on the demo project with three runs: its captions and
 * controls, selecting, adding, deleting and copying runs, output segments, the run-status page,
 * locked projects, closing, modal use, help, and leaving a run that has unsaved edits. As in the
 * other window tests, each answer is scripted on the prompter before the step that asks, each
 * modal window is handled by an onNextModal callback set before it opens, and results are read
 * from the grid, the widgets and SQL. The RunBrowser fixture adds shortcuts for the grid, the
 * navigator and the bound line edits.
 */
#include "RunBrowserFixture.h"
#include "app/editors/LocationEditor.h"
#include "app/shell/FileViewWindow.h"
#include "app/shell/HelpPages.h"
#include "manual/HelpWindow.h"
#include "app/widgets/NavigatorBar.h"
#include "core/database/EditRules.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using keldar::Button;
using keldar::app::NavButton;
using keldar::app::NavigatorBar;
using keldar::test::child;

namespace {

// Adds to the run browser fixture helpers that read the runs grid, reach the navigator, move the
// current run and type into bound fields. Every helper looks up its widget in the window that
// openWindow created.
class RunBrowser : public keldar::test::RunBrowserFixture
{
protected:
    /// Every message shown so far, one a line (for failure output).
    std::string shownTexts() const
    {
        QStringList lines;
        for (const QString &text : prompter.texts()) {
            lines << text;
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // A row or column outside the model gives an invalid index and so an empty string.
    QString gridText(int row, int column)
    {
        auto *grid = child<QTableView>(*window, QStringLiteral("grdRuns"));
        return grid->model()->index(row, column).data().toString();
    }
    int gridRows()
    {
        return child<QTableView>(*window, QStringLiteral("grdRuns"))->model()->rowCount();
    }
    NavigatorBar &navigator()
    {
        return *child<NavigatorBar>(*window, QStringLiteral("navRunsFull"));
    }
    // Moves the current record of the qryRuns dataset. An assertion failure inside this void
    // helper ends only the helper, so the calling test carries on.
    void goToRun(const QString &runId)
    {
        ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), runId));
    }
    /// Types into a bound line edit and finishes the edit, as the user does.
    void type(const QString &name, const QString &text)
    {
        // The child is looked up by object name in the open window. setText alone does not emit
        // editingFinished, so the signal is raised by hand.
        auto *edit = child<QLineEdit>(*window, name);
        edit->setText(text);
        emit edit->editingFinished();
    }
};

TEST_F(RunBrowser, showsTheRunsOfTheProjectWithItsControls)
{
    keldar::app::TfrmMain &w = openWindow();
    // Opening the demo project shows no message at all; on failure every message is printed.
    EXPECT_TRUE(prompter.shown.empty()) << shownTexts();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("KELDAR project : Demo"));
    EXPECT_EQ(w.objectName(), QStringLiteral("frmMain"));

    ASSERT_EQ(gridRows(), 3);
    auto *grid = child<QTableView>(w, QStringLiteral("grdRuns"));
    // The five column titles of the grid, checked in order.
    const QStringList titles = {QStringLiteral("RunID"), QStringLiteral("Selected"),
                                QStringLiteral("Focus run"), QStringLiteral("Name"),
                                QStringLiteral("Results")};
    for (int column = 0; column < titles.size(); ++column) {
        EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
    }
    EXPECT_EQ(gridText(0, 0), QStringLiteral("000000001"));
    EXPECT_EQ(gridText(1, 3), QStringLiteral("Demo pond"));
    EXPECT_EQ(gridText(2, 4), QStringLiteral("Not available"));

    // Pairs of object name and caption. Each button must exist and carry its caption exactly.
    const std::pair<const char *, const char *> buttons[] = {
        {"btnReport", "Report"},
        {"btnGraphs", "Graphs"},
        {"btnCopy", "Copy"},
        {"btnViewErrorFile", "View error file"},
        {"IncludeBtn", ">"},
        {"IncAllBtn", ">>"},
        {"ExcludeBtn", "<"},
        {"ExcAllBtn", "<<"},
        {"sbtComments", "Comments..."},
        {"btnDetailedOutputOptions", "Output files ..."},
        {"btnTimeCurvesforHydrology", "Set times ..."},
    };
    for (const auto &[name, caption] : buttons) {
        auto *b = child<QPushButton>(w, QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromLatin1(caption)) << name;
    }
    // Action captions are compared exactly, including the spaces around them and the & mnemonic
    // markers.
    const std::pair<const char *, const char *> actions[] = {
        {"sbtProjects", " Projects "},
        {"btnCreateInput", " View Inputfile "},
        {"btnCalculateSelected", " Calculation "},
        {"btnHelp", " Help"},
        {"sbtClose", " Close"},
        {"mniSelectallRuns", "&Select all Runs"},
        {"mniDeselectallRuns", "&Deselect all Runs"},
        {"mniDeleteoutputofselectedRun", "Delete &output of selected Run"},
        {"mniAbout", "&About..."},
    };
    for (const auto &[name, caption] : actions) {
        auto *a = w.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromLatin1(caption)) << name;
    }
    EXPECT_EQ(w.findChild<QAction *>(QStringLiteral("sbtProjects"))->toolTip(),
              QStringLiteral("Return to projects"));

    EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("btnLocations"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("btnSubstances"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("btnApplicationSchemes"))->isEnabled());
    for (const char *name : {"btnInitialConditions", "btnDetailedOutputOptions", "sbtComments"}) {
        EXPECT_TRUE(child<QPushButton>(w, QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(w.findChild<QAction *>(QStringLiteral("mniInitialConditions"))->isEnabled());
    auto *graphs = child<QPushButton>(w, QStringLiteral("btnGraphs"));
    EXPECT_TRUE(graphs->isEnabled());
    EXPECT_EQ(graphs->toolTip(), QStringLiteral("Show predefined graphs of the selected run"));

    auto *pages = child<QTabWidget>(w, QStringLiteral("pgcEditRun"));
    // Four tabs: index 0 is the scenario page and index 3 the run-status page.
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Scenario"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("Run Status"));
    EXPECT_TRUE(pages->isEnabled());
    EXPECT_EQ(child<QGroupBox>(w, QStringLiteral("grbKeldarProjects"))->title(),
              QStringLiteral(" Browse Runs "));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtRunName"))->text(),
              QStringLiteral("Demo ditch"));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtCrop"))->text(),
              QStringLiteral("CEREALS_WINTER"));
    // The crop is shown but cannot be edited here.
    EXPECT_FALSE(child<QLineEdit>(w, QStringLiteral("edtCrop"))->isEnabled());
    EXPECT_EQ(child<QComboBox>(w, QStringLiteral("cbWaterBody"))->currentText(),
              QStringLiteral("Ditch"));
    EXPECT_EQ(child<QComboBox>(w, QStringLiteral("cbLocations"))->currentText(),
              QStringLiteral("Demo polder"));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtDelTimSwaMin"))->text(),
              QStringLiteral("600"));

    w.resize(800, 640);
    // The grab is saved to a fixed file path. save() returns false if writing fails, and that
    // fails the check.
    const QString shot = QStringLiteral("/tmp/keldar_run_browser.png");
    EXPECT_TRUE(w.grab().save(shot));
    keldar::test::saveScreenshot(w, QStringLiteral("run_browser"));
}

// The demo runs start out selected: the first double click turns run 000000002 to No and the
// second turns it back to Yes.
TEST_F(RunBrowser, doubleClickAndMenusSelectRuns)
{
    keldar::app::TfrmMain &w = openWindow();
    goToRun(QStringLiteral("000000002"));
    w.grdRunsDblClick();
    EXPECT_EQ(gridText(1, 1), QStringLiteral("No"));
    w.grdRunsDblClick();
    EXPECT_EQ(gridText(1, 1), QStringLiteral("Yes"));

    // Deselecting all leaves the current run where it was.
    w.findChild<QAction *>(QStringLiteral("mniDeselectallRuns"))->trigger();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(gridText(row, 1), QStringLiteral("No"));
    }
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000002"));
    w.findChild<QAction *>(QStringLiteral("mniSelectallRuns"))->trigger();
    // Select all is checked in the Runs table rather than in the grid, to show that it is stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE Selected = 'Yes'")).toInt(),
              3);
}

// Insert adds a run together with its parameter row and its project, and Delete removes all three
// after asking.
TEST_F(RunBrowser, navigatorAddsAndDeletesRuns)
{
    openWindow();
    ASSERT_TRUE(navigator().press(NavButton::Insert));
    ASSERT_EQ(gridRows(), 4);
    // The demo holds three runs, so the new one is given RunID 000000004 and the default name
    // Run4.
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000004"));
    EXPECT_EQ(child<QLineEdit>(*window, QStringLiteral("edtRunName"))->text(),
              QStringLiteral("Run4"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SimulationParameters WHERE RunID = "
                                    "'000000004'"))
                  .toInt(),
              1);
    EXPECT_TRUE(child<QTabWidget>(*window, QStringLiteral("pgcEditRun"))->isEnabled());

    // Delete asks first; No keeps the run.
    prompter.script({Button::No});
    navigator().press(NavButton::Delete);
    EXPECT_EQ(prompter.texts().back(), keldar::db::messages::deleteQuestion);
    EXPECT_EQ(gridRows(), 4);

    // After a Yes the run, its SimulationParameters row and project 4 are all gone.
    prompter.script({Button::Yes});
    navigator().press(NavButton::Delete);
    EXPECT_EQ(gridRows(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunID = '000000004'")).toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SimulationParameters WHERE RunID = "
                                    "'000000004'"))
                  .toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID = 4")).toInt(),
              0);
}

TEST_F(RunBrowser, editedFieldsAreStoredAndCopiesMade)
{
    keldar::app::TfrmMain &w = openWindow();
    type(QStringLiteral("edtRunName"), QStringLiteral("Wide ditch"));
    // The field edtDelTimSwaMax is stored in the TimestepSediment column, as the query below reads
    // back.
    type(QStringLiteral("edtDelTimSwaMax"), QStringLiteral("300"));
    prompter.script({Button::Yes}); // the save question
    ASSERT_TRUE(navigator().press(NavButton::Post));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Runs WHERE RunID = '000000001'")).toString(),
              QStringLiteral("Wide ditch"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TimestepSediment FROM SimulationParameters WHERE "
                                    "RunID = '000000001'"))
                  .toDouble(),
              300.0);

    // Copying run 000000001 gives the RunID 100000001 and prefixes the name with "copy of ". The
    // copy becomes the current run.
    child<QPushButton>(w, QStringLiteral("btnCopy"))->click();
    ASSERT_EQ(gridRows(), 4);
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("100000001"));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtRunName"))->text(),
              QStringLiteral("copy of Wide ditch"));
}

// Moving output segments with the buttons stores the change at once. Dragging a segment back out
// is stored only when the page is left, while dragging one in is stored at once. The run-status
// page reads the error and console files when it is entered.
TEST_F(RunBrowser, outputSegmentsAndTheRunStatusPage)
{
    keldar::app::TfrmMain &w = openWindow();
    auto *pages = child<QTabWidget>(w, QStringLiteral("pgcEditRun"));
    pages->setCurrentIndex(2);
    auto *available = child<QListWidget>(w, QStringLiteral("SrcList"));
    auto *selected = child<QListWidget>(w, QStringLiteral("DstList"));
    // The demo ditch has 10 segments. With segment 10 selected, the available list holds 01 to 09.
    ASSERT_EQ(available->count(), 9);
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(selected->item(0)->text(), QStringLiteral("10                 90 - 100"));
    EXPECT_TRUE(child<QCheckBox>(w, QStringLiteral("chbTimeCurvesforHydrology"))->isChecked());

    // Item 2 of the available list is segment 03. The selected list stays in order, so 03 comes
    // before 10.
    available->item(2)->setSelected(true);
    child<QPushButton>(w, QStringLiteral("IncludeBtn"))->click();
    ASSERT_EQ(selected->count(), 2);
    EXPECT_EQ(selected->item(0)->text().left(2), QStringLiteral("03"));
    // The include button stores the change straight away: 2 segment rows, and a segment count of
    // 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SegmentOutput WHERE RunID = "
                                    "'000000001'"))
                  .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfSegmentsOutput FROM SimulationParameters WHERE "
                                    "RunID = '000000001'"))
                  .toInt(),
              2);

    // Dragged back to the available list, stored when the page is left.
    selected->item(0)->setSelected(true);
    // The drop handler is called directly. The table still holds 2 rows until the page is left.
    w.runEditor().SrcListDragDrop();
    EXPECT_EQ(selected->count(), 1);
    EXPECT_EQ(available->count(), 9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SegmentOutput WHERE RunID = "
                                    "'000000001'"))
                  .toInt(),
              2);
    // Leaving the page stores the list, which now holds only segment 10.
    pages->setCurrentIndex(0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SegmentOutput WHERE RunID = "
                                    "'000000001'"))
                  .toInt(),
              1);
    pages->setCurrentIndex(2);

    // Dragged to the selected list: stored at once.
    available->item(0)->setSelected(true);
    available->item(1)->setSelected(true);
    w.runEditor().DstListDragDrop();
    ASSERT_EQ(selected->count(), 3);
    EXPECT_EQ(selected->item(2)->text().left(2), QStringLiteral("10"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfSegmentsOutput FROM SimulationParameters WHERE "
                                    "RunID = '000000001'"))
                  .toInt(),
              3);

    keldar::test::saveScreenshot(w, QStringLiteral("run_browser_output_control"));

    // Switching the hydrology curves off removes them.
    child<QCheckBox>(w, QStringLiteral("chbTimeCurvesforHydrology"))->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = "
                                    "'000000001'"))
                  .toInt(),
              0);

    // Before any run has happened the status page shows the placeholder text and the error-file
    // button is disabled.
    pages->setCurrentIndex(3);
    auto *memo = child<QPlainTextEdit>(w, QStringLiteral("memErrorMessages"));
    EXPECT_EQ(memo->toPlainText(),
              QStringLiteral("Run not yet executed, so error file not yet available."));
    EXPECT_FALSE(child<QPushButton>(w, QStringLiteral("btnViewErrorFile"))->isEnabled());

    // The file is written while the window is open, so the page is left and entered again to read
    // it.
    keldar::test::writeAll(projectFolder() + QStringLiteral("/keldar/000000001.err"),
                           "Start of run\r\n* Warning and error messages\r\nWarning: dry ditch\r\n"
                           "End of simulation\r\n");
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(3);
    // Only the text after the "* Warning and error messages" line is shown. Its CRLF line ends
    // become LF and the trailing line end is dropped.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Warning: dry ditch\nEnd of simulation"));
    EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("btnViewErrorFile"))->isEnabled());
    // What the model printed is kept beside the run's files and can be shown from here.
    auto *console = child<QPushButton>(w, QStringLiteral("btnViewConsoleFile"));
    EXPECT_FALSE(console->isEnabled());
    keldar::test::writeAll(projectFolder() + QStringLiteral("/keldar/000000001.log"),
                           "model says hello\n");
    // The .log file is found the same way: the page is left and entered again, and then the
    // console button is enabled.
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(3);
    EXPECT_TRUE(console->isEnabled());
    keldar::test::saveScreenshot(w, QStringLiteral("run_browser_run_status"));
    EXPECT_TRUE(prompter.shown.empty()) << shownTexts();
}

// A project whose map has Focus set to 1 is shown read-only: editing controls are disabled or
// hidden and any change is refused with the locked message.
TEST_F(RunBrowser, aFocusProjectRefusesChanges)
{
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1 WHERE MapID = 1"));
    // The map dataset is refreshed before the window opens so that the window reads the new flag.
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    keldar::app::TfrmMain &w = openWindow();

    EXPECT_FALSE(child<QPushButton>(w, QStringLiteral("btnCopy"))->isEnabled());
    // Moving between runs stays possible; only the buttons that change data are hidden.
    EXPECT_TRUE(navigator().isButtonVisible(NavButton::First));
    EXPECT_TRUE(navigator().isButtonVisible(NavButton::Last));
    for (const NavButton hidden :
         {NavButton::Insert, NavButton::Delete, NavButton::Post, NavButton::Cancel}) {
        EXPECT_FALSE(navigator().isButtonVisible(hidden));
    }
    for (const char *name : {"edtRunName", "edtDelTimSwaMin", "edtDelTimSwaMax", "dbedtTimStart",
                             "dbedtTimEnd", "edtCrop"}) {
        EXPECT_FALSE(child<QLineEdit>(w, QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(child<QComboBox>(w, QStringLiteral("cbLocations"))->isEnabled());

    // An insert is refused with the locked message and adds nothing.
    prompter.shown.clear();
    // press() returns false for the refused insert. Neither the Runs nor the Projects table gains
    // a row.
    EXPECT_FALSE(navigator().press(NavButton::Insert));
    EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::locked});
    EXPECT_EQ(gridRows(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Runs")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Projects")).toInt(), 3);

    // Copying is refused too, even when asked for directly.
    w.btnCopyClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Runs")).toInt(), 3);
}

// A map with no linked projects opens with a hint, disabled run pages and a disabled copy button.
// The first insert creates a run and the project folder.
TEST_F(RunBrowser, aProjectWithoutRunsSaysHowToMakeOne)
{
    exec(QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES "
                        "(2, 'Empty', '', 0)"));
    keldar::db::DataSet &maps = dm->dataSet(QStringLiteral("tblKeldarMap"));
    maps.refresh();
    // The new map becomes the current record, which is the project the window opens.
    ASSERT_TRUE(maps.locate(QStringLiteral("MapID"), 2));
    dm->state().defaultProjectFolder = path(QStringLiteral("projects")) + QLatin1Char('/');

    keldar::app::TfrmMain &w = openWindow();
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "No runs yet in project. Create runs with + button first.")});
    EXPECT_FALSE(child<QTabWidget>(w, QStringLiteral("pgcEditRun"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, QStringLiteral("btnCopy"))->isEnabled());

    ASSERT_TRUE(navigator().press(NavButton::Insert));
    // The first insert gives the empty project one run and enables the pages. The folder is named
    // after the map.
    EXPECT_EQ(gridRows(), 1);
    EXPECT_TRUE(child<QTabWidget>(w, QStringLiteral("pgcEditRun"))->isEnabled());
    EXPECT_TRUE(QDir(path(QStringLiteral("projects/Empty"))).exists());
}

// The projects button asks before leaving and returns to the projects list. The close button asks
// before ending the program.
TEST_F(RunBrowser, closingAsksWhereToGo)
{
    keldar::app::TfrmMain &w = openWindow();
    prompter.script({Button::No});
    w.sbtProjectsClick();
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Return to Projects ?"));
    EXPECT_TRUE(w.isVisible());

    prompter.script({Button::Yes});
    w.sbtProjectsClick();
    // After a Yes the window hides, closeProgram() reports false, the runs dataset is closed and
    // tblProjects stays open.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.closeProgram());
    EXPECT_FALSE(runs().isOpen());
    EXPECT_TRUE(dm->dataSet(QStringLiteral("tblProjects")).isOpen());

    keldar::app::TfrmMain &again = openWindow();
    prompter.script({Button::Yes});
    // Closing with a Yes hides the window, sets closeProgram() and closes tblProjects.
    again.sbtCloseClick();
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Close GUI ?"));
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(again.closeProgram());
    EXPECT_FALSE(dm->dataSet(QStringLiteral("tblProjects")).isOpen());
}

// Cancel reverts unsaved edits on both the run record and its parameter record, and nothing
// reaches the database.
TEST_F(RunBrowser, cancelDropsTheEditsOfRunAndParameters)
{
    keldar::app::TfrmMain &w = openWindow();
    type(QStringLiteral("edtRunName"), QStringLiteral("Changed"));
    type(QStringLiteral("edtDelTimSwaMin"), QStringLiteral("120"));
    ASSERT_TRUE(navigator().press(NavButton::Cancel));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtRunName"))->text(),
              QStringLiteral("Demo ditch"));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtDelTimSwaMin"))->text(),
              QStringLiteral("600"));
    EXPECT_FALSE(dm->dataSet(QStringLiteral("tblSimulationParameters")).isEditing());
    EXPECT_EQ(scalar(QStringLiteral("SELECT TimestepHydrology FROM SimulationParameters WHERE "
                                    "RunID = '000000001'"))
                  .toDouble(),
              600.0);
}

// Switching the run to the pond replaces its output segments and initial concentrations with the
// pond's.
TEST_F(RunBrowser, anotherWaterBodyGivesOtherSegments)
{
    keldar::app::TfrmMain &w = openWindow();
    auto *waterBody = child<QComboBox>(w, QStringLiteral("cbWaterBody"));
    const int pond = waterBody->findText(QStringLiteral("Pond"));
    ASSERT_GE(pond, 0);
    waterBody->setCurrentIndex(pond);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the signal
    // is raised by hand to apply the change.
    emit waterBody->activated(pond);
    prompter.script({Button::Yes});
    ASSERT_TRUE(navigator().press(NavButton::Post));
    EXPECT_EQ(scalar(QStringLiteral("SELECT WaterbodyCode FROM Runs WHERE RunID = '000000001'"))
                  .toString(),
              QStringLiteral("FOCUS_POND"));

    child<QTabWidget>(w, QStringLiteral("pgcEditRun"))->setCurrentIndex(2);
    // The pond has one segment, so nothing is left in the available list and segment 01 is the
    // single selected one.
    EXPECT_EQ(child<QListWidget>(w, QStringLiteral("SrcList"))->count(), 0);
    ASSERT_EQ(child<QListWidget>(w, QStringLiteral("DstList"))->count(), 1);
    EXPECT_EQ(child<QListWidget>(w, QStringLiteral("DstList"))->item(0)->text(),
              QStringLiteral("01                 0 - 30"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM InitialConcWL WHERE RunID = "
                                    "'000000001'"))
                  .toInt(),
              1);
}

// The output files are written before the window opens, so the run status already finds them.
TEST_F(RunBrowser, theRunsFilesAreShownAndTheirOutputRemoved)
{
    const QString folder = projectFolder() + QStringLiteral("/keldar/");
    keldar::test::writeAll(folder + QStringLiteral("000000001.err"),
                           "* Warning and error messages\r\nEnd of simulation\r\n");
    keldar::test::writeAll(folder + QStringLiteral("000000001.sum"), "summary\r\n");
    keldar::test::writeAll(folder + QStringLiteral("000000001.ech"), "echo\r\n");
    keldar::app::TfrmMain &w = openWindow();

    QString title;
    keldar::test::onNextModal<keldar::app::FileViewWindow>(
        [&title](keldar::app::FileViewWindow &viewer) {
            title = viewer.windowTitle();
            viewer.close();
        });
    w.findChild<QAction *>(QStringLiteral("mniErrorFile"))->trigger();
    EXPECT_TRUE(title.contains(QStringLiteral("000000001.err"))) << title.toStdString();

    // The status shows the files: the report can be made.
    ASSERT_TRUE(w.findChild<QWidget *>(QStringLiteral("btnReport"))->isEnabled());
    // No answer is scripted for this question, and the sum file stays, which the test reads as a
    // No.
    w.findChild<QAction *>(QStringLiteral("mniDeleteoutputofselectedRun"))->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u) << "deleting asks first";
    EXPECT_TRUE(prompter.shown[0].text.startsWith(
        QStringLiteral("Delete the output of run 000000001 ?")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("000000001.sum"))) << "answered No";

    prompter.shown.clear();
    // With a Yes the three files go to the recycler, which deletes them. The only message shown is
    // the question itself, and the run is marked without results.
    prompter.script({Button::Yes});
    w.findChild<QAction *>(QStringLiteral("mniDeleteoutputofselectedRun"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("000000001.err")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("000000001.sum")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("000000001.ech")));
    EXPECT_EQ(recycler.recycled.size(), 3);
    EXPECT_EQ(prompter.shown.size(), 1u) << shownTexts();
    EXPECT_EQ(scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = '000000001'"))
                  .toString(),
              QStringLiteral("Not available"));
    EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("btnReport"))->isEnabled());
}

// ShowRunBrowser shows the window modally and returns true when the user closed the program, false
// when the user went back to the projects list.
TEST_F(RunBrowser, opensModallyForTheProjectManager)
{
    keldar::test::onNextModal<keldar::app::TfrmMain>([this](keldar::app::TfrmMain &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("KELDAR project : Demo"));
        prompter.script({Button::Yes});
        w.sbtCloseClick();
    });
    EXPECT_TRUE(keldar::app::ShowRunBrowser(environment(), nullptr));
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Close GUI ?"));

    keldar::test::onNextModal<keldar::app::TfrmMain>([this](keldar::app::TfrmMain &w) {
        prompter.script({Button::Yes});
        w.sbtProjectsClick();
    });
    EXPECT_FALSE(keldar::app::ShowRunBrowser(environment(), nullptr));
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Return to Projects ?"));
}

TEST_F(RunBrowser, helpOpensTheManualAndF1ThePageOfTheWindowInUse)
{
    // Maps windows to help pages for the length of the test, so that F1 opens the page of the
    // window that has focus.
    manual::ContextHelp f1(keldar::app::helpPagesOfWindows());
    keldar::app::TfrmMain &w = openWindow();
    // Returns the page the help window shows, or an empty string when no help window exists yet.
    const auto page = [] {
        return manual::HelpWindow::instance() ? manual::HelpWindow::instance()->currentPage()
                                              : QString();
    };
    w.findChild<QAction *>(QStringLiteral("btnHelp"))->trigger();
    EXPECT_EQ(page(), QStringLiteral("run-browser.md"));
    w.findChild<QAction *>(QStringLiteral("mniContentandIndex"))->trigger();
    EXPECT_EQ(page(), QStringLiteral("index.md"));
    EXPECT_TRUE(prompter.texts().empty());

    // F1 in the grid opens the run browser page. F1 in a field of the location editor, a child of
    // the window, opens the location editor page.
    QTest::keyClick(w.findChild<QTableView *>(QStringLiteral("grdRuns")), Qt::Key_F1);
    EXPECT_EQ(page(), QStringLiteral("run-browser.md"));
    keldar::app::LocationEditor locations(*dm, prompter, &w);
    locations.show();
    QTest::keyClick(locations.findChild<QLineEdit *>(QStringLiteral("edtName")), Qt::Key_F1);
    EXPECT_EQ(page(), QStringLiteral("location-editor.md"));
    manual::HelpWindow::instance()->setParent(nullptr, Qt::Window); // outlives these windows
    manual::HelpWindow::instance()->hide();
}

} // namespace

// --- leaving an edit, and what the pages show -------------------------------------------------

TEST_F(RunBrowser, aRunLeftWithAnEditFollowsTheAnswerOnEveryPage)
{
    // One case for each answer to the save question asked when the user clicks another run with an
    // unsaved edit.
    struct Case
    {
        Button answer;
        QString current;   ///< the run every page shows afterwards
        QString shownName; ///< the name field
    };
    // No drops the edit and moves to the pond run. Cancel stays on the ditch run and keeps the
    // typed name in the field. Neither answer saves.
    const Case cases[] = {
        {Button::No, QStringLiteral("000000002"), QStringLiteral("Demo pond")},
        {Button::Cancel, QStringLiteral("000000001"), QStringLiteral("Changed name")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current.toStdString());
        // The window is destroyed and the runs dataset closed so that each case starts on a
        // freshly opened project.
        window.reset();
        runs().close();
        keldar::app::TfrmMain &w = openWindow();
        auto *grid = child<QTableView>(w, QStringLiteral("grdRuns"));
        type(QStringLiteral("edtRunName"), QStringLiteral("Changed name"));
        prompter.shown.clear();
        prompter.script({c.answer});
        // The user clicks the pond run in the grid.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 3)).center());
        QCoreApplication::processEvents();

        EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::saveQuestion});
        EXPECT_EQ(runs().text(QStringLiteral("RunID")), c.current);
        // The grid selection, its current index and the status page must all follow the dataset's
        // current run, not the row that was clicked.
        const int row = c.current == QStringLiteral("000000001") ? 0 : 1;
        ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(grid->selectionModel()->selectedRows().front().row(), row);
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtRunName"))->text(), c.shownName);
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("edtStatusRunID"))->text(), c.current);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Runs WHERE RunID = '000000001'"))
                      .toString(),
                  QStringLiteral("Demo ditch"));
        // An edit still open is cancelled so that the next case, and TearDown, start without one.
        if (runs().isEditing()) {
            runs().cancel();
        }
    }
}

// Accepting the output files dialog stores its changes and leaves no record in edit, so moving to
// another run asks nothing.
TEST_F(RunBrowser, theOutputFilesWindowLeavesNothingPending)
{
    keldar::app::TfrmMain &w = openWindow();
    child<QTabWidget>(w, QStringLiteral("pgcEditRun"))->setCurrentIndex(2);
    keldar::test::onNextModal<QDialog>([](QDialog &dialog) { dialog.accept(); });
    child<QPushButton>(w, QStringLiteral("btnDetailedOutputOptions"))->click();
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("Changes are updated")});
    EXPECT_FALSE(runs().isEditing());
    EXPECT_FALSE(dm->dataSet(QStringLiteral("tblSimulationParameters")).isEditing());

    // The next run is reached without a question.
    prompter.shown.clear();
    auto *grid = child<QTableView>(w, QStringLiteral("grdRuns"));
    // Changing the current index through the selection model has the same effect as the user
    // moving to row 1.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    EXPECT_TRUE(prompter.shown.empty()) << shownTexts();
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000002"));
}

// Both remove buttons refuse to take away the only selected output segment, and nothing is stored.
TEST_F(RunBrowser, theLastOutputSegmentCannotBeTakenAway)
{
    keldar::app::TfrmMain &w = openWindow();
    child<QTabWidget>(w, QStringLiteral("pgcEditRun"))->setCurrentIndex(2);
    auto *selected = child<QListWidget>(w, QStringLiteral("DstList"));
    ASSERT_EQ(selected->count(), 1);
    // Joins the stored segment numbers and the stored segment count with "|", so "10|1" means
    // segment 10 is the one selected and the count is 1.
    const auto stored = [this] {
        return scalar(QStringLiteral("SELECT group_concat(SegmentNr) || '|' || (SELECT "
                                     "NrOfSegmentsOutput FROM SimulationParameters WHERE RunID = "
                                     "'000000001') FROM SegmentOutput WHERE RunID = '000000001'"))
            .toString();
    };
    const QString before = stored();
    EXPECT_EQ(before, QStringLiteral("10|1"));
    for (const char *button : {"ExcAllBtn", "ExcludeBtn"}) {
        SCOPED_TRACE(button);
        prompter.shown.clear();
        // The item is selected again before each button so that both buttons try to remove it.
        selected->item(0)->setSelected(true);
        child<QPushButton>(w, QString::fromLatin1(button))->click();
        EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                        "At least one output segment should be in the selected "
                                        "box")});
        EXPECT_EQ(selected->count(), 1);
        EXPECT_EQ(stored(), before);
    }
}

// The window caption names the map that is current in tblKeldarMap, not its sub-project. Map 2
// shares project 1, and every project is renamed so that the caption cannot come from the
// project's name.
TEST_F(RunBrowser, theCaptionNamesTheProjectOpened)
{
    // A second project shares the first sub-project of the demo project.
    exec(QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES "
                        "(2, 'Shared', 'Shares a sub-project', 0)"));
    exec(QStringLiteral("INSERT INTO MapxProject (MapID, ProjectID) VALUES (2, 1)"));
    exec(QStringLiteral("UPDATE Projects SET Name = 'Sub of demo'"));
    for (const auto &[mapId, caption] :
         {std::pair{2, "KELDAR project : Shared"}, std::pair{1, "KELDAR project : Demo"}}) {
        SCOPED_TRACE(caption);
        // Each round closes the window and the runs dataset and then opens the window on the map
        // located below.
        window.reset();
        runs().close();
        keldar::db::DataSet &maps = dm->dataSet(QStringLiteral("tblKeldarMap"));
        maps.refresh();
        ASSERT_TRUE(maps.locate(QStringLiteral("MapID"), mapId));
        EXPECT_EQ(openWindow().windowTitle(), QString::fromLatin1(caption));
    }
}
