#pragma once

#include "InputFile.h"
#include "Text.h"

#include <map>
#include <string>
#include <vector>

namespace keldar::standin {

/// One spray-drift event of the input file.
struct DriftEvent
{
    Hour time = 0;
    double rateGPerHa = 0.0;
    double depositionMgPerM2 = 0.0;
};

/// Everything the stand-in takes from the input file, in its own units (m, m^3, g, d, K).
struct RunSetup
{
    std::string runId;
    std::string baseName; ///< RunID padded on the left with '0' to 9 characters
    std::string projectName;
    std::string locationName;
    std::string runComment;
    std::string meteoFile;
    std::string substanceName;

    Hour start = 0; ///< first hour of the simulation (start date, 00:00)
    Hour end = 0;   ///< end of the simulation (the day after the end date, 00:00)
    int outputIntervalHours = 1;
    std::vector<int> outputSegments; ///< 1-based water segments of the per-segment files (<= 9)
    std::map<std::string, bool> switches; ///< output switches op_hyb ... op_mob

    bool pond = false;
    bool runoffRoute = false;
    std::vector<double> segmentLengthsM;
    double bottomWidthM = 0.0;
    double sideSlope = 0.0;
    double depthM = 0.0;
    double suspendedSolidsKgPerM3 = 0.0;
    double omSuspendedSolids = 0.0;
    double macrophytesKgPerM2 = 0.0;
    double flowM3PerDay = 0.0;
    std::vector<double> initialWaterGPerM3; ///< per water segment

    std::vector<double> sedimentThicknessM; ///< per sediment segment, top first
    std::vector<double> bulkDensityKgPerM3;
    std::vector<double> porosity;
    std::vector<double> tortuosity;
    std::vector<double> omSediment;
    std::vector<double> initialSedimentGPerM3; ///< per sediment segment
    int topSegments = 1; ///< sediment segments that make the mixed sediment box

    bool driftOn = true;
    std::vector<DriftEvent> events;
    double driftStartM = 0.0;
    double driftEndM = 0.0;

    double molarMass = 0.0;
    double saturatedVapourPressurePa = 0.0;
    double vapourPressureTemperatureK = 0.0;
    double solubilityGPerM3 = 0.0;
    double solubilityTemperatureK = 0.0;
    double komSuspendedM3PerKg = 0.0;
    double komSedimentM3PerKg = 0.0;
    double freundlichSediment = 1.0;
    double kdMacrophytesM3PerKg = 0.0;
    double dt50WaterD = 0.0;
    double dt50WaterTemperatureK = 0.0;
    double dt50SedimentD = 0.0;
    double dt50SedimentTemperatureK = 0.0;
    double activationEnergyJPerMol = 0.0;
    double diffusionM2PerDay = 0.0;

    double totalLengthM() const;
};

/// Takes the values the stand-in needs from the input file. Throws InputError when a value is
/// missing or unusable; adds warnings for values it replaces or ignores.
RunSetup readRunSetup(const InputFile &input, const std::string &runId,
                      std::vector<std::string> &warnings);

/// The output switches the stand-in writes, in input-file order.
const std::vector<std::string> &supportedSwitches();

} // namespace keldar::standin
