#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldar::db {

class DataSet;
class TdmKeldar;

// The data behind the run's option windows and the meteo windows: the initial concentrations of
// a run's water layer and sediment segments, and the monthly temperatures of meteo stations.
// Every statement uses bound values; every write of several rows is one transaction.

// --- initial concentrations ---------------------------------------------------------------------

/// The position of water segment `k` (1-based) of length `segmentLengthM`: the previous
/// segment's end rounded to a whole number (halves to even), " - ", the segment's end
/// ("0 - 10", "10 - 20"; up to 15 significant digits).
QString waterPositionText(double segmentLengthM, int k);

/// One sediment layer: its number of segments and its thickness (m).
struct SedimentLayerSegments
{
    int segments = 0;
    double thicknessM = 0;
};

/// The thickness of every sediment segment, top down: each layer gives its number of segments
/// times its thickness divided by that number. Layers without segments give none.
std::vector<double> sedimentSegmentThicknesses(const std::vector<SedimentLayerSegments> &layers);

/// The depth texts of sediment segments of these thicknesses: top and bottom, each rounded to 4
/// decimals, joined by " - " ("0 - 0.005", "0.005 - 0.01").
QStringList sedimentDepthTexts(const std::vector<double> &thicknessesM);

/// A concentration as the grids show it: rounded to 1 decimal (0.25 gives "0.3"), general form.
QString concentrationText(double value);

/// One stored initial concentration.
struct SegmentConcentration
{
    int segment = 0; ///< WaterSegmentNr or SedimentSegmentNr, 1-based
    double concentration = 0;
};

/// What the initial-conditions window shows for a run.
struct InitialConditions
{
    QString runId;
    QString waterBodyCode;
    /// The water body's segment length; not positive when it has none (no water rows then).
    double segmentLengthM = 0;
    bool locked = false;
    std::vector<SegmentConcentration> water;    ///< by segment number
    std::vector<double> sedimentThicknessesM;   ///< one per sediment segment
    std::vector<SegmentConcentration> sediment; ///< by segment number
};

/// Makes the run's initial-concentration rows match its segments and reads them. Water layer: n
/// rows, n being the water body's TotalLength (rounded) divided by its SegmentLength, rounded;
/// when the run has another number of rows they are replaced by n rows of 0 (a water body
/// without a positive segment length leaves them alone). Sediment: one row per segment of the
/// layers of the sediment of the run's location, likewise replaced by rows of 0 when the number
/// differs. Written in one transaction; open data sets over both tables are read again. Throws
/// keldar::Error when there is no such run.
InitialConditions PrepareInitialConditions(TdmKeldar &dm, const QString &runId);

/// Stores concentrations (segment number -> value) of the run's water layer and sediment
/// through tblInitialConcWL and tblInitialConcSediment (which must show the run's rows), so
/// the ranges of the fields hold. One transaction: a value out of range or a missing segment
/// leaves every row as it was and throws (FieldValueError names the value and the range).
void SaveInitialConcentrations(TdmKeldar &dm, const QString &runId,
                               const std::map<int, double> &water,
                               const std::map<int, double> &sediment);

// --- meteo stations -------------------------------------------------------------------------

/// The number of monthly rows of a station and its first and last year (none without rows).
struct MeteoDataSummary
{
    int records = 0;
    std::optional<int> firstYear, lastYear;
};
MeteoDataSummary SummariseMeteoData(TdmKeldar &dm, const QString &stationCode);

/// One monthly temperature.
struct MeteoMonth
{
    int year = 0;
    int month = 0;
    double temperature = 0;
};

/// Reads a block copied from a spreadsheet: one line per month, cells separated by tabs: year,
/// month (1 to 12), temperature (°C, '.' as decimal mark). Blank lines are skipped; cells past the
/// third must be empty. The year and the temperature must lie within the ranges of those fields
/// of `meteoData` (when it has any). The first bad cell throws keldar::Error with a message that
/// names its row and column ("Row 2, column 3: ..."); a block without rows throws as well.
std::vector<MeteoMonth> parseMeteoBlock(const QString &text, const DataSet &meteoData);

/// Adds the months to the station, replacing the temperature of months it has already; one
/// transaction. Open data sets over MeteoData are read again. Returns the number of rows written.
int StoreMeteoMonths(TdmKeldar &dm, const QString &stationCode,
                     const std::vector<MeteoMonth> &months);

/// Copies the monthly rows of station `fromCode` to station `toCode` (which has none yet).
void CopyMeteoData(TdmKeldar &dm, const QString &fromCode, const QString &toCode);

} // namespace keldar::db
