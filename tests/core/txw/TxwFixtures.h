/*
 * Builds three complete RunInput values in code, so the writer tests need no database: a drainage
 * ditch run, a pond run and a locked stream run that switches to the high-Koc sediment. block and
 * layer fill building-block and sediment-layer rows, and standardWatercourse supplies the
 * watercourse hydrology row shared by the ditch and the stream. Each builder takes the folder the
 * run files go to and stores it in runFilesFolder, which lets tests point the writer at a
 * temporary directory. Related rows reuse the same codes (location, meteo station, sediment,
 * substance, scheme id), so lookups between the parts of a RunInput line up.
 */
#pragma once

#include "core/txw/RunInput.h"

#include <QString>

/// Hand-made runs for the writer tests: each mirrors the rows a database would hold.
namespace keldar::txw::test {

// The five values go into BuildingBlock in the order given; the id is converted from Latin-1.
inline BuildingBlock block(const char *id, double bulkDensity, double porosity, double tortuosity,
                           double organicMatter)
{
    return {QString::fromLatin1(id), bulkDensity, porosity, tortuosity, organicMatter};
}

// The layer's building-block id is copied from material, so the id field and the embedded block
// always agree; segments may be 0, as one pond layer shows.
inline SedimentLayer layer(const char *sediment, int layerId, int segments, double thickness,
                           const BuildingBlock &material)
{
    return {QString::fromLatin1(sediment), layerId,   segments,
            material.BuildingBlockID,      thickness, material};
}

// The ditch and stream fixtures differ only in the code passed here; every other value is the same
// in both.
inline HydrologyWatercourse standardWatercourse(const char *code)
{
    HydrologyWatercourse wc;
    wc.HydrologyCode = QString::fromLatin1(code);
    wc.LengthRC = 100.0;
    wc.BottomSlopeRC = 0.0001;
    wc.BottomWidthRC = 0.5;
    wc.SideSlopeRC = 1.5;
    wc.BaseflowRC = 0.125;
    wc.UpstreamAreaRC = 2.0;
    wc.WeirHeightRC = 0.5;
    wc.WeirWidthRC = 0.5;
    wc.KManning = 10.0;
    wc.Alpha = 0.25;
    wc.BaseflowWC = 0.0625;
    wc.UpstreamAreaWC = 100.0;
    wc.PlotWidth = 2.5;
    wc.MarginErosion = 0.0;
    return wc;
}

/// An unlocked ditch run on a drainage location with a MACRO file: the drainage route.
inline RunInput watercourseRun(const QString &folder)
{
    RunInput in;
    in.projectName = QStringLiteral("Demo");
    in.runFilesFolder = folder;
    Run &run = in.run;
    run.RunID = QStringLiteral("12");
    run.ProjectID = 4;
    run.LocationCode = QStringLiteral("D1");
    run.CropCode = QStringLiteral("Cereals, winter");
    // The run's water body code and the water body row's code FOCUS_DITCH differ only in case.
    run.WaterbodyCode = QStringLiteral("FOCUS_Ditch");
    run.Name = QStringLiteral("Ditch run");
    run.AppMethod = QStringLiteral("ground spray");
    run.NumberOfApps = 2;
    run.ApplicationSchemeID = 5;
    run.CropNr = QStringLiteral("1st");
    run.Comment = QStringLiteral("Ditch test");

    SimulationParameters &sim = in.simulation;
    sim.StartDate = QDate(1992, 1, 1);
    sim.EndDate = QDate(1993, 4, 30);
    sim.TimestepSediment = 600.0;
    sim.TimestepOutput = 1;
    sim.TimestepHydrology = 600.0;
    sim.NrOfSegmentsOutput = 2;
    sim.ThicknessSedimentOutput = 0.01;
    sim.NrOfHydrologyCurves = 2;
    sim.DispersionLength = 0.015;
    // Only the switches assigned here are set; all others keep the SimulationParameters member
    // defaults.
    sim.opSimHydrology = 1;
    sim.op_hyb = 1;
    sim.op_mfl = 1;
    sim.op_cwa = 1;
    sim.op_cs1 = 1;
    sim.op_mob = 1;
    sim.opVarFlow = 1;
    sim.opHourDay = 0;
    sim.opPondWC = 1;
    // A full Windows path, unlike the bare file names used by the other two fixtures.
    sim.LatEntryFile = QStringLiteral("C:\\Projects\\Demo\\MACRO\\WCer\\D1_wcer.m2t");

    // Two output segments and two hydrology curves, matching NrOfSegmentsOutput and
    // NrOfHydrologyCurves above.
    in.segmentOutput = {{5}, {3}};
    in.hydrologyOutput = {{9, QDate(1992, 3, 1)}, {24, QDate(1992, 6, 15)}};
    // Project id 4 matches run.ProjectID, and the substance code DUMMY_A matches the substance
    // built below; the path has no trailing separator.
    in.project = {4, QStringLiteral("C:\\Projects\\Demo"), QStringLiteral("DUMMY_A")};
    // The meteo station code D1_Lanna and sediment code SED_D1 match the meteoStation and sediment
    // rows filled below.
    in.location = Location{QStringLiteral("D1"),
                           QStringLiteral("Lanna"),
                           QStringLiteral("DRAINAGE"),
                           QStringLiteral("D1_Lanna"),
                           QStringLiteral("SED_D1"),
                           0.0,
                           0.0};
    in.meteoStation = MeteoStation{QStringLiteral("D1_Lanna"), QStringLiteral("Lanna"),
                                   QDate(1975, 1, 1), QDate(1994, 12, 31)};
    // Three monthly meteo rows given as year, month and value, including a negative value.
    in.meteoData = {{1975, 1, -1.25}, {1975, 2, 3.5}, {1975, 12, 10.3}};
    in.crop = Crop{QStringLiteral("Cereals, winter"), QStringLiteral("Winter cereals"),
                   QStringLiteral("WCer")};

    WaterBody wb;
    wb.WaterBodyCode = QStringLiteral("FOCUS_DITCH");
    wb.BottomWidth = 1.0;
    wb.SegmentLength = 2.0;
    wb.TotalLength = 10.0;
    // A near-zero side slope, the same value the stream fixture uses.
    wb.SideSlope = 1e-5;
    wb.HeightExchPerim = 0.5;
    wb.ConcSuspSolid = 15.0;
    wb.RatioOrganicMatSuspSolid = 0.09;
    wb.DryWeightMacrophytes = 0.0;
    wb.FlowVelocity = 86.4;
    wb.ConstWaterHeight = 0.3;
    in.waterBody = wb;
    in.hydrologyWatercourse = standardWatercourse("D1_DITCH");

    // Two blocks with different densities, porosities and organic matter, so each layer's block
    // values can be told apart in the output.
    const BuildingBlock bb1 = block("BB1", 800.0, 0.6, 0.6, 0.09);
    const BuildingBlock bb2 = block("BB2", 1100.0, 0.5, 0.55, 0.05);
    in.sediment = {QStringLiteral("SED_D1"),
                   {layer("SED_D1", 1, 2, 0.01, bb1), layer("SED_D1", 2, 1, 0.02, bb2)}};
    // Filled even though the golden case expects no switch for this run, so the written sediment
    // must still come from SED_D1.
    in.highKocSediment = Sediment{highKocSedimentCode, {layer("FOCUS_highKoc", 1, 27, 0.27, bb1)}};

    ApplicationScheme scheme;
    scheme.ApplicationSchemeID = 5;
    scheme.Name = QStringLiteral("Two sprays");
    scheme.StartDistanceDrift = 0.0;
    scheme.EndDistanceDrift = 10.0;
    scheme.StartDistanceLatEntry = 2.0;
    scheme.EndDistanceLatEntry = 8.0;
    scheme.opLoadingHourDay = QStringLiteral("0");
    scheme.RatioInfiltration = 0.5;
    scheme.ThicknessSedEroAdded = 0.005;
    scheme.opInputUpstreamBound = 0;
    scheme.RatioUpstreamBound = 0.0;
    scheme.AffectingWholeWBLength = false;
    // The first date reads as day-month-year-hour; the second application has no date string at
    // all, so the writer meets an empty date.
    scheme.applications = {{1, 1.0, QStringLiteral("05-01-1992-09"), 0.2},
                           {2, 0.5, QString(), 0.0625}};
    in.scheme = scheme;

    Substance s;
    s.SubstanceCode = QStringLiteral("DUMMY_A");
    s.Name = QStringLiteral("Dummy A");
    s.MolMass = 300.0;
    s.MolEntVap = 95000.0;
    s.SlbWatRef = 0.5;
    s.TemRefSlb = 20.0;
    s.MolEntSlb = 27000.0;
    s.DetailedSorption = false;
    s.Kom = 100.0;
    s.ExpFre = 0.9;
    s.ConLiqRef = 1.0;
    s.KomSus = 555.0; // not used without detailed sorption
    s.KomSed = 777.0;
    s.KocSed = 20000.0;
    s.KsorMph = 0.0;
    s.MolEntTra = 65400.0;
    s.DT50WatRef = 10.0;
    s.TemRefTraWat = 20.0;
    s.DT50SedRef = 30.0;
    s.TemRefTraSed = 20.0;
    in.substance = s;
    // MACRO substance values, present only in the drainage and high-Koc fixtures.
    in.substanceMacro = SubstanceMacro{1e-5, 20.0, 4.3e-5};
    return in;
}

/// An unlocked pond run whose runoff file overrides its drainage location, with stored initial
/// concentrations, a partial drift stretch, detailed sorption and text that needs cleaning.
inline RunInput pondRun(const QString &folder)
{
    RunInput in;
    // The apostrophe here and in the substance name is text that quotedText turns into a blank.
    in.projectName = QStringLiteral("Pond'Test");
    in.runFilesFolder = folder;
    Run &run = in.run;
    run.RunID = QStringLiteral("7");
    run.LocationCode = QStringLiteral("R1");
    run.CropCode = QStringLiteral("Pome/stone fruit");
    run.WaterbodyCode = QStringLiteral("Focus_Pond");
    run.AppMethod = QStringLiteral("granular appl.");
    // Zero applications on the run while the scheme below lists three.
    run.NumberOfApps = 0;
    run.ApplicationSchemeID = 9;
    // The CR LF pair becomes two blanks under fileText; the long second line tests how the comment
    // is fitted into the file.
    run.Comment = QStringLiteral("First line\r\nsecond line that is rather long");

    SimulationParameters &sim = in.simulation;
    sim.StartDate = QDate(1984, 3, 1);
    sim.EndDate = QDate(1985, 5, 31);
    sim.TimestepSediment = 900.0;
    sim.TimestepOutput = 24;
    sim.TimestepHydrology = 3600.0;
    sim.NrOfSegmentsOutput = 1;
    sim.ThicknessSedimentOutput = 0.011;
    sim.NrOfHydrologyCurves = 1;
    sim.DispersionLength = 0.0;
    sim.opSimHydrology = 2;
    sim.op_mfl = 1;
    sim.op_rc2 = 1;
    sim.op_cs1 = 1;
    sim.op_mw1 = 1;
    sim.op_ms1 = 1;
    sim.op_db1 = 1;
    sim.opVarFlow = 0;
    sim.opHourDay = 1;
    sim.opPondWC = 0;
    // A bare file name with an upper-case extension.
    sim.LatEntryFile = QStringLiteral("R1_pome.P2T");

    // One output segment, matching NrOfSegmentsOutput = 1.
    in.segmentOutput = {{1}};
    // Stored initial concentrations: each pair is a value and an index. The sediment list has
    // three entries, numbered 1 to 3 and including a zero, as many as SED_R1 has layers.
    in.initialConcWL = {{100.0, 1}, {250.0, 2}};
    in.initialConcSediment = {{1.5, 1}, {0.0, 2}, {2.0, 3}};
    // A Unix-style path, unlike the Windows paths of the other fixtures.
    in.project = {7, QStringLiteral("/home/user/MirleProjects/PondTest"), QStringLiteral("SUBX")};
    in.location = Location{QStringLiteral("R1"),
                           QStringLiteral("\u00c9tang du Pr\u00e9 long name here"),
                           QStringLiteral("DRAINAGE"),
                           QStringLiteral("R1_Pond"),
                           QStringLiteral("SED_R1"),
                           0.4,
                           0.0};
    in.crop = Crop{QStringLiteral("Pome/stone fruit"), QStringLiteral("Pome fruit"),
                   QStringLiteral("Pome")};

    WaterBody wb;
    wb.WaterBodyCode = QStringLiteral("FOCUS_POND");
    wb.BottomWidth = 30.0;
    wb.SegmentLength = 30.0;
    wb.TotalLength = 30.0;
    wb.SideSlope = 1.5;
    wb.HeightExchPerim = 0.5;
    wb.ConcSuspSolid = 12.5;
    wb.RatioOrganicMatSuspSolid = 0.125;
    wb.DryWeightMacrophytes = 100.0;
    wb.FlowVelocity = 0.0;
    wb.ConstWaterHeight = 1.0;
    in.waterBody = wb;
    in.hydrologyPond = HydrologyPond{QStringLiteral("R1_POND"), 0.45, 0.0625, 1.0, 0.5, 0.45};

    const BuildingBlock bb1 = block("BB1", 800.0, 0.6, 0.6, 0.09);
    const BuildingBlock bb2 = block("BB2", 1100.0, 0.5, 0.55, 0.05);
    // The middle layer has zero segments, and its block differs from the first layer's.
    in.sediment = {QStringLiteral("SED_R1"),
                   {layer("SED_R1", 1, 2, 0.02, bb1), layer("SED_R1", 2, 0, 0.01, bb2),
                    layer("SED_R1", 3, 1, 0.03, bb2)}};

    ApplicationScheme scheme;
    scheme.ApplicationSchemeID = 9;
    // Drift covers 5 to 25 along a 30 m water body, while lateral entry spans the full 0 to 30.
    scheme.StartDistanceDrift = 5.0;
    scheme.EndDistanceDrift = 25.0;
    scheme.StartDistanceLatEntry = 0.0;
    scheme.EndDistanceLatEntry = 30.0;
    scheme.opLoadingHourDay = QStringLiteral("1");
    scheme.RatioInfiltration = 0.25;
    scheme.ThicknessSedEroAdded = 0.01;
    scheme.opInputUpstreamBound = 1;
    scheme.RatioUpstreamBound = 0.75;
    scheme.AffectingWholeWBLength = true;
    // Values with more decimals than the output keeps, to exercise rounding; the last application
    // is at hour 23 on the last day of the year.
    scheme.applications = {{1, 0.1234, QStringLiteral("15-04-1984-10"), 0.05678},
                           {2, 2.0, QStringLiteral("01-05-1984-00"), 1.25},
                           {3, 0.075, QStringLiteral("31-12-1984-23"), 0.0}};
    in.scheme = scheme;

    Substance s;
    s.SubstanceCode = QStringLiteral("SUBX");
    s.Name = QStringLiteral("Sub'X");
    s.MolMass = 250.55;
    s.SlbWatRef = 1234.5;
    s.TemRefSlb = 25.0;
    // With detailed sorption, the suspended-solid and sediment Kom, ConLiqRef and ExpFre values
    // below are all set.
    s.DetailedSorption = true;
    s.Kom = 999.0;
    s.ExpFre = 0.7;
    s.ConLiqRef = 9.0;
    s.KomSus = 200.0;
    s.ConLiqRefSus = 2.0;
    s.ExpFreSus = 0.95;
    s.KomSed = 400.0;
    s.KocSed = 690.0;
    s.ConLiqRefSed = 0.5;
    s.ExpFreSed = 0.85;
    s.KsorMph = 12.5;
    s.MolEntTra = 54000.0;
    s.DT50WatRef = 1000.25;
    s.TemRefTraWat = 20.0;
    s.DT50SedRef = 0.5;
    s.TemRefTraSed = 20.0;
    in.substance = s;
    return in;
}

/// A locked stream run on a runoff location with a strongly sorbing substance: the sediment is
/// switched to FOCUS_highKoc for the whole file.
inline RunInput highKocRun(const QString &folder)
{
    RunInput in;
    in.projectName = QStringLiteral("FocusProj");
    in.runFilesFolder = folder;
    Run &run = in.run;
    // A nine-digit id, so the expected file name 123456789.txw needs no padding.
    run.RunID = QStringLiteral("123456789");
    run.LocationCode = QStringLiteral("R1");
    run.CropCode = QStringLiteral("Vegetables, leafy");
    run.WaterbodyCode = QStringLiteral("FOCUS_STREAM");
    run.AppMethod = QStringLiteral("granular appl.");
    run.NumberOfApps = 1;
    run.ApplicationSchemeID = 3;
    run.CropNr = QStringLiteral("12");
    run.Comment = QStringLiteral("ignored comment");
    // The only locked run among the fixtures.
    run.Locked = true;

    SimulationParameters &sim = in.simulation;
    sim.StartDate = QDate(1984, 3, 1);
    sim.EndDate = QDate(1985, 6, 30);
    sim.TimestepSediment = 600.0;
    sim.TimestepOutput = 1;
    sim.TimestepHydrology = 3600.0;
    sim.NrOfSegmentsOutput = 1;
    sim.ThicknessSedimentOutput = 0.003;
    sim.NrOfHydrologyCurves = 1;
    sim.DispersionLength = 0.015;
    sim.opSimHydrology = 1;
    sim.op_hyb = 1;
    sim.op_mfl = 1;
    sim.op_rc1 = 1;
    sim.op_rc2 = 1;
    sim.op_cwa = 1;
    sim.op_cs1 = 1;
    sim.op_mwa = 1;
    sim.op_mw1 = 1;
    sim.op_dba = 1;
    sim.op_db1 = 1;
    sim.op_mob = 1;
    sim.opVarFlow = 1;
    sim.opPondWC = 1;
    sim.LatEntryFile = QStringLiteral("R1_veg_1st.p2t");

    in.segmentOutput = {{5}};
    // A single hydrology curve at output segment 0.
    in.hydrologyOutput = {{0, QDate(1984, 5, 1)}};
    in.initialConcSediment = {{5.0, 1}, {5.0, 2}};
    // A trailing backslash on the project path; the path-style test replaces it with a Unix path.
    in.project = {3, QStringLiteral("C:\\MirleProjects\\FocusProj\\"), QStringLiteral("SORB")};
    in.location = Location{QStringLiteral("R1"),
                           QStringLiteral("Weiherbach"),
                           QStringLiteral("runoff"),
                           QStringLiteral("R1_Weiherbach"),
                           QStringLiteral("SED_R1"),
                           0.0,
                           0.0};
    in.meteoStation = MeteoStation{QStringLiteral("R1_Weiherbach"), QStringLiteral("Weiherbach"),
                                   QDate(1984, 1, 1), QDate(2003, 12, 31)};
    in.crop = Crop{QStringLiteral("Vegetables, leafy"), QStringLiteral("Leafy vegetables"),
                   QStringLiteral("Veg")};

    WaterBody wb;
    wb.WaterBodyCode = QStringLiteral("FOCUS_STREAM");
    wb.BottomWidth = 1.0;
    wb.SegmentLength = 20.0;
    wb.TotalLength = 100.0;
    wb.SideSlope = 1e-5;
    wb.HeightExchPerim = 0.5;
    wb.ConcSuspSolid = 15.0;
    wb.RatioOrganicMatSuspSolid = 0.09;
    wb.ConstWaterHeight = 0.3;
    in.waterBody = wb;
    in.hydrologyWatercourse = standardWatercourse("R1_STREAM");

    const BuildingBlock bb1 = block("BB1", 800.0, 0.6, 0.6, 0.09);
    // A block used only by the high-Koc layers, so a switched sediment shows different block
    // values from SED_R1.
    const BuildingBlock bbk = block("BBK", 900.0, 0.65, 0.7, 0.1);
    in.sediment = {QStringLiteral("SED_R1"),
                   {layer("SED_R1", 1, 2, 0.01, bb1), layer("SED_R1", 2, 2, 0.02, bb1)}};
    // Two layers: 10 segments over 0.001 and 5 segments over 0.01.
    in.highKocSediment = Sediment{
        highKocSedimentCode,
        {layer("FOCUS_highKoc", 1, 10, 0.001, bbk), layer("FOCUS_highKoc", 2, 5, 0.01, bbk)}};

    // Only a few scheme fields are assigned; the rest keep the ApplicationScheme member defaults.
    ApplicationScheme scheme;
    scheme.ApplicationSchemeID = 3;
    scheme.EndDistanceDrift = 100.0;
    scheme.opLoadingHourDay = QStringLiteral("0");
    scheme.ThicknessSedEroAdded = 0.001;
    scheme.applications = {{1, 0.5, QStringLiteral("20-05-1984-09"), 1.5}};
    in.scheme = scheme;

    Substance s;
    s.SubstanceCode = QStringLiteral("SORB");
    s.Name = QStringLiteral("Sorbing");
    s.MolMass = 350.0;
    s.SlbWatRef = 0.01;
    s.TemRefSlb = 20.0;
    s.Kom = 6000.0;
    s.ExpFre = 1.0;
    s.ConLiqRef = 1.0;
    s.MolEntTra = 65400.0;
    s.DT50WatRef = 1000.0;
    s.TemRefTraWat = 20.0;
    s.DT50SedRef = 1000.0;
    s.TemRefTraSed = 20.0;
    in.substance = s;
    // The first MACRO value differs from the ditch fixture's, so the two outputs differ there.
    in.substanceMacro = SubstanceMacro{2.5e-7, 25.0, 4.3e-5};
    return in;
}

} // namespace keldar::txw::test
