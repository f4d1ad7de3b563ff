/*
 * Holds a fixed description of the scenario database's tables and columns, answers lookups on it,
 * and turns numbers into text using format strings like those stored there. The constant
 * definition list is read once, on the first lookup, into a catalogue. The catalogue keeps table
 * names in definition order and the columns of each table under its lower-case name. fieldsOf,
 * findField and tableNames all read that one catalogue, which is never changed after it is built,
 * so the references and pointers they hand out stay valid until the program ends.
 * formatDisplayNumber does not read the catalogue; it only interprets the format string it is
 * given.
 */
#include "core/database/FieldCatalogue.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace keldar::db {
namespace {

// A quiet NaN marks a missing bound, since no real bound can be NaN. NaN never compares equal to
// anything, itself included, so it must be tested with std::isnan, as optionalValue does, and
// never with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// One column as written in the definition list, using plain C strings and numbers so that the
// whole list can be written as brace initialisers. Nothing is turned into Qt types until the
// catalogue is built.
struct ColumnDef
{
    const char *name;
    FieldType type;
    // Character width of Text columns; the list gives 0 for every column of any other type.
    int width;
    // An empty string means the column has no format. In most entries the display and edit formats
    // are equal. DateOfApplication has only an edit mask, which is not in the grammar
    // formatDisplayNumber accepts.
    const char *displayFormat;
    const char *editFormat;
    double minValue; // kNone: no fixed range
    // Upper bound, which uses kNone in the same way as the lower one. Each entry in the list sets
    // both bounds or neither, e.g. Hour 0 to 24 or Latitude -90 to 90.
    double maxValue;
    // Marks the primary-key columns. A table may mark several, as MeteoData marks
    // MeteoStationCode, Year and Month, or none, as MapxProject does.
    bool key;
};

// A table's name with its columns in schema order. That order is kept in the catalogue, so
// fieldsOf lists columns in it.
struct TableDef
{
    const char *name;
    std::vector<ColumnDef> columns;
};

// Every table and column of schema.sql, in the same order. Keep the two in step: the schema test
// compares them column by column.
const std::vector<TableDef> &tableDefinitions()
{
    // A function-local static is built on the first call, only once even if several threads make
    // that call together, and it lives until the program exits, so the returned reference never
    // dangles.
    static const std::vector<TableDef> definitions = {
        {"KeldarMap",
         {
             {"MapID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"Description", FieldType::Text, 100, "", "", kNone, kNone, false},
             {"ModificationDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"Focus", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"MapxProject",
         {
             {"MapID", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"ProjectID", FieldType::Integer, 0, "", "", kNone, kNone, false},
         }},
        {"Projects",
         {
             {"ProjectID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"Description", FieldType::Text, 100, "", "", kNone, kNone, false},
             {"Path", FieldType::Text, 150, "", "", kNone, kNone, false},
             {"SubstanceCode", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"CreationDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"ModificationDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
         }},
        {"Runs",
         {
             {"RunID", FieldType::Text, 15, "", "", kNone, kNone, true},
             {"ProjectID", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"LocationCode", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"CropCode", FieldType::Text, 35, "", "", kNone, kNone, false},
             {"WaterbodyCode", FieldType::Text, 14, "", "", kNone, kNone, false},
             {"Name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"CreationDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"ModificationDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"AppMethod", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"NumberOfApps", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"FirstDayYrApp", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"LastDayYrApp", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"MinIntervalApps", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"ApplicationSchemeID", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"Selected", FieldType::Text, 3, "", "", kNone, kNone, false},
             {"RunResults", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"CropNr", FieldType::Text, 3, "", "", kNone, kNone, false},
             {"VolgNr", FieldType::Text, 15, "", "", kNone, kNone, false},
             {"FirstDayYrAppJulian", FieldType::Text, 12, "", "", kNone, kNone, false},
             {"LastDayYrAppJulian", FieldType::Text, 12, "", "", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"SimulationParameters",
         {
             {"RunID", FieldType::Text, 15, "", "", kNone, kNone, true},
             {"StartDate", FieldType::DateTime, 0, "dd-mm-yyyy", "dd-mm-yyyy", kNone, kNone, false},
             {"EndDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"TimestepSediment", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"TimestepOutput", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"TimestepHydrology", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"NrOfSegmentsOutput", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"ThicknessSedimentOutput", FieldType::Double, 0, "0.00000", "0.00000", kNone, kNone,
              false},
             {"NrOfHydrologyCurves", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"DispersionLength", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"opSimHydrology", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_hyb", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_mfl", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_rc1", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_rc2", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_cwa", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_cs1", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_mwa", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_mw1", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_msa", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_ms1", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_dba", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_db1", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_mob", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"op_OutputFiles", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"opVarFlow", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"opHourDay", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"opPondWC", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"opLatEntryModel", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"LatEntryFile", FieldType::Text, 255, "", "", kNone, kNone, false},
         }},
        {"SegmentOutput",
         {
             {"SegmentNr", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"RunID", FieldType::Text, 15, "", "", kNone, kNone, false},
         }},
        {"HydrologyOutput",
         {
             {"RunID", FieldType::Text, 15, "", "", kNone, kNone, false},
             {"Hour", FieldType::Integer, 0, "", "", 0, 24, false},
             {"CurveDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
         }},
        {"InitialConcWL",
         {
             {"Concentration", FieldType::Double, 0, "#.0", "#.0", kNone, kNone, false},
             {"RunID", FieldType::Text, 15, "", "", kNone, kNone, false},
             {"WaterSegmentNr", FieldType::Integer, 0, "", "", kNone, kNone, false},
         }},
        {"InitialConcSediment",
         {
             {"Concentration", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"RunID", FieldType::Text, 15, "", "", kNone, kNone, false},
             {"SedimentSegmentNr", FieldType::Integer, 0, "", "", kNone, kNone, false},
         }},
        {"Locations",
         {
             {"LocationCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"Country", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"LocationTypeCode", FieldType::Text, 10, "", "", kNone, kNone, false},
             {"MeteoStationCode", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"SedimentCode", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"Latitude", FieldType::Double, 0, "##.00", "##.00", -90, 90, false},
             {"Longitude", FieldType::Double, 0, "##.00", "##.00", -180, 180, false},
             {"Altitude", FieldType::Double, 0, "##.00", "##.00", -400, 8884, false},
             {"Seepage", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"SeepageConc", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"LocationxWaterBody",
         {
             {"LocationWBCode", FieldType::Text, 15, "", "", kNone, kNone, false},
             {"LocationCode", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"WaterBodyCode", FieldType::Text, 14, "", "", kNone, kNone, false},
             {"HydrologyCode", FieldType::Text, 20, "", "", kNone, kNone, false},
         }},
        {"WaterBodies",
         {
             {"WaterBodyCode", FieldType::Text, 14, "", "", kNone, kNone, true},
             {"Waterbody", FieldType::Text, 14, "", "", kNone, kNone, false},
             {"Width", FieldType::Integer, 0, "0.00", "0.00", kNone, kNone, false},
             {"BottomWidth", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"SegmentLength", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"TotalLength", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"Depth", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"DistanceBankWater", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"SideSlope", FieldType::Double, 0, "0.00000", "0.00000", kNone, kNone, false},
             {"HeightExchPerim", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"ConcSuspSolid", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"RatioOrganicMatSuspSolid", FieldType::Double, 0, "0.000", "0.000", kNone, kNone,
              false},
             {"DryWeightMacrophytes", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"FlowVelocity", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"ConstWaterHeight", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"HydrologyWatercourse",
         {
             {"HydrologyCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"WaterbodyCode", FieldType::Text, 14, "", "", kNone, kNone, false},
             {"LengthRC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"BottomSlopeRC", FieldType::Double, 0, "0.0000", "0.0000", kNone, kNone, false},
             {"BottomWidthRC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"SideSlopeRC", FieldType::Double, 0, "0.00000", "0.00000", kNone, kNone, false},
             {"BaseflowRC", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"UpstreamAreaRC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"WeirHeightRC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"WeirWidthRC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"KManning", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"Alpha", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"BaseflowWC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"UpstreamAreaWC", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"PlotWidth", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"MarginErosion", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"HydrologyPond",
         {
             {"HydrologyCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"Area", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"Baseflow", FieldType::Double, 0, "0.0000", "0.0000", kNone, kNone, false},
             {"WeirHeight", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"WeirWidth", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"AreaErosion", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"Sediment",
         {
             {"SedimentCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"SedimentxBuildingBlock",
         {
             {"SedimentCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"LayerID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"NumberOfSegments", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"BuildingBlockID", FieldType::Text, 15, "", "", kNone, kNone, false},
             {"Thickness", FieldType::Double, 0, "#0.00000", "#0.00000", kNone, kNone, false},
         }},
        {"BuildingBlocks",
         {
             {"BuildingBlockID", FieldType::Text, 15, "", "", kNone, kNone, true},
             {"BulkDensity", FieldType::Double, 0, "0.00", "0.00", kNone, kNone, false},
             {"Porosity", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"Tortuosity", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"RatioOrganicMatter", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"MeteoStations",
         {
             {"MeteoStationCode", FieldType::Text, 50, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"StartDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"EndDate", FieldType::DateTime, 0, "", "", kNone, kNone, false},
             {"Longitude", FieldType::Double, 0, "##.00", "##.00", -180, 180, false},
             {"Latitude", FieldType::Double, 0, "##.00", "##.00", -90, 90, false},
             {"Altitude", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
             {"Country", FieldType::Text, 50, "", "", kNone, kNone, false},
         }},
        {"MeteoData",
         {
             {"MeteoStationCode", FieldType::Text, 50, "", "", kNone, kNone, true},
             {"Year", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Month", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Temperature", FieldType::Double, 0, "0.0", "0.0", kNone, kNone, false},
         }},
        {"Substances",
         {
             {"SubstanceCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"IsParent", FieldType::Boolean, 0, "", "", kNone, kNone, false},
             {"Name", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"MolMass", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"MolEntVap", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"SlbWatRef", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"TemRefSlb", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"MolEntSlb", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"CofDifAirRef", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"DetailedSorption", FieldType::Boolean, 0, "", "", kNone, kNone, false},
             {"Kom", FieldType::Double, 0, "#.00", "#.00", kNone, kNone, false},
             {"ExpFre", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"ConLiqRef", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"KomSus", FieldType::Double, 0, "#.00", "#.00", kNone, kNone, false},
             {"KocSus", FieldType::Double, 0, "#.00", "#.00", kNone, kNone, false},
             {"ExpFreSus", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"ConLiqRefSus", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"KomSed", FieldType::Double, 0, "#.00", "#.00", kNone, kNone, false},
             {"KocSed", FieldType::Double, 0, "#.00", "#.00", kNone, kNone, false},
             {"ExpFreSed", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"ConLiqRefSed", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"KomSol", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"KocSol", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"ConLiqRefSol", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"KsorMph", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"MolEntTra", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"DT50WatRef", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"TemRefTraWat", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"DT50SedRef", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"TemRefTraSed", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"MetSubCode1", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"MetSubCode2", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
             {"SubSource", FieldType::Integer, 0, "", "", kNone, kNone, false},
         }},
        {"Substance_Macro",
         {
             {"SubstanceCode", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"inform", FieldType::Text, 20, "", "", kNone, kNone, false},
             {"Koc", FieldType::Double, 0, "#.00", "#.00", kNone, kNone, false},
             {"halflife", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"tref", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"vap", FieldType::Double, 0, "#.#E+", "#.#E+", kNone, kNone, false},
             {"VpTemp", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"pf", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"expb", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"tresp", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"freund", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"diffusion", FieldType::Double, 0, "#.#E+", "#.#E+", kNone, kNone, false},
             {"fstar", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"fext", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"candeg", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"fconvert", FieldType::Double, 0, "", "", kNone, kNone, false},
         }},
        {"ApplicationSchemes",
         {
             {"ApplicationSchemeID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"StartDistanceDrift", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"EndDistanceDrift", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"StartDistanceLatEntry", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"EndDistanceLatEntry", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"opLoadingHourDay", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"RatioInfiltration", FieldType::Double, 0, "0.##", "0.##", kNone, kNone, false},
             {"ThicknessSedEroAdded", FieldType::Double, 0, "0.#####", "0.#####", kNone, kNone,
              false},
             {"opInputUpstreamBound", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"RatioUpstreamBound", FieldType::Double, 0, "0.##", "0.##", kNone, kNone, false},
             {"Comment", FieldType::Text, 250, "", "", kNone, kNone, false},
             {"Locked", FieldType::Boolean, 0, "", "", kNone, kNone, false},
             {"AffectingWholeWBLength", FieldType::Boolean, 0, "", "", kNone, kNone, false},
         }},
        {"KeldarApplications",
         {
             {"ApplicationNr", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"SchemeID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Rate", FieldType::Double, 0, "0.0000", "0.0000", kNone, kNone, false},
             {"CAM", FieldType::Text, 30, "", "", kNone, kNone, false},
             {"Depi", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"Perc", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"DateOfApplication", FieldType::Text, 13, "", "00-00-0000-00;1;_", kNone, kNone,
              false},
             {"Spraydrift", FieldType::Double, 0, "0.0000", "0.0000", kNone, kNone, false},
             {"PercOfRate", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
             {"DriftDeposition", FieldType::Double, 0, "0.000", "0.000", kNone, kNone, false},
         }},
        {"Crops",
         {
             {"CropCode", FieldType::Text, 35, "", "", kNone, kNone, true},
             {"Name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"Dir_name", FieldType::Text, 50, "", "", kNone, kNone, false},
             {"GanzelmeierCode", FieldType::Integer, 0, "", "", kNone, kNone, false},
             {"DistanceCropBank", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"CropNr", FieldType::Integer, 0, "", "", kNone, kNone, false},
         }},
        {"HydrologyOptions",
         {
             {"opSimHydrology", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Description", FieldType::Text, 100, "", "", kNone, kNone, false},
         }},
        {"Regression",
         {
             {"GanzelmeierCode", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"NrOfApplications", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"RegA", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"RegB", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"RegC", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"RegD", FieldType::Double, 0, "", "", kNone, kNone, false},
             {"HingeDistance", FieldType::Double, 0, "", "", kNone, kNone, false},
         }},
        {"Drift",
         {
             {"NrOfAppl", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"DriftPerc", FieldType::Integer, 0, "", "", kNone, kNone, false},
         }},
        {"Mitigation",
         {
             {"MitigationID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"Distance", FieldType::Text, 20, "", "", kNone, kNone, false},
         }},
        {"DrainageRunoff",
         {
             {"LocationTypeCode", FieldType::Text, 10, "", "", kNone, kNone, true},
             {"Description", FieldType::Text, 100, "", "", kNone, kNone, false},
         }},
        {"ApplicationMethods",
         {
             {"AppMethod", FieldType::Text, 20, "", "", kNone, kNone, true},
             {"Description", FieldType::Text, 100, "", "", kNone, kNone, false},
         }},
        {"KeldarSummaryFile",
         {
             {"ID", FieldType::Integer, 0, "", "", kNone, kNone, true},
             {"SummaryText", FieldType::Memo, 0, "", "", kNone, kNone, false},
         }},
    };
    return definitions;
}

// Maps a kNone bound to an empty optional and passes every other value through unchanged, so -90
// stays -90.
std::optional<double> optionalValue(double value)
{
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

// Lookup structure built from the definitions. catalogue() builds it once, and after that it is
// only read.
struct Catalogue
{
    // Table names with their case as defined and in definition order, which is how tableNames
    // returns them.
    QStringList names;
    // Lower-case keys let "runs" and "RUNS" both find Runs. Two definitions whose names differed
    // only in case would share one column list here while still appearing twice in names.
    std::map<QString, std::vector<FieldInfo>> fields; // keyed by lower-case table name

    Catalogue()
    {
        // Each table is appended to names and filled into fields in the same pass, so the two
        // always list the same tables.
        for (const TableDef &table : tableDefinitions()) {
            const QString tableName = QString::fromLatin1(table.name);
            names.append(tableName);
            // operator[] creates the empty entry on first use and returns a reference to it, so
            // the columns are filled in place.
            std::vector<FieldInfo> &columns = fields[tableName.toLower()];
            // Reserving the exact count stops the vector from reallocating while it is filled.
            // Nothing is added afterwards, so the element addresses that findField returns never
            // move.
            columns.reserve(table.columns.size());
            for (const ColumnDef &def : table.columns) {
                // The C strings become QStrings and kNone bounds become empty optionals; the width
                // and type are copied as they stand. def.key is passed for both of the last two
                // members.
                FieldInfo info{tableName,
                               QString::fromLatin1(def.name),
                               def.type,
                               def.width,
                               QString::fromLatin1(def.displayFormat),
                               QString::fromLatin1(def.editFormat),
                               optionalValue(def.minValue),
                               optionalValue(def.maxValue),
                               def.key,
                               def.key};
                columns.push_back(std::move(info));
            }
        }
    }
};

const Catalogue &catalogue()
{
    // Built on the first call of any lookup function, and the definition list is built inside this
    // constructor during that same call. Like the list, it is initialised once and is never
    // destroyed before exit.
    static const Catalogue instance;
    return instance;
}

} // namespace

// Returns the columns of `table` in definition order, matching the name without regard to case. An
// unknown or empty name gets a reference to a static empty vector, so callers can loop over the
// result without checking for failure, and the reference never dangles.
const std::vector<FieldInfo> &fieldsOf(const QString &table)
{
    static const std::vector<FieldInfo> none;
    const auto &fields = catalogue().fields;
    const auto found = fields.find(table.toLower());
    return found == fields.end() ? none : found->second;
}

// Searches the table's columns in order and returns the first one whose whole name equals `column`
// without regard to case, so "kom" finds Kom but not KomSus. Returns nullptr when either the table
// or the column is unknown. The pointer points into the static catalogue: it stays valid and must
// never be deleted.
const FieldInfo *findField(const QString &table, const QString &column)
{
    for (const FieldInfo &field : fieldsOf(table)) {
        if (field.name.compare(column, Qt::CaseInsensitive) == 0) {
            return &field;
        }
    }
    return nullptr;
}

// Table names exactly as written in the definitions and in their order, so the first is KeldarMap;
// lookups by these names always succeed.
const QStringList &tableNames()
{
    return catalogue().names;
}

// Formats `value` by a pattern of '0' for a required digit and '#' for an optional one, with an
// optional point and exponent marker. It returns an empty string when the format is empty, when it
// is outside that grammar, or when the value is NaN or infinite; callers cannot tell these cases
// apart from the result.
QString formatDisplayNumber(double value, const QString &format)
{
    // Group 1 is the whole part, group 2 the digits after the point, group 3 an exponent marker
    // "E+" or "E-" with any zeros that follow it, and group 4 those zeros alone. Any other
    // character, such as the '-' and ';' of an edit mask like "00-00-0000-00;1;_", makes the match
    // fail.
    static const QRegularExpression pattern(QStringLiteral("^([#0]*)(?:\\.([#0]*))?(E[+-](0*))?$"));
    const QRegularExpressionMatch match = pattern.match(format);
    if (format.isEmpty() || !match.hasMatch() || !std::isfinite(value)) {
        return {};
    }
    const QString whole = match.captured(1);
    const QString fraction = match.captured(2);
    // Every place after the point is printed and then optional ones are trimmed. "0.##" gives
    // decimals 2 and required 0, and "#0.00000" gives 5 and 5. Only the number of '0's counts, not
    // where they stand.
    const int required = static_cast<int>(fraction.count(QLatin1Char('0')));
    const int decimals = static_cast<int>(fraction.size());
    // Drops optional decimals ('#') that are zero, down to the required ones.
    const auto trimOptional = [required](QString digits) {
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        if (point < 0) {
            return digits;
        }
        qsizetype end = digits.size();
        // Trailing zeros are removed only while more than `required` digits remain after the
        // point. With "0.0#", "4.10" keeps its last required zero and gives "4.1", and "4.00"
        // gives "4.0".
        while (end > point + 1 + required && digits[end - 1] == QLatin1Char('0')) {
            --end;
        }
        // When every decimal has been removed, the point goes too, so the result reads "3" rather
        // than "3.".
        if (end == point + 1) {
            --end;
        }
        return digits.left(end);
    };
    // Exponent form. The whole part of the pattern is not used here, so the mantissa always keeps
    // the single leading digit that the conversion gives it.
    if (match.hasCaptured(3)) {
        // The zeros after "E+" or "E-" set the smallest number of exponent digits, and there is
        // always at least one: "#.#E+" has none, so it gets one.
        const int exponentDigits = static_cast<int>(match.captured(4).size());
        // 'E' puts one digit before the point and exactly `decimals` rounded digits after it. With
        // decimals 0 there is no point, and trimOptional leaves the mantissa alone.
        QString text = QString::number(value, 'E', decimals);
        const qsizetype e = text.indexOf(QLatin1Char('E'));
        QString mantissa = trimOptional(text.left(e));
        // The exponent is read back as an integer, sign included, so whatever padding the
        // conversion used is thrown away and the exponent is rebuilt from scratch below.
        const int exponent = text.mid(e + 1).toInt();
        QString digits = QString::number(std::abs(exponent));
        // Left-pads the magnitude with zeros to the required width. Under "0.0E+00" an exponent of
        // 4 becomes "04", while a three-digit exponent keeps all of its digits.
        digits = digits.rightJustified(std::max<int>(exponentDigits, 1), QLatin1Char('0'));
        // A negative exponent always shows '-'. A positive one shows '+' only for "E+" formats and
        // no sign at all for "E-" formats.
        const bool plus = match.captured(3).startsWith(QLatin1String("E+"));
        // Trace with "#.#E+" and 12345: decimals 1, mantissa "1.2", exponent 4, width 1, plus
        // sign, giving "1.2E+4". With 0.00015 the result is "1.5E-4".
        return mantissa + QLatin1Char('E') +
               (exponent < 0 ? QStringLiteral("-") : (plus ? QStringLiteral("+") : QString())) +
               digits;
    }
    // Fixed form: the value is rounded to `decimals` places and the optional places are trimmed.
    // With "0.000", 1.23456 gives "1.235". With "0.##", 1.005 is rounded first and then loses any
    // trailing zeros.
    QString text = trimOptional(QString::number(value, 'f', decimals));
    // Only whether the whole part holds a '0' matters here. Its length is never used for padding,
    // so "##.00" formats 5.5 as "5.50", not "05.50".
    if (!whole.contains(QLatin1Char('0'))) {
        // No digit is required before the point: a zero there is left out.
        if (text.startsWith(QLatin1String("0."))) {
            // With "#.0", 0.5 becomes "0.5" and then ".5".
            text.remove(0, 1);
        } else if (text.startsWith(QLatin1String("-0."))) {
            // Removes the zero after the minus sign, so with "##.00" the value -0.25 becomes
            // "-.25".
            text.remove(1, 1);
        } else if (text == QLatin1String("0")) {
            // A value that trims down to a bare "0", such as 0 under "#.#", leaves nothing to show
            // and gives an empty string. Under "#.00" a zero keeps its required decimals and gives
            // ".00".
            text.clear();
        }
    }
    return text;
}

} // namespace keldar::db
