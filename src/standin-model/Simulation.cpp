/*
 * Keeps an hourly mass balance of one substance in a row of water segments, each lying over a
 * sediment box made from the top sediment layers. The constructor derives per-segment volumes, bed
 * areas and sorption capacities from the run setup and loads the initial masses. applyEvents adds
 * the drift dated at one hour. advance then runs transformation, sediment exchange and flow, in
 * that order, over the hour that follows. Masses are held in g per segment, and the getters derive
 * concentrations from them through the capacities. Running totals and the current month's sums
 * grow with every step until closeMonth hands the month back.
 */
#include "Simulation.h"

#include <algorithm>
#include <cmath>

namespace keldar::standin {

namespace {
// Rates are per day and each advance covers one hour, so every step uses this dt.
constexpr double hourInDays = 1.0 / 24.0;
} // namespace

Simulation::Simulation(const RunSetup &setup, const MeteoData *meteo,
                       std::vector<std::string> &warnings)
    : m_setup(setup), m_meteo(meteo), m_warnings(warnings)
{
    const double h = setup.depthM;
    // Trapezoidal channel: with bottom width 1 m, side slope 1 and depth 0.3 m, the cross-section
    // is (1 + 0.3) * 0.3 = 0.39 m^2 and the surface width is 1.6 m.
    m_crossSection = (setup.bottomWidthM + setup.sideSlope * h) * h;
    const double surfaceWidth = setup.bottomWidthM + 2.0 * setup.sideSlope * h;
    // A zero bottom width (V-shaped channel) would give no bed, so the surface width is used for
    // the bed area instead.
    const double bedWidth = setup.bottomWidthM > 0.0 ? setup.bottomWidthM : surfaceWidth;
    double x = 0.0;
    // Segments lie end to end from x = 0; m_start keeps each upstream edge for the drift overlap
    // in applyEvents.
    for (double length : setup.segmentLengthsM) {
        m_start.push_back(x);
        m_midpoint.push_back(x + length / 2.0);
        x += length;
        m_volume.push_back(m_crossSection * length);
        m_bedArea.push_back(bedWidth * length);
        m_surfaceWidthLength.push_back(surfaceWidth);
        m_totalVolume += m_crossSection * length;
    }
    m_waterCapacity = 1.0 + setup.suspendedSolidsKgPerM3 * setup.omSuspendedSolids *
                                setup.komSuspendedM3PerKg;
    // Macrophyte mass is per m^2 of bed; bed width over cross-section turns it into a sorption
    // capacity per m^3 of water.
    m_macrophytePerVolume = setup.macrophytesKgPerM2 * setup.kdMacrophytesM3PerKg * bedWidth /
                            m_crossSection;
    m_waterCapacity += m_macrophytePerVolume;

    // The box takes the first topSegments sediment layers, clamped to between zero and the number
    // of layers.
    const std::size_t boxSegments =
        std::min(static_cast<std::size_t>(std::max(setup.topSegments, 0)), setup.sedimentThicknessM.size());
    for (std::size_t kk = 0; kk < boxSegments; ++kk) {
        const double d = setup.sedimentThicknessM[kk];
        m_boxThickness += d;
        m_bulkDensity += setup.bulkDensityKgPerM3[kk] * d;
        m_porosity += setup.porosity[kk] * d;
        m_tortuosity += setup.tortuosity[kk] * d;
        m_om += setup.omSediment[kk] * d;
    }
    // With zero box thickness no properties are averaged, hasSediment is false, exchange is
    // skipped and the sediment getters return 0.
    if (m_boxThickness > 0.0) {
        m_bulkDensity /= m_boxThickness;
        m_porosity /= m_boxThickness;
        m_tortuosity /= m_boxThickness;
        m_om /= m_boxThickness;
        m_sedimentKd = setup.komSedimentM3PerKg * m_om;
        m_sedimentCapacity = m_boxThickness * (m_porosity + m_bulkDensity * m_sedimentKd);
        // A tortuosity of zero or less counts as 1; the diffusion path is half the box thickness,
        // giving a coefficient in m/d.
        const double tortuosity = m_tortuosity > 0.0 ? m_tortuosity : 1.0;
        m_exchangeCoefficient = setup.diffusionM2PerDay * m_porosity * tortuosity /
                                (m_boxThickness / 2.0);
    }

    const std::size_t nx = setup.segmentLengthsM.size();
    m_water.assign(nx, 0.0);
    m_sediment.assign(nx, 0.0);
    double initialBelowBox = 0.0;
    for (std::size_t i = 0; i < nx; ++i) {
        m_water[i] = setup.initialWaterGPerM3[i] * m_volume[i];
        // Layers inside the box add to the segment's box mass; deeper layers are only summed to
        // raise the warning below and are not simulated.
        for (std::size_t k = 0; k < std::min(setup.initialSedimentGPerM3.size(), setup.sedimentThicknessM.size()); ++k) {
            const double mass = setup.initialSedimentGPerM3[k] * setup.sedimentThicknessM[k] *
                                m_bedArea[i];
            if (k < boxSegments) {
                m_sediment[i] += mass;
            } else {
                initialBelowBox += mass;
            }
        }
    }
    if (initialBelowBox > 0.0) {
        warnings.push_back("Initial sediment concentrations below the top layer (ktop) are ignored.");
    }
    m_totals.initialWater = waterMassG();
    m_totals.initialSediment = sedimentMassG();
    // Opens the month bucket for the start day.
    const CivilDate first = civilDate(setup.start / 24);
    m_month.year = first.year;
    m_month.month = first.month;
}

void Simulation::applyEvents(Hour time)
{
    if (!m_setup.driftOn) {
        return;
    }
    for (const DriftEvent &event : m_setup.events) {
        // Only events dated exactly at this hour are applied; several events at one hour are all
        // added.
        if (event.time != time) {
            continue;
        }
        for (std::size_t i = 0; i < m_water.size(); ++i) {
            // The segment is clipped to the drift zone: a segment from 0 to 10 m with drift from 5
            // m onward gets a 5 m stretch, so 2 mg/m^2 over a 1.6 m surface width adds 0.016 g.
            const double from = std::max(m_start[i], m_setup.driftStartM);
            const double to = std::min(m_start[i] + m_setup.segmentLengthsM[i], m_setup.driftEndM);
            if (to <= from) {
                continue;
            }
            // mg/m^2 on the water surface of the stretch, in g.
            const double mass = event.depositionMgPerM2 / 1000.0 * m_surfaceWidthLength[i] * (to - from);
            m_water[i] += mass;
            m_totals.loadings += mass;
            m_month.loadedG += mass;
        }
    }
}

double Simulation::temperatureFactor(Hour time, double referenceK)
{
    // Without an activation energy or a reference temperature, rates stay at their reference
    // value.
    if (m_setup.activationEnergyJPerMol <= 0.0 || referenceK <= 0.0) {
        return 1.0;
    }
    const CivilDate date = civilDate(time / 24);
    if (m_meteo != nullptr) {
        const auto found = m_meteo->temperatures.find(std::make_pair(date.year, date.month));
        if (found != m_meteo->temperatures.end()) {
            // Temperatures are stored in degrees Celsius. With Ea = 65400 J/mol, 20 °C against a
            // 10 °C reference gives a factor of about 2.58.
            const double kelvin = found->second + 273.15;
            return std::exp(-m_setup.activationEnergyJPerMol / gasConstant *
                            (1.0 / kelvin - 1.0 / referenceK));
        }
    }
    if (m_meteo == nullptr) {
        return 1.0; // reported once when the meteo file was found missing
    }
    // Each month lacking a temperature is recorded once, coded as year * 12 + month.
    const int code = date.year * 12 + date.month;
    if (std::find(m_missingMonths.begin(), m_missingMonths.end(), code) == m_missingMonths.end()) {
        m_missingMonths.push_back(code);
    }
    return 1.0;
}

void Simulation::advance(Hour time)
{
    // With a DT50 of 10 d, k = 0.0693 per day and about 0.29 % of the mass is lost each hour.
    const double dt = hourInDays;
    // 1. First-order transformation.
    const double kWater = std::log(2.0) / m_setup.dt50WaterD *
                          temperatureFactor(time, m_setup.dt50WaterTemperatureK);
    const double kSediment = std::log(2.0) / m_setup.dt50SedimentD *
                             temperatureFactor(time, m_setup.dt50SedimentTemperatureK);
    const double keepWater = std::exp(-kWater * dt);
    const double keepSediment = std::exp(-kSediment * dt);
    double transformed = 0.0;
    for (std::size_t i = 0; i < m_water.size(); ++i) {
        const double lostWater = m_water[i] * (1.0 - keepWater);
        const double lostSediment = m_sediment[i] * (1.0 - keepSediment);
        m_water[i] -= lostWater;
        m_sediment[i] -= lostSediment;
        m_totals.transformedWater += lostWater;
        m_totals.transformedSediment += lostSediment;
        transformed += lostWater + lostSediment;
    }
    m_month.transformedG += transformed;

    // 2. Exchange with the sediment box: relaxation towards sorption equilibrium.
    if (hasSediment()) {
        for (std::size_t i = 0; i < m_water.size(); ++i) {
            const double waterCapacity = m_volume[i] * m_waterCapacity;
            const double sedimentCapacity = m_bedArea[i] * m_sedimentCapacity;
            const double rate = m_exchangeCoefficient * m_bedArea[i] *
                                (1.0 / waterCapacity + 1.0 / sedimentCapacity);
            const double total = m_water[i] + m_sediment[i];
            // The segment's total is kept while the water share relaxes exactly towards its
            // equilibrium split; a positive flux means mass moved into the sediment.
            const double waterAtEquilibrium = total * waterCapacity / (waterCapacity + sedimentCapacity);
            const double newWater = waterAtEquilibrium +
                                    (m_water[i] - waterAtEquilibrium) * std::exp(-rate * dt);
            const double flux = m_water[i] - newWater;
            m_water[i] = newWater;
            m_sediment[i] = total - newWater;
            if (flux > 0.0) {
                m_totals.toSediment += flux;
            } else {
                m_totals.fromSediment -= flux;
            }
        }
    }

    // 3. Flow: clean water enters upstream; each segment passes on the share of its mass that
    // the flow carries (implicit upwind exchange, stable for any flow).
    const double flowed = m_setup.flowM3PerDay * dt;
    // incoming starts at zero because clean water enters upstream. With share 0.5, 3 g in a
    // segment becomes 2 g and 1 g moves downstream; what leaves the last segment has flowed out.
    double incoming = 0.0;
    for (std::size_t i = 0; i < m_water.size(); ++i) {
        const double share = flowed / m_volume[i];
        const double newMass = (m_water[i] + incoming) / (1.0 + share);
        incoming = newMass * share;
        m_water[i] = newMass;
    }
    m_totals.flowedOut += incoming;
    m_month.flowedOutG += incoming;
    m_month.inflowM3 += flowed;
    // Inflow equals outflow, so the volume stays constant and each hour adds the same total
    // volume.
    m_month.outflowM3 += flowed;
    m_month.volumeHours += m_totalVolume;
    m_month.hours += 1;
}

void Simulation::reportMissingTemperatures()
{
    if (m_missingMonths.empty()) {
        return;
    }
    // The first recorded code is decoded; subtracting 1 keeps December in its own year. For
    // example, 2020 * 12 + 3 = 24243 gives 24242, so the month is 24242 % 12 + 1 = 3 and the year
    // is 2020.
    const int first = m_missingMonths.front() - 1;
    m_warnings.push_back("The meteo file has no temperature for " +
                         std::to_string(m_missingMonths.size()) + " month(s) of the simulation, " +
                         "the first " + std::string(monthName(first % 12 + 1)) + "-" +
                         std::to_string(first / 12) +
                         "; the reference temperatures of the half-lives are used for them.");
    m_missingMonths.clear();
}

MonthTotals Simulation::closeMonth(Hour time)
{
    // The ended month is copied before the bucket is reset and relabelled with the month of
    // `time`.
    MonthTotals ended = m_month;
    const CivilDate date = civilDate(time / 24);
    m_month = MonthTotals{};
    m_month.year = date.year;
    m_month.month = date.month;
    return ended;
}

double Simulation::dissolvedConcentration(std::size_t i) const
{
    // The water mass divided by volume times capacity leaves the dissolved part.
    return m_water[i] / (m_volume[i] * m_waterCapacity);
}

double Simulation::suspendedContent(std::size_t i) const
{
    // om * kom * C gives g/kg; dividing by 1000 gives g/g.
    return m_setup.omSuspendedSolids * m_setup.komSuspendedM3PerKg * dissolvedConcentration(i) / 1000.0;
}

double Simulation::macrophyteConcentration(std::size_t i) const
{
    return m_macrophytePerVolume * dissolvedConcentration(i);
}

double Simulation::dissolvedMassG(std::size_t i) const
{
    return dissolvedConcentration(i) * m_volume[i];
}

double Simulation::suspendedMassG(std::size_t i) const
{
    return m_setup.suspendedSolidsKgPerM3 * m_setup.omSuspendedSolids * m_setup.komSuspendedM3PerKg *
           dissolvedConcentration(i) * m_volume[i];
}

double Simulation::macrophyteMassG(std::size_t i) const
{
    return macrophyteConcentration(i) * m_volume[i];
}

double Simulation::poreWaterConcentration(std::size_t i) const
{
    // The sediment capacity is in m^3 water equivalent per m^2 of bed, so mass over bed area times
    // capacity gives g/m^3 of pore water.
    return hasSediment() ? m_sediment[i] / (m_bedArea[i] * m_sedimentCapacity) : 0.0;
}

double Simulation::sorbedContent(std::size_t i) const
{
    // Kd (m^3/kg) times the pore-water concentration gives g/kg, which the division by 1000 turns
    // into g/g.
    return m_sedimentKd * poreWaterConcentration(i) / 1000.0;
}

double Simulation::sedimentTotalConcentration(std::size_t i) const
{
    return hasSediment() ? m_sediment[i] / (m_bedArea[i] * m_boxThickness) : 0.0;
}

double Simulation::sedimentContentGPerKg(std::size_t i) const
{
    return hasSediment() ? m_sediment[i] / (m_bedArea[i] * m_boxThickness * m_bulkDensity) : 0.0;
}

double Simulation::sedimentDissolvedMassG(std::size_t i) const
{
    // The pore-water volume is porosity times box volume; the sorbed mass is the remainder of the
    // box mass.
    return poreWaterConcentration(i) * m_porosity * m_boxThickness * m_bedArea[i];
}

double Simulation::sedimentSorbedMassG(std::size_t i) const
{
    return m_sediment[i] - sedimentDissolvedMassG(i);
}

double Simulation::waterMassG() const
{
    double sum = 0.0;
    for (double mass : m_water) {
        sum += mass;
    }
    return sum;
}

double Simulation::sedimentMassG() const
{
    double sum = 0.0;
    for (double mass : m_sediment) {
        sum += mass;
    }
    return sum;
}

} // namespace keldar::standin
