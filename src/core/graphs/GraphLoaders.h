#pragma once

#include "core/graphs/ChartModel.h"
#include "core/graphs/OutputTables.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace keldar::graphs {

/// The run whose output a loader reads, with the values of that run's own records (water
/// body, top sediment building block), so that a compared run is scaled with its own factors.
struct RunOutput
{
    QString runFile;            ///< any path of the run's files; the extension is replaced
    bool pond = false;          ///< WaterbodyCode in upper case is "FOCUS_POND"
    double concSuspSolid = 0.0; ///< WaterBodies.ConcSuspSolid (mg/L)
    double porosity = 1.0;      ///< BuildingBlocks.Porosity
    double bulkDensity = 1.0;   ///< BuildingBlocks.BulkDensity (kg/m3)
};

/// The base run file of a run: `folder`/`runId`.dum, with the RunID as stored; when no output
/// file exists under that name but one exists under the RunID padded with '0' to 9
/// characters, the padded name.
QString runFileFor(const QString &runFilesFolder, const QString &runId);

/// The output file of `runFile` with extension `extension` (without dot). When no file of that
/// exact name exists, a file in the same folder whose name differs only in case is taken
/// (files made on Windows); otherwise the exact name is returned.
QString outputFilePath(const QString &runFile, const QString &extension);

/// "Data for making graph not available." ... "Unable to find the file : " + `what`.
QString missingFileMessage(const QString &what);

/// The X value of time axes: days since the first record; the bottom title names that day.
QString dayAxisTitle(const std::optional<ModelTime> &origin);

/// A number as the lists show it: up to 15 significant digits, no trailing zeros ("95").
QString numberText(double value);

/// Incoming water flux (.hyb) and incoming substance flux (.mfl).
class TGraphWaterMassFlux
{
public:
    explicit TGraphWaterMassFlux(Prompter &prompter) : m_prompter(prompter) {}
    /// "Qdr (mm/h) " from .hyb column 8 (pond) or 10. False and a message when missing.
    bool LoadWaterFluxGraph(const RunOutput &run, ChartModel &chart);
    /// "Fldr (mg/h)" from .mfl.
    bool LoadMassFluxGraph(const RunOutput &run, ChartModel &chart);
    const HydrologyTable &hydrology() const { return m_hydrology; }
    const MassFluxTable &massFlux() const { return m_massFlux; }

private:
    Prompter &m_prompter;
    HydrologyTable m_hydrology;
    MassFluxTable m_massFlux;
};

/// Water flow out of the water body and water depth, both from one read of .hyb.
class TGraphWaterFluxLevelWaterBody
{
public:
    explicit TGraphWaterFluxLevelWaterBody(Prompter &prompter) : m_prompter(prompter) {}
    bool LoadOutflowGraph(const RunOutput &run, ChartModel &chart);
    bool LoadWaterLevelGraph(const RunOutput &run, ChartModel &chart);
    const HydrologyTable &hydrology() const { return m_hydrology; }

private:
    bool ensureLoaded(const RunOutput &run);
    Prompter &m_prompter;
    HydrologyTable m_hydrology;
    QString m_loadedPath;
    bool m_loadedPond = false;
};

/// Residence time: momentary (.hyb) as a line and monthly (.mob) as bars.
class ResidenceTimeGraph
{
public:
    explicit ResidenceTimeGraph(Prompter &prompter) : m_prompter(prompter) {}
    /// Draws whatever was loaded; false (and a message) when .hyb is missing.
    bool LoadResidenceTimeGraph(const RunOutput &run, ChartModel &chart);

private:
    Prompter &m_prompter;
    HydrologyTable m_hydrology;
    MonthlyResidenceTable m_monthly;
};

/// Distribution over the compartments: whole water body (.dba) and per segment (.db1-9).
class TGraphDistribution
{
public:
    explicit TGraphDistribution(Prompter &prompter) : m_prompter(prompter) {}
    bool LoadWaterDistributionGraph(const RunOutput &run, ChartModel &chart);
    /// Loads the existing ones of .db1 .. .db9; false and a message when none exists.
    bool LoadSedimentDistributions(const RunOutput &run);
    QStringList ListSedimentSegments() const;
    /// Draws list `index` (1-based); false when there is no such list.
    bool PlotSedimentDistribution(int index, ChartModel &chart) const;

private:
    Prompter &m_prompter;
    DistributionTable m_water;
    std::vector<DistributionTable> m_segments;
};

/// Water-layer mass balance (.mwa), gains and losses from one read.
class TGraphMassBalanceWL
{
public:
    explicit TGraphMassBalanceWL(Prompter &prompter) : m_prompter(prompter) {}
    bool LoadPositiveTermsGraph(const RunOutput &run, ChartModel &chart);
    bool LoadNegativeTermsGraph(const RunOutput &run, ChartModel &chart);

private:
    bool ensureLoaded(const RunOutput &run, QString &path);
    Prompter &m_prompter;
    WaterMassBalanceTable m_table;
    QString m_loadedPath;
};

/// Sediment mass balance (.msa), gains and losses from one read.
class TGraphMassBalanceSed
{
public:
    explicit TGraphMassBalanceSed(Prompter &prompter) : m_prompter(prompter) {}
    bool LoadPositiveTermsGraph(const RunOutput &run, ChartModel &chart);
    bool LoadNegativeTermsGraph(const RunOutput &run, ChartModel &chart);

private:
    bool ensureLoaded(const RunOutput &run, QString &path);
    Prompter &m_prompter;
    SedimentMassBalanceTable m_table;
    QString m_loadedPath;
};

/// Indices of the records of each segment present in a .cwa table, segments ascending.
std::vector<std::vector<std::size_t>> groupBySegment(const WaterConcentrationTable &table);
/// [first, last) record ranges of consecutive records with the same TimeNumber.
std::vector<std::pair<std::size_t, std::size_t>> timeBlocks(const std::vector<double> &timeNumber);
/// The five group numbers (1-based) drawn for `groups` output times: first, early, middle,
/// late, last. Empty when there are no groups.
std::vector<int> fiveTimeIndexes(int groups);

/// Concentration against time in water (per segment of .cwa) and sediment (per .cs# file).
class TGraphConcentrationTime
{
public:
    explicit TGraphConcentrationTime(Prompter &prompter) : m_prompter(prompter) {}
    bool LoadSedimentConcentrations(const RunOutput &run);
    bool LoadWaterConcentrations(const RunOutput &run);
    QStringList ListSedimentSegments() const;
    QStringList ListWaterSegments() const;
    bool PlotSedimentConcentrationTime(int index, ChartModel &chart);
    bool PlotWaterConcentrationTime(int index, ChartModel &chart);
    /// First times of the last plotted groups: the origin of measured data in comparisons.
    std::optional<ModelTime> WaterStartTime() const { return m_waterStart; }
    std::optional<ModelTime> SedimentStartTime() const { return m_sedimentStart; }

private:
    Prompter &m_prompter;
    std::vector<SedimentConcentrationFile> m_sediment;
    WaterConcentrationTable m_water;
    std::vector<std::vector<std::size_t>> m_groups;
    std::optional<ModelTime> m_waterStart;
    std::optional<ModelTime> m_sedimentStart;
};

/// Concentration against distance in water (per output time) and against depth in sediment.
class TGraphConcentrationDistance
{
public:
    explicit TGraphConcentrationDistance(Prompter &prompter) : m_prompter(prompter) {}
    bool LoadSedimentProfiles(const RunOutput &run);
    bool LoadWaterProfiles(const RunOutput &run);
    QStringList ListSedimentSegments() const;
    /// The positions of ListSedimentSegments as numbers (for exact comparison).
    std::vector<double> SedimentPositions() const;
    /// The first time of each output time as "dd-mm-yyyy hh:mm:ss".
    QStringList ListOutputTimes() const;
    std::vector<ModelTime> OutputTimes() const;
    /// Fills series 0..4 (created when missing) with five output times; false with none.
    bool PlotFiveTimes(ChartModel &chart);
    /// Fills series `index` with the profile at output time `time`; false when no output time
    /// equals it (the series is then unchanged).
    bool PlotWaterProfile(int index, ChartModel &chart, ModelTime time);
    /// For each water series with a time, fills the sediment series of the same number with
    /// the depth profile at that time of the sediment segment at `position`. A series whose
    /// time or position has no data is emptied.
    bool PlotSedimentProfiles(const ChartModel &waterChart, ChartModel &sedimentChart,
                              double position) const;

private:
    Prompter &m_prompter;
    std::vector<SedimentConcentrationFile> m_sediment;
    WaterConcentrationTable m_water;
    std::vector<std::pair<std::size_t, std::size_t>> m_blocks;
};

} // namespace keldar::graphs
