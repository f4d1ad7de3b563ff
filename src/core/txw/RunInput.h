#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

/// Everything the model input file (.txw) and the meteo file (.met) of one run are built from.
///
/// The structs mirror the database rows the files read; member names are the column names, so a
/// loader fills them one column at a time. Conventions taken over from the stored values:
/// a NULL number is 0, a NULL text is empty, a NULL Boolean is false, and a NULL or zero date is
/// a null `QDate` (written as date zero, 30-Dec-1899). Lists keep the order in which the
/// database returns their rows; the files write them in that order.
namespace keldar::txw {

/// `Runs`: the run.
struct Run
{
    QString RunID;
    int ProjectID = 0;
    QString LocationCode;
    QString CropCode;
    QString WaterbodyCode;
    QString Name;
    QString AppMethod;
    int NumberOfApps = 0;
    std::optional<int> ApplicationSchemeID; ///< empty when the run has no scheme
    QString CropNr;
    QString Comment;
    bool Locked = false; ///< a protected FOCUS run
};

/// `SimulationParameters`: the one row of the run.
struct SimulationParameters
{
    QDate StartDate;
    QDate EndDate;
    double TimestepSediment = 0.0;  ///< s
    int TimestepOutput = 0;         ///< h
    double TimestepHydrology = 0.0; ///< s
    int NrOfSegmentsOutput = 0;
    double ThicknessSedimentOutput = 0.0; ///< m
    int NrOfHydrologyCurves = 1;
    double DispersionLength = 0.0; ///< m
    int opSimHydrology = 0;
    int op_hyb = 0;
    int op_mfl = 0;
    int op_rc1 = 0;
    int op_rc2 = 0;
    int op_cwa = 0;
    int op_cs1 = 0;
    int op_mwa = 0;
    int op_mw1 = 0;
    int op_msa = 0;
    int op_ms1 = 0;
    int op_dba = 0;
    int op_db1 = 0;
    int op_mob = 0;
    int opVarFlow = 0;
    int opHourDay = 0;
    int opPondWC = 1;
    QString LatEntryFile;
};

/// `SegmentOutput`: a water segment whose output is asked for.
struct SegmentOutputRow
{
    int SegmentNr = 0;
};

/// `HydrologyOutput`: a time at which the model writes a hydrology curve.
struct HydrologyOutputRow
{
    int Hour = 0; ///< 0 to 24
    QDate CurveDate;
};

/// `InitialConcWL`: initial concentration of one water segment, µg/L.
struct InitialConcWLRow
{
    double Concentration = 0.0;
    int WaterSegmentNr = 0;
};

/// `InitialConcSediment`: initial concentration of one sediment segment, µg/dm³.
struct InitialConcSedimentRow
{
    double Concentration = 0.0;
    int SedimentSegmentNr = 0;
};

/// `Projects`: the run's sub-project.
struct Project
{
    int ProjectID = 0;
    QString Path; ///< the sub-project folder as stored
    QString SubstanceCode;
};

/// `Locations`: the run's location.
struct Location
{
    QString LocationCode;
    QString Name;
    QString LocationTypeCode; ///< "DRAINAGE" or "RUNOFF" (any case)
    QString MeteoStationCode;
    QString SedimentCode;
    double Seepage = 0.0;
    double SeepageConc = 0.0;
};

/// `MeteoStations`: the location's station.
struct MeteoStation
{
    QString MeteoStationCode;
    QString Name;
    QDate StartDate;
    QDate EndDate;
};

/// `MeteoData`: one monthly temperature of a station.
struct MeteoDataRow
{
    int Year = 0;
    int Month = 0;
    double Temperature = 0.0; ///< °C
};

/// `Crops`: the run's crop.
struct Crop
{
    QString CropCode;
    QString Name;
    QString Dir_name; ///< folder of the crop's lateral-entry files
};

/// `WaterBodies`: the run's water body.
struct WaterBody
{
    QString WaterBodyCode;
    QString Waterbody; ///< its name
    double BottomWidth = 0.0;              ///< m
    double SegmentLength = 0.0;            ///< m
    double TotalLength = 0.0;              ///< m
    double SideSlope = 0.0;                ///< horizontal/vertical
    double HeightExchPerim = 0.0;          ///< m
    double ConcSuspSolid = 0.0;            ///< mg/L
    double RatioOrganicMatSuspSolid = 0.0; ///< -
    double DryWeightMacrophytes = 0.0;     ///< g/m²
    double FlowVelocity = 0.0;             ///< m/d
    double ConstWaterHeight = 0.0;         ///< m
};

/// `HydrologyWatercourse`: hydrology of a ditch or stream and its representative channel.
struct HydrologyWatercourse
{
    QString HydrologyCode;
    double LengthRC = 0.0;
    double BottomSlopeRC = 0.0;
    double BottomWidthRC = 0.0;
    double SideSlopeRC = 0.0;
    double BaseflowRC = 0.0;
    double UpstreamAreaRC = 0.0;
    double WeirHeightRC = 0.0;
    double WeirWidthRC = 0.0;
    double KManning = 0.0;
    double Alpha = 0.0;
    double BaseflowWC = 0.0;
    double UpstreamAreaWC = 0.0;
    double PlotWidth = 0.0;
    double MarginErosion = 0.0;
};

/// `HydrologyPond`: hydrology of a pond.
struct HydrologyPond
{
    QString HydrologyCode;
    double Area = 0.0;
    double Baseflow = 0.0;
    double WeirHeight = 0.0;
    double WeirWidth = 0.0;
    double AreaErosion = 0.0;
};

/// `BuildingBlocks`: the material of a sediment layer.
struct BuildingBlock
{
    QString BuildingBlockID;
    double BulkDensity = 0.0; ///< kg/m³
    double Porosity = 0.0;
    double Tortuosity = 0.0;
    double RatioOrganicMatter = 0.0;
};

/// `SedimentxBuildingBlock` joined with its `BuildingBlocks` row: one layer of a sediment.
struct SedimentLayer
{
    QString SedimentCode;
    int LayerID = 0;
    int NumberOfSegments = 0;
    QString BuildingBlockID;
    double Thickness = 0.0; ///< m
    BuildingBlock block;    ///< zero values when the building block is missing
};

/// `Sediment` with its layers in table order.
struct Sediment
{
    QString SedimentCode;
    std::vector<SedimentLayer> layers;
};

/// `KeldarApplications`: one spray-drift event of a scheme.
struct KeldarApplication
{
    int ApplicationNr = 0;
    double Rate = 0.0;            ///< kg/ha
    QString DateOfApplication;    ///< "dd-mm-yyyy-hh", or empty
    double DriftDeposition = 0.0; ///< mg/m²
};

/// `ApplicationSchemes` with its events (`KeldarApplications`) in table order.
struct ApplicationScheme
{
    int ApplicationSchemeID = 0;
    QString Name;
    double StartDistanceDrift = 0.0;    ///< m
    double EndDistanceDrift = 0.0;      ///< m
    double StartDistanceLatEntry = 0.0; ///< m
    double EndDistanceLatEntry = 0.0;   ///< m
    QString opLoadingHourDay;           ///< "0" hourly or "1" daily, written as stored
    double RatioInfiltration = 0.0;
    double ThicknessSedEroAdded = 0.0; ///< m
    int opInputUpstreamBound = 0;
    double RatioUpstreamBound = 0.0;
    bool AffectingWholeWBLength = false; ///< true: the stretch does NOT cover the whole length
    std::vector<KeldarApplication> applications;
};

/// `Substances`: the simulated substance (the parent or a metabolite).
struct Substance
{
    QString SubstanceCode;
    QString Name;
    double MolMass = 0.0;
    double MolEntVap = 0.0;
    double SlbWatRef = 0.0;
    double TemRefSlb = 0.0;
    double MolEntSlb = 0.0;
    bool DetailedSorption = false;
    double Kom = 0.0;
    double ExpFre = 0.0;
    double ConLiqRef = 0.0;
    double KomSus = 0.0;
    double ExpFreSus = 0.0;
    double ConLiqRefSus = 0.0;
    double KomSed = 0.0;
    double KocSed = 0.0;
    double ExpFreSed = 0.0;
    double ConLiqRefSed = 0.0;
    double KsorMph = 0.0;
    double MolEntTra = 0.0;
    double DT50WatRef = 0.0;
    double TemRefTraWat = 0.0;
    double DT50SedRef = 0.0;
    double TemRefTraSed = 0.0;
};

/// `Substance_Macro`: the values of the substance the input file takes from it.
struct SubstanceMacro
{
    double vap = 0.0;       ///< Pa
    double VpTemp = 0.0;    ///< °C
    double diffusion = 0.0; ///< m²/d
};

/// The name of the sediment used for strongly sorbing substances in FOCUS runs.
inline const QString highKocSedimentCode = QStringLiteral("FOCUS_highKoc");

/// Everything one run's input file needs. A referenced record that the database does not hold
/// is an empty optional; the checks refuse such a run before anything is written.
struct RunInput
{
    QString projectName;    ///< `KeldarMap`.`Name` of the open project
    QString runFilesFolder; ///< folder the run's files are written to
    Run run;
    SimulationParameters simulation;
    std::vector<SegmentOutputRow> segmentOutput;
    std::vector<HydrologyOutputRow> hydrologyOutput;
    std::vector<InitialConcWLRow> initialConcWL;
    std::vector<InitialConcSedimentRow> initialConcSediment;
    Project project;
    std::optional<Location> location;
    std::optional<MeteoStation> meteoStation;
    std::vector<MeteoDataRow> meteoData; ///< the station's rows, for the meteo file
    std::optional<Crop> crop;
    std::optional<WaterBody> waterBody;
    std::optional<HydrologyWatercourse> hydrologyWatercourse; ///< for a ditch or stream
    std::optional<HydrologyPond> hydrologyPond;               ///< for a pond
    Sediment sediment;                                        ///< the location's own sediment
    std::optional<Sediment> highKocSediment; ///< `FOCUS_highKoc`, when the database holds it
    std::optional<ApplicationScheme> scheme;
    std::optional<Substance> substance;
    std::optional<SubstanceMacro> substanceMacro;
    /// Stored values outside the ranges the windows enforce, one line each; the checks refuse
    /// a run with any.
    QStringList outOfRange;

    /// True when the run's water body is the pond ("FOCUS_POND" in any case).
    bool isPond() const
    {
        return run.WaterbodyCode.compare(QStringLiteral("FOCUS_POND"), Qt::CaseInsensitive) == 0;
    }
};

} // namespace keldar::txw
