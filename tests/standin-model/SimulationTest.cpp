/*
 * Tests Simulation on a hand-built RunSetup without reading any file. The first two tests call
 * applyEvents and then advance for each hour, and compare water mass and totals with closed-form
 * first-order decay at the month's temperature or at the reference temperature. The third applies
 * one drift event to two segments with flow and checks the split of one implicit exchange step.
 */
#include "Simulation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace keldar::standin;

namespace {

// One 10 m segment of a 1 m wide, 0.5 m deep ditch without sediment or flow.
RunSetup stillWater()
{
    RunSetup setup;
    setup.runId = "1";
    setup.start = *parseFileDate("01-Jan-1992", false);
    // Hour counts hours, so ten days are 240 hours.
    setup.end = setup.start + 10 * 24;
    setup.segmentLengthsM = {10.0};
    setup.initialWaterGPerM3 = {0.0};
    setup.bottomWidthM = 1.0;
    setup.depthM = 0.5;
    // The event comes two hours after the start; per the test below, 5 mg/m2 on the 10 m x 1 m
    // water surface enters 0.05 g.
    setup.events = {{setup.start + 2, 1000.0, 5.0}};
    setup.driftEndM = 10.0;
    setup.dt50WaterD = 10.0;
    setup.dt50SedimentD = 100.0;
    setup.dt50WaterTemperatureK = 293.15;
    setup.activationEnergyJPerMol = 54000.0;
    return setup;
}

} // namespace

TEST(StandinSimulation, transformsAtTheMonthsTemperature)
{
    const RunSetup setup = stillWater();
    MeteoData meteo;
    meteo.temperatures[{1992, 1}] = 3.5;
    std::vector<std::string> warnings;
    Simulation simulation(setup, &meteo, warnings);
    // applyEvents runs before advance, so mass entered at start + 2 already decays in that hour;
    // the loop then makes 24 advances from start + 2, which is one day of decay.
    for (Hour hour = setup.start; hour < setup.start + 2 + 24; ++hour) {
        simulation.applyEvents(hour);
        simulation.advance(hour);
    }
    // 5 mg/m2 on 10 m2 of water = 0.05 g, then 24 hours of decay at 3.5 degrees Celsius.
    const double k = std::log(2.0) / 10.0 *
                     std::exp(-54000.0 / gasConstant * (1.0 / 276.65 - 1.0 / 293.15));
    EXPECT_NEAR(simulation.waterMassG(), 0.05 * std::exp(-k), 1e-12);
    EXPECT_NEAR(simulation.totals().transformedWater, 0.05 * (1.0 - std::exp(-k)), 1e-12);
    EXPECT_TRUE(warnings.empty());
}

TEST(StandinSimulation, usesTheReferenceTemperatureWhenAMonthIsMissing)
{
    const RunSetup setup = stillWater();
    // An empty MeteoData has no month, so the reference temperature applies and the rate is ln2/10
    // per day with no temperature factor.
    const MeteoData meteo;
    std::vector<std::string> warnings;
    Simulation simulation(setup, &meteo, warnings);
    for (Hour hour = setup.start; hour < setup.start + 2 + 24; ++hour) {
        simulation.applyEvents(hour);
        simulation.advance(hour);
    }
    EXPECT_NEAR(simulation.waterMassG(), 0.05 * std::exp(-std::log(2.0) / 10.0), 1e-12);
    // The missing month becomes a warning through reportMissingTemperatures; one month was used,
    // so one warning names Jan-1992.
    simulation.reportMissingTemperatures();
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_NE(warnings.front().find("Jan-1992"), std::string::npos);
}

TEST(StandinSimulation, flowCarriesMassDownstreamAndOut)
{
    RunSetup setup = stillWater();
    setup.segmentLengthsM = {10.0, 10.0};
    setup.initialWaterGPerM3 = {0.0, 0.0};
    setup.driftEndM = 10.0; // drift on the upstream segment only
    // The segment holds 10 x 1 x 0.5 = 5 m3, and 120 m3 per day is 5 m3 per hour.
    setup.flowM3PerDay = 24.0 * 5.0; // one segment volume per hour
    // A half-life of 1e9 days makes decay negligible, so only flow moves mass.
    setup.dt50WaterD = 1.0e9;
    std::vector<std::string> warnings;
    // No meteo data is passed here.
    Simulation simulation(setup, nullptr, warnings);
    simulation.applyEvents(setup.start + 2);
    // Right after the event, 0.05 g lies in 5 m3, or 0.01 g/m3, and nothing has reached the second
    // segment.
    EXPECT_NEAR(simulation.totalConcentration(0), 0.05 / 5.0, 1e-15);
    EXPECT_EQ(simulation.totalConcentration(1), 0.0);
    simulation.advance(setup.start + 2);
    // Implicit exchange with Q dt / V = 1: half stays, a quarter moves on, a quarter leaves.
    EXPECT_NEAR(simulation.waterMassG(0), 0.025, 1e-12);
    EXPECT_NEAR(simulation.waterMassG(1), 0.0125, 1e-12);
    EXPECT_NEAR(simulation.totals().flowedOut, 0.0125, 1e-12);
}
