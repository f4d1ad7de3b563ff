/*
 * Builds the ".sum" lines from the run setup, the finished Simulation and the hourly series
 * collected at the report segment. summaryLines writes a fixed header, the applied drift events,
 * zero lines for drainage and runoff fluxes, then actual and time-weighted average tables for
 * water and sediment, and at the end the mass balance. Both table kinds share one list of window
 * lengths in days, and windows that do not fit the simulated series are listed after the rows as
 * too short. Numbers are formatted with value or fixed, so a non-finite result throws InputError
 * and the run stops instead of writing a summary.
 */
#include "StandinModel.h"

#include <algorithm>
#include <array>

namespace keldar::standin {

namespace {

// Window lengths in days for both table kinds; each key is the prefix plus the number, as "PECsw7"
// or "TWAECsed100".
constexpr std::array<int, 10> windowDays = {1, 2, 4, 7, 14, 21, 28, 42, 50, 100};
const std::string dashLine =
    "*------------------------------------------------------------------------------";

// Every value uses four digits after the point in scientific form, as "1.2346E-03".
std::string value(double number)
{
    return scientific(number, 4);
}

std::string row(const std::string &key, double number, Hour time, const std::string &unit)
{
    // Columns: key padded to 12, value right-aligned in 10, time stamp, unit.
    return padRight(key, 12) + " " + padLeft(value(number), 10) + "  " + timeStamp(time) + "  " + unit;
}

// Global maximum and the actual concentrations N days after it.
void actualTable(std::vector<std::string> &lines, const std::string &prefix,
                 const std::vector<double> &series, Hour start, const std::string &unit)
{
    // max_element returns the first of equal maxima, so the earliest peak hour is used; the series
    // built by simulate always holds at least one value.
    const auto peak = std::max_element(series.begin(), series.end());
    const auto peakIndex = static_cast<std::size_t>(peak - series.begin());
    lines.push_back("* Global maximum, and the actual concentration N days after it");
    // Index i of the series is hour start + i.
    lines.push_back("Global maximum " + padLeft(value(*peak), 10) + "  " +
                    timeStamp(start + static_cast<Hour>(peakIndex)) + "  " + unit);
    std::vector<std::string> missing;
    for (int days : windowDays) {
        // Example: a peak at index 10 and a window of 7 days give index 10 + 168 = 178; a series
        // of 178 values or fewer puts that key on the missing list.
        const std::size_t index = peakIndex + static_cast<std::size_t>(days) * 24;
        const std::string key = prefix + std::to_string(days);
        if (index >= series.size()) {
            missing.push_back(key);
            continue;
        }
        lines.push_back(row(key, series[index], start + static_cast<Hour>(index), unit));
    }
    // Too-short keys follow all rows that fit, in window order.
    for (const std::string &key : missing) {
        lines.push_back("simulated period too short after the global maximum for " + key);
    }
}

// Highest average over a moving window of N days (hourly values, each standing for its hour).
void averageTable(std::vector<std::string> &lines, const std::string &prefix,
                  const std::vector<double> &series, Hour start, const std::string &unit)
{
    // Prefix sums: sums[k] totals the first k values, so each window sum is one subtraction.
    std::vector<double> sums(series.size() + 1, 0.0);
    for (std::size_t i = 0; i < series.size(); ++i) {
        sums[i + 1] = sums[i] + series[i];
    }
    // The last value is the state at the end; the hours run from the first value to it.
    const std::size_t hours = series.empty() ? 0 : series.size() - 1;
    std::vector<std::string> missing;
    for (int days : windowDays) {
        const std::size_t width = static_cast<std::size_t>(days) * 24;
        const std::string key = prefix + std::to_string(days);
        // Example: a 2-day period gives 49 values and 48 hours; windows of 1 and 2 days fit, 4
        // days and longer are listed as too short.
        if (width > hours) {
            missing.push_back(key);
            continue;
        }
        double best = -1.0;
        std::size_t bestStart = 0;
        // Window j averages values j..j+width-1; for width 24 and 48 hours, j runs from 0 to 24,
        // 25 windows. The strict comparison keeps the earliest window among equal means.
        for (std::size_t j = 0; j + width <= hours; ++j) {
            const double mean = (sums[j + width] - sums[j]) / static_cast<double>(width);
            if (mean > best) {
                best = mean;
                bestStart = j;
            }
        }
        // The time shown is the start of the best window, as the table heading says.
        lines.push_back(row(key, best, start + static_cast<Hour>(bestStart), unit));
    }
    for (const std::string &key : missing) {
        lines.push_back("simulated period too short for " + key);
    }
}

} // namespace

std::vector<std::string> summaryLines(const RunSetup &setup, const Simulation &simulation,
                                      const ObservedSeries &series)
{
    // Printed 1-based: the segment count is the number of the last segment, and reportSegment - 1
    // is that same segment 0-based, used for its midpoint.
    const std::size_t reportSegment = simulation.segmentCount();
    // The period ends on the day before end, the last full simulated day when end is a midnight:
    // start 1 January and end 3 January 00:00 give "01-Jan to 02-Jan" and 2 days.
    const std::string period = dateText(setup.start) + " to " + dateText(setup.end - 24);
    // Whole days by integer division; a trailing part of a day is dropped.
    const std::string days = std::to_string((setup.end - setup.start) / 24);
    std::vector<std::string> lines = {
        dashLine,
        "* KELDAR summary file",
        "* Made by keldar_focus, a STAND-IN for the Keldar model: not the model itself.",
        "* Its values come from a simple mass balance (spray drift, first-order",
        "* transformation, sorption exchange with one sediment layer, outflow).",
        "*",
        "* Run id              : " + setup.runId,
        "* Substance           : " + setup.substanceName,
        std::string("* Water body          : ") + (setup.pond ? "pond" : "water course"),
        "* Simulation period   : " + period,
        "* Output interval (h) : " + std::to_string(setup.outputIntervalHours),
        "* Report segment      : " + std::to_string(reportSegment) + " (downstream end, x = " +
            fixed(simulation.segmentMidpointM(reportSegment - 1), 2) + " m)",
        "* Sediment top layer  : " + fixed(simulation.boxThicknessM(), 5) + " m (" +
            std::to_string(simulation.boxSegments()) + " segments)",
        "*",
        dashLine,
        "* Stand-in model keldar_focus 1.0: not the Keldar model",
        "* Water: total concentration (dissolved and sorbed) in the report segment.",
        "* Sediment: content of the top layer per dry mass.",
        "*",
        "* Files of this run:",
        "* Input file           : " + setup.baseName + ".txw",
        "* Warnings and errors  : " + setup.baseName + ".err",
        "* Summary file         : " + setup.baseName + ".sum",
        "*",
        "Project  : " + setup.projectName,
        "Location : " + setup.locationName,
        "Run comment : " + setup.runComment,
        "Simulation period : " + period + " (" + days + " days)",
        "*",
        "Main physico-chemical properties of substance : " + setup.substanceName,
        "Molar mass                       : " + fixed(setup.molarMass, 1) + " g/mol",
        "Saturated vapour pressure        : " + value(setup.saturatedVapourPressurePa) + " Pa at " +
            fixed(setup.vapourPressureTemperatureK, 2) + " K",
        "Solubility in water              : " + value(setup.solubilityGPerM3) + " g/m3 at " +
            fixed(setup.solubilityTemperatureK, 2) + " K",
        "Kom suspended solids             : " + value(setup.komSuspendedM3PerKg) + " m3/kg",
        "Kom sediment                     : " + value(setup.komSedimentM3PerKg) + " m3/kg",
        "Freundlich exponent sediment     : " + fixed(setup.freundlichSediment, 2) +
            " (the stand-in sorbs linearly)",
        "Sorption coefficient macrophytes : " + value(setup.kdMacrophytesM3PerKg) + " m3/kg",
        "Half-life in water               : " + fixed(setup.dt50WaterD, 1) + " d at " +
            fixed(setup.dt50WaterTemperatureK, 2) + " K",
        "Half-life in sediment            : " + fixed(setup.dt50SedimentD, 1) + " d at " +
            fixed(setup.dt50SedimentTemperatureK, 2) + " K",
        "Molar activation energy          : " + fixed(setup.activationEnergyJPerMol, 1) + " J/mol",
        "*",
        "*",
    };
    // Counts the same events the table below lists: drift switched on and time in [start, end).
    // With drift off the count is 0 and the table has no rows.
    const auto used = static_cast<std::size_t>(
        std::count_if(setup.events.begin(), setup.events.end(), [&](const DriftEvent &event) {
            return setup.driftOn && event.time >= setup.start && event.time < setup.end;
        }));
    lines.push_back("Number of applications : " + std::to_string(used));
    lines.push_back("Appl.No Date/Hour          Rate (g/ha)  Deposition (mg/m2)");
    // Applications are numbered from 1 in input order.
    std::size_t number = 0;
    for (const DriftEvent &event : setup.events) {
        if (setup.driftOn && event.time >= setup.start && event.time < setup.end) {
            lines.push_back(padLeft(std::to_string(++number), 7) + " " + timeStamp(event.time) + " " +
                            padLeft(fixed(event.rateGPerHa, 1), 12) + " " +
                            padLeft(fixed(event.depositionMgPerM2, 3), 19));
        }
    }
    lines.push_back("*");
    const std::string start = timeStamp(setup.start);
    // Drainage and runoff are not simulated, so these flux lines show zero at the start time while
    // keeping the line layout.
    lines.push_back("Maximum hourly fluxes of drainage or runoff (not simulated by the stand-in)");
    lines.push_back("Water : " + value(0.0) + " ( " + start + " ) m3.m-2.d-1");
    // The runoff route gets separate lines for substance in water and in eroded mass; otherwise a
    // single substance line.
    if (setup.runoffRoute) {
        lines.push_back("Substance in water : " + value(0.0) + " ( " + start + " ) mg.m-2.h-1");
        lines.push_back("Substance in eroded mass : " + value(0.0) + " ( " + start + " ) mg.m-2.h-1");
    } else {
        lines.push_back("Substance : " + value(0.0) + " ( " + start + " ) mg.m-2.h-1");
    }
    lines.push_back("Substance concentration : " + value(0.0) + " g.m-3 in the entering water");
    lines.push_back("*");

    lines.push_back("Actual concentrations in water layer (ug/L)");
    // The water tables and the sediment tables both index their series from series.start, one
    // value per hour.
    actualTable(lines, "PECsw", series.waterUgPerL, series.start, "ug/L");
    lines.push_back("*");
    lines.push_back("Maximum Time Weighted Average Exposure Concentrations");
    lines.push_back("in water layer (ug/L); the date is the start of the averaging window");
    averageTable(lines, "TWAECsw", series.waterUgPerL, series.start, "ug/L");
    lines.push_back("*");
    lines.push_back("Actual concentrations in sediment (ug/kg dry weight)");
    actualTable(lines, "PECsed", series.sedimentUgPerKg, series.start, "ug/kg");
    lines.push_back("*");
    lines.push_back("Maximum Time Weighted Average Exposure Concentrations");
    lines.push_back("in sediment in ug/kg dry weight; the date is the start of the averaging window");
    averageTable(lines, "TWAECsed", series.sedimentUgPerKg, series.start, "ug/kg");
    lines.push_back("*");

    const MassTotals &t = simulation.totals();
    const double water = simulation.waterMassG();
    const double sediment = simulation.sedimentMassG();
    // Inputs minus where the mass went: zero when the balance closes, any rest being
    // floating-point rounding.
    const double error = t.initialWater + t.initialSediment + t.loadings -
                         (water + sediment + t.transformedWater + t.transformedSediment + t.flowedOut);
    lines.push_back("Mass balance of the whole water body at the end (g)");
    // Initial water and sediment mass are shown as one sum.
    lines.push_back("Initial mass               : " + value(t.initialWater + t.initialSediment));
    lines.push_back("Spray-drift entries        : " + value(t.loadings));
    lines.push_back("Transformed in water layer : " + value(t.transformedWater));
    lines.push_back("Transformed in sediment    : " + value(t.transformedSediment));
    lines.push_back("Flowed out                 : " + value(t.flowedOut));
    lines.push_back("Remaining in water layer   : " + value(water));
    lines.push_back("Remaining in sediment      : " + value(sediment));
    lines.push_back("Balance error              : " + value(error));
    lines.push_back("*");
    // Closing line of the file.
    lines.push_back("* End of KELDAR summary file");
    return lines;
}

} // namespace keldar::standin
