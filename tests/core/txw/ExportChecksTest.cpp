/*
 * Tests the checks made before a run is exported, both by calling CheckBeforeExport directly and
 * through TKeldarExportFiles::WriteInputFile with a ScriptedPrompter that records every message
 * shown. Each refusal case starts from the watercourse fixture run and breaks one field. It then
 * expects exactly one error, with a fixed text and a single button, and the old input file left
 * untouched. The other tests pin the order of the checks, the boundary values that must pass, the
 * warnings that still let the file be written, and the high-Koc decision that can swap in a
 * strongly sorbing sediment.
 */
#include "core/txw/ExportChecks.h"

#include "core/shell/Paths.h"
#include "core/txw/TKeldarExportFiles.h"
#include "core/txw/TxwFixtures.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace keldar;
using namespace keldar::txw;
using keldar::test::readAll;
using keldar::test::ScriptedPrompter;
using keldar::test::writeAll;
using keldar::txw::test::layer;

namespace {

// One parameter of RefusalTest: name becomes the gtest case name, change breaks the fixture input
// in place, and text and button are the only error message and the only button expected.
struct Refusal
{
    const char *name;
    std::function<void(RunInput &)> change;
    QString text;
    Button button;
};

// Shared building block for the sediment layers that the cases below build.
const BuildingBlock sand = keldar::txw::test::block("SAND", 1000.0, 0.5, 0.5, 0.01);

std::vector<Refusal> refusals()
{
    // Both drift messages end with the water body's total length. When the water body is missing,
    // 0 is printed.
    const QString driftText = QStringLiteral("End distance drift of the Application scheme should "
                                             "be less then the total length of the water body: ");
    // Where a case sets a second field, it does so to reach its check. In segmentTooThin, 0.00003
    // m over 10 segments gives 0.000003 m per segment, which prints as 0.00000 at five decimals
    // and is below the 0.00001 minimum.
    return {
        {"noScheme", [](RunInput &in) { in.run.ApplicationSchemeID.reset(); },
         QStringLiteral("Please select an application scheme"), Button::Ok},
        {"noStartDate", [](RunInput &in) { in.simulation.StartDate = QDate(); },
         QStringLiteral("Enter start date of simulation period on simulation tab"), Button::Ok},
        {"startDateZero", [](RunInput &in) { in.simulation.StartDate = QDate(1899, 12, 30); },
         QStringLiteral("Enter start date of simulation period on simulation tab"), Button::Ok},
        {"noEndDate", [](RunInput &in) { in.simulation.EndDate = QDate(); },
         QStringLiteral("Enter end date of simulation period on simulation tab"), Button::Ok},
        {"waterBodyMissingWithDrift",
         [](RunInput &in) {
             // With no water body the total length counts as 0, so an end drift of 10 m is refused
             // by the drift check before the missing record is reported.
             in.waterBody.reset();
             in.scheme->EndDistanceDrift = 10.0;
         },
         driftText + QStringLiteral("0"), Button::Cancel},
        {"driftBeyondWaterBody",
         [](RunInput &in) {
             // A drift of 100 m against a 99.5 m water body is refused; boundariesAreAccepted
             // shows that a drift equal to the length passes.
             in.waterBody->TotalLength = 99.5;
             in.scheme->EndDistanceDrift = 100.0;
         },
         driftText + QStringLiteral("99.5"), Button::Cancel},
        {"segmentTooThin",
         [](RunInput &in) { in.sediment.layers = {layer("S1", 1, 10, 0.00003, sand)}; },
         QStringLiteral("Layer 1 with sediment-code: S1\n\rhas a (thickness layer/nr of segments "
                        "= 0.00000),\n\rthis should be equeal or greater then :  0.00001"),
         Button::Cancel},
        {"erosionBelowSediment",
         [](RunInput &in) {
             // Two layers of 0.05 m make 0.10 m of sediment, so an eroded depth of 0.2 m exceeds
             // it; the message prints that total with five decimals.
             in.sediment.layers = {layer("S1", 1, 1, 0.05, sand), layer("S1", 2, 1, 0.05, sand)};
             in.scheme->ThicknessSedEroAdded = 0.2;
         },
         QStringLiteral("Thickness should be smaller then sediment thickness: 0.10000"),
         Button::Cancel},
        {"schemeRecordMissing", [](RunInput &in) { in.scheme.reset(); },
         QStringLiteral("The application scheme 5 of run 12 was not found."), Button::Ok},
        {"waterBodyMissing",
         [](RunInput &in) {
             // A drift of 0 keeps the drift check quiet, so the missing water body is reported as
             // a record that was not found.
             in.waterBody.reset();
             in.scheme->EndDistanceDrift = 0.0;
         },
         QStringLiteral("The water body FOCUS_Ditch of run 12 was not found."), Button::Ok},
        {"locationMissing", [](RunInput &in) { in.location.reset(); },
         QStringLiteral("The location D1 of run 12 was not found."), Button::Ok},
        {"segmentLengthZero", [](RunInput &in) { in.waterBody->SegmentLength = 0.0; },
         QStringLiteral("The segment length of water body FOCUS_DITCH must be greater than 0."),
         Button::Ok},
        {"hydrologyMissing", [](RunInput &in) { in.hydrologyWatercourse.reset(); },
         QStringLiteral("No hydrology was found for location D1 with water body FOCUS_Ditch."),
         Button::Ok},
        {"pondHydrologyMissing",
         [](RunInput &in) { in.run.WaterbodyCode = QStringLiteral("FOCUS_POND"); },
         QStringLiteral("No hydrology was found for location D1 with water body FOCUS_POND."),
         Button::Ok},
        {"dateNotNumeric",
         [](RunInput &in) {
             // The second application's date text has a part that is not a number.
             in.scheme->applications[1].DateOfApplication = QStringLiteral("ab-01-1992-09");
         },
         QStringLiteral("Not a valid application date ab-01-1992-09"), Button::Cancel},
        {"dateNotADay",
         [](RunInput &in) {
             // Every part here is numeric, but the numbers name no real calendar day, so the date
             // is refused just the same.
             in.scheme->applications[0].DateOfApplication = QStringLiteral("31-02-1992-10");
         },
         QStringLiteral("Not a valid application date 31-02-1992-10"), Button::Cancel},
        {"substanceMissing", [](RunInput &in) { in.substance.reset(); },
         QStringLiteral("The substance of run 12 was not found."), Button::Ok},
        {"highKocSedimentMissing",
         [](RunInput &in) {
             // Locking the run and raising Kom to 6000 makes the high-Koc sediment necessary (see
             // highKocDecision), so its missing record is refused.
             in.run.Locked = true;
             in.substance->Kom = 6000.0;
             in.highKocSediment.reset();
         },
         QStringLiteral("The sediment FOCUS_highKoc was not found."), Button::Ok},
        {"runIdNotAFileName", [](RunInput &in) { in.run.RunID = QStringLiteral("../12"); },
         QStringLiteral("The run identifier \"../12\" cannot be used as a file name."), Button::Ok},
    };
}

// Each instance gets a fresh temporary folder from TempDirTest and one Refusal as its parameter.
class RefusalTest : public keldar::test::TempDirTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(RefusalTest, showsOneMessageAndLeavesTheFileAlone)
{
    const Refusal &r = GetParam();
    RunInput input = keldar::txw::test::watercourseRun(path());
    r.change(input);
    // The old file sits where the input file would be written. For the run id "../12",
    // inputFileNameOf gives no name and the test falls back to a file called unsafe.
    const QString existing =
        path(shell::inputFileNameOf(input.run.RunID).value_or(QStringLiteral("unsafe")));
    // A refused export must leave these bytes as they are and must not add a second file; both are
    // checked at the end.
    const QByteArray old("old input\r\n");
    writeAll(existing, old);
    ScriptedPrompter prompter;
    TKeldarExportFiles writer(prompter);
    EXPECT_FALSE(writer.WriteInputFile(input));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(prompter.shown[0].text, r.text);
    EXPECT_EQ(prompter.shown[0].buttons, std::vector<Button>{r.button});
    EXPECT_EQ(readAll(existing), old);
    EXPECT_EQ(QDir(path()).entryList(QDir::Files).size(), 1);
}

// Each case's Refusal name becomes its test name, so the names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Checks, RefusalTest, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal> &p) {
                             return std::string(p.param.name);
                         });

// Two checks fail here, yet only the scheme message comes back. This shows that the scheme is
// checked before the start date and that checking stops at the first refusal.
TEST(ExportChecks, firstFailingCheckIsTheOnlyOneShown)
{
    RunInput input = keldar::txw::test::highKocRun(QString());
    input.run.ApplicationSchemeID.reset();
    input.simulation.StartDate = QDate();
    const CheckOutcome outcome = CheckBeforeExport(input);
    EXPECT_TRUE(outcome.refused);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, QStringLiteral("Please select an application scheme"));
}

// A strongly sorbing run that is refused shows only the refusal, not the high-Koc warning that a
// successful unlocked export shows.
TEST(ExportChecks, refusedStronglySorbingRunShowsNoHighKocWarning)
{
    RunInput input = keldar::txw::test::highKocRun(QString());
    input.simulation.EndDate = QDate();
    ScriptedPrompter prompter;
    TKeldarExportFiles writer(prompter);
    EXPECT_FALSE(writer.WriteInputFile(input));
    ASSERT_EQ(prompter.texts().size(), 1u);
    EXPECT_EQ(prompter.texts()[0],
              QStringLiteral("Enter end date of simulation period on simulation tab"));
}

// Each case sits exactly on a limit that a refusal case crosses, and it must pass with no message
// at all.
TEST(ExportChecks, boundariesAreAccepted)
{
    const std::vector<std::function<void(RunInput &)>> changes = {
        // End of the drift stretch at the very end of the water body.
        [](RunInput &in) { in.scheme->EndDistanceDrift = in.waterBody->TotalLength; },
        // Eroded depth and output thickness equal to the whole sediment.
        [](RunInput &in) {
            // 0.25 + 0.5 = 0.75 m of sediment, equal to both the eroded depth and the output
            // thickness.
            in.sediment.layers = {layer("S", 1, 5, 0.25, sand), layer("S", 2, 5, 0.5, sand)};
            in.scheme->ThicknessSedEroAdded = 0.75;
            in.simulation.ThicknessSedimentOutput = 0.75;
        },
        // Sums that a plain double comparison would get wrong.
        [](RunInput &in) {
            // The total 0.002 + 0.02 + 0.003 must count as equal to the eroded depth and output
            // thickness of 0.025.
            in.sediment.layers = {layer("S", 1, 1, 0.002, sand), layer("S", 2, 1, 0.02, sand),
                                  layer("S", 3, 1, 0.003, sand)};
            in.scheme->ThicknessSedEroAdded = 0.025;
            in.simulation.ThicknessSedimentOutput = 0.025;
        },
        // Segments of exactly 0.00001 m; a layer without segments counts in the total only.
        [](RunInput &in) {
            // 0.0001 m over 10 segments is exactly 0.00001 m per segment, the smallest allowed.
            // Adding the 0.1 m of layer 2 gives 0.1001 m, which equals the eroded depth.
            in.sediment.layers = {layer("S", 1, 10, 0.0001, sand), layer("S", 2, 0, 0.1, sand)};
            in.scheme->ThicknessSedEroAdded = 0.1001;
            in.simulation.ThicknessSedimentOutput = 0.1;
        },
    };
    // Each case starts from its own fresh copy of the fixture, so the changes never add up.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        RunInput input = keldar::txw::test::watercourseRun(QString());
        changes[i](input);
        const CheckOutcome outcome = CheckBeforeExport(input);
        EXPECT_FALSE(outcome.refused) << "case " << i;
        EXPECT_TRUE(outcome.messages.empty()) << "case " << i;
    }
}

class CheckWarningTest : public keldar::test::TempDirTest
{
};

// An output thickness above the sediment total is only a warning: it is shown with Ok, and the
// input file is still written.
TEST_F(CheckWarningTest, thinSedimentWarnsAndTheFileIsWritten)
{
    RunInput input = keldar::txw::test::watercourseRun(path());
    input.simulation.ThicknessSedimentOutput = 0.05; // the sediment is 0.03 m
    ScriptedPrompter prompter;
    TKeldarExportFiles writer(prompter);
    EXPECT_TRUE(writer.WriteInputFile(input));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(prompter.shown[0].buttons, std::vector<Button>{Button::Ok});
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Total thicness of all sediment segments\n\ris smaller than "
                             "thickness top layer\n\r(for Exposure in sediment)\n\r\n\rPlease "
                             "decrease thickness top layer"));
    // 000000012.txw is the name this fixture's run 12 is written under.
    EXPECT_FALSE(readAll(path(QStringLiteral("000000012.txw"))).isEmpty());
}

// An unlocked run warns once with highKocWarningText but keeps the location's sediment, so
// HighKocSediment() stays false and the file still carries the line checked below.
TEST_F(CheckWarningTest, unlockedStronglySorbingRunWarnsButKeepsItsSediment)
{
    RunInput input = keldar::txw::test::highKocRun(path());
    input.run.Locked = false;
    ScriptedPrompter prompter;
    TKeldarExportFiles writer(prompter);
    EXPECT_TRUE(writer.WriteInputFile(input));
    EXPECT_EQ(prompter.texts(), std::vector<QString>{highKocWarningText()});
    EXPECT_FALSE(writer.HighKocSediment());
    const QByteArray bytes = readAll(path(QStringLiteral("123456789.txw")));
    EXPECT_TRUE(bytes.contains("  nznowb  = 4                    ! unit: -\r\n"));
}

// Without detailed sorption, Kom decides, and 5800 is the smallest strongly sorbing value. With
// detailed sorption, KocSed decides (10000 is strong, 9999 is not) whatever Kom is. The sediment
// is switched only for a run that is both locked and strongly sorbing.
TEST(ExportChecks, highKocDecision)
{
    const struct
    {
        bool detailed;
        double kom;
        double kocSed;
        bool locked;
        bool strongly;
        bool switched;
    } cases[] = {
        {false, 5800.0, 0.0, false, true, false},   {false, 5800.0, 0.0, true, true, true},
        {false, 5799.99, 0.0, true, false, false},  {true, 0.0, 10000.0, true, true, true},
        {true, 6000.0, 9999.0, true, false, false}, {true, 6000.0, 9999.0, false, false, false},
    };
    for (const auto &c : cases) {
        RunInput input = keldar::txw::test::watercourseRun(QString());
        input.substance->DetailedSorption = c.detailed;
        input.substance->Kom = c.kom;
        input.substance->KocSed = c.kocSed;
        input.run.Locked = c.locked;
        const HighKocDecision d = CheckHighKoc(input);
        EXPECT_EQ(d.stronglySorbing, c.strongly) << c.kom << " " << c.kocSed;
        EXPECT_EQ(d.switchSediment, c.switched) << c.kom << " " << c.kocSed;
    }
}

// Even on a run that switches to the high-Koc sediment, the thickness checks measure against the
// location's sediment, so the run is not refused over the sediment it would switch to.
TEST(ExportChecks, checksSeeTheLocationsOwnSediment)
{
    // Eroded depth beyond the high-Koc sediment (0.011 m) but within the location's (0.03 m).
    RunInput input = keldar::txw::test::highKocRun(QString());
    input.scheme->ThicknessSedEroAdded = 0.02;
    const CheckOutcome outcome = CheckBeforeExport(input);
    EXPECT_FALSE(outcome.refused);
    EXPECT_TRUE(outcome.messages.empty());
}

} // namespace
