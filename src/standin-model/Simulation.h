#pragma once

#include "InputFile.h"
#include "RunSetup.h"

#include <string>
#include <vector>

namespace keldar::standin {

/// Cumulative masses of the whole water body since the start (g).
struct MassTotals
{
    double initialWater = 0.0;
    double initialSediment = 0.0;
    double loadings = 0.0;       ///< spray drift entered into the water layer
    double toSediment = 0.0;     ///< water layer -> sediment
    double fromSediment = 0.0;   ///< sediment -> water layer
    double flowedOut = 0.0;      ///< out at the downstream end
    double transformedWater = 0.0;
    double transformedSediment = 0.0;
};

/// Sums of one calendar month.
struct MonthTotals
{
    int year = 0;
    int month = 0;
    double inflowM3 = 0.0;
    double outflowM3 = 0.0;
    double volumeHours = 0.0; ///< sum over hours of the water volume (m^3 h)
    int hours = 0;
    double loadedG = 0.0;
    double flowedOutG = 0.0;
    double transformedG = 0.0;
};

/// The stand-in's mass balance: water segments in a row, each with a well-mixed sediment box
/// beneath it. See the README of this folder for the equations.
class Simulation
{
public:
    Simulation(const RunSetup &setup, const MeteoData *meteo, std::vector<std::string> &warnings);

    /// Adds the spray-drift events dated at hour `time` (instantaneous entries).
    void applyEvents(Hour time);
    /// Advances degradation, exchange with the sediment and flow over the hour after `time`.
    void advance(Hour time);

    std::size_t segmentCount() const { return m_water.size(); }
    double segmentMidpointM(std::size_t i) const { return m_midpoint[i]; }
    double segmentLengthM(std::size_t i) const { return m_setup.segmentLengthsM[i]; }
    double volumeM3(std::size_t i) const { return m_volume[i]; }
    double totalVolumeM3() const { return m_totalVolume; }
    double crossSectionM2() const { return m_crossSection; }
    double flowM3PerDay() const { return m_setup.flowM3PerDay; }
    double velocityMPerDay() const { return m_setup.flowM3PerDay / m_crossSection; }
    bool hasSediment() const { return m_boxThickness > 0.0; }

    double waterMassG(std::size_t i) const { return m_water[i]; }
    double sedimentMassG(std::size_t i) const { return m_sediment[i]; }
    /// Total, dissolved (g/m^3), sorbed to suspended solids (g/g), to macrophytes (g/m^3 water).
    double totalConcentration(std::size_t i) const { return m_water[i] / m_volume[i]; }
    double dissolvedConcentration(std::size_t i) const;
    double suspendedContent(std::size_t i) const;
    double macrophyteConcentration(std::size_t i) const;
    /// Masses in segment i (g): dissolved, suspended solids, macrophytes.
    double dissolvedMassG(std::size_t i) const;
    double suspendedMassG(std::size_t i) const;
    double macrophyteMassG(std::size_t i) const;
    /// Sediment box: pore-water concentration (g/m^3), sorbed content (g/g), total (g/m^3 of
    /// sediment), content per dry mass (g/kg), masses dissolved and sorbed (g).
    double poreWaterConcentration(std::size_t i) const;
    double sorbedContent(std::size_t i) const;
    double sedimentTotalConcentration(std::size_t i) const;
    double sedimentContentGPerKg(std::size_t i) const;
    double sedimentDissolvedMassG(std::size_t i) const;
    double sedimentSorbedMassG(std::size_t i) const;

    double waterMassG() const;
    double sedimentMassG() const;
    const MassTotals &totals() const { return m_totals; }
    const MonthTotals &month() const { return m_month; }
    /// Adds one warning for the months without temperature met so far.
    void reportMissingTemperatures();
    /// Starts a new month at `time` and returns the one that ended.
    MonthTotals closeMonth(Hour time);
    /// Lower edge of segment i and the sediment box thickness and mean properties.
    double boxThicknessM() const { return m_boxThickness; }
    int boxSegments() const { return m_setup.topSegments; }
    double boxBulkDensity() const { return m_bulkDensity; }
    double boxPorosity() const { return m_porosity; }

private:
    double temperatureFactor(Hour time, double referenceK);

    const RunSetup &m_setup;
    const MeteoData *m_meteo;
    std::vector<std::string> &m_warnings;
    std::vector<double> m_water;    // g per segment
    std::vector<double> m_sediment; // g per sediment box
    std::vector<double> m_volume, m_bedArea, m_surfaceWidthLength, m_midpoint, m_start;
    double m_totalVolume = 0.0;
    double m_crossSection = 0.0;
    double m_waterCapacity = 1.0;   // (dissolved + sorbed) / dissolved, per m^3 water
    double m_macrophytePerVolume = 0.0;
    double m_boxThickness = 0.0;
    double m_bulkDensity = 0.0, m_porosity = 0.0, m_tortuosity = 0.0, m_om = 0.0;
    double m_sedimentKd = 0.0;      // m^3/kg
    double m_sedimentCapacity = 0.0; // m^3 water equivalent per m^2 bed
    double m_exchangeCoefficient = 0.0; // m/d
    std::vector<int> m_missingMonths;
    MassTotals m_totals;
    MonthTotals m_month;
};

/// The gas constant (J/mol/K).
inline constexpr double gasConstant = 8.314;

} // namespace keldar::standin
