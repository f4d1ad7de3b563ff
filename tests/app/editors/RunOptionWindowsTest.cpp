/*
 * Tests the run-option windows that the run browser opens, and the pure helpers behind them. The
 * windows cover initial conditions, output files, hydrology time curves, the run comment, and
 * meteo stations and data. The helpers cover position and depth texts, concentration rounding,
 * output switch presets and meteo block parsing. The fixture selects run 000000001 of project 1 in
 * the runs data set and opens the simulation parameters unfiltered, so each window opened
 * afterwards works on that run. Messages go to the recording prompter. Modal windows are answered
 * with onNextModal before the click that opens them. Results are checked through SQL on the
 * tables, not through the data sets.
 */
#include "RunBrowserFixture.h"
#include "WidgetHelpers.h"
#include "app/editors/CodeNameDialog.h"
#include "app/editors/InitialConditionsWindow.h"
#include "app/editors/LocationEditor.h"
#include "app/editors/MeteoWindows.h"
#include "app/editors/OutputFilesWindow.h"
#include "app/editors/TimeCurvesWindow.h"
#include "app/projects/RunEditor.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/calc/PrepareCurrentRun.h"
#include "core/database/DataSet.h"
#include "core/database/RunOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

using keldar::Button;
using keldar::MessageKind;
using keldar::app::CodeNameDialog;
using keldar::app::InitialConditionsWindow;
using keldar::app::MeteoDataWindow;
using keldar::app::MeteoStationsWindow;
using keldar::app::NavButton;
using keldar::app::OutputFilesWindow;
using keldar::app::TimeCurvesWindow;
using keldar::test::child;
using keldar::test::onNextModal;

namespace {

// The run every query and window in this file works on; SetUp makes it the current run.
const QString ditchRun = QStringLiteral("000000001");

class RunOptionWindows : public keldar::test::RunBrowserFixture
{
protected:
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        keldar::app::setErrorPrompterForTests(&prompter);
        keldar::db::DataSet &r = runs();
        // The runs of project 1 are opened and the ditch run located before any window is built,
        // because the windows read the current run when they are constructed.
        dm->openRunsOfProject(r, 1);
        ASSERT_TRUE(r.locate(QStringLiteral("RunID"), ditchRun));
        dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblSimulationParameters")));
    }
    void TearDown() override
    {
        keldar::app::setErrorPrompterForTests(nullptr);
        RunBrowserFixture::TearDown();
    }

    // Returns "segment:concentration" strings ordered by segment number. %1 is the table, %2 the
    // segment column and %3 the run. The 'g' format with 15 digits shows stored values unrounded,
    // so 12.345 reads "2:12.345" and not the grid's "12.3".
    QStringList concentrations(const QString &table, const QString &number)
    {
        QStringList values;
        QSqlQuery query(dm->database());
        query.exec(QStringLiteral("SELECT %2, Concentration FROM %1 WHERE RunID = '%3' "
                                  "ORDER BY %2")
                       .arg(table, number, ditchRun));
        while (query.next()) {
            values << query.value(0).toString() + QLatin1Char(':') +
                          QString::number(query.value(1).toDouble(), 'g', 15);
        }
        return values;
    }
    QStringList water()
    {
        return concentrations(QStringLiteral("InitialConcWL"), QStringLiteral("WaterSegmentNr"));
    }
    QStringList sediment()
    {
        return concentrations(QStringLiteral("InitialConcSediment"),
                              QStringLiteral("SedimentSegmentNr"));
    }
    static QStringList column(const QTableWidget &grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid.rowCount(); ++row) {
            texts << grid.item(row, column)->text();
        }
        return texts;
    }
    // Builds the expected stored list for a page holding one value, numbered from 1 like the
    // segment numbers: repeated("0", 3) gives "1:0", "2:0", "3:0".
    static QStringList repeated(const QString &text, int times)
    {
        QStringList list;
        for (int i = 1; i <= times; ++i) {
            list << QStringLiteral("%1:%2").arg(i).arg(text);
        }
        return list;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
};

} // namespace

// --- the texts and numbers of the initial-conditions grids --------------------------------------

TEST(InitialConditionTexts, showPositionsDepthsAndRoundedConcentrations)
{
    using namespace keldar::db;
    // A water position is segment length times segment number. The upper bound is shown as is; the
    // lower bound is (number - 1) times length, rounded to a whole number with halves to even. So
    // 0.3 x 3 gives 0.6, shown as 1, with 0.9 above it. 2.5 x 2 gives 2.5, shown as 2, with 5
    // above it.
    const std::pair<std::pair<double, int>, const char *> positions[] = {
        {{0.3, 1}, "0 - 0.3"}, {{0.3, 2}, "0 - 0.6"},  {{0.3, 3}, "1 - 0.9"},
        {{10, 1}, "0 - 10"},   {{10, 10}, "90 - 100"}, {{2.5, 2}, "2 - 5"}, // 2.5 to the even 2
    };
    for (const auto &[input, text] : positions) {
        EXPECT_EQ(waterPositionText(input.first, input.second), QString::fromLatin1(text))
            << input.first << " x " << input.second;
    }
    // Each pair gives a segment count and the thickness they share. Two segments split 0.01 into
    // 0.005 each, and one segment takes 0.02. The depth texts accumulate 0, 0.005, 0.01, 0.03. A
    // count of 0 gives no segments.
    const std::vector<double> thicknesses = sedimentSegmentThicknesses({{2, 0.01}, {1, 0.02}});
    ASSERT_EQ(thicknesses.size(), 3U);
    EXPECT_EQ(sedimentDepthTexts(thicknesses),
              (QStringList{QStringLiteral("0 - 0.005"), QStringLiteral("0.005 - 0.01"),
                           QStringLiteral("0.01 - 0.03")}));
    EXPECT_TRUE(sedimentSegmentThicknesses({{0, 0.5}}).empty());
    // One decimal, with no ".0" on whole numbers. Halves go upward here, so 0.25 becomes 0.3 but
    // -0.25 becomes -0.2.
    const std::pair<double, const char *> shown[] = {
        {0, "0"}, {12.345, "12.3"}, {0.25, "0.3"}, {-0.25, "-0.2"}, {3, "3"}};
    for (const auto &[value, text] : shown) {
        EXPECT_EQ(concentrationText(value), QString::fromLatin1(text)) << value;
    }
}

// --- initial conditions ------------------------------------------------------------------------

TEST_F(RunOptionWindows, initialConditionsMakeOneRowPerSegmentOnOpening)
{
    {
        // Constructing the window is enough to create the rows. The braces destroy it without OK
        // before the tables are read.
        InitialConditionsWindow dlg(*dm, prompter);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Keldar - Initialisation Pesticides"));
        QTableWidget &waterGrid = dlg.grid(InitialConditionsWindow::WaterLayer);
        EXPECT_EQ(waterGrid.objectName(), QStringLiteral("stgWaterLSegments"));
        EXPECT_EQ(waterGrid.horizontalHeaderItem(0)->text(), QStringLiteral("Hor. Position (m)"));
        EXPECT_EQ(waterGrid.horizontalHeaderItem(1)->text(),
                  QStringLiteral("Initial concentration (µg/L)"));
        // The ditch's segment length of 10 over its 100 of length gives ten water rows, each shown
        // as "0" until set.
        ASSERT_EQ(waterGrid.rowCount(), 10);
        EXPECT_EQ(waterGrid.item(0, 0)->text(), QStringLiteral("0 - 10"));
        EXPECT_EQ(waterGrid.item(9, 0)->text(), QStringLiteral("90 - 100"));
        EXPECT_EQ(column(waterGrid, 1), QStringList(10, QStringLiteral("0")));
        QTableWidget &sedimentGrid = dlg.grid(InitialConditionsWindow::Sediment);
        EXPECT_EQ(sedimentGrid.horizontalHeaderItem(1)->text(),
                  QStringLiteral("Initial concentration (µg/dm³)"));
        // The sediment page takes its depth texts from the same thickness rules: row 5 of 13 spans
        // 0.01 to 0.0175.
        ASSERT_EQ(sedimentGrid.rowCount(), 13) << "5 + 4 + 4 segments of the location's sediment";
        EXPECT_EQ(sedimentGrid.item(0, 0)->text(), QStringLiteral("0 - 0.002"));
        EXPECT_EQ(sedimentGrid.item(5, 0)->text(), QStringLiteral("0.01 - 0.0175"));
        EXPECT_EQ(sedimentGrid.item(12, 0)->text(), QStringLiteral("0.085 - 0.1"));
        EXPECT_EQ(dlg.concentrationEdit(InitialConditionsWindow::WaterLayer).text(),
                  QStringLiteral("0"));
        EXPECT_EQ(child<QPushButton>(dlg, QStringLiteral("btnSetAllWater"))->text(),
                  QStringLiteral("<< Set all"));
    }
    EXPECT_EQ(water(), repeated(QStringLiteral("0"), 10));
    EXPECT_EQ(sediment(), repeated(QStringLiteral("0"), 13));

    // Stored values stay while the counts hold; another segment length makes new rows.
    exec(QStringLiteral("UPDATE InitialConcWL SET Concentration = 1.5 WHERE WaterSegmentNr = 2"));
    {
        InitialConditionsWindow dlg(*dm, prompter);
    }
    // Reopening with unchanged segment counts keeps the stored 1.5 of segment 2.
    EXPECT_EQ(water()[1], QStringLiteral("2:1.5"));
    exec(QStringLiteral("UPDATE WaterBodies SET SegmentLength = 20 WHERE WaterBodyCode = "
                        "'FOCUS_DITCH'"));
    {
        // A segment length of 20 halves the count to five rows, and the stored rows are rebuilt at
        // 0.
        InitialConditionsWindow dlg(*dm, prompter);
        EXPECT_EQ(dlg.grid(InitialConditionsWindow::WaterLayer).rowCount(), 5);
    }
    EXPECT_EQ(water(), repeated(QStringLiteral("0"), 5));

    // A water body without a segment length shows no water rows and keeps what is stored.
    exec(QStringLiteral("UPDATE WaterBodies SET SegmentLength = 0 WHERE WaterBodyCode = "
                        "'FOCUS_DITCH'"));
    {
        // With a segment length of 0 the water page is empty. The five stored water rows are
        // neither shown nor removed.
        InitialConditionsWindow dlg(*dm, prompter);
        EXPECT_EQ(dlg.grid(InitialConditionsWindow::WaterLayer).rowCount(), 0);
        EXPECT_EQ(dlg.grid(InitialConditionsWindow::Sediment).rowCount(), 13);
    }
    EXPECT_EQ(water().size(), 5);
}

TEST_F(RunOptionWindows, setAllThenOkStoresThatPageOnly)
{
    InitialConditionsWindow dlg(*dm, prompter);
    dlg.show();
    // Set all copies the edit's value into every water cell, shown rounded, so 0.25 appears as
    // "0.3". OK then stores that shown 0.3 and leaves the sediment page at 0.
    dlg.concentrationEdit(InitialConditionsWindow::WaterLayer).setText(QStringLiteral("0.25"));
    child<QPushButton>(dlg, QStringLiteral("btnSetAllWater"))->click();
    EXPECT_EQ(column(dlg.grid(InitialConditionsWindow::WaterLayer), 1),
              QStringList(10, QStringLiteral("0.3")));
    child<QPushButton>(dlg, QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(prompter.shown.empty()) << "OK on a run that is not locked says nothing";
    EXPECT_EQ(water(), repeated(QStringLiteral("0.3"), 10));
    EXPECT_EQ(sediment(), repeated(QStringLiteral("0"), 13));
}

TEST_F(RunOptionWindows, setAllRefusesAValueThatIsNoNumber)
{
    InitialConditionsWindow dlg(*dm, prompter);
    // The comma decimal is refused before any cell changes; all 13 sediment cells keep "0".
    dlg.concentrationEdit(InitialConditionsWindow::Sediment).setText(QStringLiteral("1,5"));
    dlg.setAll(InitialConditionsWindow::Sediment);
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("'1,5' is not a valid floating point value")});
    EXPECT_EQ(column(dlg.grid(InitialConditionsWindow::Sediment), 1),
              QStringList(13, QStringLiteral("0")));
}

TEST_F(RunOptionWindows, cancelEscapeAndALockedRunStoreNothing)
{
    {
        // Creates the stored rows first, so the later comparison has something to compare against.
        InitialConditionsWindow first(*dm, prompter);
    }
    const QStringList before = water();
    struct Case
    {
        const char *what;
        bool locked;
        std::function<void(InitialConditionsWindow &)> close;
        const char *message;
    };
    // Cancel and Escape on an open run, and OK or the close box on a locked run, must each close
    // the window. Each shows exactly one plain message and stores nothing.
    const Case cases[] = {
        {"Cancel", false,
         [](InitialConditionsWindow &w) {
             child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
         },
         "Changes are not updated"},
        {"Escape", false, [](InitialConditionsWindow &w) { w.reject(); },
         "Changes are not updated"},
        {"OK on a locked run", true,
         [](InitialConditionsWindow &w) {
             child<QPushButton>(w, QStringLiteral("btnOK"))->click();
         },
         "Changes are not updated, it is a Focus run"},
        {"close box on a locked run", true, [](InitialConditionsWindow &w) { w.close(); },
         "Changes are not updated, it is a Focus run"},
    };
    for (const Case &c : cases) {
        // The run's Locked flag is set in the table. The runs data set is refreshed and relocated
        // so the next window sees it; a locked run disables the concentration edit.
        exec(QStringLiteral("UPDATE Runs SET Locked = ?"), {c.locked ? 1 : 0});
        runs().refresh();
        runs().locate(QStringLiteral("RunID"), ditchRun);
        prompter.shown.clear();
        InitialConditionsWindow dlg(*dm, prompter);
        dlg.show();
        EXPECT_EQ(dlg.concentrationEdit(InitialConditionsWindow::WaterLayer).isEnabled(), !c.locked)
            << c.what;
        QTableWidget &grid = dlg.grid(InitialConditionsWindow::WaterLayer);
        grid.item(0, 1)->setText(QStringLiteral("7"));
        c.close(dlg);
        EXPECT_FALSE(dlg.isVisible()) << c.what;
        ASSERT_EQ(prompter.shown.size(), 1U) << c.what;
        EXPECT_EQ(prompter.shown[0].kind, MessageKind::Plain) << c.what;
        EXPECT_EQ(prompter.shown[0].text, QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(water(), before) << c.what;
    }
}

TEST_F(RunOptionWindows, okWritesOnlyChangedCellsBySegmentNumber)
{
    {
        InitialConditionsWindow first(*dm, prompter);
    }
    // Segment 1 holds 0.04 and segment 2 holds 12.345, which the grid shows as 12.3.
    exec(QStringLiteral("UPDATE InitialConcWL SET Concentration = 0.04 WHERE WaterSegmentNr = 1"));
    exec(
        QStringLiteral("UPDATE InitialConcWL SET Concentration = 12.345 WHERE WaterSegmentNr = 2"));
    // Rows stored out of segment order are still matched by their numbers.
    exec(QStringLiteral("DELETE FROM InitialConcWL WHERE WaterSegmentNr = 3"));
    exec(QStringLiteral("INSERT INTO InitialConcWL (Concentration, RunID, WaterSegmentNr) "
                        "VALUES (0, ?, 3)"),
         {ditchRun});
    InitialConditionsWindow dlg(*dm, prompter);
    QTableWidget &grid = dlg.grid(InitialConditionsWindow::WaterLayer);
    EXPECT_EQ(grid.item(1, 1)->text(), QStringLiteral("12.3"));
    grid.item(2, 1)->setText(QStringLiteral("4.75"));
    // OK writes only cells whose text changed. Writing the shown "12.3" back would lose 12.345, so
    // unchanged cells are skipped.
    dlg.close(); // the close box counts as OK
    EXPECT_TRUE(prompter.shown.empty());
    const QStringList stored = water();
    EXPECT_EQ(stored[0], QStringLiteral("1:0.04")) << "unchanged cells are not rounded";
    EXPECT_EQ(stored[1], QStringLiteral("2:12.345"));
    EXPECT_EQ(stored[2], QStringLiteral("3:4.75"));
}

TEST_F(RunOptionWindows, aBadCellOrAValueOutOfRangeStoresNothingAndKeepsTheWindowOpen)
{
    {
        InitialConditionsWindow first(*dm, prompter);
    }
    // Limits the sediment concentration to 0 to 10, so the second attempt below can fail on range
    // alone.
    dm->setRange(QStringLiteral("InitialConcSediment"), QStringLiteral("Concentration"), 0, 10);
    const QStringList waterBefore = water();
    const QStringList sedimentBefore = sediment();

    InitialConditionsWindow dlg(*dm, prompter);
    dlg.show();
    dlg.grid(InitialConditionsWindow::WaterLayer).item(0, 1)->setText(QStringLiteral("2"));
    // The message names the page and the 1-based row, so grid row index 3 is reported as row 4.
    // The valid 2 in row 1 is not stored either.
    dlg.grid(InitialConditionsWindow::WaterLayer).item(3, 1)->setText(QStringLiteral("x"));
    child<QPushButton>(dlg, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "WaterLayer, row 4: 'x' is not a valid floating point value")});
    EXPECT_EQ(water(), waterBefore);

    prompter.shown.clear();
    dlg.grid(InitialConditionsWindow::WaterLayer).item(3, 1)->setText(QStringLiteral("3"));
    // With the water page now valid, the sediment 100 is refused. The water changes are rolled
    // back with it, and the window stays open.
    dlg.grid(InitialConditionsWindow::Sediment).item(4, 1)->setText(QStringLiteral("100"));
    child<QPushButton>(dlg, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("100 is not a valid value for field 'Concentration'. The allowed "
                             "range is 0 to 10"));
    EXPECT_EQ(water(), waterBefore) << "both pages are written in one transaction";
    EXPECT_EQ(sediment(), sedimentBefore);

    prompter.shown.clear();
    // Once every cell is valid, OK stores both pages and closes.
    dlg.grid(InitialConditionsWindow::Sediment).item(4, 1)->setText(QStringLiteral("9.5"));
    child<QPushButton>(dlg, QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(water()[0], QStringLiteral("1:2"));
    EXPECT_EQ(water()[3], QStringLiteral("4:3"));
    EXPECT_EQ(sediment()[4], QStringLiteral("5:9.5"));
}

// --- output files ------------------------------------------------------------------------------

TEST(OutputPresets, switchOnWhatEachPresetNames)
{
    using keldar::calc::outputSwitchColumns;
    using keldar::calc::outputSwitchValue;
    // Preset 0 and preset 3 switch everything on, and preset 2 switches everything off. Preset 1
    // switches on all but the three columns listed here.
    const QStringList notForGraphs{QStringLiteral("op_rc1"), QStringLiteral("op_rc2"),
                                   QStringLiteral("op_mw1")};
    for (const QString &column : outputSwitchColumns()) {
        EXPECT_EQ(outputSwitchValue(0, column), 1) << column.toStdString();
        EXPECT_EQ(outputSwitchValue(1, column), notForGraphs.contains(column) ? 0 : 1)
            << column.toStdString();
        EXPECT_EQ(outputSwitchValue(2, column), 0) << column.toStdString();
        EXPECT_EQ(outputSwitchValue(3, column), 1) << column.toStdString();
    }
}

TEST_F(RunOptionWindows, outputFilesOkStoresThePresetAndItsSwitches)
{
    // Concatenates the preset and the 13 switches in a fixed column order. Preset 1's zeros fall
    // on op_rc1, op_rc2 and op_mw1.
    const QString switches = QStringLiteral(
        "SELECT op_OutputFiles || ':' || op_hyb || op_mfl || op_rc1 || op_rc2 || op_cwa || "
        "op_cs1 || op_mwa || op_mw1 || op_msa || op_ms1 || op_dba || op_db1 || op_mob "
        "FROM SimulationParameters WHERE RunID = '000000001'");
    const std::pair<int, const char *> presets[] = {
        {0, "0:1111111111111"},
        {1, "1:1100111011111"},
        {2, "2:0000000000000"},
        {3, "3:1111111111111"},
    };
    for (const auto &[preset, stored] : presets) {
        prompter.shown.clear();
        OutputFilesWindow dlg(*dm, prompter);
        dlg.show();
        // Clicking a radio button chooses its preset. The switch boxes are enabled only for preset
        // 3, and each OK reports "Changes are updated".
        child<QRadioButton>(dlg, QStringLiteral("rbOutputFiles%1").arg(preset))->click();
        EXPECT_EQ(dlg.preset(), preset);
        for (const QString &column : keldar::calc::outputSwitchColumns()) {
            EXPECT_EQ(dlg.switchBox(column)->isEnabled(), preset == 3) << preset;
        }
        child<QPushButton>(dlg, QStringLiteral("btnOK"))->click();
        EXPECT_EQ(scalar(switches).toString(), QString::fromLatin1(stored)) << preset;
        EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("Changes are updated")});
    }

    // A user's own choice is stored box by box; Cancel stores nothing.
    {
        OutputFilesWindow dlg(*dm, prompter);
        // Under preset 3 the boxes are stored one by one, so clearing op_mob ends the string in 0.
        dlg.choosePreset(3);
        dlg.switchBox(QStringLiteral("op_mob"))->setChecked(false);
        dlg.accept();
    }
    EXPECT_EQ(scalar(switches).toString(), QStringLiteral("3:1111111111110"));
    prompter.shown.clear();
    {
        OutputFilesWindow dlg(*dm, prompter);
        // Choosing preset 0 and then rejecting reports "Changes are not updated" and leaves the
        // stored switches as they were.
        dlg.choosePreset(0);
        dlg.reject();
    }
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("Changes are not updated")});
    EXPECT_EQ(scalar(switches).toString(), QStringLiteral("3:1111111111110"));
}

TEST_F(RunOptionWindows, outputFilesOpenOnTheStoredPreset)
{
    // Each call stores a preset, refreshes the parameters data set so the new window reads it, and
    // returns a window owned by the caller.
    const auto open = [this](const QString &stored) {
        exec(QStringLiteral("UPDATE SimulationParameters SET op_OutputFiles = ") + stored);
        dm->dataSet(QStringLiteral("tblSimulationParameters")).refresh();
        return std::make_unique<OutputFilesWindow>(*dm, prompter);
    };
    // -1 and NULL both open on preset 2, the minimal output.
    EXPECT_EQ(open(QStringLiteral("-1"))->preset(), 2) << "not set shows the minimal output";
    EXPECT_EQ(open(QStringLiteral("NULL"))->preset(), 2);
    auto graphical = open(QStringLiteral("1"));
    EXPECT_EQ(graphical->preset(), 1);
    EXPECT_FALSE(graphical->switchBox(QStringLiteral("op_rc1"))->isChecked());
    EXPECT_TRUE(graphical->switchBox(QStringLiteral("op_hyb"))->isChecked());

    // "User defined" shows the run's own switches (the demo run has op_rc1 off) until the user
    // chooses a preset again.
    auto own = open(QStringLiteral("3"));
    EXPECT_EQ(own->preset(), 3);
    EXPECT_FALSE(own->switchBox(QStringLiteral("op_rc1"))->isChecked());
    EXPECT_TRUE(own->switchBox(QStringLiteral("op_rc1"))->isEnabled());
    // Clicking preset 3 again replaces the stored switches with the preset's own values, all on.
    // Each box's object name is "cbx_" followed by its column.
    child<QRadioButton>(*own, QStringLiteral("rbOutputFiles3"))->click();
    EXPECT_TRUE(own->switchBox(QStringLiteral("op_rc1"))->isChecked());
    EXPECT_EQ(child<QCheckBox>(*own, QStringLiteral("cbx_op_ms1"))->text(),
              QStringLiteral("Sediment"));
}

// --- time curves -------------------------------------------------------------------------------

TEST_F(RunOptionWindows, timeCurvesAreLimitedToFiveWithinTheSimulationPeriod)
{
    TimeCurvesWindow dlg(*dm, prompter);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Keldar - Time curves for hydrology"));
    keldar::db::DataSet &curves = dm->dataSet(QStringLiteral("tblHydrologyOutput"));
    ASSERT_EQ(curves.recordCount(), 2);
    // Dates are typed day-month-year. Each typed value is checked when editingFinished fires,
    // which type() emits by hand because setText does not.
    auto *date = child<QLineEdit>(dlg, QStringLiteral("edtCurveDate"));
    auto *hour = child<QLineEdit>(dlg, QStringLiteral("edtHour"));
    const auto type = [](QLineEdit *edit, const QString &text) {
        edit->setText(text);
        emit edit->editingFinished();
    };
    const auto curveCount = [this] {
        return count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = "
                                    "'000000001'"));
    };

    // The last day of the period is accepted; the day after, and an hour of 25, are not.
    ASSERT_TRUE(dlg.navigator().press(NavButton::Insert));
    // The simulation period ends on 30-04-1993, so 01-05-1993 is refused with a message naming
    // that end date.
    type(date, QStringLiteral("01-05-1993"));
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "01-05-1993 ,curve date is after enddate: 30-04-1993")});
    type(date, QStringLiteral("30-04-1993"));
    // Hour 25 gives a second message and the edit is cleared; 24 is accepted. The posted row
    // stores the date at midnight, with the hour in its own column.
    type(hour, QStringLiteral("25"));
    EXPECT_EQ(prompter.shown.size(), 2U);
    EXPECT_EQ(hour->text(), QString()) << "the refused hour is not kept";
    type(hour, QStringLiteral("24"));
    ASSERT_TRUE(dlg.navigator().press(NavButton::Post));
    EXPECT_EQ(curveCount(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(CurveDate) FROM HydrologyOutput")).toString(),
              QStringLiteral("1993-04-30 00:00:00"));

    // Two more curves, on 04-06-1992 and 05-06-1992, bring the run to the limit of five.
    for (int i = 4; i <= 5; ++i) {
        ASSERT_TRUE(dlg.navigator().press(NavButton::Insert));
        type(date, QStringLiteral("0%1-06-1992").arg(i));
        type(hour, QStringLiteral("12"));
        ASSERT_TRUE(dlg.navigator().press(NavButton::Post));
    }
    EXPECT_EQ(curveCount(), 5);
    prompter.shown.clear();
    // A sixth Insert is refused before the data set enters edit state, so nothing is added.
    EXPECT_FALSE(dlg.navigator().press(NavButton::Insert));
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Only 5 time curves for hydrology are allowed")});
    EXPECT_FALSE(curves.isEditing());
    EXPECT_EQ(curveCount(), 5);
}

TEST_F(RunOptionWindows, setTimesFollowsTheCheckBoxAndClosingPostsTheCurve)
{
    // openWindow from the run browser fixture opens the browser on the current run, reachable
    // through window.
    openWindow();
    auto *check = child<QCheckBox>(*window, QStringLiteral("chbTimeCurvesforHydrology"));
    auto *setTimes = child<QPushButton>(*window, QStringLiteral("btnTimeCurvesforHydrology"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(setTimes->isEnabled()) << "the demo run has curves";
    // Unchecking deletes the run's curves at once and disables Set times. Checking again enables
    // the button.
    check->click();
    EXPECT_FALSE(setTimes->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = "
                                   "'000000001'")),
              0);
    check->click();
    ASSERT_TRUE(setTimes->isEnabled());

    // A curve typed and left with the close box is posted (after the save question).
    onNextModal<TimeCurvesWindow>([](TimeCurvesWindow &curves) {
        // The curve is typed without emitting editingFinished and left with the close box. The run
        // then holds that one curve, and NrOfHydrologyCurves is updated to 1.
        curves.navigator().press(NavButton::Insert);
        auto *date = curves.findChild<QLineEdit *>(QStringLiteral("edtCurveDate"));
        date->setText(QStringLiteral("15-06-1992"));
        curves.findChild<QLineEdit *>(QStringLiteral("edtHour"))->setText(QStringLiteral("6"));
        curves.close();
    });
    setTimes->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CurveDate || '/' || Hour FROM HydrologyOutput WHERE "
                                    "RunID = '000000001'"))
                  .toString(),
              QStringLiteral("1992-06-15 00:00:00/6"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfHydrologyCurves FROM SimulationParameters WHERE "
                                    "RunID = '000000001'")),
              QVariant(1));
}

// --- comments and the run browser's entries ------------------------------------------------------

TEST_F(RunOptionWindows, theRunsCommentIsEditedInTheCommentWindow)
{
    openWindow();
    // The run comment uses the same TfrmComments dialog as the editors. Its line break is stored
    // as CR LF in the Runs table.
    onNextModal<QDialog>([](QDialog &comment) {
        EXPECT_EQ(comment.objectName(), QStringLiteral("TfrmComments"));
        EXPECT_EQ(comment.windowTitle(), QStringLiteral("Keldar - Comment"));
        auto *memo = comment.findChild<QPlainTextEdit *>(QStringLiteral("memComment"));
        memo->setPlainText(QStringLiteral("first line\nsecond line"));
        comment.accept();
    });
    child<QPushButton>(*window, QStringLiteral("sbtComments"))->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Comment FROM Runs WHERE RunID = '000000001'")),
              QVariant(QStringLiteral("first line\r\nsecond line")));
    EXPECT_TRUE(dm->state().guardsActive());
}

TEST_F(RunOptionWindows, theRunBrowserOpensTheOptionWindows)
{
    openWindow();
    // seen is captured by reference, so it holds the object name of the dialog each button opened
    // once its click returns.
    const auto opens = [this](const QString &button, const QString &windowName) {
        QString seen;
        onNextModal<QDialog>([&seen](QDialog &dialog) {
            seen = dialog.objectName();
            dialog.reject();
        });
        child<QPushButton>(*window, button)->click();
        EXPECT_EQ(seen, windowName) << button.toStdString();
    };
    opens(QStringLiteral("btnInitialConditions"), QStringLiteral("TfrmInitialisationPesticides"));
    opens(QStringLiteral("btnDetailedOutputOptions"), QStringLiteral("TfrmKeldarOutputFiles"));
    opens(QStringLiteral("btnTimeCurvesforHydrology"), QStringLiteral("TfrmTimeCurves"));
    QString seen;
    onNextModal<QDialog>([&seen](QDialog &dialog) {
        seen = dialog.objectName();
        dialog.reject();
    });
    // The menu action opens the same initial-conditions window as its button.
    window->findChild<QAction *>(QStringLiteral("mniInitialConditions"))->trigger();
    EXPECT_EQ(seen, QStringLiteral("TfrmInitialisationPesticides"));
}

// --- meteo stations ----------------------------------------------------------------------------

TEST(MeteoBlock, readsTabSeparatedRowsAndNamesTheFirstBadCell)
{
    // A data set over an unopened default connection is enough to parse a block.
    auto data = keldar::db::DataSet::forTable(QSqlDatabase(), QStringLiteral("none"),
                                              QStringLiteral("MeteoData"));
    // Rows are tab separated and may end in CR LF. A trailing tab and empty lines are ignored, so
    // two months are read.
    const auto months = keldar::db::parseMeteoBlock(
        QStringLiteral("1994\t1\t3.5\r\n1994\t2\t-1.25\t\r\n\r\n"), *data);
    ASSERT_EQ(months.size(), 2U);
    EXPECT_EQ(months[1].year, 1994);
    EXPECT_EQ(months[1].month, 2);
    EXPECT_EQ(months[1].temperature, -1.25);

    // Each error names the 1-based row and column of the first bad cell. A missing temperature
    // reads as "". A fourth column, or text with no rows, is refused as a whole.
    const std::pair<const char *, const char *> bad[] = {
        {"1994\t13\t3", "Row 1, column 2: \"13\" is not a valid month (1 to 12)"},
        {"1994\t1\t3\n1994\t2\tabc", "Row 2, column 3: \"abc\" is not a valid temperature"},
        {"1994\t1\t3,5", "Row 1, column 3: \"3,5\" is not a valid temperature"},
        {"19x4\t1\t3", "Row 1, column 1: \"19x4\" is not a valid year"},
        {"1994\t1", "Row 1, column 3: \"\" is not a valid temperature"},
        {"1994\t1\t3\t7", "Row 1, column 4: only year, month and temperature can be pasted"},
        {"\n", "The clipboard holds no rows of year, month and temperature"},
    };
    for (const auto &[text, message] : bad) {
        // parseMeteoBlock reports errors by throwing; a block that parses is itself a failure
        // here.
        try {
            keldar::db::parseMeteoBlock(QString::fromLatin1(text), *data);
            ADD_FAILURE() << text;
        } catch (const keldar::Error &error) {
            EXPECT_EQ(QString::fromStdString(error.what()), QString::fromLatin1(message)) << text;
        }
    }
}

TEST_F(RunOptionWindows, pastedMonthsAreAddedOrReplacedAllOrNothing)
{
    keldar::db::DataSet &stations = dm->dataSet(QStringLiteral("tblMeteoStations"));
    dm->OpenUnfiltered(stations);
    ASSERT_TRUE(stations.locate(QStringLiteral("MeteoStationCode"), QStringLiteral("DEMO_MET")));
    MeteoDataWindow dlg(*dm, prompter);
    dlg.show();
    // DEMO_MET holds 24 months, covering 1992 and 1993. Opening on a station with data shows no
    // message.
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("24"));
    EXPECT_EQ(dlg.firstYearLabel().text(), QStringLiteral("1992"));
    EXPECT_EQ(dlg.lastYearLabel().text(), QStringLiteral("1993"));
    EXPECT_TRUE(prompter.shown.empty());

    // Lists the 1993-12 month and every 1994 month as "year-month=temperature", in order, so
    // replaced and added rows both show.
    const QString temperatures =
        QStringLiteral("SELECT GROUP_CONCAT(Year || '-' || Month || '=' || Temperature, ' ') FROM "
                       "(SELECT * FROM MeteoData WHERE MeteoStationCode = 'DEMO_MET' AND "
                       "(Year = 1994 OR (Year = 1993 AND Month = 12)) ORDER BY Year, Month)");
    // 1993-12 already exists and is replaced, while 1994-1 is new. The record count goes from 24
    // to 25, and the last year becomes 1994.
    ASSERT_TRUE(dlg.pasteText(QStringLiteral("1993\t12\t2.5\n1994\t1\t-0.5\n")));
    EXPECT_EQ(scalar(temperatures).toString(), QStringLiteral("1993-12=2.5 1994-1=-0.5"));
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("25"));
    EXPECT_EQ(dlg.lastYearLabel().text(), QStringLiteral("1994"));
    EXPECT_EQ(dlg.grid().model()->rowCount(), 25);
    EXPECT_TRUE(prompter.shown.empty());

    // A bad cell anywhere refuses the whole block.
    dm->setRange(QStringLiteral("MeteoData"), QStringLiteral("Temperature"), 4, 50);
    // Row 2's temperature of 2 is under the new minimum of 4. The whole block is refused with one
    // Error message, so the valid 1994-2 row is not stored either.
    EXPECT_FALSE(dlg.pasteText(QStringLiteral("1994\t2\t5\n1994\t3\t2")));
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Row 2, column 3: 2 is not a valid value for field 'Temperature'. "
                             "The allowed range is 4 to 50"));
    EXPECT_EQ(scalar(temperatures).toString(), QStringLiteral("1993-12=2.5 1994-1=-0.5"));

    // A locked station takes nothing.
    prompter.shown.clear();
    // The station data set is refreshed and relocated so the open window sees the Locked flag; the
    // paste is refused with the locked message.
    exec(QStringLiteral("UPDATE MeteoStations SET Locked = 1"));
    stations.refresh();
    stations.locate(QStringLiteral("MeteoStationCode"), QStringLiteral("DEMO_MET"));
    EXPECT_FALSE(dlg.pasteText(QStringLiteral("1994\t2\t5")));
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral(
                  "Record is locked because it is a MIRLE or other predefined input")});
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("25"));

    // Nor does a Focus project.
    prompter.shown.clear();
    exec(QStringLiteral("UPDATE MeteoStations SET Locked = 0"));
    // A focus project refuses the paste too, with one message, even though the station is unlocked
    // again.
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    stations.refresh();
    stations.locate(QStringLiteral("MeteoStationCode"), QStringLiteral("DEMO_MET"));
    EXPECT_FALSE(dlg.pasteText(QStringLiteral("1994\t2\t5")));
    EXPECT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("25"));
}

TEST_F(RunOptionWindows, ctrlVInTheDataGridPastesTheClipboard)
{
    keldar::db::DataSet &stations = dm->dataSet(QStringLiteral("tblMeteoStations"));
    dm->OpenUnfiltered(stations);
    ASSERT_TRUE(stations.locate(QStringLiteral("MeteoStationCode"), QStringLiteral("DEMO_MET")));
    MeteoDataWindow dlg(*dm, prompter);
    dlg.show();
    QApplication::clipboard()->setText(QStringLiteral("1995\t3\t7.5\r\n"));
    // The grid holds a paste action bound to the standard Paste key sequence. Triggering it pastes
    // the clipboard text.
    auto *paste = dlg.grid().findChild<QAction *>(QStringLiteral("actPaste"));
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->shortcut(), QKeySequence(QKeySequence::Paste));
    paste->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Temperature FROM MeteoData WHERE Year = 1995")),
              QVariant(7.5));
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("25"));

    // The grid of a locked run takes nothing.
    exec(QStringLiteral("UPDATE Runs SET Locked = 1"));
    runs().refresh();
    runs().locate(QStringLiteral("RunID"), ditchRun);
    MeteoDataWindow locked(*dm, prompter);
    EXPECT_FALSE(locked.grid().isEnabled());
    EXPECT_FALSE(locked.pasteText(QStringLiteral("1996\t3\t7.5")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MeteoData WHERE Year = 1996")), 0);
}

TEST_F(RunOptionWindows, aStationWithoutDataSaysSoAndQuotesInCodesAreHarmless)
{
    // The doubled quote stores a code with one apostrophe. The window must show it and paste for
    // it without the quote breaking anything.
    exec(QStringLiteral("INSERT INTO MeteoStations (MeteoStationCode, Name, Locked) VALUES "
                        "('O''Hare', 'Quoted', 0)"));
    keldar::db::DataSet &stations = dm->dataSet(QStringLiteral("tblMeteoStations"));
    dm->OpenUnfiltered(stations);
    stations.refresh();
    ASSERT_TRUE(stations.locate(QStringLiteral("MeteoStationCode"), QStringLiteral("O'Hare")));
    MeteoDataWindow dlg(*dm, prompter);
    dlg.show();
    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("lblMeteoStation"))->text(),
              QStringLiteral("O'Hare"));
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.firstYearLabel().text(), QString());
    ASSERT_EQ(prompter.shown.size(), 1U);
    // A station without data opens with one Information message, a count of 0 and an empty first
    // year. A paste still adds its first month.
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("No data for meteo station"));
    ASSERT_TRUE(dlg.pasteText(QStringLiteral("2001\t7\t18.25")));
    EXPECT_EQ(dlg.recordsLabel().text(), QStringLiteral("1"));
}

TEST_F(RunOptionWindows, aStationIsCopiedSilentlyWithItsDataAndInsertedWithTheDefaults)
{
    // All stations are locked, yet Copy works. The copy has Locked 0, a "c_" name and its own 24
    // data rows, and becomes the current record.
    exec(QStringLiteral("UPDATE MeteoStations SET Locked = 1"));
    MeteoStationsWindow dlg(*dm, prompter);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Keldar - Meteo Stations"));
    EXPECT_FALSE(child<QLineEdit>(dlg, QStringLiteral("dbeCode"))->isEnabled());
    ASSERT_TRUE(dlg.locateCode(QStringLiteral("DEMO_MET")));
    child<QPushButton>(dlg, QStringLiteral("btnCopy"))->click();
    // Copying here opens no code-and-name dialog and asks nothing.
    EXPECT_TRUE(prompter.shown.empty()) << "no dialog, no question";
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '|' || Locked || '|' || Country FROM "
                                    "MeteoStations WHERE MeteoStationCode = 'c_1_DEMO_MET'")),
              QVariant(QStringLiteral("c_Demo polder weather|0|Netherlands")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MeteoData WHERE MeteoStationCode = "
                                   "'c_1_DEMO_MET'")),
              24);
    EXPECT_EQ(dlg.dataSet().text(QStringLiteral("MeteoStationCode")),
              QStringLiteral("c_1_DEMO_MET"));

    // Insert opens the dialog with NewCode and NewStation as proposals. The new row gets default
    // dates, coordinates and altitude, and Locked 0.
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text(),
                  QStringLiteral("NewCode"));
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->text(),
                  QStringLiteral("NewStation"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("M2"));
        dialog.accept();
    });
    ASSERT_TRUE(dlg.navigator().press(NavButton::Insert));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '|' || StartDate || '|' || EndDate || '|' || "
                                    "Longitude || '|' || Latitude || '|' || Altitude || '|' || "
                                    "Locked FROM MeteoStations WHERE MeteoStationCode = 'M2'")),
              QVariant(QStringLiteral("NewStation|1980-01-01 00:00:00|1993-12-31 00:00:00|13.03|"
                                      "58.02|-99.0|0")));

    // The same code again: refused, nothing added.
    prompter.shown.clear();
    // A second M2 is refused with the window's own message. The table keeps three stations: the
    // demo station, its copy and M2.
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("M2"));
        dialog.accept();
    });
    dlg.insertRecord();
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().text,
              QStringLiteral("Meteo station code already exists in Database\n\rPlease alter"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MeteoStations")), 3);
}

TEST_F(RunOptionWindows, createWritesTheMeteoFileOfTheLocationsStation)
{
    keldar::db::DataSet &locations = dm->dataSet(QStringLiteral("tblLocations"));
    dm->OpenUnfiltered(locations);
    // The meteo file is written for the station of the current location, DEMO_LOC, as DEMO_MET.met
    // in the project folder's keldar subfolder.
    ASSERT_TRUE(locations.locate(QStringLiteral("LocationCode"), QStringLiteral("DEMO_LOC")));
    MeteoStationsWindow dlg(*dm, prompter);
    EXPECT_EQ(child<QPushButton>(dlg, QStringLiteral("btnCreate"))->text(),
              QStringLiteral("Create "));
    child<QPushButton>(dlg, QStringLiteral("btnCreate"))->click();
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Meteo file succesfully created and saved")});
    QFile file(projectFolder() + QStringLiteral("/keldar/DEMO_MET.met"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("*   Weather station: Demo polder weather\r\n"));
    EXPECT_TRUE(text.contains("1992   1    4.10\r\n"));

    // A station without data cannot give a file the model could read.
    prompter.shown.clear();
    // Without data rows the file is not made, and one Error message says so.
    exec(QStringLiteral("DELETE FROM MeteoData"));
    child<QPushButton>(dlg, QStringLiteral("btnCreate"))->click();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Unable to create meteo file"));

    // Without the run's folder nothing is written and only the folder is reported.
    prompter.shown.clear();
    // With the subfolder gone only the missing folder is reported, and no file appears.
    ASSERT_TRUE(QDir(projectFolder() + QStringLiteral("/keldar")).removeRecursively());
    child<QPushButton>(dlg, QStringLiteral("btnCreate"))->click();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("Unable to find the project")))
        << prompter.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(projectFolder() + QStringLiteral("/keldar/DEMO_MET.met")));
}

TEST_F(RunOptionWindows, theLocationEditorOpensTheStationsOnItsStation)
{
    keldar::app::LocationEditor editor(*dm, prompter);
    editor.show();
    QString shown;
    // The stations window opens modally on the current location's station, and its current code is
    // read before it is rejected.
    onNextModal<MeteoStationsWindow>([&shown](MeteoStationsWindow &stations) {
        shown = stations.dataSet().text(QStringLiteral("MeteoStationCode"));
        stations.reject();
    });
    auto *button = child<QPushButton>(editor, QStringLiteral("btnMeteoStation"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(shown, QStringLiteral("DEMO_MET"));
}
