/*
 * Tests that preparing the current run of an opened project writes output-switch presets, initial
 * concentrations, output segments and hydrology-curve counts into the demo database. It also tests
 * that loading a run's input gathers the records the model's input file needs. The database tests
 * open a project by name or through one run, position or rely on the current run, call
 * PrepareCurrentRun, and read the tables back with plain SQL through the fixture's scalar. A last
 * test checks the start-script text and the meteo-file message without any fixture.
 */
#include "core/calc/Calculation.h"
#include "core/calc/PrepareCurrentRun.h"
#include "core/calc/RunInputLoader.h"
#include "core/database/DataSet.h"

#include "DemoProject.h"

#include <gtest/gtest.h>

using namespace keldar;

namespace {

// Adds one helper to the demo fixture that reads a run's output switches back as a single string.
class PrepareCurrentRunTest : public test::DemoProjectTest
{
protected:
    // Concatenates the run's values of the columns outputSwitchColumns returns, in that order, so
    // one string comparison checks them all. The expected strings here have 13 characters, one
    // digit per switch. A run with no row gives empty values and so a shorter string, since scalar
    // returns an empty QVariant.
    QString switches(const QString &runId)
    {
        QStringList values;
        for (const QString &column : calc::outputSwitchColumns()) {
            values << scalar(QStringLiteral("SELECT %1 FROM SimulationParameters WHERE RunID = ?")
                                 .arg(column),
                             {runId})
                          .toString();
        }
        return values.join(QString());
    }
};

} // namespace

TEST_F(PrepareCurrentRunTest, storesPresetsSegmentsCurvesAndPositionsTheRunsRecords)
{
    // Deselecting run 3 makes it the run the presets must skip. The UPDATE then gives every run
    // op_rc1 and opPondWC of 1 and op_OutputFiles of 3, so both reset and untouched values can be
    // seen.
    execute(QStringLiteral("UPDATE Runs SET Selected = 'no' WHERE RunID = '000000003'"));
    execute(QStringLiteral("UPDATE SimulationParameters SET op_rc1 = 1, opPondWC = 1, "
                           "op_OutputFiles = 3"));
    // Stored output segments outside the ditch's 10 segments, twice the same, out of order.
    execute(QStringLiteral("DELETE FROM SegmentOutput"));
    // Segment 12 lies beyond the ditch's 10, and 7 comes twice. After the count changes, all four
    // go and only segment 10 is left.
    for (int k : {12, 7, 3, 7}) {
        execute(QStringLiteral("INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (?, ?)"),
                {k, QStringLiteral("000000001")});
    }
    // The project as the run browser has it: every run, the pond current.
    ASSERT_TRUE(calc::OpenProjectNamed(*dm, QStringLiteral("demo")));
    // PositionRun makes the pond the current record, and PrepareCurrentRun works on that record.
    ASSERT_TRUE(calc::PositionRun(*dm, QStringLiteral("000000002")));

    // The pond first: one segment of 30 m, no curves.
    calc::PreparedRun pond = calc::PrepareCurrentRun(*dm);
    // The returned PreparedRun carries the run id, the project's substance code and whether the
    // run's location was found.
    EXPECT_EQ(pond.runId, QStringLiteral("000000002"));
    EXPECT_EQ(pond.substanceCode, QStringLiteral("KELDARIN"));
    EXPECT_TRUE(pond.locationFound);
    // opPondWC was set to 1 above; preparing the pond leaves it at 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT opPondWC FROM SimulationParameters WHERE RunID = "
                                    "'000000002'"))
                  .toInt(),
              0);
    // Preset 1 for the selected runs only: all but op_rc1, op_rc2 and op_mw1.
    EXPECT_EQ(switches(QStringLiteral("000000001")), QStringLiteral("1100111011111"));
    EXPECT_EQ(switches(QStringLiteral("000000002")), QStringLiteral("1100111011111"));
    // Run 3 was deselected, so it keeps the switches the UPDATE gave it instead of the preset, and
    // it differs from the others in one position.
    EXPECT_EQ(switches(QStringLiteral("000000003")), QStringLiteral("1110111011111"));
    // op_OutputFiles of the deselected run also stays at 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT op_OutputFiles FROM SimulationParameters WHERE "
                                    "RunID = '000000003'"))
                  .toInt(),
              3);
    // The pond gets one hydrology curve; the ditch below gets two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfHydrologyCurves FROM SimulationParameters "
                                    "WHERE RunID = '000000002'"))
                  .toInt(),
              1);
    // The location, its sediment and the building block of the sediment's first layer.
    EXPECT_EQ(dm->dataSet(QStringLiteral("tblLocations")).text(QStringLiteral("LocationCode")),
              QStringLiteral("DEMO_LOC"));
    EXPECT_EQ(dm->dataSet(QStringLiteral("tblSediment")).text(QStringLiteral("SedimentCode")),
              QStringLiteral("DEMO_SED"));
    EXPECT_EQ(
        dm->dataSet(QStringLiteral("tblBuildingBlocks")).text(QStringLiteral("BuildingBlockID")),
        QStringLiteral("DEMO_TOP"));

    // The ditch: its 10 segments get initial concentrations; a changed count resets the output
    // segment to the last one.
    ASSERT_TRUE(calc::PositionRun(*dm, QStringLiteral("000000001")));
    // Graphical output is off and the second option is false too, which here turns every output
    // switch of the ditch to 0.
    calc::PrepareCurrentRun(*dm, {/*graphicalOutput=*/false, false});
    EXPECT_EQ(switches(QStringLiteral("000000001")), QStringLiteral("0000000000000"));
    // One initial-concentration row per segment gives 10 rows for the ditch.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM InitialConcWL WHERE RunID = "
                                    "'000000001'"))
                  .toInt(),
              10);
    // The changed segment count threw away 12, 7, 3 and 7 and left only the last segment, 10.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(SegmentNr) FROM SegmentOutput WHERE "
                                    "RunID = '000000001'"))
                  .toString(),
              QStringLiteral("10"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfHydrologyCurves FROM SimulationParameters "
                                    "WHERE RunID = '000000001'"))
                  .toInt(),
              2);

    // With the count unchanged, the chosen segments are kept: in range, once, in number order.
    execute(QStringLiteral("DELETE FROM SegmentOutput WHERE RunID = '000000001'"));
    // The same four rows are written again; this time the stored count matches.
    for (int k : {12, 7, 3, 7}) {
        execute(QStringLiteral("INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (?, ?)"),
                {k, QStringLiteral("000000001")});
    }
    // With default options, 12 is dropped as out of range, the second 7 is merged and the rest is
    // sorted, giving "3,7".
    calc::PrepareCurrentRun(*dm);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(SegmentNr) FROM SegmentOutput WHERE "
                                    "RunID = '000000001'"))
                  .toString(),
              QStringLiteral("3,7"));
    // NrOfSegmentsOutput follows the kept rows, so it is two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NrOfSegmentsOutput FROM SimulationParameters "
                                    "WHERE RunID = '000000001'"))
                  .toInt(),
              2);
    // No prompt may be shown; if one was, the message of the first is printed.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
}

// A command on one run (export, graph) opens that run alone: preparing it sets its own output
// switches and leaves the other selected runs of the project as they were.
TEST_F(PrepareCurrentRunTest, theProjectOfOneRunHoldsThatRunAlone)
{
    // OpenProjectOfRun opens a project that holds only run 2, so qryRuns and tblProjects each have
    // one record.
    ASSERT_TRUE(calc::OpenProjectOfRun(*dm, QStringLiteral("000000002")));
    EXPECT_EQ(dm->dataSet(QStringLiteral("qryRuns")).recordCount(), 1);
    EXPECT_EQ(dm->dataSet(QStringLiteral("tblProjects")).recordCount(), 1);
    // Turning op_rc1 on for every run makes run 1's switches nonzero, so any change by the
    // preparation would be visible.
    execute(QStringLiteral("UPDATE SimulationParameters SET op_rc1 = 1"));
    const QString before = switches(QStringLiteral("000000001"));
    ASSERT_NE(before, QStringLiteral("0000000000000"));
    // Graphical output off zeroes the switches of the opened run, 2. Run 1, still selected in the
    // project, must match its earlier string.
    calc::PrepareCurrentRun(*dm, {/*graphicalOutput=*/false, false});
    EXPECT_EQ(switches(QStringLiteral("000000002")), QStringLiteral("0000000000000"));
    EXPECT_EQ(switches(QStringLiteral("000000001")), before);
    // A run id with no run gives false.
    EXPECT_FALSE(calc::OpenProjectOfRun(*dm, QStringLiteral("000000009")));
}

// Bad codes in the project and in the run do not stop preparation. It returns an empty substance
// code and locationFound false. LoadRunInput then leaves substance and location empty but still
// fills the run and project records.
TEST_F(PrepareCurrentRunTest, missingSubstanceOrLocationLeavesThemEmptySoTheChecksRefuse)
{
    execute(QStringLiteral("UPDATE Projects SET SubstanceCode = 'NOSUCH' WHERE ProjectID = 1"));
    execute(QStringLiteral("UPDATE Runs SET LocationCode = 'NOWHERE' WHERE RunID = '000000001'"));
    ASSERT_TRUE(calc::OpenProjectOfRun(*dm, QStringLiteral("000000001")));
    const calc::PreparedRun prepared = calc::PrepareCurrentRun(*dm);
    EXPECT_TRUE(prepared.substanceCode.isEmpty());
    EXPECT_FALSE(prepared.locationFound);
    // LoadRunInput takes the prepared run and the folder that holds the run files.
    const txw::RunInput input = calc::LoadRunInput(*dm, prepared, runFolder);
    EXPECT_FALSE(input.substance);
    EXPECT_FALSE(input.location);
    EXPECT_EQ(input.run.RunID, QStringLiteral("000000001"));
    EXPECT_EQ(input.projectName, QStringLiteral("Demo"));
}

TEST_F(PrepareCurrentRunTest, loadsEverythingTheInputFileOfADemoRunNeeds)
{
    ASSERT_TRUE(calc::OpenProjectOfRun(*dm, QStringLiteral("000000001")));
    const txw::RunInput input =
        calc::LoadRunInput(*dm, calc::PrepareCurrentRun(*dm), runFolder);
    // The ditch's input has every one of these parts filled, but it has no pond hydrology.
    ASSERT_TRUE(input.location && input.waterBody && input.hydrologyWatercourse && input.scheme &&
                input.substance && input.substanceMacro && input.crop && input.meteoStation);
    EXPECT_FALSE(input.hydrologyPond);
    EXPECT_EQ(input.hydrologyWatercourse->HydrologyCode, QStringLiteral("DEMO_HYD_DITCH"));
    // The demo sediment has three layers, the third built from DEMO_SUB. The scheme has two
    // applications, the hydrology output has two entries like NrOfHydrologyCurves, and the meteo
    // data has 24 records.
    EXPECT_EQ(input.sediment.layers.size(), 3u);
    EXPECT_EQ(input.sediment.layers[2].block.BuildingBlockID, QStringLiteral("DEMO_SUB"));
    EXPECT_EQ(input.scheme->applications.size(), 2u);
    EXPECT_EQ(input.hydrologyOutput.size(), 2u);
    EXPECT_EQ(input.meteoData.size(), 24u);
    EXPECT_EQ(input.simulation.NrOfHydrologyCurves, 2);
    EXPECT_EQ(input.project.SubstanceCode, QStringLiteral("KELDARIN"));
}

// Uses no fixture: it builds the script text from a program path and a run id.
TEST(StartScriptTest, quotesTheProgramAndTheRunIdForTheShell)
{
    // A word with a space or a quote is wrapped in single quotes, and each quote inside is written
    // as '\'' (close, escaped quote, reopen). 000000012 has no special character and stays bare.
    EXPECT_EQ(calc::startScriptText(QStringLiteral("/opt/my models/o'k/keldar_focus"),
                                    QStringLiteral("000000012")),
              QByteArray("#!/bin/sh\nexec '/opt/my models/o'\\''k/keldar_focus' 000000012\n"));
    // The plain path stays bare, while the run id with a space and a semicolon is quoted so the
    // shell passes it as one argument.
    EXPECT_EQ(calc::startScriptText(QStringLiteral("/opt/keldar_focus"), QStringLiteral("a b;c")),
              QByteArray("#!/bin/sh\nexec /opt/keldar_focus 'a b;c'\n"));
    // The meteo message puts the given code in brackets after the text.
    EXPECT_EQ(calc::meteoFileMessage(QStringLiteral("D1")),
              QStringLiteral("Unable to create meteo file[D1]"));
}
