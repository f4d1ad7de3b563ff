/*
 * Drives the run browser window end to end on a fresh demo project, with the model program taken
 * from the KELDAR_MODEL environment variable. Each test opens the window through the fixture and
 * acts on it through named child widgets and actions. Any question is answered by scripting the
 * prompter before the step that asks it, and each modal window is handled by an onNextModal
 * callback registered before the action that opens it. Outcomes are read from the runs grid, from
 * files in the project's keldar folder and from SQL on the test database. SetUp and TearDown swap
 * KELDAR_MODEL and put the earlier value back.
 */
#include "RunBrowserFixture.h"
#include "app/editors/CodeNameDialog.h"
#include "app/editors/WaterBodyEditor.h"
#include "app/report/ReportWindow.h"
#include "app/shell/FileViewWindow.h"
#include "app/shell/Settings.h"
#include "core/calc/Calculation.h"
#include "core/database/RunBrowserServices.h"
#include "core/shell/ProcessPool.h"
#include "app/widgets/NavigatorBar.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

using keldar::Button;
using keldar::app::NavButton;
using keldar::app::NavigatorBar;
using keldar::test::child;

namespace {

/// The road of a user through the run browser with the stand-in model: add a run, edit a run,
/// calculate it, look at its input file, its status and its report.
class MainRoad : public keldar::test::RunBrowserFixture
{
protected:
    // The base SetUp runs first, so the database, the project folder and the program folder exist
    // before the model path is set.
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        // The old value is kept before it is overwritten so that TearDown can restore it. gtest
        // calls TearDown even when an assertion in SetUp fails, so the restore still happens if
        // the executable check below fails.
        m_oldModel = qgetenv("KELDAR_MODEL");
        qputenv("KELDAR_MODEL", QByteArrayLiteral(KELDAR_BIN_DIR "/keldar_focus"));
        // Every calculation in these tests starts this program, so a missing or non-executable
        // file stops the test here rather than in some later step.
        ASSERT_TRUE(QFileInfo(QStringLiteral(KELDAR_BIN_DIR "/keldar_focus")).isExecutable())
            << "the stand-in model is built with the whole project";
    }

    void TearDown() override
    {
        // qgetenv returns an empty array both for an unset variable and for one set to an empty
        // value, so both cases end up unset.
        if (m_oldModel.isEmpty()) {
            qunsetenv("KELDAR_MODEL");
        } else {
            qputenv("KELDAR_MODEL", m_oldModel);
        }
        RunBrowserFixture::TearDown();
    }

    // Returns the display text of one cell of the runs grid. In these tests column 0 holds the
    // RunID, 1 the Selected flag, 3 the name and 4 the results state. A row or column outside the
    // model gives an invalid index, which yields an empty string.
    QString gridText(int row, int column)
    {
        auto *grid = child<QTableView>(*window, QStringLiteral("grdRuns"));
        return grid->model()->index(row, column).data().toString();
    }
    // Finds a run by a linear scan of column 0 and returns -1 when no row matches. Passing -1 on
    // to gridText gives an empty string, so a missing run fails the later comparison instead of
    // crashing.
    int rowOf(const QString &runId)
    {
        auto *grid = child<QTableView>(*window, QStringLiteral("grdRuns"));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (gridText(row, 0) == runId) {
                return row;
            }
        }
        return -1;
    }

private:
    // Empty both when KELDAR_MODEL was unset and when it was set to an empty value.
    QByteArray m_oldModel;
};

// Follows one run through the whole window: insert, select, rename and save, write the input file,
// calculate, read the run status and open the report.
TEST_F(MainRoad, addEditCalculateAndReport)
{
    keldar::app::TfrmMain &w = openWindow();
    auto *navigator = child<NavigatorBar>(w, QStringLiteral("navRunsFull"));

    // A new run appears in the grid and becomes current.
    ASSERT_TRUE(navigator->press(NavButton::Insert));
    EXPECT_EQ(rowOf(QStringLiteral("000000004")), 3);
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000004"));

    // Only the ditch run is calculated.
    w.findChild<QAction *>(QStringLiteral("mniDeselectallRuns"))->trigger();
    ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), QStringLiteral("000000001")));
    w.grdRunsDblClick();
    EXPECT_EQ(gridText(0, 1), QStringLiteral("Yes"));

    // Edit its name and save it.
    auto *name = child<QLineEdit>(w, QStringLiteral("edtRunName"));
    name->setText(QStringLiteral("Road ditch"));
    // setText does not emit editingFinished, so the signal is raised by hand to hand the text to
    // the run record, as a user leaving the field would.
    emit name->editingFinished();
    // Post asks the save question, so the answer has to be scripted before the button is pressed.
    prompter.script({Button::Yes});
    ASSERT_TRUE(navigator->press(NavButton::Post));
    EXPECT_EQ(gridText(0, 3), QStringLiteral("Road ditch"));

    // Its input file, written and shown in the file viewer.
    QString shownFile;
    // The viewer opens modally and would block trigger() until it is closed. The handler copies
    // the shown text and closes the viewer, which lets the trigger return.
    keldar::test::onNextModal<keldar::app::FileViewWindow>(
        [&shownFile](keldar::app::FileViewWindow &viewer) {
            shownFile = viewer.text();
            viewer.close();
        });
    w.findChild<QAction *>(QStringLiteral("btnCreateInput"))->trigger();
    // The input file is named after the RunID with the .txw extension, in the keldar sub-folder of
    // the project folder.
    const QString inputFile = projectFolder() + QStringLiteral("/keldar/000000001.txw");
    EXPECT_TRUE(QFileInfo::exists(inputFile));
    EXPECT_FALSE(shownFile.isEmpty());

    // Calculate: the stand-in model runs, the grid shows the result.
    prompter.shown.clear();
    w.findChild<QAction *>(QStringLiteral("btnCalculateSelected"))->trigger();
    // The test expects trigger() to return only after the calculation has ended.
    EXPECT_FALSE(w.calculationBusy());
    // gtest builds the streamed message only when the check fails, so this immediately invoked
    // lambda runs only on failure, and it then joins every message shown during the calculation.
    EXPECT_EQ(gridText(0, 4), QStringLiteral("Available")) << [this] {
        QStringList texts;
        for (const QString &text : prompter.texts()) {
            texts << text;
        }
        return texts.join(QLatin1Char('\n')).toStdString();
    }();
    // Row 1 was deselected, so it was not calculated and still has no results.
    EXPECT_EQ(gridText(1, 4), QStringLiteral("Not available"));
    EXPECT_TRUE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000001.sum")));
    EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("btnReport"))->isEnabled());

    // The run-status page shows the model's messages.
    child<QTabWidget>(w, QStringLiteral("pgcEditRun"))->setCurrentIndex(3);
    EXPECT_NE(child<QPlainTextEdit>(w, QStringLiteral("memErrorMessages"))->toPlainText(),
              QStringLiteral("Run not yet executed, so error file not yet available."));
    EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("btnViewErrorFile"))->isEnabled());

    // The report of the run.
    QString report;
    // Registered before the click because the report opens modally. The handler copies its text
    // and closes it.
    keldar::test::onNextModal<keldar::app::ReportWindow>(
        [&report](keldar::app::ReportWindow &preview) {
            report = preview.text();
            preview.close();
        });
    child<QPushButton>(w, QStringLiteral("btnReport"))->click();
    EXPECT_TRUE(report.contains(QStringLiteral("000000001"))) << report.toStdString();
    // Opening the report leaves the current run where it was.
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000001"));
    // Exactly one summary row is expected because only one run was calculated.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KeldarSummaryFile")).toInt(), 1);
}

// Creating an input file is refused when the current run is not selected.
TEST_F(MainRoad, viewingTheInputFileWantsASelectedRun)
{
    keldar::app::TfrmMain &w = openWindow();
    // The demo runs start out selected, so this double click turns run 000000002 to No.
    ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), QStringLiteral("000000002")));
    w.grdRunsDblClick();
    prompter.shown.clear();
    w.findChild<QAction *>(QStringLiteral("btnCreateInput"))->trigger();
    // The message text contains the characters "\n\r" in that order, exactly as written here.
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral(
                  "Select the run first \n\r(double click on the run to set selected to Yes)")});
    // The refusal happens before anything is written, so no input file exists for the run.
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000002.txw")));
}

// The lateral entry path goes into the input file either with this system's separators or in
// Windows style, and that choice is stored in the settings file.
TEST_F(MainRoad, thePathStyleOfInputFilesIsAChoiceThatIsRemembered)
{
    // The C++ literal "\\" becomes a single backslash in SQL, so the stored value holds one
    // backslash between the folder and the file name.
    exec(QStringLiteral("UPDATE SimulationParameters SET LatEntryFile = 'Lat\\Entry.M2T' "
                        "WHERE RunID = '000000001'"));
    const QString settingsFile = path(QStringLiteral("settings.ini"));
    // The settings are backed by an ini file in the temporary folder and passed to the window
    // through the environment, so that a second Settings object on the same file can read what the
    // window wrote.
    keldar::app::Settings settings(settingsFile);
    keldar::app::RunBrowserEnvironment env = environment();
    env.settings = &settings;
    window = std::make_unique<keldar::app::TfrmMain>(env);
    window->show();
    keldar::app::TfrmMain &w = *window;
    ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), QStringLiteral("000000001")));
    // The double click toggles the flag, so it is only sent when the run is not selected yet.
    // Otherwise it would deselect the run and the input file would be refused.
    if (!keldar::db::isRunSelected(runs().text(QStringLiteral("Selected")))) {
        w.grdRunsDblClick();
    }
    const QString input = projectFolder() + QStringLiteral("/keldar/000000001.txw");
    // Reads the input file again on each call and returns the trimmed first line that contains
    // "rodr", or an empty array when there is none.
    const auto lateralEntryLine = [&] {
        for (const QByteArray &line : keldar::test::readAll(input).split('\n')) {
            if (line.contains("rodr")) {
                return line.trimmed();
            }
        }
        return QByteArray();
    };
    auto *windowsPaths = w.findChild<QAction *>(QStringLiteral("mniWindowsPaths"));
    ASSERT_NE(windowsPaths, nullptr);
    EXPECT_FALSE(windowsPaths->isChecked()); // this system's paths unless chosen otherwise

    // Sets up the viewer handler anew on each call so that every viewer the input action opens is
    // closed and the trigger can return.
    const auto createInput = [&w] {
        keldar::test::onNextModal<keldar::app::FileViewWindow>(
            [](keldar::app::FileViewWindow &viewer) { viewer.close(); });
        w.findChild<QAction *>(QStringLiteral("btnCreateInput"))->trigger();
    };
    createInput();
    // By default the backslash becomes a forward slash and the letter case is kept.
    EXPECT_EQ(lateralEntryLine(), QByteArray("rodr  = 'Lat/Entry.M2T'"));

    windowsPaths->setChecked(true);
    // Checking the action stores the choice at once: a fresh Settings object on the same file
    // already reads it.
    EXPECT_TRUE(keldar::app::Settings(settingsFile).windowsPathsInInputFiles());
    createInput();
    // In Windows style the path keeps its backslash and is written in lower case.
    EXPECT_EQ(lateralEntryLine(), QByteArray("rodr  = 'lat\\entry.m2t'"));
}

// Cancelling the progress dialog lets the run that is already going finish and starts no further
// run.
TEST_F(MainRoad, theCalculationShowsItsProgressAndStopsAfterTheCurrentRun)
{
    keldar::app::TfrmMain &w = openWindow();
    QString label;
    bool busyMeanwhile = false;
    // The handler runs while the progress dialog is open, that is, in the middle of the
    // calculation, so what it records describes the busy state.
    keldar::test::onNextModal<QProgressDialog>([&](QProgressDialog &progress) {
        label = progress.labelText();
        busyMeanwhile = w.calculationBusy();
        // While the model runs, leaving for the projects list is refused without asking. The
        // prompt check below confirms that no return question was asked.
        w.sbtProjectsClick(); // refused without a question while the model runs
        progress.cancel();
    });
    w.findChild<QAction *>(QStringLiteral("btnCalculateSelected"))->trigger();

    EXPECT_TRUE(label.startsWith(QStringLiteral("Calculating run "))) << label.toStdString();
    // All three demo runs are selected, so the label gives a count of 3 followed by a RunID.
    EXPECT_TRUE(label.contains(QStringLiteral(" of 3: 00000000"))) << label.toStdString();
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(w.calculationBusy());
    EXPECT_TRUE(w.isVisible());
    for (const QString &text : prompter.texts()) {
        EXPECT_NE(text, QStringLiteral("Return to Projects ?"));
    }
    // The first run had already started when the cancel came, so it finishes and has results.
    EXPECT_EQ(gridText(0, 4), QStringLiteral("Available"));
    // Cancelled before the last run: it keeps no results.
    EXPECT_EQ(gridText(2, 4), QStringLiteral("Not available"));
    // No summary file exists for the third run, because it never ran.
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000003.sum")));
}

// Several runs can go at once, up to a limit stored in the settings. Cancelling while runs are
// going asks whether to end them.
TEST_F(MainRoad, runsAtOnceIsRememberedAndCancelAsksWhetherToEndTheRunningRuns)
{
    // Models that wait until they are ended run side by side.
    const QString model = path(QStringLiteral("program/slow_model"));
    QFile file(model);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec sleep 60\n");
    file.close();
    // Adds owner execute permission so that the process pool can start the script.
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    // This replaces the value set in SetUp. TearDown still restores the value saved before SetUp.
    qputenv("KELDAR_MODEL", model.toLocal8Bit());
    // A real process pool, owned by the test, so that its pending count can be checked once the
    // window has finished.
    keldar::shell::QProcessPool pool;
    const QString settingsFile = path(QStringLiteral("settings.ini"));
    keldar::app::Settings settings(settingsFile);
    // The value is set before the window opens, so the spin box must start at 3, read from the
    // settings.
    settings.setRunsAtOnce(3);
    keldar::app::RunBrowserEnvironment env = environment();
    env.pool = &pool;
    env.settings = &settings;
    window = std::make_unique<keldar::app::TfrmMain>(env);
    window->show();
    keldar::app::TfrmMain &w = *window;
    auto *runsAtOnce = child<QSpinBox>(w, QStringLiteral("spnRunsAtOnce"));
    ASSERT_NE(runsAtOnce, nullptr);
    EXPECT_EQ(runsAtOnce->value(), 3);
    // Changing the spin box writes the setting straight away, which the fresh Settings object on
    // the next line confirms.
    runsAtOnce->setValue(2);
    EXPECT_EQ(keldar::app::Settings(settingsFile).runsAtOnce(), 2);

    // Once two models run and one run waits, the user cancels and ends the running ones.
    prompter.script({Button::Yes});
    QString shownWhileRunning;
    bool busyMeanwhile = false;
    // trigger() does not return while the calculation lasts, but the timer still fires every 20 ms
    // during that time. Each tick looks for the progress dialog and waits until two runs are
    // going, which is the limit set above.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("dlgCalculationProgress"));
        if (progress == nullptr || !progress->labelText().contains(QStringLiteral("2 running"))) {
            return;
        }
        poll.stop();
        shownWhileRunning = progress->labelText();
        busyMeanwhile = w.calculationBusy();
        // The first push button inside the progress dialog is taken to be its cancel button.
        auto *cancel = progress->findChild<QPushButton *>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    poll.start();
    w.findChild<QAction *>(QStringLiteral("btnCalculateSelected"))->trigger();
    // Stops the timer again in case the label never reached two running runs.
    poll.stop();

    EXPECT_TRUE(busyMeanwhile);
    // With a limit of 2 and three runs selected, the label reads: run 2 of 3 is starting, none
    // done, two running, one waiting, followed by the IDs of the running runs.
    EXPECT_EQ(shownWhileRunning, QStringLiteral("Calculating run 2 of 3: 000000002\n"
                                                "0 done, 2 running, 1 waiting\n"
                                                "Running: 000000001, 000000002"));
    // Exactly one message is shown, the end-running question for 2 runs.
    EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::calc::endRunningQuestion(2)});
    EXPECT_FALSE(w.calculationBusy());
    // After the runs are ended the pool holds no processes.
    EXPECT_EQ(pool.pending(), 0);
    // The third run never started: no input file was written for it.
    EXPECT_TRUE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000002.txw")));
    // An input file is written only when a run starts, so the waiting third run has none.
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000003.txw")));
    // Neither started run finished, so the Runs table marks all three without results.
    for (int runId : {1, 2, 3}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = ?"),
                         {QStringLiteral("00000000%1").arg(runId)})
                      .toString(),
                  QStringLiteral("Not available"));
    }
}

} // namespace

// A freshly inserted run, and a copy of it, must be complete enough to calculate with no edits and
// no messages.
TEST_F(MainRoad, aNewRunOfTheDemoCanBeCalculatedWithoutEdits)
{
    keldar::app::TfrmMain &w = openWindow();
    auto *navigator = child<NavigatorBar>(w, QStringLiteral("navRunsFull"));
    ASSERT_TRUE(navigator->press(NavButton::Insert));
    ASSERT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000004"));
    // The new run belongs to a new project with ID 4, which is given the default substance.
    EXPECT_EQ(scalar(QStringLiteral("SELECT s.Name FROM Projects p JOIN Substances s ON "
                                    "s.SubstanceCode = p.SubstanceCode WHERE p.ProjectID = 4")),
              QVariant(QStringLiteral("Default substance")));
    // The usual FOCUS period of the location's meteo years and the usual time steps.
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("dbedtTimStart"))->text(),
              QStringLiteral("01-01-1992"));
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("dbedtTimEnd"))->text(),
              QStringLiteral("30-04-1993"));

    // A copy of it is as complete; only the new run is calculated, as it is.
    w.btnCopyClick();
    const QString copy = runs().text(QStringLiteral("RunID"));
    EXPECT_NE(copy, QStringLiteral("000000004"));
    w.findChild<QAction *>(QStringLiteral("mniDeselectallRuns"))->trigger();
    // After deselecting all, each double click selects one of the two runs, so only these two are
    // calculated.
    for (const QString &runId : {QStringLiteral("000000004"), copy}) {
        ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), runId));
        w.grdRunsDblClick();
    }
    prompter.shown.clear();
    w.findChild<QAction *>(QStringLiteral("btnCalculateSelected"))->trigger();
    EXPECT_FALSE(w.calculationBusy());
    // The message is built only on failure, when shown has at least one element, so front() has an
    // element to return.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
    EXPECT_EQ(gridText(rowOf(QStringLiteral("000000004")), 4), QStringLiteral("Available"));
    EXPECT_EQ(gridText(rowOf(copy), 4), QStringLiteral("Available"));
    EXPECT_TRUE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000004.sum")));
}

// Builds a ditch in the water-body editor, checks that its empty water depth stops the
// calculation, fills the depth, and compares the computed peak concentration with a hand
// calculation.
TEST_F(MainRoad, aWaterBodyMadeInTheEditorGivesTheHandCalculatedPeak)
{
    keldar::app::TfrmMain &w = openWindow();

    // A ditch of the FOCUS geometry, made in the water-body editor; its depth left empty.
    {
        keldar::app::WaterBodyEditor editor(*dm, prompter);
        editor.show();
        // Insert opens the code and name dialog modally. The handler fills both fields and accepts
        // the dialog, which gives the new record the code MYDITCH.
        keldar::test::onNextModal<keldar::app::CodeNameDialog>(
            [](keldar::app::CodeNameDialog &dialog) {
                dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))
                    ->setText(QStringLiteral("MYDITCH"));
                dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))
                    ->setText(QStringLiteral("My ditch"));
                dialog.accept();
            });
        ASSERT_TRUE(editor.navigator().press(NavButton::Insert));
        // Sets a field of the editor and emits editingFinished, so that the value reaches the
        // water-body record.
        const auto type = [&editor](const char *edit, const char *text) {
            auto *line = child<QLineEdit>(editor, QString::fromLatin1(edit));
            line->setText(QString::fromLatin1(text));
            emit line->editingFinished();
        };
        type("dedLengthWaterBody", "100");
        type("dedBottomWidth", "1");
        type("dedSideSlope", "0.0001");
        type("dedDepthDefPerimeter", "0.01");
        type("dedConcSuspSolids", "15");
        type("dedMassRatioOrganicMatter", "0.09");
        type("dedDryWeight", "0");
        // Post asks the save question, so Yes is scripted first.
        prompter.script({Button::Yes});
        ASSERT_TRUE(editor.navigator().press(NavButton::Post));
        // With 10 segments on a 100 m long body, each segment is 100 / 10 = 10 m long, which the
        // query after this block reads back.
        keldar::test::onNextModal<keldar::app::SegmentsDialog>([](keldar::app::SegmentsDialog &d) {
            d.findChild<QSpinBox *>(QStringLiteral("speSegments"))->setValue(10);
            d.accept();
        });
        editor.editSegments();
        editor.close();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT SegmentLength FROM WaterBodies WHERE WaterBodyCode = "
                                    "'MYDITCH'")),
              QVariant(10.0));
    // The demo ditch run now lies on it (its location's ditch link points at it).
    exec(QStringLiteral("UPDATE LocationxWaterBody SET WaterBodyCode = 'MYDITCH' WHERE "
                        "LocationWBCode = 'DEMO_LOC_D'"));
    exec(QStringLiteral("UPDATE Runs SET WaterbodyCode = 'MYDITCH' WHERE RunID = '000000001'"));
    // Reopens the runs of project 1 so that the dataset reads the rows changed by SQL.
    dm->openRunsOfProject(runs(), 1);

    // The concentrations over time are asked for (output for the graphs).
    auto *graphical = child<QCheckBox>(w, QStringLiteral("cbxGraphicalOutput"));
    // click() toggles the box, so it is only clicked when it is not already checked.
    if (!graphical->isChecked()) {
        graphical->click();
    }
    // Deselects all, selects run 000000001 alone and calculates it, expecting the calculation to
    // be over when the trigger returns.
    const auto calculateDitch = [&] {
        w.findChild<QAction *>(QStringLiteral("mniDeselectallRuns"))->trigger();
        EXPECT_TRUE(runs().locate(QStringLiteral("RunID"), QStringLiteral("000000001")));
        w.grdRunsDblClick();
        prompter.shown.clear();
        w.findChild<QAction *>(QStringLiteral("btnCalculateSelected"))->trigger();
        EXPECT_FALSE(w.calculationBusy());
    };
    calculateDitch();
    // The water depth was left empty, so the calculation is refused with a message that names the
    // missing field, and no input file is written.
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.texts().front().contains(
        QStringLiteral("Water body MYDITCH has no water depth: its field ConstWaterHeight")))
        << prompter.texts().front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + QStringLiteral("/keldar/000000001.txw")));

    {
        keldar::app::WaterBodyEditor editor(*dm, prompter);
        editor.show();
        ASSERT_TRUE(editor.locateCode(QStringLiteral("MYDITCH")));
        auto *depth = child<QLineEdit>(editor, QStringLiteral("dedWaterDepth"));
        depth->setText(QStringLiteral("0.3"));
        emit depth->editingFinished();
        prompter.script({Button::Yes});
        ASSERT_TRUE(editor.navigator().press(NavButton::Post));
        editor.close();
    }
    // With the depth filled in and saved, the same calculation now produces results.
    calculateDitch();
    EXPECT_EQ(gridText(rowOf(QStringLiteral("000000001")), 4), QStringLiteral("Available"));

    // Hand calculation: 0.5 kg/ha x 1.684 % = 0.842 mg/m2 of drift on the surface, mixed into
    // 0.3 m of water: 2.807 ug/L right after the first spray (15-Apr-1992 09h).
    const double hand = 0.5 * 1.684 / 0.3;
    QFile cwa(projectFolder() + QStringLiteral("/keldar/000000001.cwa"));
    ASSERT_TRUE(cwa.open(QIODevice::ReadOnly));
    int segments = 0;
    while (!cwa.atEnd()) {
        // simplified() turns runs of whitespace into single spaces, so split(' ') yields the
        // columns. Column 0 is the time stamp, column 2 the segment and column 4 the
        // concentration.
        const QList<QByteArray> t = cwa.readLine().simplified().split(' ');
        if (t.size() > 4 && t[0] == "15-Apr-1992-09h00") {
            const double peak = t[4].toDouble() * 1000.0; // g/m3 to ug/L
            EXPECT_NEAR(peak, hand, 0.05 * hand) << "segment " << t[2].toStdString();
            ++segments;
        }
    }
    // Ten matching lines means the time of the first spray appears once for each of the 10
    // segments.
    EXPECT_EQ(segments, 10);
}
