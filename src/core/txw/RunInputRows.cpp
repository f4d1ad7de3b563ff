/*
 * Turns stored values (QVariant) into plain numbers, texts, Booleans and dates with fixed
 * fallbacks, and fills each RunInput struct from one row. A ColumnReader returns the value of a
 * named column; Row binds one reader to short typed getters, and each fromRow function reads its
 * columns through them. An SQL NULL, or a column the reader does not know, becomes 0, empty text,
 * false or a null date, so no row read throws on missing data. Booleans and numbers also accept
 * their text forms, and the date zero 30-Dec-1899 counts as null.
 */
#include "core/txw/RunInputRows.h"

#include "core/shell/Numbers.h"

#include <QDateTime>
#include <cmath>

namespace keldar::txw {

namespace {

/// Short readers bound to one row.
struct Row
{
    // Holds only a reference, so a Row must not outlive the reader it wraps; every use here stays
    // inside one function call.
    const ColumnReader &column;

    double number(const char *name) const { return numberValue(column(QLatin1String(name))); }
    int integer(const char *name) const { return integerValue(column(QLatin1String(name))); }
    QString text(const char *name) const { return textValue(column(QLatin1String(name))); }
    bool boolean(const char *name) const { return booleanValue(column(QLatin1String(name))); }
    QDate date(const char *name) const { return dateValue(column(QLatin1String(name))); }
};

// Both an invalid variant (a column the reader does not know) and an SQL NULL count as null.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

double numberValue(const QVariant &value)
{
    if (isNull(value)) {
        return 0.0;
    }
    // Text goes through shell::parseDouble; when that gives no value the result is 0.
    if (value.typeId() == QMetaType::QString) {
        return shell::parseDouble(value.toString()).value_or(0.0);
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    // A failed conversion, or an infinite or NaN result, gives 0 rather than passing the value on.
    return ok && std::isfinite(result) ? result : 0.0;
}

int integerValue(const QVariant &value)
{
    const double number = numberValue(value);
    // The negated test keeps only magnitudes below 2^31; for example 3e9 and -2147483648.0 both
    // give 0.
    if (!(std::fabs(number) < 2147483648.0)) {
        return 0;
    }
    // lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(number));
}

QString textValue(const QVariant &value)
{
    return isNull(value) ? QString() : value.toString();
}

bool booleanValue(const QVariant &value)
{
    if (isNull(value)) {
        return false;
    }
    if (value.typeId() == QMetaType::QString) {
        // After trimming and lowering, only "true", "yes", "-1" and "1" are true, so " YES " is
        // true while "no", "0" and "false" are false.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") ||
               text == QLatin1String("-1") || text == QLatin1String("1");
    }
    // Any other type is true when its number is non-zero, so both -1 and 1 are true.
    return numberValue(value) != 0.0;
}

QDate dateValue(const QVariant &value)
{
    if (isNull(value)) {
        return {};
    }
    QDate date;
    if (value.typeId() == QMetaType::QDate) {
        date = value.toDate();
    } else if (value.typeId() == QMetaType::QDateTime) {
        date = value.toDateTime().date();
    } else {
        const QString text = value.toString().trimmed();
        // Text keeps only its first ten characters in yyyy-MM-dd form: "2003-04-05 00:00:00" gives
        // 5 April 2003, while "05-04-2003" does not parse and becomes null.
        date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    }
    // A date that does not parse and the date zero 30-Dec-1899 both give a null QDate.
    if (!date.isValid() || date == QDate(1899, 12, 30)) {
        return {};
    }
    return date;
}

Run runFromRow(const ColumnReader &column)
{
    const Row r{column};
    Run run;
    run.RunID = r.text("RunID");
    run.ProjectID = r.integer("ProjectID");
    run.LocationCode = r.text("LocationCode");
    run.CropCode = r.text("CropCode");
    run.WaterbodyCode = r.text("WaterbodyCode");
    run.Name = r.text("Name");
    run.AppMethod = r.text("AppMethod");
    run.NumberOfApps = r.integer("NumberOfApps");
    // A NULL or blank ID leaves the optional empty; any other text goes through integerValue, so
    // text that does not parse as a number gives 0.
    const QVariant scheme = column(QStringLiteral("ApplicationSchemeID"));
    if (!isNull(scheme) && !scheme.toString().trimmed().isEmpty()) {
        run.ApplicationSchemeID = integerValue(scheme);
    }
    run.CropNr = r.text("CropNr");
    run.Comment = r.text("Comment");
    run.Locked = r.boolean("Locked");
    return run;
}

SimulationParameters simulationParametersFromRow(const ColumnReader &column)
{
    const Row r{column};
    SimulationParameters sim;
    sim.StartDate = r.date("StartDate");
    sim.EndDate = r.date("EndDate");
    sim.TimestepSediment = r.number("TimestepSediment");
    sim.TimestepOutput = r.integer("TimestepOutput");
    sim.TimestepHydrology = r.number("TimestepHydrology");
    sim.NrOfSegmentsOutput = r.integer("NrOfSegmentsOutput");
    sim.ThicknessSedimentOutput = r.number("ThicknessSedimentOutput");
    sim.NrOfHydrologyCurves = r.integer("NrOfHydrologyCurves");
    sim.DispersionLength = r.number("DispersionLength");
    sim.opSimHydrology = r.integer("opSimHydrology");
    sim.op_hyb = r.integer("op_hyb");
    sim.op_mfl = r.integer("op_mfl");
    sim.op_rc1 = r.integer("op_rc1");
    sim.op_rc2 = r.integer("op_rc2");
    sim.op_cwa = r.integer("op_cwa");
    sim.op_cs1 = r.integer("op_cs1");
    sim.op_mwa = r.integer("op_mwa");
    sim.op_mw1 = r.integer("op_mw1");
    sim.op_msa = r.integer("op_msa");
    sim.op_ms1 = r.integer("op_ms1");
    sim.op_dba = r.integer("op_dba");
    sim.op_db1 = r.integer("op_db1");
    sim.op_mob = r.integer("op_mob");
    sim.opVarFlow = r.integer("opVarFlow");
    sim.opHourDay = r.integer("opHourDay");
    sim.opPondWC = r.integer("opPondWC");
    sim.LatEntryFile = r.text("LatEntryFile");
    return sim;
}

SegmentOutputRow segmentOutputFromRow(const ColumnReader &column)
{
    return {Row{column}.integer("SegmentNr")};
}

HydrologyOutputRow hydrologyOutputFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.integer("Hour"), r.date("CurveDate")};
}

InitialConcWLRow initialConcWLFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.number("Concentration"), r.integer("WaterSegmentNr")};
}

InitialConcSedimentRow initialConcSedimentFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.number("Concentration"), r.integer("SedimentSegmentNr")};
}

Project projectFromRow(const ColumnReader &column)
{
    const Row r{column};
    // Braced lists fill fields in declaration order, so the column order here must follow the
    // struct's members.
    return {r.integer("ProjectID"), r.text("Path"), r.text("SubstanceCode")};
}

Location locationFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.text("LocationCode"),     r.text("Name"),         r.text("LocationTypeCode"),
            r.text("MeteoStationCode"), r.text("SedimentCode"), r.number("Seepage"),
            r.number("SeepageConc")};
}

MeteoStation meteoStationFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.text("MeteoStationCode"), r.text("Name"), r.date("StartDate"), r.date("EndDate")};
}

MeteoDataRow meteoDataFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.integer("Year"), r.integer("Month"), r.number("Temperature")};
}

Crop cropFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.text("CropCode"), r.text("Name"), r.text("Dir_name")};
}

WaterBody waterBodyFromRow(const ColumnReader &column)
{
    const Row r{column};
    WaterBody wb;
    wb.WaterBodyCode = r.text("WaterBodyCode");
    wb.Waterbody = r.text("Waterbody");
    wb.BottomWidth = r.number("BottomWidth");
    wb.SegmentLength = r.number("SegmentLength");
    wb.TotalLength = r.number("TotalLength");
    wb.SideSlope = r.number("SideSlope");
    wb.HeightExchPerim = r.number("HeightExchPerim");
    wb.ConcSuspSolid = r.number("ConcSuspSolid");
    wb.RatioOrganicMatSuspSolid = r.number("RatioOrganicMatSuspSolid");
    wb.DryWeightMacrophytes = r.number("DryWeightMacrophytes");
    wb.FlowVelocity = r.number("FlowVelocity");
    wb.ConstWaterHeight = r.number("ConstWaterHeight");
    return wb;
}

HydrologyWatercourse hydrologyWatercourseFromRow(const ColumnReader &column)
{
    const Row r{column};
    HydrologyWatercourse wc;
    wc.HydrologyCode = r.text("HydrologyCode");
    wc.LengthRC = r.number("LengthRC");
    wc.BottomSlopeRC = r.number("BottomSlopeRC");
    wc.BottomWidthRC = r.number("BottomWidthRC");
    wc.SideSlopeRC = r.number("SideSlopeRC");
    wc.BaseflowRC = r.number("BaseflowRC");
    wc.UpstreamAreaRC = r.number("UpstreamAreaRC");
    wc.WeirHeightRC = r.number("WeirHeightRC");
    wc.WeirWidthRC = r.number("WeirWidthRC");
    wc.KManning = r.number("KManning");
    wc.Alpha = r.number("Alpha");
    wc.BaseflowWC = r.number("BaseflowWC");
    wc.UpstreamAreaWC = r.number("UpstreamAreaWC");
    wc.PlotWidth = r.number("PlotWidth");
    wc.MarginErosion = r.number("MarginErosion");
    return wc;
}

HydrologyPond hydrologyPondFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.text("HydrologyCode"), r.number("Area"),      r.number("Baseflow"),
            r.number("WeirHeight"),  r.number("WeirWidth"), r.number("AreaErosion")};
}

// A missing building block never reaches this reader; layersOf leaves that layer's block at its
// zero values.
BuildingBlock buildingBlockFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.text("BuildingBlockID"), r.number("BulkDensity"), r.number("Porosity"),
            r.number("Tortuosity"), r.number("RatioOrganicMatter")};
}

SedimentLayer sedimentLayerFromRow(const ColumnReader &column)
{
    const Row r{column};
    SedimentLayer layer;
    layer.SedimentCode = r.text("SedimentCode");
    layer.LayerID = r.integer("LayerID");
    layer.NumberOfSegments = r.integer("NumberOfSegments");
    layer.BuildingBlockID = r.text("BuildingBlockID");
    layer.Thickness = r.number("Thickness");
    return layer;
}

ApplicationScheme applicationSchemeFromRow(const ColumnReader &column)
{
    const Row r{column};
    ApplicationScheme scheme;
    scheme.ApplicationSchemeID = r.integer("ApplicationSchemeID");
    scheme.Name = r.text("Name");
    scheme.StartDistanceDrift = r.number("StartDistanceDrift");
    scheme.EndDistanceDrift = r.number("EndDistanceDrift");
    scheme.StartDistanceLatEntry = r.number("StartDistanceLatEntry");
    scheme.EndDistanceLatEntry = r.number("EndDistanceLatEntry");
    // Read as text, so the stored value, such as "0" or "1", is written unchanged.
    scheme.opLoadingHourDay = r.text("opLoadingHourDay");
    scheme.RatioInfiltration = r.number("RatioInfiltration");
    scheme.ThicknessSedEroAdded = r.number("ThicknessSedEroAdded");
    scheme.opInputUpstreamBound = r.integer("opInputUpstreamBound");
    scheme.RatioUpstreamBound = r.number("RatioUpstreamBound");
    // Goes through booleanValue, so text such as "yes" or a number such as -1 also gives true.
    scheme.AffectingWholeWBLength = r.boolean("AffectingWholeWBLength");
    return scheme;
}

KeldarApplication keldarApplicationFromRow(const ColumnReader &column)
{
    const Row r{column};
    // DateOfApplication stays the stored text and is not parsed as a date here.
    return {r.integer("ApplicationNr"), r.number("Rate"), r.text("DateOfApplication"),
            r.number("DriftDeposition")};
}

Substance substanceFromRow(const ColumnReader &column)
{
    const Row r{column};
    Substance s;
    s.SubstanceCode = r.text("SubstanceCode");
    s.Name = r.text("Name");
    s.MolMass = r.number("MolMass");
    s.MolEntVap = r.number("MolEntVap");
    s.SlbWatRef = r.number("SlbWatRef");
    s.TemRefSlb = r.number("TemRefSlb");
    s.MolEntSlb = r.number("MolEntSlb");
    // DetailedSorption follows the same Boolean rules, so NULL gives false.
    s.DetailedSorption = r.boolean("DetailedSorption");
    s.Kom = r.number("Kom");
    s.ExpFre = r.number("ExpFre");
    s.ConLiqRef = r.number("ConLiqRef");
    s.KomSus = r.number("KomSus");
    s.ExpFreSus = r.number("ExpFreSus");
    s.ConLiqRefSus = r.number("ConLiqRefSus");
    s.KomSed = r.number("KomSed");
    s.KocSed = r.number("KocSed");
    s.ExpFreSed = r.number("ExpFreSed");
    s.ConLiqRefSed = r.number("ConLiqRefSed");
    s.KsorMph = r.number("KsorMph");
    s.MolEntTra = r.number("MolEntTra");
    s.DT50WatRef = r.number("DT50WatRef");
    s.TemRefTraWat = r.number("TemRefTraWat");
    s.DT50SedRef = r.number("DT50SedRef");
    s.TemRefTraSed = r.number("TemRefTraSed");
    return s;
}

SubstanceMacro substanceMacroFromRow(const ColumnReader &column)
{
    const Row r{column};
    return {r.number("vap"), r.number("VpTemp"), r.number("diffusion")};
}

} // namespace keldar::txw
