/*
 * Tests for the functions that turn a RunInput into the text lines of a model input file, one
 * section at a time: run, water layer, hydrology, loadings and substance. Each test takes a fresh
 * fixture run from base(), changes a few fields, renders one section and finds the line to check
 * by its key prefix with lineStarting or indexOf. The expected strings pin exact column padding
 * and number formats, so any change to a field width in the section writers fails here. Helper
 * rules such as lateralEntryPath, countTopSegments, isRunoffRoute and countErosionSegments are
 * also called directly with table-driven cases.
 */
#include "core/txw/TxwSections.h"

#include "core/txw/TxwFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace keldar::txw;
using keldar::txw::test::layer;

namespace {

// One building block reused by every layer built in these tests, so the sediment cases differ only
// in segment counts and layer thicknesses.
const BuildingBlock bb = keldar::txw::test::block("BB", 800.0, 0.6, 0.6, 0.09);

/// The first line that starts with `prefix`, or "<none>".
std::string lineStarting(const std::vector<std::string> &lines, const std::string &prefix)
{
    // rfind(prefix, 0) == 0 checks whether the line begins with prefix without searching the rest
    // of the string. The first match wins, so a short prefix such as "  met" also matches any
    // earlier line whose key starts the same way.
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
    return it == lines.end() ? std::string("<none>") : *it;
}

// Returns the index of the first line that starts with prefix, or lines.size() when no line does.
// Callers that index from the result need a size check first.
std::size_t indexOf(const std::vector<std::string> &lines, const std::string &prefix)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) {
            return i;
        }
    }
    return lines.size();
}

// Every test builds its own copy, so edits to one RunInput never reach another test.
RunInput base()
{
    return keldar::txw::test::watercourseRun(QString());
}

std::vector<std::string> runSection(const RunInput &in)
{
    // Renders the run section with the run's own sediment layers and the Windows path style.
    return runSectionLines(in, in.sediment.layers, ModelPathStyle::Windows);
}

TEST(RunSection, runCommentForms)
{
    // The quoted comment field is always 38 characters including the quotes. For example, 'FOCUS
    // Run' is 11 characters plus 27 spaces, and the 26-character fallback text plus its quotes
    // gets 10 spaces.
    RunInput in = base();
    const std::string tail = " ! Comments for run (max 50 pos) ";
    in.run.Locked = true;
    EXPECT_EQ(lineStarting(runSection(in), "  runcom"),
              "  runcom  = 'FOCUS Run'" + std::string(27, ' ') + tail);
    in.run.Locked = false;
    in.run.Comment.clear();
    EXPECT_EQ(lineStarting(runSection(in), "  runcom"),
              "  runcom  = 'Not a FOCUS Run Step-3 run'" + std::string(10, ' ') + tail);
    // Exactly 36 characters fill the field, so no padding follows the closing quote.
    in.run.Comment = QString(36, QLatin1Char('c'));
    EXPECT_EQ(lineStarting(runSection(in), "  runcom"),
              "  runcom  = '" + std::string(36, 'c') + "'" + tail);
    // Longer comments are cut before the closing quote, never the quote itself.
    in.run.Comment = QString(37, QLatin1Char('c'));
    EXPECT_EQ(lineStarting(runSection(in), "  runcom"),
              "  runcom  = '" + std::string(36, 'c') + "'" + tail);
}

TEST(RunSection, locationNameIsPaddedOrCutTo25)
{
    // The name is cut or padded to 25 characters between the quotes. Here "A location with a
    // rather " is exactly 25, and the 50-character prefix also covers the 11 spaces after the
    // quote.
    RunInput in = base();
    in.location->Name = QStringLiteral("A location with a rather long name");
    EXPECT_EQ(lineStarting(runSection(in), "  locname").substr(0, 50),
              "  locname = 'A location with a rather '           ");
    // An empty name still yields 25 spaces between the quotes.
    in.location->Name.clear();
    EXPECT_EQ(lineStarting(runSection(in), "  locname").substr(0, 39),
              "  locname = '                         '");
}

TEST(RunSection, longStationCodesAndSegmentListsAreNeverCut)
{
    RunInput in = base();
    // A 40-character code is written whole with ".met" appended, even though it overruns the usual
    // column.
    in.location->MeteoStationCode = QString(40, QLatin1Char('S'));
    EXPECT_EQ(lineStarting(runSection(in), "  met"),
              "  met   = '" + std::string(40, 'S') + ".met'");
    in.segmentOutput.clear();
    // Twenty segments overrun the value column, so the "! unit" comment follows the last number
    // with no space. An empty list leaves only padding.
    for (int i = 1; i <= 20; ++i) {
        in.segmentOutput.push_back({i});
    }
    EXPECT_EQ(lineStarting(runSection(in), "  iwbsy"),
              "  iwbsy       = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20! unit: -");
    in.segmentOutput.clear();
    EXPECT_EQ(lineStarting(runSection(in), "  iwbsy"),
              "  iwbsy       =                                   ! unit: -");
}

TEST(RunSection, lateralEntryPathOfLockedRuns)
{
    // For unlocked runs, the entry is lowercased and used as given. Locked runoff and drainage
    // runs with a bare file name get a path under the lowercased project path: przm for runoff and
    // macro for drainage. The crop codes "Vegetables, leafy" and "Vegetables, root" use "veg_"
    // plus CropNr. "Vegetables, Leafy" falls back to Dir_name, so that crop match is
    // case-sensitive, while the location type "drainage" still matches. An entry that already
    // contains a backslash gets no prefix.
    const struct
    {
        bool locked;
        const char *type;
        const char *cropCode;
        const char *latEntry;
        const char *expected;
    } cases[] = {
        {false, "RUNOFF", "Maize", "C:\\Data\\D4.M2T", "c:\\data\\d4.m2t"},
        {false, "RUNOFF", "Maize", "R1.p2t", "r1.p2t"},
        {true, "RUNOFF", "Vegetables, leafy", "f.p2t", "c:\\mirleprojects\\p\\przm\\veg_12\\f.p2t"},
        {true, "RUNOFF", "Vegetables, root", "f.p2t", "c:\\mirleprojects\\p\\przm\\veg_12\\f.p2t"},
        {true, "RUNOFF", "Vegetables, Leafy", "f.p2t", "c:\\mirleprojects\\p\\przm\\veg\\f.p2t"},
        {true, "drainage", "Maize", "f.m2t", "c:\\mirleprojects\\p\\macro\\veg\\f.m2t"},
        {true, "OTHER", "Maize", "F.txt", "f.txt"},
        {true, "RUNOFF", "Maize", "x\\f.p2t", "x\\f.p2t"},
    };
    for (const auto &c : cases) {
        RunInput in = base();
        in.run.Locked = c.locked;
        in.run.CropCode = QString::fromLatin1(c.cropCode);
        in.run.CropNr = QStringLiteral("12");
        in.crop->Dir_name = QStringLiteral("Veg");
        in.project.Path = QStringLiteral("C:\\MirleProjects\\P");
        in.location->LocationTypeCode = QString::fromLatin1(c.type);
        in.simulation.LatEntryFile = QString::fromLatin1(c.latEntry);
        // Streaming the entry file names the failing row.
        EXPECT_EQ(lateralEntryPath(in, ModelPathStyle::Windows), c.expected) << c.latEntry;
    }
}

TEST(RunSection, topSegmentsForOutput)
{
    // A layer's thickness is split evenly over its segments, so each layer here has 0.01 m
    // segments. A depth of 0.01 reaches exactly one segment bottom, while 0.011 passes into the
    // second. A depth of 0.0100049 still counts one segment, so an excess of a few millionths past
    // a bottom is not enough to reach the next segment.
    EXPECT_EQ(countTopSegments(0.01, {layer("S", 1, 2, 0.02, bb), layer("S", 2, 2, 0.02, bb)}), 1);
    EXPECT_EQ(countTopSegments(0.011, {layer("S", 1, 2, 0.02, bb), layer("S", 2, 2, 0.02, bb)}), 2);
    EXPECT_EQ(countTopSegments(0.0100049, {layer("S", 1, 2, 0.02, bb)}), 1);
    // A layer with zero segments adds nothing, whatever its thickness. Here the three 0.01 m
    // segments of the second layer reach 0.03.
    EXPECT_EQ(countTopSegments(0.03, {layer("S", 1, 0, 0.5, bb), layer("S", 2, 3, 0.03, bb)}), 3);
    // Segment tops at exact decimal depths: 0.002 + 6 x 0.003 reaches 0.02.
    EXPECT_EQ(countTopSegments(0.02, {layer("S", 1, 1, 0.002, bb), layer("S", 2, 10, 0.03, bb)}),
              7);
    // An empty profile has no segments to count.
    EXPECT_EQ(countTopSegments(0.02, {}), 0);
}

TEST(RunSection, hydrologyCurvesKeepTheirStoredOrder)
{
    RunInput in = base();
    // The curves are deliberately out of date order. The writer keeps that order and appends the
    // hour as two digits.
    in.hydrologyOutput = {{24, QDate(1992, 6, 15)}, {0, QDate(1992, 2, 1)}, {9, QDate(1992, 3, 1)}};
    in.simulation.NrOfHydrologyCurves = 3;
    const auto lines = runSection(in);
    const std::size_t i = indexOf(lines, "  ntcurve");
    ASSERT_LT(i + 3, lines.size());
    // Only the first curve carries the key and unit. Later curves are continuation lines aligned
    // under the value, and a blank line closes the block.
    EXPECT_EQ(lines[i], "  ntcurve     = 3                ! unit: -");
    EXPECT_EQ(lines[i + 1], "  tcurvedate  = '15-Jun-1992-24' ! unit: -");
    EXPECT_EQ(lines[i + 2], "                '01-Feb-1992-00'");
    EXPECT_EQ(lines[i + 3], "                '01-Mar-1992-09'");
    EXPECT_EQ(lines[i + 4], "");
}

TEST(WaterLayerSection, segmentationAndInitialConcentrations)
{
    RunInput in = base();
    // A 100 m water body with 1 m segments gives 100 nodes. Lines consisting solely of "1.00" are
    // counted, so the test pins how many segment lengths stand on lines of their own.
    in.waterBody->TotalLength = 100.0;
    in.waterBody->SegmentLength = 1.0;
    in.initialConcWL.clear();
    auto lines = waterLayerSectionLines(in, in.sediment.layers, false);
    EXPECT_EQ(lineStarting(lines, "  nxnodit"), "  nxnodit = 100                  ! unit: -");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("            1.00")), 99);
    // Without stored concentrations, all nodes get zero in repeat form ("count*0.").
    EXPECT_EQ(lineStarting(lines, "  castwl"), "  castwl  = 100*0.               ! unit: g/m^3");

    // With 0.4 m of 1 m segments there are no nodes. The repeat form then gives way to a bare
    // "0.", and the segment length list is empty, so the unit line directly follows the key.
    in.waterBody->TotalLength = 0.4;
    lines = waterLayerSectionLines(in, in.sediment.layers, false);
    EXPECT_EQ(lineStarting(lines, "  nxnodit"), "  nxnodit = 0                    ! unit: -");
    EXPECT_EQ(lineStarting(lines, "  castwl"), "  castwl  = 0.                   ! unit: g/m^3");
    EXPECT_EQ(lines[indexOf(lines, "  lesedit") + 1], "* unit:    m");
}

TEST(WaterLayerSection, sedimentConcentrationForms)
{
    RunInput in = base();
    in.initialConcSediment = {{250.0, 1}};
    auto lines = waterLayerSectionLines(in, in.sediment.layers, false);
    // The single stored value 250.0 is written as 0.2500, a factor of 1000 smaller.
    EXPECT_EQ(lineStarting(lines, "  castwb"), "  castwb = 0.2500                ! unit: g/m^3");
    // After the high-Koc switch the stored values do not fit the profile.
    lines = waterLayerSectionLines(in, in.highKocSediment->layers, true);
    // When the high-Koc flag is set, the stored values are ignored and zeros are written in repeat
    // form for the high-Koc profile.
    EXPECT_EQ(lineStarting(lines, "  castwb"), "  castwb = 27*0.                 ! unit: g/m^3");
    in.initialConcSediment.clear();
    lines = waterLayerSectionLines(in, {layer("S", 1, 1, 0.01, bb)}, false);
    // With nothing stored and one segment, the line has a different key spacing ("castwb  =") and
    // a bare "0.".
    EXPECT_EQ(lineStarting(lines, "  castwb"), "  castwb  = 0.                   ! unit: g/m^3");
    // An empty profile leaves the layer list blank and the segment count at zero.
    lines = waterLayerSectionLines(in, {}, false);
    EXPECT_EQ(lineStarting(lines, "  lesewb"), "  lesewb  =    ! unit: m");
    EXPECT_EQ(lineStarting(lines, "  nznowb"), "  nznowb  = 0                    ! unit: -");
}

TEST(HydrologySection, pondIsChosenByTheWaterBodyCodeInAnyCase)
{
    // The pond branch is taken on the water body code in any letter case. It writes pond lines
    // such as arpo and omits the ditch and stream key lerc.
    for (const char *code : {"FOCUS_POND", "focus_pond", "Focus_Pond"}) {
        RunInput in = base();
        in.run.WaterbodyCode = QString::fromLatin1(code);
        in.hydrologyPond = HydrologyPond{QStringLiteral("P"), 1.0, 2.0, 3.0, 4.0, 5.0};
        const auto lines = hydrologySectionLines(in);
        EXPECT_EQ(lineStarting(lines, "  arpo"), "  arpo        = 1.00             ! unit: ha")
            << code;
        EXPECT_EQ(lineStarting(lines, "  lerc"), "<none>") << code;
    }
    for (const char *code : {"FOCUS_DITCH", "FOCUS_STREAM"}) {
        RunInput in = base();
        in.run.WaterbodyCode = QString::fromLatin1(code);
        const auto lines = hydrologySectionLines(in);
        EXPECT_EQ(lineStarting(lines, "  arpo"), "<none>") << code;
        // Ditch and stream sections have a fixed 28 lines, written as group sizes so that a change
        // to one group shows where the layout moved.
        EXPECT_EQ(lines.size(), 4u + 1 + 2 + 5 + 1 + 14 + 1) << code;
    }
}

TEST(LoadingsSection, routeOfLateralEntries)
{
    const struct
    {
        bool locked;
        const char *type;
        const char *latEntry;
        bool runoff;
    } cases[] = {
        {false, "DRAINAGE", "x.P2T", true}, {false, "RUNOFF", "x.m2t", false},
        {false, "RUNOFF", "x.txt", true},   {true, "DRAINAGE", "x.p2t", false},
        {true, "RUNOFF", "x.m2t", true},    {false, "OTHER", "", false},
        {false, "runoff", "", true},        {false, "DRAINAGE", "dir.p2t\\x", false},
    };
    for (const auto &c : cases) {
        RunInput in = base();
        in.run.Locked = c.locked;
        in.location->LocationTypeCode = QString::fromLatin1(c.type);
        in.simulation.LatEntryFile = QString::fromLatin1(c.latEntry);
        EXPECT_EQ(isRunoffRoute(in), c.runoff) << c.type << " " << c.latEntry;
    }
}

TEST(LoadingsSection, driftSwitchAndEventCount)
{
    RunInput in = base();
    const auto driftLine = [&] { return lineStarting(loadingsSectionLines(in, {}), "  op_ldsd"); };
    // op_ldsd is 0 only for the exact lowercase texts "granular appl." and "soil incorp." on an
    // unlocked run. Other capitalisation, or a locked run, turns drift loading on.
    in.run.AppMethod = QStringLiteral("granular appl.");
    EXPECT_EQ(driftLine(), "  op_ldsd = 0                  ! unit: -");
    in.run.AppMethod = QStringLiteral("soil incorp.");
    EXPECT_EQ(driftLine(), "  op_ldsd = 0                  ! unit: -");
    in.run.AppMethod = QStringLiteral("Granular appl.");
    EXPECT_EQ(driftLine(), "  op_ldsd = 1                  ! unit: -");
    in.run.AppMethod = QStringLiteral("granular appl.");
    in.run.Locked = true;
    EXPECT_EQ(driftLine(), "  op_ldsd = 1                  ! unit: -");

    in = base();
    // A positive NumberOfApps sets ntldsd, although all 5 scheme applications are still written as
    // event lines. When NumberOfApps is 0, the count falls back to the scheme's 2 applications.
    in.run.NumberOfApps = 3;
    in.scheme->applications.assign(5, in.scheme->applications.front());
    auto lines = loadingsSectionLines(in, {});
    EXPECT_EQ(lineStarting(lines, "  ntldsd"), "  ntldsd = 3                   ! unit: -");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string(" '05-Jan-1992-09'     1000.0      0.200")),
              5);
    in.run.NumberOfApps = 0;
    in.scheme->applications.resize(2);
    lines = loadingsSectionLines(in, {});
    EXPECT_EQ(lineStarting(lines, "  ntldsd"), "  ntldsd = 2                   ! unit: -");
}

TEST(LoadingsSection, erodedSegmentsCountTheSegmentAtTheErodedDepth)
{
    const std::vector<SedimentLayer> layers = {layer("S", 1, 2, 0.01, bb),
                                               layer("S", 2, 2, 0.02, bb)};
    // The first layer has 0.005 m segments and the second 0.01 m segments. Depth 0.01 is the
    // bottom of segment 2, and the count also includes segment 3, which starts there. Depth 0
    // still gives one segment, and a depth past the profile stops at the 4 segments that exist.
    EXPECT_EQ(countErosionSegments(0.01, layers), 3);
    EXPECT_EQ(countErosionSegments(0.0, layers), 1);
    EXPECT_EQ(countErosionSegments(1.0, layers), 4);
    // 0.001 plus 9 segments of 0.001 ends at 0.01, so the count is the 10 segments above plus the
    // one starting at that depth, which is 11.
    EXPECT_EQ(
        countErosionSegments(0.01, {layer("S", 1, 1, 0.001, bb), layer("S", 2, 10, 0.01, bb)}), 11);
}

TEST(LoadingsSection, runoffBlockUsesTheLateralEntryStretch)
{
    RunInput in = base();
    // A .p2t entry on an unlocked run takes the runoff route, so the runoff block follows the
    // drift stretch.
    in.simulation.LatEntryFile = QStringLiteral("x.p2t");
    in.scheme->AffectingWholeWBLength = true;
    in.scheme->StartDistanceDrift = 1.0;
    in.scheme->EndDistanceDrift = 9.0;
    in.scheme->opLoadingHourDay = QStringLiteral("1");
    const auto lines = loadingsSectionLines(in, in.sediment.layers);
    const std::size_t i = indexOf(lines, "  stxldsd");
    ASSERT_LT(i + 8, lines.size());
    EXPECT_EQ(lines[i], "  stxldsd = 1.                   ! unit: m");
    EXPECT_EQ(lines[i + 1], "  enxldsd = 9.                   ! unit: m");
    EXPECT_EQ(lines[i + 2], "  op1_ldro = 2                   ! unit: -");
    EXPECT_EQ(lines[i + 3], "  op_ldrohd = 1                  ! unit: -");
    // With a drift stretch of 1 to 9 m, the runoff stretch here lies 1 m inside each end.
    EXPECT_EQ(lines[i + 4], "  stxldro = 2.                   ! unit: m");
    EXPECT_EQ(lines[i + 5], "  enxldro = 8.                   ! unit: m");
    EXPECT_EQ(lines[i + 6], "  raindr = 0.50                  ! unit: -");
    EXPECT_EQ(lines[i + 7], "  nsewbldro = 2                ! unit: -");
}

TEST(SubstanceSection, withoutDetailedSorptionBothPhasesUseKom)
{
    RunInput in = base();
    const auto lines = substanceSectionLines(in);
    // Without detailed sorption data, suspended solids and bottom sediment get the same Kom-based
    // coefficient of 0.1000.
    EXPECT_EQ(lineStarting(lines, "  kdomssdit"),
              "  kdomssdit = 0.1000             ! unit: m^3/kg");
    EXPECT_EQ(lineStarting(lines, "  kdomwb1"), "  kdomwb1 = 0.1000               ! unit: m^3/kg");
    EXPECT_EQ(lineStarting(lines, "  coobkomwb"),
              "  coobkomwb = 1.0E-03            ! unit: kg/m^3");
    // With no macro substance record, psat, tepsat and kdfw fall back to 0, 273.15 K and 0.0.
    in.substanceMacro.reset();
    const auto noMacro = substanceSectionLines(in);
    EXPECT_EQ(lineStarting(noMacro, "  psat"), "  psat = 0.000E+000              ! unit: Pa");
    EXPECT_EQ(lineStarting(noMacro, "  tepsat"), "  tepsat = 273.15                ! unit: K");
    EXPECT_EQ(lineStarting(noMacro, "  kdfw"), "  kdfw = 0.0                     ! unit: mm^2/d");
}

} // namespace
